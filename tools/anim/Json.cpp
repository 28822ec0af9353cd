/*
 * Parses JSON text into JsonValue trees that remember where each value starts, and writes such
 * trees back as indented text. ParseJson drives nlohmann's SAX parser over TTrackedChar iterators
 * that share a read pointer with TJsonBuilder. The builder uses that pointer to find each value's
 * starting offset, and TLineCounter to turn the offset into a line and column. Parsing stops at
 * the first error, which Take throws as JsonError. WriteJson prints each container on one line
 * when it fits in LineWidth and otherwise spreads it one member per line.
 */
#include "Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <tuple>

namespace tsukimi::anim {

JsonValue::JsonValue() = default;

namespace {

using Json = nlohmann::ordered_json;

// The line and column (1-based) of a byte of a text, counted on from the
// last byte asked about (the parser reports values in their order).
class TLineCounter
{
public:
    explicit TLineCounter(std::string_view text) : text_(text) {}

    std::pair<int, int> PlaceOf(size_t offset)
    {
        // Offsets past the end, such as an error at the end of input, are clamped to the end of
        // the text.
        offset = std::min(offset, text_.size());
        if (offset < counted_) *this = TLineCounter(text_);
        for (; counted_ < offset; ++counted_) {
            if (text_[counted_] != '\n') continue;
            ++line_;
            lineStart_ = counted_ + 1;
        }
        return {line_, 1 + static_cast<int>(offset - lineStart_)};
    }

    std::string Where(size_t offset)
    {
        const auto [line, column] = PlaceOf(offset);
        return "line " + std::to_string(line) + ", column " + std::to_string(column);
    }

private:
    std::string_view text_;
    size_t counted_ = 0, lineStart_ = 0;
    int line_ = 1;
};

// Walks the text for the parser and keeps how far it has read, so that the
// handler below knows where each value ends.
class TTrackedChar
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    // read points at the builder's read_, so every copy of the iterator that the parser makes
    // reports to the same place.
    TTrackedChar(const char* at, const char** read) : at_(at), read_(read) {}
    reference operator*() const { return *at_; }
    // After each advance read_ points at the next unread character, so its offset equals the
    // number of characters the parser has taken.
    TTrackedChar& operator++()
    {
        *read_ = ++at_;
        return *this;
    }
    TTrackedChar operator++(int)
    {
        TTrackedChar before = *this;
        ++*this;
        return before;
    }
    // Only the position is compared, which is all the parser needs to detect the end.
    bool operator==(const TTrackedChar& other) const { return at_ == other.at_; }
    bool operator!=(const TTrackedChar& other) const { return at_ != other.at_; }

private:
    const char* at_;
    const char** read_;
};

// Builds our values from the parser's events, with the line and column each
// value starts at; rejects duplicate members and nesting deeper than
// MaxDepth. The parser has read a value's last character when it reports it
// (and one more after a number), so its start is found by looking back.
class TJsonBuilder : public nlohmann::json_sax<Json>
{
public:
    // read_ starts at the first character of the text, so Read() is 0 before the parser has taken
    // anything.
    explicit TJsonBuilder(std::string_view text) : text_(text), read_(text.data()), lines_(text) {}

    const char** ReadPointer() { return &read_; }

    // Throws the first recorded error as JsonError; otherwise it moves the root out to the caller.
    JsonValue Take()
    {
        if (!error_.empty()) throw JsonError(error_);
        return std::move(root_);
    }

    // The parser reports null after reading its four letters, so the value starts four characters
    // back; true and false likewise start 4 and 5 back.
    bool null() override { return Add(JsonValue{}, Read() - 4); }
    bool boolean(bool value) override
    {
        JsonValue v;
        v.type = JsonValue::Type::Bool;
        v.boolean = value;
        return Add(std::move(v), Read() - (value ? 4 : 5));
    }
    bool number_integer(number_integer_t value) override
    {
        // All numbers are kept as double, so integers above 2^53 are rounded to the nearest
        // double.
        return Number(static_cast<double>(value));
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        return Number(static_cast<double>(value));
    }
    bool number_float(number_float_t value, const string_t&) override { return Number(value); }
    bool string(string_t& value) override
    {
        return Add(JsonValue::String(std::move(value)), StringStart());
    }
    bool binary(binary_t&) override { return Fail(Read(), "binary data"); }
    bool start_object(std::size_t) override { return Open(JsonValue::Object()); }
    bool start_array(std::size_t) override { return Open(JsonValue::Array()); }
    bool end_object() override { return Close(); }
    bool end_array() override { return Close(); }
    // Only the object open at this moment is searched, so the same name in different objects is
    // allowed. The name waits in key_ until Add places the value that follows it.
    bool key(string_t& name) override
    {
        JsonValue& object = *open_.back();
        if (object.Find(name)) return Fail(Read(), "member \"" + name + "\" given twice");
        key_ = std::move(name);
        return true;
    }
    // Replaces the library's message with one that starts with our line and column. position
    // counts the characters read, so position - 1 is the character that failed.
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& e) override
    {
        // The parser's own text without its tag and place: ours comes first.
        std::string what = e.what();
        // Drops the tag up to "] ", then a leading "parse error ...: " that carries the library's
        // own place.
        if (const size_t tag = what.find("] "); tag != std::string::npos) what.erase(0, tag + 2);
        if (what.rfind("parse error", 0) == 0) {
            if (const size_t colon = what.find(": "); colon != std::string::npos)
                what.erase(0, colon + 2);
        }
        // The text read so far may be anything; the place says enough.
        if (const size_t read = what.find("; last read: '"); read != std::string::npos) {
            // Cuts from "; last read: '" through the quote before "; expected", keeping that
            // semicolon and what follows it; with no "expected", the rest of the message goes.
            const size_t expected = what.find("'; expected ", read);
            what.erase(read,
                       expected == std::string::npos ? std::string::npos : expected + 1 - read);
        }
        return Fail(position > 0 ? position - 1 : 0, what);
    }

private:
    // The offset of the next unread character.
    size_t Read() const { return static_cast<size_t>(read_ - text_.data()); }

    // The opening quote of the string that ends just before what was read.
    size_t StringStart() const
    {
        size_t at = Read() - 1; // the closing quote
        // Walks back to a quote preceded by an even number of backslashes. E.g. in "a\"b" the
        // inner quote has one backslash and is skipped, so the start is 0.
        while (at > 0) {
            --at;
            if (text_[at] != '"') continue;
            size_t slashes = 0;
            while (at > slashes && text_[at - 1 - slashes] == '\\')
                ++slashes;
            if (slashes % 2 == 0) return at;
        }
        return 0;
    }

    bool Number(double value)
    {
        const auto numeric = [this](size_t at) {
            const char c = text_[at];
            return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' ||
                   c == 'E';
        };
        // Reading stops one character past a number except at the end of the text, so any
        // non-numeric character is stepped over before the digits. In "[12,3]" Read() is 4 after
        // the comma, and the start found is 1.
        size_t start = std::min(Read(), text_.size());
        while (start > 0 && !numeric(start - 1))
            --start; // the character read after the number
        while (start > 0 && numeric(start - 1))
            --start;
        return Add(JsonValue::Number(value), start);
    }

    bool Fail(size_t offset, const std::string& what)
    {
        // Keeps only the first error; returning false makes the parser stop.
        if (error_.empty()) error_ = lines_.Where(offset) + ": " + what;
        return false;
    }

    // Places a finished value in the open container, or makes it the root.
    bool Add(JsonValue value, size_t start)
    {
        // Counts the containers already open, so a value inside MaxDepth open containers is
        // refused, and so is a container opened at that depth.
        if (open_.size() >= static_cast<size_t>(JsonValue::MaxDepth))
            return Fail(start, "nesting deeper than 64 levels");
        std::tie(value.line, value.column) = lines_.PlaceOf(start);
        if (open_.empty()) {
            root_ = std::move(value);
            return true;
        }
        // An object member takes the name that key() stored just before.
        JsonValue& parent = *open_.back();
        if (parent.IsObject())
            parent.Set(std::move(key_), std::move(value));
        else
            parent.Push(std::move(value));
        return true;
    }

    // The container is added to its parent first, then the stored copy is tracked, since the value
    // passed in has been moved away. Only the innermost open container gains children, so pointers
    // to elements of outer containers stay valid until those containers close.
    bool Open(JsonValue container)
    {
        // The parser has already read the opening bracket, hence one back.
        if (!Add(std::move(container), Read() - 1)) return false;
        JsonValue* added = &root_;
        if (!open_.empty()) {
            JsonValue& parent = *open_.back();
            added = parent.IsObject() ? &parent.members.back().second : &parent.items.back();
        }
        open_.push_back(added);
        return true;
    }

    bool Close()
    {
        open_.pop_back();
        return true;
    }

    std::string_view text_;
    const char* read_;
    TLineCounter lines_;
    JsonValue root_;
    std::vector<JsonValue*> open_; // the containers not yet closed, outermost first
    std::string key_;
    std::string error_;
};

// Strings and numbers as the library writes them (a string that is not
// UTF-8 gets U+FFFD for its bad bytes); whole numbers without a fraction.
void WriteString(std::string& out, const std::string& text)
{
    out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void WriteNumber(std::string& out, double value)
{
    // Whole values below 1e15 in magnitude print as integers, e.g. 3.0 as "3"; other values use
    // the library's float form.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        out += Json(static_cast<long long>(value)).dump();
    else
        out += Json(value).dump();
}

// Writes everything on one line with ", " and ": " separators, keeping members in their stored
// order.
void WriteCompact(std::string& out, const JsonValue& v)
{
    switch (v.type) {
    case JsonValue::Type::Null:
        out += "null";
        break;
    case JsonValue::Type::Bool:
        out += v.boolean ? "true" : "false";
        break;
    case JsonValue::Type::Number:
        WriteNumber(out, v.number);
        break;
    case JsonValue::Type::String:
        WriteString(out, v.text);
        break;
    case JsonValue::Type::Array:
        out += '[';
        for (size_t i = 0; i < v.items.size(); ++i) {
            if (i) out += ", ";
            WriteCompact(out, v.items[i]);
        }
        out += ']';
        break;
    case JsonValue::Type::Object:
        out += '{';
        for (size_t i = 0; i < v.members.size(); ++i) {
            if (i) out += ", ";
            WriteString(out, v.members[i].first);
            out += ": ";
            WriteCompact(out, v.members[i].second);
        }
        out += '}';
        break;
    }
}

// The widest a container may be, counted from its indent, before WritePretty breaks it over
// several lines.
constexpr size_t LineWidth = 100;

// Scalars, empty containers and containers whose compact form fits within LineWidth after the
// indent are written compact. Other containers get one item per line, two spaces deeper, and each
// item is checked again in the same way.
void WritePretty(std::string& out, const JsonValue& v, size_t indent)
{
    const bool container = v.IsArray() || v.IsObject();
    std::string compact;
    WriteCompact(compact, v);
    if (!container || indent + compact.size() <= LineWidth ||
        (v.IsArray() ? v.items.empty() : v.members.empty())) {
        out += compact;
        return;
    }
    const std::string pad(indent + 2, ' ');
    out += v.IsArray() ? "[\n" : "{\n";
    const size_t count = v.IsArray() ? v.items.size() : v.members.size();
    for (size_t i = 0; i < count; ++i) {
        out += pad;
        if (v.IsArray()) {
            WritePretty(out, v.items[i], indent + 2);
        } else {
            WriteString(out, v.members[i].first);
            out += ": ";
            WritePretty(out, v.members[i].second, indent + 2);
        }
        if (i + 1 < count) out += ',';
        out += '\n';
    }
    // The closing bracket goes back to the container's own indent.
    out += std::string(indent, ' ');
    out += v.IsArray() ? ']' : '}';
}

} // namespace

JsonValue JsonValue::Number(double value)
{
    JsonValue v;
    v.type = Type::Number;
    v.number = value;
    return v;
}

JsonValue JsonValue::String(std::string value)
{
    JsonValue v;
    v.type = Type::String;
    v.text = std::move(value);
    return v;
}

JsonValue JsonValue::Array()
{
    JsonValue v;
    v.type = Type::Array;
    return v;
}

JsonValue JsonValue::Object()
{
    JsonValue v;
    v.type = Type::Object;
    return v;
}

const JsonValue* JsonValue::Find(std::string_view key) const
{
    // A linear search that returns the first member with the key, or nullptr.
    for (const auto& member : members)
        if (member.first == key) return &member.second;
    return nullptr;
}

void JsonValue::Set(std::string key, JsonValue value)
{
    // Appends without checking for the key, so members keep insertion order in the output.
    // Duplicates in parsed text are refused in TJsonBuilder::key.
    members.emplace_back(std::move(key), std::move(value));
}

void JsonValue::Push(JsonValue value)
{
    items.push_back(std::move(value));
}

std::string JsonValue::Where() const
{
    // Gives the line and column that TJsonBuilder recorded when the value was parsed.
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

JsonValue ParseJson(std::string_view text)
{
    TJsonBuilder builder(text);
    // Both iterators report to the builder's read pointer; the end iterator is only compared and
    // never advanced.
    const TTrackedChar first(text.data(), builder.ReadPointer());
    const TTrackedChar last(text.data() + text.size(), builder.ReadPointer());
    Json::sax_parse(first, last, &builder);
    // The result of sax_parse is not needed, because every failure has been recorded through Fail
    // and is thrown here.
    return builder.Take();
}

std::string WriteJson(const JsonValue& value)
{
    std::string out;
    WritePretty(out, value, 0);
    // The text always ends with a newline.
    out += '\n';
    return out;
}

} // namespace tsukimi::anim

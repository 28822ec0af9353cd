/*
 * Scans script text byte by byte, stepping over each two-byte character whole, to cut a file into
 * lines, trim them, split command arguments and take out the first quoted or bracketed group.
 * SplitArgumentsInto splits using a byte class table and counters for brace depth, bracket depth
 * and quoting, and SplitArguments wraps it. InnerGroup, HeadBeforeGroup and TakeBraceText each
 * make their own scan and share no state.
 */
#include "script/ScriptText.h"

#include "data/TextHelpers.h"

#include <algorithm>
#include <array>

namespace tsukimi {

namespace {

enum : uint8_t { Plain, Lead, Brace, Quote, Open, Close };

// Lead bytes are marked first, so the grouping bytes assigned afterwards keep their own class
// whatever IsLeadByte says of them.
constexpr std::array<uint8_t, 256> ByteClass = [] {
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b) {
        if (IsLeadByte(static_cast<uint8_t>(b))) table[static_cast<size_t>(b)] = Lead;
    }
    table['{'] = table['}'] = Brace;
    table['"'] = Quote;
    table['['] = table['('] = Open;
    table[']'] = table[')'] = Close;
    return table;
}();

} // namespace

// The lines are views into `data`, which must outlive them. Example: "a\r\nb\rc\n" gives "a", "b",
// "c", and "a\n\nb" gives "a", "", "b".
std::vector<std::string_view> SplitLines(std::string_view data)
{
    std::vector<std::string_view> lines;
    size_t start = 0;
    for (size_t i = 0; i < data.size(); ++i) {
        if (data[i] != '\r' && data[i] != '\n') continue;
        lines.push_back(data.substr(start, i - start));
        // A CR directly followed by LF is one break; without the skip, the LF would end an extra
        // empty line.
        if (data[i] == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    // When `data` ends in a break, start equals its size and nothing is added.
    if (start < data.size()) lines.push_back(data.substr(start));
    return lines;
}

std::string_view TrimControls(std::string_view text)
{
    size_t begin = 0, end = text.size();
    // The unsigned cast keeps bytes from 0x80 up, which a signed char holds as negative, from
    // being trimmed.
    while (begin < end && static_cast<uint8_t>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<uint8_t>(text[end - 1]) <= ' ')
        --end;
    return text.substr(begin, end - begin);
}

std::string_view TrimSpaces(std::string_view text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && text[begin] == ' ')
        ++begin;
    while (end > begin && text[end - 1] == ' ')
        --end;
    return text.substr(begin, end - begin);
}

void SplitArgumentsInto(std::string_view text, char delimiter, int minCount, bool braceWords,
                        std::vector<std::string>& pieces)
{
    // The strings already in `pieces` are reused, so repeated splits of
    // similar lines allocate nothing.
    size_t count = 0;
    // Overwrites the next old string while one is left and appends only past the old end.
    const auto put = [&](std::string_view piece) {
        if (count < pieces.size()) {
            pieces[count].assign(piece);
        } else {
            pieces.emplace_back(piece);
        }
        ++count;
    };
    if (pieces.capacity() < static_cast<size_t>(std::max(minCount, 8))) {
        pieces.reserve(static_cast<size_t>(std::max(minCount, 8)));
    }
    // No counter is clamped, so a stray closer leaves a negative depth and then no later delimiter
    // splits.
    int braces = 0, brackets = 0;
    bool quoted = false;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const uint8_t kind = ByteClass[static_cast<uint8_t>(c)];
        if (kind != Plain) {
            // The trail byte is skipped unseen, so it never counts as a delimiter or grouping
            // byte.
            if (kind == Lead) {
                ++i;
                continue;
            }
            // With braceWords off, a brace changes no counter but can still be the delimiter.
            if (kind == Brace && braceWords) {
                braces += c == '{' ? 1 : -1;
                continue;
            }
            // A quote inside braces does not toggle quoting.
            if (kind == Quote) {
                if (braces == 0) quoted = !quoted;
                continue;
            }
            if (braces == 0 && !quoted) brackets += kind == Open ? 1 : kind == Close ? -1 : 0;
        }
        // Example: "a, (b,c) ,d" split on ',' gives "a", "(b,c)" and "d".
        if (c == delimiter && braces == 0 && !quoted && brackets == 0) {
            put(TrimSpaces(text.substr(start, i - start)));
            start = i + 1;
        }
    }
    // A trailing delimiter leaves start at the end, so it adds no piece, while "a,,b" still gives
    // an empty middle piece.
    if (start < text.size()) put(TrimSpaces(text.substr(start)));
    while (count < static_cast<size_t>(std::max(minCount, 0)))
        put({});
    // Drops the strings left over from an earlier, longer split.
    pieces.resize(count);
}

std::vector<std::string> SplitArguments(std::string_view text, char delimiter, int minCount,
                                        bool braceWords)
{
    std::vector<std::string> pieces;
    SplitArgumentsInto(text, delimiter, minCount, braceWords, pieces);
    return pieces;
}

// Example: "f(a(b)c)d" gives "a(b)c". Both bracket kinds share one depth, and quotes inside
// suspend the counting.
std::string_view InnerGroup(std::string_view text)
{
    char closer = 0;
    size_t start = 0;
    int depth = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (closer == 0) {
            if (c == '"') {
                closer = '"';
                quoted = true;
            } else if (c == '[' || c == '(') {
                closer = c == '[' ? ']' : ')';
                depth = 1;
            } else {
                continue;
            }
            start = i + 1;
            continue;
        }
        // With a quote as the opener, the closing quote first clears quoted and then matches the
        // closer.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == '[' || c == '(') ++depth;
            if (c == ']' || c == ')') --depth;
        }
        if (c == closer && depth == 0 && !quoted) return text.substr(start, i - start);
    }
    return {};
}

std::string_view HeadBeforeGroup(std::string_view text, bool braceWords)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '"' || c == '(' || c == '[' || (braceWords && c == '{')) return text.substr(0, i);
    }
    // Without an opener the last byte is dropped, so "abc" gives "ab".
    return text.empty() ? text : text.substr(0, text.size() - 1);
}

// Only the brace opener keeps spaces outside quotes: "{a b}" gives "a b", "(a b)" gives "ab", and
// "x" gives "". An unclosed group returns everything after its opener.
std::string TakeBraceText(std::string_view argument)
{
    std::string taken;
    if (TrimSpaces(argument).empty()) return taken;
    int braces = 0, brackets = 0;
    bool quoted = false;
    char closer = 0;
    bool opened = false;
    for (size_t i = 0; i < argument.size(); ++i) {
        const char c = argument[i];
        if (IsLeadByte(c)) {
            if (!opened) return taken; // no opener: nothing is taken
            taken += argument.substr(i, 2);
            ++i;
            continue;
        }
        if (c == '{') {
            ++braces;
        } else if (c == '}') {
            --braces;
        } else if (braces == 0) {
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted) {
                if (c == '[' || c == '(') ++brackets;
                if (c == ']' || c == ')') --brackets;
            }
        }
        // Outside quotes and braces, bytes below '!' are dropped, both before the opener and
        // inside a bracket or quote group.
        if (!quoted && braces == 0 && static_cast<uint8_t>(c) < '!') continue;
        if (!opened) {
            switch (c) {
            case '{':
                closer = '}';
                break;
            case '(':
                closer = ')';
                break;
            case '[':
                closer = ']';
                break;
            case '"':
                closer = '"';
                break;
            default:
                return taken;
            }
            opened = true;
            continue;
        }
        // The closing byte has already brought its counter back to zero, so a nested "{a{b}c}"
        // returns "a{b}c".
        if (c == closer && brackets == 0 && !quoted && braces == 0) return taken;
        taken += c;
    }
    return taken;
}

} // namespace tsukimi

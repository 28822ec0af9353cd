/*
 * Finds script files by trying a base folder, the bare name and then each search folder,
 * normalizing every candidate and reporting bad names and misses through an optional callback.
 * TZanStringList keeps a case-insensitive list of texts, saved as a 32-bit count followed by the
 * strings. TZanPath uses that list for its search folders and saves a one-byte flag after it.
 * Separator scans step over two-byte characters, so a trail byte of 0x5C is not taken for a
 * backslash.
 */
#include "script/ZanPath.h"

#include "data/TextHelpers.h"

namespace tsukimi {

namespace {

// FileIO：パスの最初に\を付けないでください：
constexpr std::string_view LeadingBackslash = "FileIO\x81" "F\x83p\x83X\x82\xcc\x8d\xc5\x8f\x89\x82\xc9\x5c\x82\xf0\x95t\x82\xaf\x82\xc8\x82\xa2\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "F";
// FileIO：パスに\\が含まないでください：
constexpr std::string_view DoubleBackslash = "FileIO\x81" "F\x83p\x83X\x82\xc9\x5c\x5c\x82\xaa\x8a\xdc\x82\xdc\x82\xc8\x82\xa2\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "F";
// FileIO：パスに/を使わないでください：
constexpr std::string_view ForwardSlash = "FileIO\x81" "F\x83p\x83X\x82\xc9/\x82\xf0\x8eg\x82\xed\x82\xc8\x82\xa2\x82\xc5\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81" "F";
// FileIO：指定されたファイルが見つかりません：
constexpr std::string_view NotFound = "FileIO\x81" "F\x8ew\x92\xe8\x82\xb3\x82\xea\x82\xbd\x83t\x83@\x83" "C\x83\x8b\x82\xaa\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x81" "F";
constexpr size_t MaxNameBytes = 256;

// Drops every "part\.." pair, walking back after each removal.
std::string FoldParentParts(std::string_view name)
{
    // Example: "a\b\..\c" splits into [a, b, .., c]. The ".." at index 2 removes "b" and itself,
    // giving "a\c".
    std::vector<std::string> parts = SplitText("\\", name, false, 0, false);
    size_t i = 0;
    while (i < parts.size()) {
        // A ".." at the start or after another ".." has nothing to cancel and is kept, so
        // "..\..\x" is unchanged.
        if (parts[i] == ".." && i > 0 && parts[i - 1] != "..") {
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(i - 1),
                        parts.begin() + static_cast<std::ptrdiff_t>(i + 1));
            // Stepping back lets a following ".." cancel the part before. "a\b\..\..\c" goes [a,
            // b, .., .., c] → [a, .., c] → [c], giving "c".
            --i;
        } else {
            ++i;
        }
    }
    std::string out;
    for (size_t k = 0; k < parts.size(); ++k) {
        if (parts[k].empty()) continue;
        out += parts[k];
        if (k + 1 < parts.size()) out += '\\';
    }
    return out;
}

// The byte length of the character at `i` (a lead byte takes its trail
// byte with it, which may be 0x5C and is then no separator).
size_t CharLength(std::string_view text, size_t i)
{
    // A lead byte in the last position counts as one byte.
    return IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
}

bool EndsWithBackslash(std::string_view text)
{
    bool last = false;
    for (size_t i = 0; i < text.size(); i += CharLength(text, i))
        last = CharLength(text, i) == 1 && text[i] == '\\';
    return last;
}

bool HasDoubleBackslash(std::string_view text)
{
    bool previous = false;
    for (size_t i = 0; i < text.size(); i += CharLength(text, i)) {
        const bool backslash = CharLength(text, i) == 1 && text[i] == '\\';
        if (backslash && previous) return true;
        previous = backslash;
    }
    return false;
}

// One pass: each pair of separators becomes one.
std::string CollapseDoubleBackslashes(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    bool previous = false;
    for (size_t i = 0; i < name.size();) {
        const size_t n = CharLength(name, i);
        const bool backslash = n == 1 && name[i] == '\\';
        if (!(backslash && previous)) out.append(name.substr(i, n));
        // A kept backslash arms the drop and a dropped one disarms it. So three backslashes become
        // two and four become two, and Normalize runs this only once.
        previous = backslash && !previous;
        i += n;
    }
    return out;
}

} // namespace

// Everything up to and including the last separator, for example "a\b\" from "a\b\c.txt"; empty
// when there is none.
std::string FolderOfName(std::string_view name)
{
    size_t end = 0;
    for (size_t i = 0; i < name.size(); i += CharLength(name, i))
        if (CharLength(name, i) == 1 && name[i] == '\\') end = i + 1;
    return std::string(name.substr(0, end));
}

void TZanStringList::Add(std::string_view text)
{
    // Duplicates are found case-insensitively, and the first spelling added is the one kept.
    if (IndexOf(text) < 0) items_.emplace_back(text);
}

void TZanStringList::Remove(std::string_view text)
{
    const int at = IndexOf(text);
    // LoadFromStream appends without this check, so a loaded list may hold duplicates. Only the
    // first match is removed.
    if (at >= 0) items_.erase(items_.begin() + at);
}

int TZanStringList::IndexOf(std::string_view text) const
{
    for (size_t i = 0; i < items_.size(); ++i)
        if (SameTextLower(items_[i], text) == 0) return static_cast<int>(i);
    return -1;
}

void TZanStringList::SaveToStream(TMemoryStream& stream) const
{
    stream.WriteU32(static_cast<uint32_t>(items_.size()));
    for (const std::string& item : items_) WriteString(stream, item);
}

void TZanStringList::LoadFromStream(TMemoryStream& stream)
{
    Clear();
    const uint32_t count = stream.ReadU32();
    // Every entry takes at least its two length bytes.
    if (count > stream.Remaining() / 2) throw StreamError("string list count past the end");
    for (uint32_t i = 0; i < count; ++i) items_.push_back(ReadString(stream));
}

TZanPath::TZanPath(Exists exists, BaseFolder base, Resolved resolved, TScriptErrorReport report,
                   bool quiet)
    : exists_(std::move(exists)), base_(std::move(base)), resolved_(std::move(resolved)),
      report_(std::move(report)), quiet_(quiet)
{
}

void TZanPath::Add(std::string_view folder)
{
    std::string entry(folder);
    // The trailing separator lets Resolve join folder and name directly. It is added before the
    // duplicate check, so "data" and "DATA\" count as one entry.
    if (!entry.empty() && !EndsWithBackslash(entry)) entry += '\\';
    TZanStringList::Add(entry);
}

void TZanPath::Clear()
{
    TZanStringList::Clear();
    // The flag is part of the saved state, so it is reset along with the list.
    scriptFlag_ = false;
}

void TZanPath::Complain(std::string_view message, std::string_view name, bool report) const
{
    if (!report || quiet_ || !report_) return;
    std::string text(message);
    text += name;
    report_(text);
}

std::string TZanPath::Normalize(std::string_view name, bool report) const
{
    std::string out(name);
    // Parent parts are folded first, then one leading backslash is removed, pairs are collapsed
    // and slashes are turned into backslashes. Each complaint shows the name as given.
    if (out.find("..") != std::string::npos) out = FoldParentParts(out);
    if (!out.empty() && out[0] == '\\') {
        Complain(LeadingBackslash, name, report);
        out.erase(0, 1);
        if (out.size() > MaxNameBytes) out.resize(MaxNameBytes);
    }
    if (HasDoubleBackslash(out)) {
        Complain(DoubleBackslash, name, report);
        out = CollapseDoubleBackslashes(out);
    }
    if (out.find('/') != std::string::npos) {
        Complain(ForwardSlash, name, report);
        for (char& c : out)
            if (c == '/') c = '\\';
    }
    return out;
}

std::string TZanPath::Resolve(std::string_view name, bool notify, bool report) const
{
    // Returns empty without any complaint.
    if (name.empty() || !exists_) return {};
    std::string tried;
    auto attempt = [&](std::string candidate) -> std::string {
        candidate = Normalize(candidate, report);
        if (trace_) tried += (tried.empty() ? "" : ", ") + candidate;
        return exists_(candidate) ? candidate : std::string();
    };
    // Candidates in order: base folder plus name, the bare name, then each search folder in list
    // order. The first one that exists wins.
    std::string found = attempt((base_ ? base_() : std::string()) + std::string(name));
    if (found.empty()) found = attempt(std::string(name));
    for (int i = 0; found.empty() && i < Count(); ++i) found = attempt(Item(i) + std::string(name));
    // The trace line has the form "name: candidate, candidate -> found".
    if (trace_) trace_(std::string(name) + ": " + tried + " -> " + (found.empty() ? "not found" : found));
    if (found.empty()) {
        Complain(NotFound, name, report);
        return {};
    }
    // Runs only on success and only when asked.
    if (notify && resolved_) resolved_(found);
    return found;
}

void TZanPath::SaveState(TMemoryStream& stream) const
{
    SaveToStream(stream);
    // LoadState reads the same two parts in this order; any nonzero byte loads as true.
    stream.WriteU8(scriptFlag_ ? 1 : 0);
}

void TZanPath::LoadState(TMemoryStream& stream)
{
    LoadFromStream(stream);
    scriptFlag_ = stream.ReadU8() != 0;
}

} // namespace tsukimi

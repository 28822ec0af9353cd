/*
 * Helpers over a vector of text lines: loading them from the script source, splitting a line at
 * its first "=", case-insensitive lookups by whole line or by name, joining, and a stable
 * case-insensitive sort. The lookups and the sort all lower-case through AnsiLowerText, so a line
 * FindLine matches is also one SortLines treats as equal.
 */
#include "objects/TextLines.h"

#include "data/TextHelpers.h"
#include "script/ScriptSource.h"
#include "script/ScriptText.h"

#include <algorithm>
#include <numeric>

namespace tsukimi {

std::optional<std::vector<std::string>> LoadTextLines(TScriptSource* source, std::string_view name)
{
    // A null source or an empty name gives nullopt without asking the source, the same answer as a
    // failed load.
    if (!source || name.empty()) return std::nullopt;
    std::optional<TMemoryStream> data = source->LoadData(name);
    if (!data) return std::nullopt;
    const std::span<const uint8_t> bytes = data->Bytes();
    // The loaded bytes are viewed in place as text, and each line is copied out before data is
    // destroyed at return.
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::vector<std::string> lines;
    for (const std::string_view line : SplitLines(text))
        lines.emplace_back(line);
    return lines;
}

std::string_view LineName(std::string_view line)
{
    // Only the first "=" splits: for "a=b=c" the name is "a" and the value "b=c", and a line
    // starting with "=" has an empty name.
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
}

std::string_view LineValue(std::string_view line)
{
    const size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
}

int FindLine(const std::vector<std::string>& lines, std::string_view text)
{
    // The key is lowered once, but each line is lowered again at every call, so a search costs one
    // lower-casing per line tried.
    const std::string key = AnsiLowerText(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (AnsiLowerText(lines[i]) == key) return static_cast<int>(i);
    }
    return -1;
}

int FindNamedLine(const std::vector<std::string>& lines, std::string_view name)
{
    const std::string key = AnsiLowerText(name);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Lines without "=" have an empty name, so an empty search name matches the first such
        // line or the first line starting with "=".
        if (AnsiLowerText(LineName(lines[i])) == key) return static_cast<int>(i);
    }
    return -1;
}

std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator)
{
    std::string text;
    for (const std::string& line : lines) {
        if (!text.empty()) text += separator;
        text += line;
    }
    return text;
}

std::string LinesWithBreaks(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

void SortLines(std::vector<std::string>& lines)
{
    std::vector<std::string> keys;
    keys.reserve(lines.size());
    for (const std::string& line : lines)
        keys.push_back(AnsiLowerText(line));
    // The sort runs on indices so that each line is lowered only once, and stable_sort keeps equal
    // keys in list order: "B", "a", "b" becomes "a", "B", "b".
    std::vector<uint32_t> order(lines.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](uint32_t a, uint32_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sorted;
    sorted.reserve(lines.size());
    for (const uint32_t index : order)
        sorted.push_back(std::move(lines[index]));
    lines = std::move(sorted);
}

} // namespace tsukimi

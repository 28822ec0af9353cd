/*
 * Holds key=value message lines. Load keeps the non-empty lines, accepting LF or CRLF endings, and
 * Get returns the text after the first '=' of the first line whose key matches ignoring ASCII
 * case.
 */
#include "shell/MessageTable.h"
#include "data/TextReplace.h"

#include "data/TextHelpers.h"

namespace tsukimi {

void TMessageTable::Load(std::string_view text)
{
    lines_.clear();
    size_t start = 0;
    // `<=` takes a last line with no newline; text ending in '\n' yields one empty extra line,
    // which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            lines_.emplace_back(line);
        start = end + 1;
    }
}

std::string TMessageTable::Get(std::string_view key) const
{
    for (const auto& line : lines_) {
        const size_t eq = line.find('=');
        // Lines without '=' can never match.
        if (eq == std::string::npos)
            continue;
        if (EqualsIgnoreAsciiCase(std::string_view(line).substr(0, eq), key))
            return line.substr(eq + 1);
    }
    // A missing key and an empty value both give an empty string.
    return {};
}

} // namespace tsukimi

#pragma once
// Lines of text as the list and file objects keep them: loading a text file
// from the game data, the name=value form of a line, and the comparisons
// that ignore case (code page 932 lower-casing, as the engine compares
// names).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TScriptSource;

// The lines of a text file from the game data: CR LF, CR and LF end a
// line; a final line break adds no empty line. nullopt when the source
// cannot load the file.
std::optional<std::vector<std::string>> LoadTextLines(TScriptSource* source, std::string_view name);

// The text before the first "=" (empty when the line has none) and the
// text after it.
std::string_view LineName(std::string_view line);
std::string_view LineValue(std::string_view line);

// The index of the first line equal to `text`, or named `name`, ignoring
// case; -1 when none.
int FindLine(const std::vector<std::string>& lines, std::string_view text);
int FindNamedLine(const std::vector<std::string>& lines, std::string_view name);

// The lines joined: each preceded by the separator unless the text built
// so far is still empty.
std::string JoinLines(const std::vector<std::string>& lines, std::string_view separator);
// Every line followed by CR LF.
std::string LinesWithBreaks(const std::vector<std::string>& lines);

// Ascending without case; lines that compare equal keep their order. Each
// line is lower-cased once, not at every comparison.
void SortLines(std::vector<std::string>& lines);

} // namespace tsukimi

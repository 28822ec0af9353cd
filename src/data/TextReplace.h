#pragma once
// Case-blind comparison and replacement of ASCII words in Shift-JIS text.
#include <string>
#include <string_view>

namespace tsukimi {

// Equal when only ASCII letters differ in case.
bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// Replaces every occurrence of `from` (compared without ASCII case) by `to`,
// stepping over two-byte characters so a match never starts on a trail byte.
std::string ReplaceAllIgnoreCase(std::string_view text, std::string_view from, std::string_view to);

} // namespace tsukimi

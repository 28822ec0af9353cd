#pragma once
// Suggestions for a mistyped name: the known name closest to what was
// written, counting one inserted, dropped, changed or swapped letter as one
// step.
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

// Steps between two names (adjacent swaps count once).
size_t EditDistance(std::string_view a, std::string_view b);

// The first candidate at the smallest distance from `written`, when that is
// at most 1 (2 for names of five letters or more); empty otherwise.
std::string NearestName(std::string_view written, const std::vector<std::string_view>& candidates);

} // namespace tsukimi

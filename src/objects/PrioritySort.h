#pragma once
// The order of the sorted object passes: by descending priority, exactly
// as this selection sort leaves it:
//   for each position i from the first: the candidate is the last position;
//   positions from the second-last down to i replace it only with a strictly
//   greater priority; then positions i and candidate swap.
// Equal priorities therefore come out in a fixed but unstable order (four
// equal ones 0, 1, 2, 3 give 3, 0, 1, 2), which scripts may rely on. The
// sort here gives the same result in O(n log n).
#include <cstdint>
#include <vector>

namespace tsukimi {

// `items` and `priorities` are parallel; both are rearranged.
void SortFromTheBack(std::vector<int>& items, std::vector<int32_t>& priorities);

} // namespace tsukimi

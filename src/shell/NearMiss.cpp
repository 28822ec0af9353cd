/*
 * Finds the known name nearest to a mistyped one. EditDistance keeps three rolling rows of the
 * distance table. The row two back lets an adjacent swap cost one step. NearestName keeps the
 * first candidate under a limit that depends on the length.
 */
#include "shell/NearMiss.h"

#include <algorithm>

namespace tsukimi {

size_t EditDistance(std::string_view a, std::string_view b)
{
    // Three rows of the table: two back for swaps.
    std::vector<size_t> before(b.size() + 1), previous(b.size() + 1), current(b.size() + 1);
    // Row zero: reaching the first j letters of b from an empty prefix of a takes j insertions.
    for (size_t j = 0; j <= b.size(); ++j) previous[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        current[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + change});
            // For "ab" against "ba", at i=2 and j=2, before[0]+1 gives 1 instead of the 2 that two
            // changes would cost.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                current[j] = std::min(current[j], before[j - 2] + 1);
        }
        // Rotates the rows so that before holds row i-1 and previous holds row i. Current reuses
        // the oldest buffer, which is fully rewritten on the next pass.
        before.swap(previous);
        previous.swap(current);
    }
    // With an empty a the loop never runs, and the result is b.size().
    return previous[b.size()];
}

std::string NearestName(std::string_view written, const std::vector<std::string_view>& candidates)
{
    // A four-letter "scpp" accepts "scp" at distance 1. A six-letter name may be two steps off.
    const size_t limit = written.size() >= 5 ? 2 : 1;
    // Starting above the limit rejects anything farther. The strict < keeps the earlier candidate
    // on a tie.
    size_t best = limit + 1;
    std::string_view found;
    for (std::string_view candidate : candidates) {
        const size_t distance = EditDistance(written, candidate);
        if (distance < best) {
            best = distance;
            found = candidate;
        }
    }
    // Nothing within the limit leaves found as an empty view, so the result is an empty string.
    return std::string(found);
}

} // namespace tsukimi

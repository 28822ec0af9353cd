#include "objects/PrioritySort.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tsukimi {

namespace {

// Each step of the selection sort picks, among the positions not yet
// placed, the highest priority and among equals the highest position. A
// tournament tree over the positions answers that in O(log n); a key holds
// the priority above the position, so a plain maximum finds it.
class Tournament
{
public:
    // Below every key.
    static constexpr uint64_t Placed = 0;

    explicit Tournament(const std::vector<int32_t>& priorities)
    {
        while (leaves_ < priorities.size())
            leaves_ *= 2;
        keys_.assign(2 * leaves_, Placed);
        for (size_t p = 0; p < priorities.size(); ++p)
            keys_[leaves_ + p] = Key(priorities[p], p);
        for (size_t node = leaves_; node-- > 1;)
            keys_[node] = std::max(keys_[2 * node], keys_[2 * node + 1]);
    }
    size_t Best() const { return static_cast<size_t>((keys_[1] & 0xFFFFFFFF) - 1); }
    void Set(size_t position, uint64_t key)
    {
        size_t node = leaves_ + position;
        keys_[node] = key;
        for (node /= 2; node >= 1; node /= 2)
            keys_[node] = std::max(keys_[2 * node], keys_[2 * node + 1]);
    }
    static uint64_t Key(int32_t priority, size_t position)
    {
        const auto rank = static_cast<uint64_t>(static_cast<int64_t>(priority) -
                                                std::numeric_limits<int32_t>::min());
        return rank << 32 | (static_cast<uint64_t>(position) + 1);
    }

private:
    size_t leaves_ = 1;
    std::vector<uint64_t> keys_;
};

} // namespace

void SortFromTheBack(std::vector<int>& items, std::vector<int32_t>& priorities)
{
    const size_t n = std::min(items.size(), priorities.size());
    if (n < 2) return;
    Tournament tree(priorities);
    for (size_t i = 0; i + 1 < n; ++i) {
        const size_t candidate = tree.Best();
        // The item at i moves to the candidate's place, which stays in play;
        // position i is placed.
        if (candidate != i) {
            std::swap(items[i], items[candidate]);
            std::swap(priorities[i], priorities[candidate]);
            tree.Set(candidate, Tournament::Key(priorities[candidate], candidate));
        }
        tree.Set(i, Tournament::Placed);
    }
}

} // namespace tsukimi

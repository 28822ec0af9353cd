// The priority order of the sorted passes against the selection sort it
// stands for, ties and extreme priorities included.
#include "objects/PrioritySort.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace tsukimi {
namespace {

// The selection sort from the back, step by step.
std::vector<int> SelectionOrder(std::vector<int32_t> priorities)
{
    // This is the reference order. For each position i from the front, it scans from the back for
    // the highest priority, and the strict > keeps the rearmost entry on a tie. It swaps both the
    // order and the priorities. Traced on {0,0,0,0}, the order goes 3,1,2,0, then 3,0,2,1, then
    // 3,0,1,2.
    const size_t n = priorities.size();
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t candidate = n - 1;
        // The condition tests p against i before decrementing, so the body sees p from n-2 down to
        // i. The unsigned counter never goes below i.
        for (size_t p = n - 1; p-- > i;)
            if (priorities[p] > priorities[candidate]) candidate = p;
        std::swap(order[i], order[candidate]);
        std::swap(priorities[i], priorities[candidate]);
    }
    return order;
}

// Starts from the identity order so that the result is directly comparable with SelectionOrder.
// The priorities are taken by value.
std::vector<int> FastOrder(std::vector<int32_t> priorities)
{
    std::vector<int> order(priorities.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    SortFromTheBack(order, priorities);
    return order;
}

TEST(PrioritySort, GivesTheSelectionSortsOrder)
{
    constexpr int32_t Low = std::numeric_limits<int32_t>::min(), High = std::numeric_limits<int32_t>::max();
    // Empty and single-entry lists, all ties, both monotone orders, and the int32 limits all mixed
    // together.
    const std::vector<std::vector<int32_t>> cases = {
        {},
        {5},
        {0, 0, 0, 0}, // 3, 0, 1, 2
        {1, 2, 3, 4},
        {4, 3, 2, 1},
        {2, 7, 2, 7, 2},
        {Low, High, Low, 0, High, Low},
        {-10000, -10000, 5, -10000, 5},
    };
    for (const auto& priorities : cases)
        EXPECT_EQ(FastOrder(priorities), SelectionOrder(priorities)) << ::testing::PrintToString(priorities);
    EXPECT_EQ(FastOrder({0, 0, 0, 0}), (std::vector<int>{3, 0, 1, 2}));

    // A fixed seed makes any failing case repeat. The sizes run from 0 to 199.
    std::mt19937 random(27);
    for (int round = 0; round < 300; ++round) {
        std::vector<int32_t> priorities(random() % 200);
        // A spread of 3 gives values in -1..1, so ties are frequent. A spread of 1000 gives
        // -500..499. A spread of High gives about ±2^30.
        const int32_t spread = round % 3 == 0 ? 3 : round % 3 == 1 ? 1000 : High;
        for (int32_t& p : priorities) p = static_cast<int32_t>(random() % static_cast<uint32_t>(spread)) - spread / 2;
        // ASSERT stops the loop at the first mismatch, so only one printed case has to be read.
        ASSERT_EQ(FastOrder(priorities), SelectionOrder(priorities)) << ::testing::PrintToString(priorities);
    }
}

} // namespace
} // namespace tsukimi

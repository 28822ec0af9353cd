/*
 * Checks the frame pacing helpers. FrameInterval turns a pacing state into a wait in milliseconds.
 * WaitForFrame sleeps on a TFrameClock until that wait has passed since `last`, then moves `last`
 * on. The frame clock wraps a platform clock, so a virtual clock and a hand-written jumping clock
 * drive the waits without real time passing. The tests cover the rate table, frames that overran,
 * a sudden clock jump and the 32-bit clock wrapping.
 */
#include "shell/FramePacing.h"
#include "platform/process/Clock.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

struct IntervalCase
{
    const char* name;
    TPacingState state;
    uint32_t expected;
};

// Builds the state in field order: frame limit, the percentage of it kept while inactive, then the
// active, skip, no-wait and debugger fields. The defaults give an active window at the full rate.
TPacingState State(int limit, int decay = 100, bool active = true, bool skip = false, bool noWait = false,
                   uint8_t debug = 0)
{
    return {limit, decay, active, skip, noWait, debug};
}

TEST(FrameInterval, FollowsTheRateFlagsAndDebuggerState)
{
    // The expected values are 1000 divided by the rate, truncated: 1000/40 = 25, 1000/60 = 16, and
    // 50 percent of 60 gives 1000/30 = 33. A rate of one or less, or a decay of 0, falls to 200
    // ms, and intervals under 10 ms are raised to 10. The flags override the rate in the order the
    // last three rows show.
    const IntervalCase cases[] = {
        {"limit 0 paces at 5 fps", State(0), 200},
        {"limit 1 paces at 5 fps", State(1), 200},
        {"negative limit paces at 5 fps", State(-3), 200},
        {"limit 40", State(40), 25},
        {"limit 500 hits the 10 ms floor", State(500), 10},
        {"limit 2000 hits the 10 ms floor", State(2000), 10},
        {"inactive at 50 percent of 60", State(60, 50, false), 33},
        {"inactive with decay 0 runs at 5 fps", State(60, 0, false), 200},
        {"decay is ignored while active", State(60, 50, true), 16},
        {"skip flag", State(40, 100, true, true), 10},
        {"no-wait flag wins over skip", State(40, 100, true, true, true), 1},
        {"debugger state wins over no-wait", State(40, 100, true, true, true, 3), 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrameInterval(c.state), c.expected) << c.name;
}

TEST(WaitForFrame, SleepsUntilTheIntervalHasPassed)
{
    platform::VirtualClock clock(1000);
    TFrameClock frames(clock);
    uint64_t last = frames.Now();
    // With the clock at 1000 and last = 1000, the call sleeps the whole 25 ms, returns the time
    // since last and sets last to the new now.
    EXPECT_EQ(WaitForFrame(frames, last, 25), 25u);
    EXPECT_EQ(clock.Now(), 1025u);
    EXPECT_EQ(last, 1025u);
    // Time already spent in the frame counts towards the interval.
    clock.Advance(20);
    // 20 ms are already gone, so only 5 more are slept: 1025 + 20 + 5 = 1050.
    EXPECT_EQ(WaitForFrame(frames, last, 25), 25u);
    EXPECT_EQ(clock.Now(), 1050u);
    // A frame that overran is not waited for.
    clock.Advance(40);
    // 40 ms since last exceed the 25 ms interval, so there is no sleep and the full 40 is
    // returned.
    EXPECT_EQ(WaitForFrame(frames, last, 25), 40u);
    EXPECT_EQ(clock.Now(), 1090u);
}

// A clock that jumps ahead by `jump` ms on its first sleep.
class JumpingClock final : public platform::Clock
{
public:
    explicit JumpingClock(uint32_t jump) : jump_(jump) {}
    uint32_t Now() override { return now_; }
    void Sleep(uint32_t ms) override
    {
        now_ += ms + jump_;
        jump_ = 0;
    }

private:
    uint32_t now_ = 100;
    uint32_t jump_;
};

TEST(WaitForFrame, AClockJumpEndsTheWaitAndCountsAs5000ms)
{
    JumpingClock clock(7000);
    TFrameClock frames(clock);
    uint64_t last = frames.Now();
    EXPECT_EQ(WaitForFrame(frames, last, 200), 5000u);
    // The first sleep is 197 ms for the 200 ms interval, and the clock jumps 7000 more during it.
    // The wait ends there with no further sleep and reports 5000 instead of the 7197 ms that
    // passed.
    EXPECT_EQ(clock.Now(), 100u + 197u + 7000u);

    platform::VirtualClock still(0);
    TFrameClock frames2(still);
    uint64_t last2 = frames2.Now();
    still.Advance(9000);
    // 9000 ms have passed before the call, so it returns at once, again reported as 5000.
    EXPECT_EQ(WaitForFrame(frames2, last2, 25), 5000u);
    EXPECT_EQ(still.Now(), 9000u); // no sleep at all
}

TEST(WaitForFrame, TheClockWrappingPast2To32IsAnOrdinaryFrame)
{
    platform::VirtualClock clock(0xFFFFFFFFu - 60);
    TFrameClock frames(clock);
    uint64_t last = frames.Now();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(WaitForFrame(frames, last, 25), 25u) << "frame " << i;
    EXPECT_EQ(clock.Now(), static_cast<uint32_t>(0xFFFFFFFFu - 60 + 150));
    // The uint32 clock wraps and ends at 89. Last is kept in 64 bits by the frame clock and goes
    // on to 2^32 + 89, so every frame still measures 25.
    EXPECT_EQ(last, uint64_t{0xFFFFFFFFu} - 60 + 150);
}

} // namespace
} // namespace tsukimi

/*
 * Works out how long a frame should last from the pacing state, extends the platform's 32-bit
 * millisecond clock to 64 bits, and waits until the next frame is due, returning the time that
 * really passed. WaitForFrame reads the extended clock, so its arithmetic stays right when the
 * counter wraps.
 */
#include "shell/FramePacing.h"

#include "platform/process/Clock.h"

#include <algorithm>

namespace tsukimi {

uint32_t FrameInterval(const TPacingState& state)
{
    // Example: FPSLimit 60 while inactive with decay 50 gives rate 30 and 33 ms; rates below 5
    // become 5, so the result is at most 200 ms. Debug mode overrides NoWait, which overrides
    // Skip.
    int64_t rate = state.Active ? state.FPSLimit
                                : static_cast<int64_t>(state.FPSLimit) * state.FPSDeactiveDecay / 100;
    if (rate < 5)
        rate = 5;
    uint32_t interval = static_cast<uint32_t>(std::clamp<int64_t>(1000 / rate, 10, 200));
    if (state.Skip)
        interval = 10;
    if (state.NoWait)
        interval = 1;
    if (state.DebugState != 0)
        interval = 100;
    return interval;
}

TFrameClock::TFrameClock(platform::Clock& clock) : clock_(clock), lastRaw_(clock.Now()) {}

uint64_t TFrameClock::Now()
{
    const uint32_t raw = clock_.Now();
    // A step backwards by more than half the range is the counter wrapping.
    if (raw < lastRaw_ && lastRaw_ - raw > 0x80000000u)
        epoch_ += uint64_t{1} << 32;
    lastRaw_ = raw;
    return epoch_ + raw;
}

void TFrameClock::Sleep(uint32_t ms)
{
    clock_.Sleep(ms);
}

uint32_t WaitForFrame(TFrameClock& clock, uint64_t& lastFrameTime, uint32_t interval)
{
    auto remainingMs = [&] {
        return static_cast<int64_t>(interval) + static_cast<int64_t>(lastFrameTime) -
               static_cast<int64_t>(clock.Now());
    };
    int64_t remaining = remainingMs();
    // One long sleep ends about 3 ms early and lasts at most about a second; 1 ms sleeps then
    // finish the wait, and more than 5 s left counts as a clock jump and is not waited for.
    if (remaining >= 0) {
        remaining = std::min<int64_t>(remaining, 1000);
        if (remaining > 4)
            clock.Sleep(static_cast<uint32_t>(remaining - 3));
    }
    for (;;) {
        remaining = remainingMs();
        if (remaining <= 0 || remaining > 5000)
            break;
        clock.Sleep(1);
    }
    const uint64_t now = clock.Now();
    const int64_t elapsed = static_cast<int64_t>(now) - static_cast<int64_t>(lastFrameTime);
    lastFrameTime = now;
    // The elapsed time is clamped to 1..5000 ms, so a stalled or jumping clock never reports 0 or
    // a huge step.
    return static_cast<uint32_t>(std::clamp<int64_t>(elapsed, 1, 5000));
}

} // namespace tsukimi

#pragma once
// Millisecond clock of the frame loop: a 32-bit counter that wraps like the
// multimedia timer, and a sleep.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tsukimi::platform {

class Clock
{
public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; wraps modulo 2^32.
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// Deterministic clock for headless runs and tests: time moves only when
// someone sleeps or advances it. Timers fire, and observers (the headless
// sound device) follow the time, while it moves: each timer at its due time,
// in time order, after the observers have been told that time.
class VirtualClock final : public Clock
{
public:
    using TimerId = uint64_t;

    explicit VirtualClock(uint32_t start = 0) : now_(start) {}
    uint32_t Now() override { return now_; }
    void Sleep(uint32_t ms) override
    {
        ++sleeps_;
        Move(ms);
    }
    void Advance(uint32_t ms) { Move(ms); }
    // Jumps without moving the elapsed time (no timer fires).
    void Set(uint32_t value) { now_ = value; }
    uint64_t SleepCount() const { return sleeps_; }
    // Milliseconds moved by Sleep and Advance since creation.
    uint64_t Elapsed() const { return elapsed_; }

    // Calls `fire` every `periodMs` (at least 1) from now on.
    TimerId AddTimer(uint32_t periodMs, std::function<void()> fire);
    void RemoveTimer(TimerId id);
    // Calls `follow` with the elapsed time whenever it moves.
    TimerId AddObserver(std::function<void(uint64_t elapsed)> follow);
    void RemoveObserver(TimerId id);

private:
    struct Timer
    {
        TimerId id;
        uint32_t period;
        uint64_t due;
        std::function<void()> fire;
    };
    struct Observer
    {
        TimerId id;
        std::function<void(uint64_t)> follow;
    };
    void Move(uint32_t ms);
    void MoveTo(uint64_t elapsed);

    uint32_t now_;
    uint64_t sleeps_ = 0;
    uint64_t elapsed_ = 0;
    TimerId nextId_ = 1;
    std::vector<Timer> timers_;
    std::vector<Observer> observers_;
};

// CLOCK_MONOTONIC in milliseconds.
std::unique_ptr<Clock> CreateSystemClock();

} // namespace tsukimi::platform

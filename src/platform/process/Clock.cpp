#include "platform/process/Clock.h"

#include <cerrno>
#include <ctime>

namespace tsukimi::platform {
namespace {

class SystemClock final : public Clock
{
public:
    uint32_t Now() override
    {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Keep the full range in 64 bits, then wrap like a 32-bit timer.
        const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                            static_cast<uint64_t>(now.tv_nsec) / 1000000u;
        return static_cast<uint32_t>(ms);
    }

    void Sleep(uint32_t ms) override
    {
        timespec wait{static_cast<time_t>(ms / 1000u), static_cast<long>(ms % 1000u) * 1000000L};
        timespec rest{};
        while (nanosleep(&wait, &rest) != 0 && errno == EINTR)
            wait = rest;
    }
};

} // namespace

VirtualClock::TimerId VirtualClock::AddTimer(uint32_t periodMs, std::function<void()> fire)
{
    const uint32_t period = periodMs == 0 ? 1 : periodMs;
    timers_.push_back({nextId_, period, elapsed_ + period, std::move(fire)});
    return nextId_++;
}

void VirtualClock::RemoveTimer(TimerId id)
{
    std::erase_if(timers_, [id](const Timer& t) { return t.id == id; });
}

VirtualClock::TimerId VirtualClock::AddObserver(std::function<void(uint64_t)> follow)
{
    observers_.push_back({nextId_, std::move(follow)});
    return nextId_++;
}

void VirtualClock::RemoveObserver(TimerId id)
{
    std::erase_if(observers_, [id](const Observer& o) { return o.id == id; });
}

void VirtualClock::MoveTo(uint64_t elapsed)
{
    now_ += static_cast<uint32_t>(elapsed - elapsed_);
    elapsed_ = elapsed;
    // A copy: an observer may add or remove observers.
    const auto observers = observers_;
    for (const auto& observer : observers)
        observer.follow(elapsed_);
}

void VirtualClock::Move(uint32_t ms)
{
    const uint64_t target = elapsed_ + ms;
    for (;;) {
        // The earliest due timer (the first added among equals); timers may
        // add or remove timers while they fire, so look again each time.
        Timer* next = nullptr;
        for (auto& timer : timers_)
            if (timer.due <= target && (!next || timer.due < next->due)) next = &timer;
        if (!next) break;
        const TimerId id = next->id;
        if (next->due > elapsed_) MoveTo(next->due);
        next = nullptr;
        for (auto& timer : timers_)
            if (timer.id == id) next = &timer;
        if (!next) continue;
        next->due += next->period;
        const auto fire = next->fire; // the timer may remove itself
        fire();
    }
    if (target > elapsed_) MoveTo(target);
}

std::unique_ptr<Clock> CreateSystemClock()
{
    return std::make_unique<SystemClock>();
}

} // namespace tsukimi::platform

// The tickers and the devices without SDL: the thread ticker, the silent
// real-time device and the headless recording device.
#include "platform/audio/Audio.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <thread>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tsukimi::platform {
namespace {

// A thread that waits on a condition between periods, so that stopping it
// does not wait out a sleep.
class ThreadLoop
{
public:
    // The first call to the body comes one period after the thread starts, not at once, because
    // Run waits before every call.
    ThreadLoop(uint32_t periodMs, std::function<void()> body, bool raisePriority)
        : period_(periodMs), body_(std::move(body)),
          thread_([this, raisePriority] { Run(raisePriority); })
    {
    }
    // stop_ is set under the lock and then notified, which wakes a waiting thread at once. If a
    // body call is running, join waits for it to finish, so the body is never called after
    // destruction.
    ~ThreadLoop()
    {
        {
            std::lock_guard guard(lock_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void Run(bool raisePriority)
    {
        if (raisePriority) {
            // Above normal when the system lets us; failure changes nothing.
            const auto tid = static_cast<id_t>(syscall(SYS_gettid));
            (void)setpriority(PRIO_PROCESS, tid, -4);
        }
        // The lock is held only while waiting and is dropped around body_, so the destructor can
        // set stop_ during a tick. Periods count from the end of each call, so a 5 ms period with
        // a 2 ms body gives a call about every 7 ms.
        std::unique_lock guard(lock_);
        for (;;) {
            wake_.wait_for(guard, std::chrono::milliseconds(period_), [this] { return stop_; });
            if (stop_) return;
            guard.unlock();
            body_();
            guard.lock();
        }
    }

    const uint32_t period_;
    std::function<void()> body_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool stop_ = false;
    std::thread thread_; // last: starts once the rest is ready
};

class ThreadTicker final : public AudioTicker
{
public:
    // The ticker runs on its own raised-priority thread. Destroying the ticker ends that thread
    // after any tick in progress.
    ThreadTicker(uint32_t periodMs, std::function<void()> tick) : loop_(periodMs, std::move(tick), true) {}

private:
    ThreadLoop loop_;
};

class SilentAudio final : public Audio
{
public:
    // Mixes on a 5 ms thread at normal priority, pacing output by wall-clock time since
    // construction rather than by a device.
    SilentAudio()
        : start_(std::chrono::steady_clock::now()), loop_(5, [this] { Take(); }, false)
    {
    }
    std::string Name() const override { return "silent"; }
    std::unique_ptr<AudioTicker> StartTicker(uint32_t periodMs, std::function<void()> tick) override
    {
        return StartThreadTicker(periodMs, std::move(tick));
    }

private:
    void Take()
    {
        // Mixes every frame that has fallen due since start_, at most AudioPeriodFrames per Mix
        // call, and discards the samples. At 12 ms with nothing taken yet, due is 12000 * 44100 /
        // 1000000 = 529 frames, mixed as 512 and then 17.
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count();
        const uint64_t due = static_cast<uint64_t>(us) * AudioRate / 1000000u;
        while (taken_ < due) {
            const size_t frames = static_cast<size_t>(std::min<uint64_t>(due - taken_, AudioPeriodFrames));
            mixer_.Mix(scratch_, frames);
            taken_ += frames;
        }
    }

    std::chrono::steady_clock::time_point start_;
    uint64_t taken_ = 0;
    int16_t scratch_[AudioPeriodFrames * 2];
    ThreadLoop loop_; // last: its thread uses the members above
};

class VirtualTicker final : public AudioTicker
{
public:
    // Ticks come from a timer on the virtual clock, not a thread, so they advance only when that
    // clock does. The destructor removes the timer by the id AddTimer returned.
    VirtualTicker(VirtualClock& clock, uint32_t periodMs, std::function<void()> tick)
        : clock_(clock), id_(clock.AddTimer(periodMs, std::move(tick)))
    {
    }
    ~VirtualTicker() override { clock_.RemoveTimer(id_); }

private:
    VirtualClock& clock_;
    VirtualClock::TimerId id_;
};

} // namespace

std::unique_ptr<AudioTicker> StartThreadTicker(uint32_t periodMs, std::function<void()> tick)
{
    return std::make_unique<ThreadTicker>(periodMs, std::move(tick));
}

std::unique_ptr<Audio> CreateSilentAudio()
{
    return std::make_unique<SilentAudio>();
}

// origin_ stores the clock's count at construction, so frames fall due from when this device was
// made. The observer calls PullTo on every clock report until the destructor removes it.
RecordingAudio::RecordingAudio(VirtualClock& clock)
    : clock_(clock), origin_(clock.Elapsed()),
      observer_(clock.AddObserver([this](uint64_t elapsed) { PullTo(elapsed); }))
{
}

RecordingAudio::~RecordingAudio()
{
    clock_.RemoveObserver(observer_);
}

std::unique_ptr<AudioTicker> RecordingAudio::StartTicker(uint32_t periodMs, std::function<void()> tick)
{
    return std::make_unique<VirtualTicker>(clock_, periodMs, std::move(tick));
}

void RecordingAudio::PullTo(uint64_t elapsed)
{
    std::lock_guard guard(pull_);
    if (elapsed < origin_) return;
    // Frames fall due at 44100 per 1000 clock units past origin_, so 25 units give 25 * 44100 /
    // 1000 = 1102 frames. The count already done comes from the mixer's FramesMixed, so a report
    // that is not past it mixes nothing. pull_ stops two reports from mixing the same frames
    // twice.
    const uint64_t due = (elapsed - origin_) * AudioRate / 1000u;
    int16_t scratch[AudioPeriodFrames * 2];
    for (uint64_t taken = mixer_.FramesMixed(); taken < due;) {
        const size_t frames = static_cast<size_t>(std::min<uint64_t>(due - taken, AudioPeriodFrames));
        mixer_.Mix(scratch, frames);
        taken += frames;
    }
}

} // namespace tsukimi::platform

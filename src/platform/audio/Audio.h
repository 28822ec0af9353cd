#pragma once
// The sound output device: 44100 Hz, 16-bit stereo, taken in periods of
// 512 frames from the software mixer. Three kinds:
//   - the SDL device (the default output, a callback on SDL's audio thread);
//   - a silent device that takes samples in real time on a thread of its own
//     (no sound server: waits on sound still end);
//   - the recording device of headless runs: no thread; by virtual time t
//     (ms since it was made) it has taken exactly floor(t * 44100 / 1000)
//     frames, pulled as the virtual clock moves.
// Tickers run the sound layer's refill checks: a thread that sleeps between
// calls, or (headless) a timer of the virtual clock on the engine thread.
#include "platform/audio/AudioMixer.h"
#include "platform/process/Clock.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tsukimi::platform {

// Calls its function until destroyed; destruction waits for a call in
// progress to end.
class AudioTicker
{
public:
    virtual ~AudioTicker() = default;
};

class Audio
{
public:
    virtual ~Audio() = default;
    AudioMixer& Mixer() { return mixer_; }
    // What the output is, for messages ("SDL pulseaudio", "recording", ...).
    virtual std::string Name() const = 0;
    // A ticker calling `tick` every `periodMs`.
    virtual std::unique_ptr<AudioTicker> StartTicker(uint32_t periodMs, std::function<void()> tick) = 0;

protected:
    AudioMixer mixer_;
};

// A thread that sleeps `periodMs` between calls, with its priority raised
// when the system allows it.
std::unique_ptr<AudioTicker> StartThreadTicker(uint32_t periodMs, std::function<void()> tick);

// The default SDL output device; null with `error` filled when none opens.
std::unique_ptr<Audio> OpenSdlAudio(std::string* error);
// Takes samples in real time and plays nothing.
std::unique_ptr<Audio> CreateSilentAudio();

class RecordingAudio final : public Audio
{
public:
    // Follows `clock` (which must outlive this) from its present time.
    explicit RecordingAudio(VirtualClock& clock);
    ~RecordingAudio() override;
    std::string Name() const override { return "recording"; }
    std::unique_ptr<AudioTicker> StartTicker(uint32_t periodMs, std::function<void()> tick) override;
    // Takes every frame due by `elapsed` ms (clock time; thread-safe).
    void PullTo(uint64_t elapsed);
    uint64_t FramesTaken() const { return mixer_.FramesMixed(); }

private:
    VirtualClock& clock_;
    uint64_t origin_;
    VirtualClock::TimerId observer_;
    std::mutex pull_;
};

} // namespace tsukimi::platform

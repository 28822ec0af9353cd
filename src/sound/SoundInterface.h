#pragma once
// What the engine system asks of the sound services.
#include "sound/SoundState.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsukimi {

// A message window's voice: a file of the game data played on a streamed
// channel as the voice of a speaking character.
struct TVoiceRequest
{
    int channel = 0;
    std::string file;      // resolved game data name
    std::string character; // the speaking character
    int volume = 256;      // 0..256
    int startOffset = 0;   // ms, applied when above 0
    int quietLevel = 0;    // skip a quiet beginning below this level, when above 0
    int gain = 0;          // gain control value
};

// The stream mixer's limiter as scripts see it: whether the stream bank
// runs, its minimum and maximum level and the envelope's present level.
struct TLimiterState
{
    bool running = false;
    int32_t minimum = 0, maximum = 0, level = 0;
};

class TSoundInterface
{
public:
    virtual ~TSoundInterface() = default;
    virtual void PauseAll() = 0;
    virtual void ResumeAll() = 0;
    virtual void StopAll() = 0;
    // The sound block of save data. Loading reads a block first without
    // acting on it (none when it is bad), and applies it once the rest of
    // the save has been read too.
    virtual void SaveState(TMemoryStream& out) { TSoundState::Reset().Write(out); }
    virtual std::optional<TSoundState> ReadState(TMemoryStream& in) { return TSoundState::Read(in); }
    virtual void ApplyState(const TSoundState& /*state*/) {}
    // What was recorded while the sound was deferred now happens.
    virtual void ReplayDeferred() {}
    // Message windows' voices. Without a sound device they do nothing.
    virtual void StopChannel(int /*channel*/) {}
    virtual void PlayVoice(const TVoiceRequest& /*request*/) {}
    // Every streamed channel playing a voice of `character` fades out.
    virtual void FadeOutVoices(std::string_view /*character*/, int /*ms*/) {}
    // A streamed channel's volume (256 = full) moves to `volume` over `ms`.
    virtual void FadeChannel(int /*channel*/, int /*volume*/, int /*ms*/) {}
    // The stream mixer's limiter (levels in sample units, rate in Hz).
    virtual void SetLimiter(int /*minimum*/, int /*maximum*/, int /*initial*/, int /*rate*/, int /*release*/) {}
    virtual TLimiterState Limiter() const { return {}; }
};

// No device: remembers only whether it is paused.
class TNullSound final : public TSoundInterface
{
public:
    void PauseAll() override { paused_ = true; }
    void ResumeAll() override { paused_ = false; }
    void StopAll() override { ++stops_; }
    bool Paused() const { return paused_; }
    int Stops() const { return stops_; }

private:
    bool paused_ = false;
    int stops_ = 0;
};

} // namespace tsukimi

#pragma once
// What the engine system asks of the sound services.
#include "sound/SoundState.h"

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
    // Message windows' voices. Without a sound device they do nothing.
    virtual void StopChannel(int /*channel*/) {}
    virtual void PlayVoice(const TVoiceRequest& /*request*/) {}
    // Every streamed channel playing a voice of `character` fades out.
    virtual void FadeOutVoices(std::string_view /*character*/, int /*ms*/) {}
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

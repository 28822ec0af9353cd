// Voices on the stream bank: a message window's voice, and the backlog's
// replay of one, play as voices of their speaking character so that a
// window that clears can fade out its character's voices.
#include "sound/Sound.h"

#include <exception>

namespace tsukimi {

void TSound::StopChannel(int channel)
{
    streams_->Stop(channel);
}

// Reset, volume, load, start offset and quiet skip when asked, gain, and
// play once. A file that does not load plays nothing.
void TSound::PlayVoice(const TVoiceRequest& request)
{
    const int slot = request.channel;
    if (slot < 0 || slot >= streams_->SlotCount()) return;
    streams_->Reset(slot);
    streams_->SetVolume(slot, request.volume, 0);
    try {
        if (!streams_->Load(slot, request.file, 0, true, VoiceCategory)) return;
    } catch (const std::exception&) {
        return;
    }
    if (request.startOffset > 0) streams_->Seek(slot, request.startOffset);
    if (request.quietLevel > 0) streams_->SkipSilence(slot, request.quietLevel);
    streams_->SetGainPreset(slot, request.gain);
    speakers_[static_cast<size_t>(slot)] = request.character;
    streams_->Play(slot, false);
}

void TSound::FadeOutVoices(std::string_view character, int ms)
{
    for (int slot = 0; slot < streams_->SlotCount(); ++slot) {
        if (speakers_[static_cast<size_t>(slot)] != character || streams_->GetState(slot) == 0)
            continue;
        streams_->SetVolume(slot, 0, ms);
    }
}

void TSound::FadeChannel(int channel, int volume, int ms)
{
    streams_->SetVolume(channel, volume, ms);
}

} // namespace tsukimi

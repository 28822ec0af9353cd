// TImageLib and sound: the animation advanced by a streamed channel's
// position (sound sync) or by time, and the sound settings handed to the
// animation (channels, volume, type, lip-sync gain).
#include "scene/ImageLib.h"

#include <algorithm>

namespace tsukimi {

void TImageLib::AdvanceAnimation(uint32_t elapsedMs)
{
    animation_->SetSpeed(static_cast<float>(speed_) / 100.0f);
    if (paused_) {
        animation_->Advance(0, false);
        return;
    }
    if (soundSync_) {
        int64_t position = context_.streamPosition ? context_.streamPosition(streamChannel_) : 0;
        if (syncLoop_ > 0) position = syncStart_ + (position - syncStart_) % syncLoop_;
        position = std::max<int64_t>(0, position);
        animation_->Advance(static_cast<float>(position), true);
        return;
    }
    animation_->Advance(static_cast<float>(elapsedMs), false);
}

void TImageLib::SetSoundSync(bool on, int start, int loop)
{
    soundSync_ = on;
    syncStart_ = start;
    syncLoop_ = loop;
}

void TImageLib::SetLipSyncGain(int percent)
{
    // 0 means the default, and a negative gain silences the level.
    lipSyncGain_ = percent == 0 ? 100 : std::max(percent, 0);
    ApplyAnimationSettings();
}

int TImageLib::DefaultStreamChannel() const
{
    return std::max(0, context_.streamChannels - 2);
}

int TImageLib::DefaultEffectChannelBase() const
{
    return std::max(0, context_.effectChannels - 4);
}

void TImageLib::SetStreamChannel(int channel)
{
    streamChannel_ =
        channel >= 0 && channel < context_.streamChannels ? channel : DefaultStreamChannel();
    ApplyAnimationSettings();
}

void TImageLib::SetEffectChannelBase(int channel)
{
    effectBase_ =
        channel >= 0 && channel < context_.effectChannels ? channel : DefaultEffectChannelBase();
    ApplyAnimationSettings();
}

void TImageLib::SetSoundVolume(int volume)
{
    soundVolume_ = volume;
    ApplyAnimationSettings();
}

void TImageLib::SetSoundType(int type)
{
    soundType_ = std::clamp(type, 0, 255); // a byte handed to playback
    ApplyAnimationSettings();
}

void TImageLib::ApplyAnimationSettings()
{
    animation_->SetSoundVolume(soundVolume_);
    animation_->SetSoundType(static_cast<uint8_t>(soundType_));
    animation_->SetChannelBase(effectBase_);
    animation_->SetVoiceChannel(streamChannel_);
    animation_->SetLevelScale(static_cast<float>(lipSyncGain_) / 100.0f);
    animation_->SetSpeed(static_cast<float>(speed_) / 100.0f);
}

} // namespace tsukimi

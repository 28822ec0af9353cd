/*
 * Plays an animation's sound keys on effect-bank slots. Play checks the channel against the slot
 * count and gets the decoded sound from the wave cache. It keeps at most one cache hold per
 * channel in held_, then loads, sets the volume and starts playback. The destructor gives back
 * every hold.
 */
#include "scene/AnimationSoundPlayer.h"

#include "sound/Sound.h"

namespace tsukimi {

TAnimationSoundPlayer::~TAnimationSoundPlayer()
{
    for (auto& [channel, decoded] : held_) sound_.Waves().Release(decoded);
}

int TAnimationSoundPlayer::ChannelCount() const
{
    return sound_.Effects().SlotCount();
}

void TAnimationSoundPlayer::Play(const TAnimationSoundRequest& request)
{
    // An out-of-range channel or an empty payload does nothing.
    if (request.channel < 0 || request.channel >= ChannelCount() || request.data.empty()) return;
    // The cache knows the sound by its file name (or the animation's name)
    // and the extension of its type.
    const std::string_view base = request.identity.empty() ? request.name : request.identity;
    // Any type other than 0 gets ".ogg", e.g. identity "a" with type 1 becomes "a.ogg".
    const std::string key = std::string(base) + (request.type == 0 ? ".wav" : ".ogg");
    TMemoryStream payload(request.data.data(), request.data.size());
    auto decoded = sound_.Waves().Get(payload, payload.Size(), key, key);
    if (!decoded) return;
    auto& held = held_[request.channel];
    // Each Get adds a hold, so a repeat of the channel's current sound drops the extra one, and a
    // new sound replaces and releases the old.
    if (held != decoded) {
        if (held) sound_.Waves().Release(held);
        held = decoded;
    } else {
        sound_.Waves().Release(decoded); // one hold per channel
    }
    TDSound& effects = sound_.Effects();
    // A failed load returns early but keeps the hold in held_ until the channel is replaced or the
    // player is destroyed.
    if (!effects.LoadMemory(request.channel, held, false, request.soundType, request.name)) return;
    effects.SetVolume(request.channel, request.volume);
    effects.Play(request.channel, request.loop, 0);
}

void TAnimationSoundPlayer::Stop(int channel)
{
    sound_.Effects().Stop(channel);
}

float TAnimationSoundPlayer::VoiceLevel(int channel) const
{
    return static_cast<float>(sound_.Streams().GetLevel(channel, 2));
}

} // namespace tsukimi

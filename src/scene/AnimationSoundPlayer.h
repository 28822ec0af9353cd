#pragma once
// The animations' sound keys through the effect bank: an embedded sound is
// decoded once through the wave cache, loaded into the key's channel from
// memory and played; levels come from the stream bank.
#include "scene/AnimationSound.h"

#include <map>
#include <memory>

namespace tsukimi {

class TSound;
class TMemoryStream;

class TAnimationSoundPlayer final : public TAnimationSoundService
{
public:
    explicit TAnimationSoundPlayer(TSound& sound) : sound_(sound) {}
    ~TAnimationSoundPlayer() override;

    int ChannelCount() const override;
    void Play(const TAnimationSoundRequest& request) override;
    void Stop(int channel) override;
    float VoiceLevel(int channel) const override;

private:
    TSound& sound_;
    // The decoded sound each channel was loaded from, held while loaded.
    std::map<int, std::shared_ptr<TMemoryStream>> held_;
};

} // namespace tsukimi

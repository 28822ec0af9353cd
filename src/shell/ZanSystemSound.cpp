// The engine's sound service: made over the window's sound component with
// the player's settings, the mix hook that hands every mixed block to the
// current interpreter's listeners, and its notices on standard error.
#include "shell/ZanSystem.h"

#include "data/Cache.h"
#include "platform/system/TextCodec.h"
#include "scene/AnimationSoundPlayer.h"
#include "shell/SoundSettings.h"
#include "shell/SystemData.h"
#include "sound/Sound.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>

namespace tsukimi {

void TZanSystem::SetupSound()
{
    if (!env_.SoundDevice || !env_.SoundDevice->Ready()) return;
    const TSystemData& settings = env_.Settings;
    TSoundEnvironment sound;
    sound.data = env_.Data;
    sound.clock = env_.Platform.clock.get();
    sound.deferredFlag = &env_.Settings.DeferredSoundFlag;
    sound.forceDirectSoundMode = settings.User.ForceDirectSoundMode;
    // One line on standard error per file and notice.
    sound.notice = [said = std::make_shared<std::set<std::string>>()](std::string_view name,
                                                                      std::string_view what) {
        const std::string line = platform::SjisToUtf8(name) + ": " + std::string(what);
        if (said->insert(line).second) std::fprintf(stderr, "tsukimi: %s\n", line.c_str());
    };
    auto service = std::make_unique<TSound>(*env_.SoundDevice, sound, settings.User.StreamLength,
                                            CacheBudgetsFor(settings.User.CacheSize).waves);
    service->SetLockTime(settings.Game.DirectSoundLockTime);
    ApplyCategoryVolumes(*service, settings);
    TSound* raw = service.get();
    raw->Streams().Player().SetMixHook([this, raw](int32_t* accumulator, uint32_t frames) {
        int32_t fixTime = 0;
        if (TDDSDWaveData* buffer = raw->Streams().StreamBuffer()) {
            uint32_t play = 0, write = 0;
            buffer->Buffer().Cursors(play, write);
            const uint32_t size = buffer->Size();
            if (size > 0)
                fixTime = static_cast<int32_t>(RoundEven((play % (size / 2)) * 1000.0 / 176400.0));
        }
        raw->Listeners().Dispatch(accumulator, frames, soundMask_.load(), fixTime, true);
    });
    animationSound_ = std::make_unique<TAnimationSoundPlayer>(*raw);
    realSound_ = raw;
    sound_ = std::move(service);
}

} // namespace tsukimi

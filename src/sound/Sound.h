#pragma once
// TSound, the engine's sound service: the effect bank, the stream bank and
// the listener list over one TDDSD7, with the category volumes shared by both
// banks, deferred mode and the sound block of save data.
#include "sound/DSound.h"
#include "sound/SSound.h"
#include "sound/SoundCallBack.h"
#include "sound/SoundInterface.h"
#include "sound/WaveData.h"

#include <array>
#include <memory>
#include <string>

namespace tsukimi {

class TSound final : public TSoundInterface
{
public:
    // `env.waves` is filled in with the sound's own wave cache when empty.
    TSound(TDDSD7& dsound, TSoundEnvironment env, int streamLength, uint64_t waveCacheBytes = 0);
    ~TSound() override;

    TDSound& Effects() { return *effects_; }
    TSSound& Streams() { return *streams_; }
    TSSoundCallBack& Listeners() { return listeners_; }
    TWaveDataManager& Waves() { return *waves_; }

    // False also stops every effect (not resumed later).
    void SetRunning(bool running);
    void ResetAll();
    void ApplyCategoryVolumes();
    void ReplayDeferred() override;
    void SetCategoryVolume(int category, int value);
    void SetLockTime(int ms);

    void PauseAll() override { SetRunning(false); }
    void ResumeAll() override { SetRunning(true); }
    void StopAll() override { ResetAll(); }
    void SaveState(TMemoryStream& out) override;
    std::optional<TSoundState> ReadState(TMemoryStream& in) override;
    void ApplyState(const TSoundState& state) override;
    void SetLimiter(int minimum, int maximum, int initial, int rate, int release) override;
    TLimiterState Limiter() const override;
    // Message windows' and the backlog's voices on the stream bank.
    static constexpr int VoiceCategory = 1;
    void StopChannel(int channel) override;
    void PlayVoice(const TVoiceRequest& request) override;
    void FadeOutVoices(std::string_view character, int ms) override;
    void FadeChannel(int channel, int volume, int ms) override;

private:
    std::unique_ptr<TWaveDataManager> waves_;
    std::unique_ptr<TDSound> effects_;
    std::unique_ptr<TSSound> streams_;
    TSSoundCallBack listeners_;
    // The speaking character of the voice each stream slot last played.
    std::array<std::string, TSSound::Slots> speakers_;
};

} // namespace tsukimi

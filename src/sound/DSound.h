#pragma once
// TDSound, the effect bank: short sounds decoded whole into static buffers,
// one slot per channel (slot i plays on channel i). Each slot keeps a record
// for save data and, in deferred mode (a scene skip), only what is wanted.
// Used on the engine thread only.
#include "sound/DDSD7.h"
#include "sound/OggData.h"
#include "sound/SoundEnvironment.h"
#include "sound/SoundState.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TMemoryStream;

class TDSound
{
public:
    static constexpr uint32_t DefaultRepeatGuard = 40;

    TDSound(TDDSD7& dsound, const TSoundEnvironment& env);
    ~TDSound();

    int SlotCount() const { return static_cast<int>(slots_.size()); }
    bool Load(int slot, std::string_view name, int attribute, bool force, int category);
    // A sound held in memory (decoded 16-bit stereo at 44100 Hz).
    bool LoadMemory(int slot, std::shared_ptr<const TMemoryStream> sound, bool force, int category,
                    std::string_view name);
    void Play(int slot, bool loop, int startMs);
    void Stop(int slot);
    void SetVolume(int slot, int volume);
    void SetCategory(int slot, int category);
    void SetValue(int slot, int value);
    int GetState(int slot) const;
    int GetVolume(int slot) const;
    std::string GetName(int slot) const;
    int GetCategory(int slot) const;
    void Swap(int a, int b);
    void Reset(int slot);
    void ResetAll();
    // Stops every slot (not resumed later).
    void StopAll();

    void SetRepeatGuard(uint32_t ms) { repeatGuard_ = ms; }
    void SetCategoryVolume(int category, int value) { table_.Set(category, value); }
    void ApplyCategoryVolumes();
    void ReplayDeferred();
    void SaveState(std::vector<TEffectRecord>& out);
    void LoadState(const std::vector<TEffectRecord>& records);
    // The DirectSound volume (hundredths of a dB) of a record volume and a
    // category factor.
    static int32_t DirectSoundVolume(int volume, int factor);
    // The buffer of a slot (null: none), for read-outs.
    std::shared_ptr<TDDSDWaveData> Buffer(int slot) const;

private:
    struct Wanted
    {
        std::string name;
        TPLAYSTATE state = psNONE;
        int category = 0, attribute = 0, volume = 256, value = 0;
    };
    struct Slot
    {
        std::shared_ptr<TDDSDWaveData> buffer;
        TEffectRecord record;
        uint32_t lastPlay = 0;
        int32_t factor = 256;
        const void* memory = nullptr;
        Wanted wanted;
    };
    Slot* At(int slot);
    const Slot* At(int slot) const;
    bool Attach(int slot, const uint8_t* data, size_t size);
    void PlayNow(int slot, bool loop, int startMs, bool guarded);

    TDDSD7& dsound_;
    TSoundEnvironment env_;
    std::vector<Slot> slots_;
    uint32_t repeatGuard_ = DefaultRepeatGuard;
    TCategoryTable table_;
};

} // namespace tsukimi

#pragma once
// TSSound, the stream bank: 16 Ogg Vorbis decoders mixed by one TOggPlayer
// into a single streaming buffer on the last channel, refilled half by half
// from the refill ticker. Each slot keeps a record for save data and, in
// deferred mode, only what is wanted.
#include "sound/DDSD7.h"
#include "sound/OggData.h"
#include "sound/OggPlayer.h"
#include "sound/SoundEnvironment.h"
#include "sound/SoundState.h"

#include <array>
#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TSSound
{
public:
    static constexpr int Slots = 16;
    static constexpr uint32_t MinStreamLength = 16384;
    static constexpr uint32_t MaxStreamLength = 4u << 20;

    // `streamLength` is clamped to 16384 .. 4 MiB, a multiple of 16.
    TSSound(TDDSD7& dsound, const TSoundEnvironment& env, int streamLength);
    ~TSSound();
    static uint32_t ClampStreamLength(int64_t length);

    int SlotCount() const { return Slots; }
    // Throws TOggError when the data is not Ogg Vorbis.
    bool Load(int slot, std::string_view name, int actor, bool force, int category);
    void Play(int slot, bool loop);
    void Stop(int slot);
    void Pause(int slot);
    void SetVolume(int slot, int volume, int ms);
    void SetPan(int slot, int pan, int ms);
    void Seek(int slot, int ms);
    void SkipSilence(int slot, int level);
    void SetCategory(int slot, int category);
    void SetGainControl(int slot, int a, int b, int c, int d);
    void SetGainPreset(int slot, int c) { SetGainControl(slot, 256, 7, c, 50); }
    void SetBandCurve4(int slot, std::array<int, 4> points, int ms);
    void SetBandCurve8(int slot, std::array<int, 8> points, int ms);
    void Swap(int a, int b);

    std::string GetName(int slot) const;
    int GetState(int slot) const;
    int GetReportedState(int slot) const;
    int GetTargetVolume(int slot) const;
    // The volume the ramp has reached, 256 = full (rounded).
    int GetVolume(int slot) const;
    // The recorded gain control values a, b, c, d (all 0 when off).
    std::array<int, 4> GetGainControl(int slot) const;
    int GetPan(int slot) const;
    double GetLevel(int slot, int kind);
    int GetLength(int slot) const;
    int GetPlayPosition(int slot);
    int GetDecodePosition(int slot);
    int GetActor(int slot) const;
    int GetCategory(int slot) const;

    void SetRunning(bool running);
    bool Running() const { return running_; }
    void Reset(int slot);
    void ResetAll();

    void SetCategoryVolume(int category, int value) { table_.Set(category, value); }
    void ApplyCategoryVolumes();
    void ReplayDeferred();
    void SaveState(std::vector<TStreamRecord>& out);
    void LoadState(const std::vector<TStreamRecord>& records);

    TOggPlayer& Player() { return player_; }
    TOggData* Decoder(int slot);
    uint32_t StreamLength() const { return streamLength_; }
    TDDSDWaveData* StreamBuffer() { return buffer_.get(); }
    int ChannelIndex() const { return channelIndex_; }

private:
    struct Wanted
    {
        std::string name;
        TPLAYSTATE state = psNONE;
        int category = 0, actor = 0, volume = 256, gainTarget = 0;
    };
    struct Slot
    {
        std::unique_ptr<TOggData> decoder;
        TStreamRecord record;
        Wanted wanted;
    };
    Slot* At(int slot);
    const Slot* At(int slot) const;
    void RefreshCategory(Slot& slot);
    void Refill(TDDSDWaveData& wave, uint32_t count, uint32_t offset);

    TDDSD7& dsound_;
    TSoundEnvironment env_;
    uint32_t streamLength_;
    int channelIndex_;
    std::atomic<bool> running_{false};
    uint32_t remembered_ = 0;
    std::shared_ptr<TDDSDWaveData> buffer_;
    TOggPlayer player_;
    std::array<Slot, Slots> slots_;
    TCategoryTable table_;
    std::vector<uint8_t> silence_;
};

} // namespace tsukimi

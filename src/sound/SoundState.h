#pragma once
// The sound block of save data: one fixed-size record per effect slot (274
// bytes), then one per stream slot (1313 bytes), written as they are. Reading
// checks every field it trusts and fails on a short block or a bad play
// state; it never half-applies (the caller applies a block it has read).
#include "data/MemoryStream.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tsukimi {

inline constexpr int EffectSlotCount = 15;
inline constexpr int StreamSlotCount = 16;
inline constexpr size_t EffectRecordBytes = 274;
inline constexpr size_t StreamRecordBytes = 1313;
inline constexpr size_t SlotNameLimit = 127;

struct TEffectRecord
{
    std::string name; // at most 127 bytes
    int32_t volume = 256;
    uint8_t state = 0;
    int32_t category = 0;
    int32_t attribute = 0;
    uint8_t memory = 0;
    int32_t kept = 0;
    uint32_t memoryReference = 0;

    void Write(TMemoryStream& out) const;
    static TEffectRecord Read(TMemoryStream& in); // throws StreamError
};

struct TStreamRecord
{
    std::string name;
    int32_t volume = 256;
    int32_t fadeTime = 0;
    int32_t silenceLevel = 0;
    int32_t seekPosition = 0;
    uint8_t state = 0;
    std::array<float, 256> bands = Ones();
    int32_t category = 0;
    int32_t actor = 0;
    int32_t gainTarget = 0;
    float position = 0.0f;
    int32_t gainStep = 0;
    int32_t gainInitial = 0;
    int32_t gainThreshold = 0;
    int32_t pan = 0;
    int32_t panTime = 0;

    void Write(TMemoryStream& out) const;
    static TStreamRecord Read(TMemoryStream& in);

private:
    static std::array<float, 256> Ones()
    {
        std::array<float, 256> a{};
        a.fill(1.0f);
        return a;
    }
};

struct TSoundState
{
    std::vector<TEffectRecord> effects;
    std::vector<TStreamRecord> streams;

    // What a sound system without anything loaded writes.
    static TSoundState Reset(int effectSlots = EffectSlotCount, int streamSlots = StreamSlotCount);
    void Write(TMemoryStream& out) const;
    // None (position unchanged) for a short block or a play state above 3.
    static std::optional<TSoundState> Read(TMemoryStream& in, int effectSlots = EffectSlotCount,
                                           int streamSlots = StreamSlotCount);
};

} // namespace tsukimi

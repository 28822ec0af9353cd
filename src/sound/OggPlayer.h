#pragma once
// TOggPlayer: mixes up to 16 decoders into one 16-bit stereo output buffer
// of two halves, half by half: every attached decoder renders its next half,
// the 32-bit sums go past the mix hook (the sound listeners) and a limiter,
// then the master volume, clamped to 16 bits. Integer arithmetic on one
// accumulator allocated up front.
#include "sound/SoundInterface.h"

#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace tsukimi {

class TOggData;

class TOggPlayer
{
public:
    static constexpr int Slots = 16;

    // `bufferBytes`: the output buffer (two halves of 16-bit stereo).
    explicit TOggPlayer(uint32_t bufferBytes);

    // A decoder attached elsewhere is first detached there; null detaches.
    void Attach(int slot, TOggData* decoder);
    TOggData* Attached(int slot) const;
    // Mixes the next half of the output buffer.
    void Mix();
    void SetLimiter(int minimum, int maximum, int initial, int rate, int release);
    const int16_t* MixBufferHalf() const;
    uint32_t HalfBytes() const { return bufferBytes_ / 2; }
    int32_t Envelope() const { return envelope_; }
    // The limiter's minimum, maximum and present level (envelope / 256).
    TLimiterState Limiter() const;

    int32_t MasterVolume = 256;
    // Called with the accumulator and its frame count before the limiter, on
    // the thread that mixes.
    void SetMixHook(std::function<void(int32_t* accumulator, uint32_t frames)> hook);
    // The play cursor and the size of the streaming buffer, when there is one.
    std::function<bool(uint32_t& playCursor, uint32_t& bufferSize)> PositionProvider;

private:
    void Limit(int32_t* values, uint32_t frames);

    mutable std::mutex lock_;
    std::function<void(int32_t*, uint32_t)> mixHook_;
    uint32_t bufferBytes_;
    std::vector<int16_t> output_;
    uint32_t halfLast_ = 0; // byte offset
    std::vector<int32_t> accumulator_;
    std::array<TOggData*, Slots> decoders_{};
    int32_t minimum_ = 32767, maximum_ = 98301;
    int32_t envelope_ = 32767 * 256;
    int32_t hold_ = 0;
    int32_t rate_ = 44100;
    int32_t release_ = 500;
};

} // namespace tsukimi

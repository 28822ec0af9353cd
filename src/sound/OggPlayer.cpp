/*
 * Mixes the attached decoders into alternating halves of one 16-bit stereo buffer. Each Mix flips
 * the target half and sums every attached decoder into a zeroed 32-bit accumulator. It then hands
 * the sums to the mix hook, runs the limiter over them and writes them scaled by MasterVolume. One
 * mutex guards the slots, the hook and the limiter state, which SetLimiter and Limiter also touch.
 */
#include "sound/OggPlayer.h"

#include "sound/OggData.h"
#include "sound/SoundEnvironment.h"

#include <algorithm>
#include <cstdlib>

namespace tsukimi {

// Rounding down to a multiple of 16 keeps each half a whole number of stereo frames; 16384 bytes
// give output_ 8192 samples and the accumulator 4096 values, exactly one half.
TOggPlayer::TOggPlayer(uint32_t bufferBytes)
    : bufferBytes_(bufferBytes & ~15u), output_(bufferBytes_ / 2, 0), accumulator_(bufferBytes_ / 4, 0)
{
}

void TOggPlayer::Attach(int slot, TOggData* decoder)
{
    std::lock_guard guard(lock_);
    if (slot < 0 || slot >= Slots) return;
    // Clearing any other slot holding the same decoder keeps it from being mixed twice in one
    // half.
    if (decoder)
        for (auto& attached : decoders_)
            if (attached == decoder) attached = nullptr;
    decoders_[static_cast<size_t>(slot)] = decoder;
}

TOggData* TOggPlayer::Attached(int slot) const
{
    std::lock_guard guard(lock_);
    return slot >= 0 && slot < Slots ? decoders_[static_cast<size_t>(slot)] : nullptr;
}

const int16_t* TOggPlayer::MixBufferHalf() const
{
    return output_.data() + halfLast_ / 2;
}

void TOggPlayer::SetMixHook(std::function<void(int32_t*, uint32_t)> hook)
{
    std::lock_guard guard(lock_);
    mixHook_ = std::move(hook);
}

void TOggPlayer::SetLimiter(int minimum, int maximum, int initial, int rate, int release)
{
    std::lock_guard guard(lock_);
    minimum_ = minimum;
    maximum_ = maximum;
    // Using max(minimum, maximum) keeps the clamp's upper bound from falling below the lower one;
    // the envelope holds the level times 256.
    envelope_ = std::clamp(initial * 256, minimum * 256, std::max(minimum, maximum) * 256);
    hold_ = 0;
    rate_ = rate;
    release_ = release;
}

TLimiterState TOggPlayer::Limiter() const
{
    std::lock_guard guard(lock_);
    TLimiterState state;
    state.minimum = minimum_;
    state.maximum = maximum_;
    state.level = envelope_ / 256;
    return state;
}

void TOggPlayer::Mix()
{
    std::lock_guard guard(lock_);
    // halfLast_ alternates between byte offset 0 and half the buffer, and MixBufferHalf uses it to
    // find the half just written.
    halfLast_ = halfLast_ == 0 ? bufferBytes_ / 2 : 0;
    int64_t offset = 0;
    uint32_t play = 0, size = 0;
    // With no provider, a false return or a zero size, every decoder mixes against offset 0.
    if (PositionProvider && PositionProvider(play, size) && size > 0)
        offset = RoundEven(static_cast<double>(play % (size / 2)) * 1000.0 / 176400.0);
    // Half the buffer divided by 4 bytes per stereo frame.
    const uint32_t frames = bufferBytes_ / 8;
    std::fill(accumulator_.begin(), accumulator_.end(), 0);
    for (TOggData* decoder : decoders_)
        if (decoder) decoder->MixHalfInto(offset, accumulator_.data());
    if (mixHook_) mixHook_(accumulator_.data(), frames);
    Limit(accumulator_.data(), frames);
    int16_t* out = output_.data() + halfLast_ / 2;
    const int64_t master = MasterVolume;
    // MasterVolume 256 is unity; results are clamped to ±32767, so -32768 never appears.
    for (uint32_t i = 0; i < frames * 2; ++i)
        out[i] = static_cast<int16_t>(std::clamp<int64_t>(accumulator_[i] * master / 256, -32767, 32767));
}

void TOggPlayer::Limit(int32_t* values, uint32_t frames)
{
    for (uint32_t start = 0; start < frames; start += 32) {
        const uint32_t count = std::min<uint32_t>(32, frames - start);
        int32_t* chunk = values + start * 2;
        // Equal bounds pin the envelope, giving a fixed gain for every chunk.
        if (minimum_ == maximum_) {
            envelope_ = minimum_ * 256;
        } else {
            int64_t peak = 0;
            for (uint32_t i = 0; i < count * 2; ++i) peak = std::max<int64_t>(peak, std::llabs(chunk[i]));
            const int64_t level = envelope_ / 256;
            // A louder chunk moves the envelope three quarters of the way to the peak: envelope
            // 8388352 and peak 40000 give (8388352 + 30720000) / 4 = 9777088, level 38191.
            if (peak > level) {
                envelope_ = static_cast<int32_t>(
                    std::clamp<int64_t>((int64_t{envelope_} + 768 * peak) / 4, INT32_MIN, INT32_MAX));
                hold_ = 0;
            }
            if (peak < level) {
                // A quieter chunk first waits more than rate / 32 chunks (1378 at 44100); only
                // then does the envelope drop by release_ per chunk.
                if (hold_ > rate_ / 32)
                    envelope_ -= release_;
                else
                    ++hold_;
            }
            envelope_ = std::clamp(envelope_, minimum_ * 256, maximum_ * 256);
        }
        // At level 32767 the gain is 1, so the chunk is left as it is.
        if (envelope_ == 0x7FFF00) continue;
        envelope_ = std::max(envelope_, 0x10000);
        // f is the gain in 1/256 units: level 38191 gives f = 219, about 0.86. The floor of
        // 0x10000 keeps the divisor at least 256.
        const int64_t f = 0x7FFF00 / (envelope_ / 256);
        for (uint32_t i = 0; i < count * 2; ++i) chunk[i] = static_cast<int32_t>(chunk[i] * f / 256);
    }
}

} // namespace tsukimi

/*
 * Hands out 16-byte blocks either from the kernel's getrandom or from a splitmix64 sequence, both
 * sequence paths turning two 64-bit words into bytes through FromState. The seeded source repeats
 * for a given seed; the system source keeps a clock-mixed state that it uses only when getrandom
 * fails.
 */
#include "platform/system/RandomBytes.h"

#include <sys/random.h>

#include <chrono>
#include <cstring>

namespace tsukimi::platform {

namespace {

// splitmix64: each call gives the next 64 bits of the sequence.
uint64_t NextWord(uint64_t& state)
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::array<uint8_t, 16> FromState(uint64_t& state)
{
    std::array<uint8_t, 16> bytes{};
    const uint64_t words[2] = {NextWord(state), NextWord(state)};
    // The words are copied in host byte order, so the bytes of a seeded sequence depend on the
    // machine's endianness.
    std::memcpy(bytes.data(), words, sizeof words);
    return bytes;
}

class SeededRandomBytes final : public RandomBytes
{
public:
    explicit SeededRandomBytes(uint64_t seed) : state_(seed) {}
    // Each call advances state_ by two words, so the n-th block for a seed is always the same.
    std::array<uint8_t, 16> Next16() override { return FromState(state_); }

private:
    uint64_t state_;
};

class SystemRandomBytes final : public RandomBytes
{
public:
    std::array<uint8_t, 16> Next16() override
    {
        std::array<uint8_t, 16> bytes{};
        // A short read or an error falls through to the clock sequence below.
        if (getrandom(bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()))
            return bytes;
        // No system generator: a sequence seeded from the clock.
        fallback_ ^=
            static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        // fallback_ keeps its advanced state between calls, and each failing call first XORs in
        // the current clock reading.
        return FromState(fallback_);
    }

private:
    uint64_t fallback_ = 0;
};

} // namespace

std::unique_ptr<RandomBytes> CreateSystemRandomBytes()
{
    return std::make_unique<SystemRandomBytes>();
}

std::unique_ptr<RandomBytes> CreateSeededRandomBytes(uint64_t seed)
{
    return std::make_unique<SeededRandomBytes>(seed);
}

} // namespace tsukimi::platform

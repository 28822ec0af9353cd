#pragma once
// Fresh random bytes for identifiers: the system's generator, or a seeded
// sequence that repeats from run to run (headless runs and replays).
#include <array>
#include <cstdint>
#include <memory>

namespace tsukimi::platform {

class RandomBytes
{
public:
    virtual ~RandomBytes() = default;
    virtual std::array<uint8_t, 16> Next16() = 0;
};

std::unique_ptr<RandomBytes> CreateSystemRandomBytes();
std::unique_ptr<RandomBytes> CreateSeededRandomBytes(uint64_t seed);

} // namespace tsukimi::platform

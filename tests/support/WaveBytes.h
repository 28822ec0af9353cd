#pragma once
// Sound files tests write for the engine to load.
#include <cstdint>
#include <string>
#include <vector>

namespace tsukimi::testing {

// Interleaved 16-bit stereo samples at 44100 Hz as a RIFF WAVE file.
inline std::string StereoWaveFile(const std::vector<int16_t>& samples)
{
    const auto le = [](uint32_t value, int bytes) {
        std::string out;
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
        return out;
    };
    std::string data;
    for (const int16_t s : samples) data += le(static_cast<uint16_t>(s), 2);
    return "RIFF" + le(36 + static_cast<uint32_t>(data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(2, 2) +
           le(44100, 4) + le(176400, 4) + le(4, 2) + le(16, 2) + "data" + le(static_cast<uint32_t>(data.size()), 4) +
           data;
}

} // namespace tsukimi::testing

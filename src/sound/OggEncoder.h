#pragma once
// Encodes 16-bit PCM as an Ogg Vorbis file (variable bit rate at a quality
// level), with comments "NAME=value" in UTF-8. The authoring tools and the
// tests make their sounds with it.
#include <cstdint>
#include <string>
#include <vector>

namespace tsukimi {

// `samples` interleaved, `channels` 1 or 2; quality -0.1 .. 1.0 (0.5 is q5).
// Empty when the encoder refuses the parameters.
std::vector<uint8_t> EncodeOggVorbis(const std::vector<int16_t>& samples, int channels, int rate, float quality,
                                     const std::vector<std::string>& comments = {}, uint32_t serial = 1);

} // namespace tsukimi

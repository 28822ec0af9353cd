#pragma once
// Sounds the sound tests make for themselves: sweeps whose pitch marks the
// time (f = Base + Slope * t Hz), encoded as Ogg Vorbis or written as WAVE
// files by hand, and a reading of the time back from decoded frames.
#include "sound/OggEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi::testing {

inline constexpr double SweepBase = 300.0; // Hz at t = 0
inline constexpr double SweepSlope = 200.0; // Hz per second

// Interleaved 16-bit samples of the sweep at `rate`, amplitude `level`.
inline std::vector<int16_t> Sweep(int rate, int channels, double seconds, double level = 12000.0)
{
    const size_t frames = static_cast<size_t>(seconds * rate);
    std::vector<int16_t> out(frames * static_cast<size_t>(channels));
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += 2.0 * M_PI * (SweepBase + SweepSlope * t) / rate;
        const auto value = static_cast<int16_t>(std::lround(level * std::sin(phase)));
        for (int c = 0; c < channels; ++c) out[i * static_cast<size_t>(channels) + static_cast<size_t>(c)] = value;
    }
    return out;
}

inline std::vector<uint8_t> SweepOgg(int rate, int channels, double seconds, const std::vector<std::string>& comments = {})
{
    return EncodeOggVorbis(Sweep(rate, channels, seconds), channels, rate, 0.4f, comments);
}

// The stream time at which the sweep sounds as in `count` stereo frames at
// 44100 Hz from `frames` (left channel, counting zero crossings).
inline double SweepTimeAt(const int16_t* frames, size_t count)
{
    int crossings = 0;
    for (size_t i = 1; i < count; ++i)
        if ((frames[2 * i - 2] < 0) != (frames[2 * i] < 0)) ++crossings;
    const double frequency = crossings / 2.0 / (static_cast<double>(count) / 44100.0);
    return (frequency - SweepBase) / SweepSlope;
}

inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A RIFF WAVE file: "fmt " (`fmtSize` bytes, tag 1 unless given), extra
// chunks before "data", then the samples; `declared` overrides the data size.
struct WaveSpec
{
    int channels = 2, rate = 44100, bits = 16, tag = 1;
    uint32_t fmtSize = 16;
    std::vector<std::string> chunksBeforeData; // ids of 4-byte chunks
    std::vector<int16_t> samples;
    int64_t declared = -1;
};

inline std::vector<uint8_t> MakeWave(const WaveSpec& spec)
{
    std::vector<uint8_t> out;
    const auto text = [&](const char* four) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(four[i]));
    };
    text("RIFF");
    PutLe(out, 0, 4);
    text("WAVE");
    text("fmt ");
    PutLe(out, spec.fmtSize, 4);
    const size_t fmtStart = out.size();
    PutLe(out, static_cast<uint32_t>(spec.tag), 2);
    PutLe(out, static_cast<uint32_t>(spec.channels), 2);
    PutLe(out, static_cast<uint32_t>(spec.rate), 4);
    PutLe(out, static_cast<uint32_t>(spec.rate * spec.channels * spec.bits / 8), 4);
    PutLe(out, static_cast<uint32_t>(spec.channels * spec.bits / 8), 2);
    PutLe(out, static_cast<uint32_t>(spec.bits), 2);
    out.resize(fmtStart + spec.fmtSize, 0);
    for (const auto& id : spec.chunksBeforeData) {
        text(id.c_str());
        PutLe(out, 4, 4);
        PutLe(out, 0, 4);
    }
    text("data");
    const uint32_t bytes = static_cast<uint32_t>(spec.samples.size() * 2);
    PutLe(out, spec.declared >= 0 ? static_cast<uint32_t>(spec.declared) : bytes, 4);
    for (int16_t s : spec.samples) PutLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

// The Ogg page checksum (polynomial 0x04C11DB7, no reflection).
inline uint32_t OggPageCrc(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= static_cast<uint32_t>(bytes[i]) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The page of `ogg` that holds the Vorbis header packet of `type` (1 the
// identification, 5 the setup header): where the page starts and ends and
// where the packet starts; all 0 when there is none.
struct TOggHeaderPage
{
    size_t page = 0, end = 0, packet = 0;
};

inline TOggHeaderPage FindHeaderPage(const std::vector<uint8_t>& ogg, char type)
{
    const std::string_view text(reinterpret_cast<const char*>(ogg.data()), ogg.size());
    const size_t packet = text.find(std::string(1, type) + "vorbis");
    const size_t page = packet == std::string_view::npos ? packet : text.rfind("OggS", packet);
    if (page == std::string_view::npos || page + 27 > ogg.size()) return {};
    const size_t segments = ogg[page + 26];
    size_t end = page + 27 + segments;
    for (size_t i = 0; i < segments && page + 27 + i < ogg.size(); ++i)
        end += ogg[page + 27 + i];
    return {page, std::min(end, ogg.size()), packet};
}

// Sets the checksum of the page after its bytes were changed.
inline void FixPageCrc(std::vector<uint8_t>& ogg, const TOggHeaderPage& at)
{
    for (size_t i = 22; i < 26; ++i)
        ogg[at.page + i] = 0;
    const uint32_t crc = OggPageCrc(ogg.data() + at.page, at.end - at.page);
    for (size_t i = 0; i < 4; ++i)
        ogg[at.page + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
}

// `ogg` with 1 to 4 bits flipped inside its Vorbis setup header (from its
// start to the end of the page that holds it) and that page's checksum
// fixed, so the Ogg layer accepts it: what a damaged file looks like to the
// decoder. The same seed gives the same damage.
inline std::vector<uint8_t> DamageSetupHeader(std::vector<uint8_t> ogg, uint32_t seed)
{
    const TOggHeaderPage at = FindHeaderPage(ogg, 5);
    const size_t first = at.packet + 7;
    if (at.end <= first) return ogg;
    std::mt19937 random(seed);
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < flips; ++i) {
        const size_t byte = first + random() % (at.end - first);
        ogg[byte] ^= static_cast<uint8_t>(1u << (random() % 8));
    }
    FixPageCrc(ogg, at);
    return ogg;
}

// `ogg` declaring `rate` in its identification header (the samples stay as
// they are): a file at a rate the encoder does not make.
inline std::vector<uint8_t> WithDeclaredRate(std::vector<uint8_t> ogg, uint32_t rate)
{
    const TOggHeaderPage at = FindHeaderPage(ogg, 1);
    if (at.end < at.packet + 16) return ogg;
    for (size_t i = 0; i < 4; ++i)
        ogg[at.packet + 12 + i] = static_cast<uint8_t>(rate >> (8 * i));
    FixPageCrc(ogg, at);
    return ogg;
}

} // namespace tsukimi::testing

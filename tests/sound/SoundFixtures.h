#pragma once
// Sounds the sound tests make for themselves: sweeps whose pitch marks the
// time (f = Base + Slope * t Hz), encoded as Ogg Vorbis or written as WAVE
// files by hand, and a reading of the time back from decoded frames.
#include "sound/OggEncoder.h"

#include <cmath>
#include <cstdint>
#include <string>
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

} // namespace tsukimi::testing

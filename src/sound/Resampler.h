#pragma once
// Converts 16-bit stereo sound at another rate to 44100 Hz in a stream of
// calls (libsamplerate, the fastest sinc converter). Mono and stereo sounds
// at 44100 and 22050 Hz never pass through here: they stay bit-exact.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tsukimi {

class TResampler
{
public:
    // Every rate from 8000 to 192000 Hz is converted; others are refused.
    static constexpr int MinRate = 8000, MaxRate = 192000;
    static bool Supports(int rate) { return rate >= MinRate && rate <= MaxRate; }

    explicit TResampler(int fromRate);
    ~TResampler();
    TResampler(const TResampler&) = delete;
    TResampler& operator=(const TResampler&) = delete;

    int FromRate() const { return fromRate_; }
    // Adds stereo frames to the input.
    void Feed(const int16_t* frames, size_t count);
    // Up to `count` frames at 44100 Hz into `out`; `end` drains what is left
    // once no more input comes. Returns the frames written (0: needs input,
    // or drained after `end`).
    size_t Take(int16_t* out, size_t count, bool end);
    // Forgets all input (after a seek).
    void Reset();
    // Whole sound at once: stereo frames in, stereo frames at 44100 Hz out.
    static std::vector<int16_t> ConvertAll(int fromRate, const int16_t* frames, size_t count);

private:
    struct State;
    int fromRate_;
    std::unique_ptr<State> state_;
    std::vector<float> input_; // interleaved, not yet used
    std::vector<float> output_;
};

} // namespace tsukimi

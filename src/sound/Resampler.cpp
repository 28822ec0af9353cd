/*
 * Wraps a two-channel libsamplerate converter that resamples to 44100 Hz as a stream. Feed appends
 * input as floats, and Take converts from everything buffered, then drops what the converter
 * consumed. ConvertAll drives both to convert a whole sound at once.
 */
#include "sound/Resampler.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace tsukimi {

struct TResampler::State
{
    SRC_STATE* src = nullptr;
    ~State()
    {
        if (src) src_delete(src);
    }
};

TResampler::TResampler(int fromRate) : fromRate_(fromRate), state_(std::make_unique<State>())
{
    int error = 0;
    // A creation error leaves src null, and Take then returns 0 on every call.
    state_->src = src_new(SRC_SINC_FASTEST, 2, &error);
}

TResampler::~TResampler() = default;

void TResampler::Feed(const int16_t* frames, size_t count)
{
    const size_t at = input_.size();
    input_.resize(at + count * 2);
    src_short_to_float_array(frames, input_.data() + at, static_cast<int>(count * 2));
}

size_t TResampler::Take(int16_t* out, size_t count, bool end)
{
    if (!state_->src || count == 0) return 0;
    output_.resize(count * 2);
    SRC_DATA data{};
    data.data_in = input_.data();
    data.input_frames = static_cast<long>(input_.size() / 2);
    data.data_out = output_.data();
    data.output_frames = static_cast<long>(count);
    // Output rate over input rate: 48000 Hz gives 0.91875 output frames per input frame.
    data.src_ratio = 44100.0 / fromRate_;
    data.end_of_input = end ? 1 : 0;
    if (src_process(state_->src, &data) != 0) return 0;
    // Frames the converter did not consume stay at the front for the next call.
    input_.erase(input_.begin(), input_.begin() + data.input_frames_used * 2);
    const auto made = static_cast<size_t>(data.output_frames_gen);
    src_float_to_short_array(output_.data(), out, static_cast<int>(made * 2));
    return made;
}

void TResampler::Reset()
{
    input_.clear();
    if (state_->src) src_reset(state_->src);
}

std::vector<int16_t> TResampler::ConvertAll(int fromRate, const int16_t* frames, size_t count)
{
    TResampler resampler(fromRate);
    resampler.Feed(frames, count);
    std::vector<int16_t> out;
    const size_t expected = static_cast<size_t>(std::ceil(static_cast<double>(count) * 44100.0 / fromRate));
    // 64 frames of headroom over ceil(count × 44100 / fromRate); 48000 frames at 48000 Hz expect
    // 44100.
    out.resize((expected + 64) * 2);
    size_t made = 0;
    for (;;) {
        // Keeps room for a full 4096-frame Take after what is made; end is always set, so a zero
        // return means drained.
        if (made + 4096 > out.size() / 2) out.resize((made + 4096) * 2);
        const size_t n = resampler.Take(out.data() + made * 2, 4096, true);
        if (n == 0) break;
        made += n;
    }
    out.resize(made * 2);
    return out;
}

} // namespace tsukimi

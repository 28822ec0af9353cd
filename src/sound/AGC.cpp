/*
 * Multiplies each sample by a running gain and saturates the result. The gain changes after a hold
 * of HoldLength samples below the target, or at once on any sample that reaches the target.
 */
#include "sound/AGC.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tsukimi {

void TAGC::Set(int target, int threshold, float step, float initialGain)
{
    target_ = target;
    threshold_ = threshold;
    step_ = step;
    initialGain_ = initialGain;
    gain_ = initialGain;
    counter_ = 0;
    peak_ = 0;
    quiet_ = 0;
}

void TAGC::Process(int16_t* samples, size_t count)
{
    // Inactive unless threshold < target, so after Disable (target 0) the samples pass unchanged.
    if (!Active()) return;
    for (size_t i = 0; i < count; ++i) {
        const int s = samples[i];
        // Saturated before the conversion: a runaway gain cannot overflow.
        const double scaled = std::clamp(static_cast<double>(s) * gain_, -2147483647.0, 2147483647.0);
        int y = std::isfinite(scaled) ? static_cast<int>(scaled) : 0;
        if (std::abs(s) < threshold_)
            ++quiet_;
        else
            quiet_ = 0;
        if (std::abs(y) < target_) {
            peak_ = std::max(peak_, std::abs(y));
            if (++counter_ > HoldLength) {
                if (quiet_ > HoldLength) {
                    // More than HoldLength quiet input samples ease the gain toward 1. With gain 2
                    // and step 0.05 it becomes 2 + 0.5 × (1 − 2) = 1.5. The counter is not reset
                    // here, so this repeats on every sample while the quiet lasts.
                    gain_ += step_ * 10.0f * (1.0f - gain_);
                } else {
                    // Over silence the peak is 0: nothing to measure, no change.
                    if (peak_ > 0) gain_ += static_cast<float>(target_) / static_cast<float>(peak_) * step_;
                    peak_ = 0;
                    counter_ = 0;
                }
            }
        } else {
            y = std::clamp(y, -32760, 32760);
            // A sample of 32760 with target 30000 and step 0.05 lowers the gain by about 0.0546.
            gain_ -= step_ * static_cast<float>(std::abs(y)) / static_cast<float>(target_);
            peak_ = 0;
            counter_ = 0;
        }
        samples[i] = static_cast<int16_t>(std::clamp(y, -32768, 32767));
    }
}

} // namespace tsukimi

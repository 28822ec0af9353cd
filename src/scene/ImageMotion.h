#pragma once
// The easing of an element's motions and fades as pure functions: the
// integer progress of a timed change, the eased value of types 0..8 and the
// interpolation of alpha and tone colours.
#include <cstdint>
#include <functional>

namespace tsukimi {

// Progress 0..1024 of a change with `remaining` of `duration` ms left:
// 1024 - remaining * 1024 / duration in 64-bit integers (so long changes do
// not overflow); 1024 when duration < 1. May be negative when remaining
// exceeds duration.
int64_t MotionProgress(int64_t remaining, int64_t duration);

// Round half away from zero to int32, saturating; NaN gives 0.
int RoundHalfAway(double value);

// A random number r in [0, range) for the shake of easing type 6.
using TShakeSource = std::function<double(double range)>;

// The value of one eased field at progress p (0..1024) from `start` to
// `target` with easing `type` and `parameter` (percent, 100 = 1.0). `shake`
// selects the shaking form of type 6 (x and y); without a source the shake
// is 0. Rounded half away from zero.
int EasedValue(int type, int parameter, int64_t progress, int start, int target, bool shake,
               const TShakeSource& source);

// The curve of types 1..8 at e (0..1) as a real, without the shake;
// `shakeOffset` (r - 20x) is added by EasedValue for type 6.
double EaseCurve(int type, double x, double e, double start, double target);

// Alpha faded linearly by progress p (clamped to 0..1024).
int FadeAlpha(int start, int target, int64_t progress);
// Tone colour faded per channel with weight p / 4 of 256 (p clamped).
uint32_t FadeColor(uint32_t start, uint32_t target, int64_t progress);

} // namespace tsukimi

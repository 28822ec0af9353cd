/*
 * Computes the easing of timed motions and fades as pure functions. MotionProgress turns remaining
 * and total milliseconds into an integer progress of 0..1024. EasedValue maps that progress
 * through EaseCurve's curve for easing types 0..8, adds the optional type-6 shake, and rounds the
 * result with RoundHalfAway. FadeAlpha and FadeColor blend alpha and packed colour channels
 * linearly. No state is shared, apart from whatever the caller's shake source keeps.
 */
#include "scene/ImageMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tsukimi {

int64_t MotionProgress(int64_t remaining, int64_t duration)
{
    if (duration < 1) return 1024;
    // Example: remaining 250 of duration 1000 gives 1024 - 256 = 768.
    return 1024 - remaining * 1024 / duration;
}

int RoundHalfAway(double value)
{
    if (std::isnan(value)) return 0;
    // For example, 2.5 rounds to 3 and -2.5 rounds to -3.
    const double r = std::round(value); // half away from zero
    // Out-of-range values are saturated before the cast, because converting an out-of-range double
    // to int is undefined.
    if (r >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

namespace {

double Linear(double s, double t, double e)
{
    // At e = 0 the result is s, and at e = 1 it is t.
    return s * (1 - e) + t * e;
}

double EaseOut(double s, double t, double e, double x)
{
    // The exponent grows with x. At x = 1 it is 2.4, so e = 0.5 gives f = 1 - 0.5^2.4 ≈ 0.81.
    const double f = 1 - std::pow(1 - e, 1.4 * x + 1);
    return Linear(s, t, f);
}

double EaseIn(double s, double t, double e, double x)
{
    const double f = std::pow(e, 1.4 * x + 1);
    return Linear(s, t, f);
}

double BSpline(double s, double t, double e, double x)
{
    const double e2 = e * e, e3 = e2 * e;
    // Cubic spline weights over 6. At e = 0 the result is (5s + t) / 6, and at e = 1 it is (s +
    // 5t) / 6.
    const double b = (std::pow(1 - e, 3) * s + (3 * e3 - 6 * e2 + 4) * s +
                      (-3 * (e3 - e2 - e) + 1) * t + e3 * t) /
                     6;
    const double linear = Linear(s, t, e);
    // Hundredths are compared so that a parameter of 100 reaching here as 1.0 with float error
    // still gives the pure spline. Below 1 the result blends toward linear by x; above 1 it
    // returns to linear by x = 2.
    if (std::lround(x * 100) == 100) return b;
    if (x < 1) return x * b + (1 - x) * linear;
    return (2 - x) * b + (x - 1) * linear;
}

double Hermite(double s, double t, double e, double x)
{
    // Both Hermite tangents are the span scaled by x.
    const double tangent = x * (t - s);
    const double e2 = e * e, e3 = e2 * e;
    return (2 * e3 - 3 * e2 + 1) * s + (e3 - 2 * e2 + e) * tangent + (-2 * e3 + 3 * e2) * t +
           (e3 - e2) * tangent;
}

} // namespace

double EaseCurve(int type, double x, double e, double start, double target)
{
    const double mid = (start + target) / 2;
    switch (type) {
    case 0:
        return target;
    case 1:
        return Linear(start, target, e);
    case 2:
        return BSpline(start, target, e, x);
    case 3:
    case 6:
        return EaseOut(start, target, e, x);
    case 4:
        return EaseIn(start, target, e, x);
    case 5:
        return Hermite(start, target, e, x);
    case 7:
        // e is rescaled to 0..1 for each half: the first half eases out to the midpoint and the
        // second eases in from it. Type 8 is the mirror of this.
        return e < 0.5 ? EaseOut(start, mid, 2 * e, x) : EaseIn(mid, target, 2 * (e - 0.5), x);
    case 8:
        return e < 0.5 ? EaseIn(start, mid, 2 * e, x) : EaseOut(mid, target, 2 * (e - 0.5), x);
    default:
        return target;
    }
}

int EasedValue(int type, int parameter, int64_t progress, int start, int target, bool shake,
               const TShakeSource& source)
{
    // Equal ends return early, even for an unknown type.
    if (start == target) return start;
    if (progress < 0) return start;
    if (progress >= 1024 || type > 8 || type < 0) return target;
    const double e = static_cast<double>(progress) / 1024.0;
    const double x = parameter / 100.0;
    double value = EaseCurve(type, x, e, start, target);
    if (type == 6 && shake) {
        // Without a source r is 20x, so the offset is zero. The (1 - e) factor brings the shake to
        // zero at the end of the motion.
        const double r = source ? source(40 * x) : 20 * x;
        value += (r - 20 * x) * (1 - e);
    }
    return RoundHalfAway(value);
}

int FadeAlpha(int start, int target, int64_t progress)
{
    const int64_t p = std::clamp<int64_t>(progress, 0, 1024);
    // The 64-bit products keep large alphas from overflowing, and the integer division truncates.
    return static_cast<int>(
        (static_cast<int64_t>(start) * (1024 - p) + static_cast<int64_t>(target) * p) / 1024);
}

uint32_t FadeColor(uint32_t start, uint32_t target, int64_t progress)
{
    // The weight w runs 0..256. Example: p = 512 gives w = 128, and channels 0 and 255 blend to
    // (255 * 128) >> 8 = 127.
    const uint32_t w = static_cast<uint32_t>(std::clamp<int64_t>(progress, 0, 1024) / 4);
    uint32_t result = 0;
    // Only the shifts 0, 8 and 16 are blended, so bits 24..31 of the result stay zero.
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = (start >> shift) & 0xFF, t = (target >> shift) & 0xFF;
        result |= ((s * (256 - w) + t * w) >> 8) << shift;
    }
    return result;
}

} // namespace tsukimi

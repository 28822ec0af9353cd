/*
 * Draws rule images: grey pictures whose value gives each pixel's place in a wipe. Draw builds one
 * TSweep for the pattern and samples it at every pixel's centre, row by row. Each sample is
 * clamped to 0..1, reversed unless invert is set, and scaled to 0..255 in all four channels.
 * TSweep precomputes the centre, the sweep direction from the angle, and the range of the linear
 * projection, so At only selects the formula for the pattern's kind.
 */
#include "RulePattern.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tsukimi::rule {
namespace {

// Where pixel (x, y) stands in the sweep: 0 first .. 1 last.
class TSweep
{
public:
    explicit TSweep(const TPattern& p)
        : p_(p), cx_(p.width / 2.0), cy_(p.height / 2.0), radians_(p.angle * std::numbers::pi / 180)
    {
        dx_ = std::cos(radians_);
        dy_ = std::sin(radians_);
        // The projections of the corners bound the linear sweep.
        lo_ = hi_ = 0;
        // At angle 0, with width 1280, dx is 1 and dy is 0. This gives lo 0 and hi 1280, so
        // Along(640, y) is 0.5.
        for (const double x : {0.0, double(p.width)})
            for (const double y : {0.0, double(p.height)}) {
                lo_ = std::min(lo_, x * dx_ + y * dy_);
                hi_ = std::max(hi_, x * dx_ + y * dy_);
            }
        // This avoids dividing by zero when the projection has no extent, such as a zero-sized
        // pattern.
        if (hi_ - lo_ < 1e-9) hi_ = lo_ + 1;
    }

    double At(double x, double y) const
    {
        const double rx = x - cx_, ry = y - cy_;
        switch (p_.kind) {
        case TKind::Linear:
            return Along(x, y);
        case TKind::Blinds: {
            // A count below 1 is treated as 1. Each stripe repeats the whole 0..1 range: with 8
            // stripes, Along 0.3 gives 2.4, then 0.4.
            const double stripes = std::max(p_.count, 1);
            const double t = Along(x, y) * stripes;
            return std::min(t - std::floor(t), 1.0);
        }
        case TKind::Radial:
            // This is 0 at the centre and 1 at the corners.
            return std::hypot(rx, ry) / std::hypot(cx_, cy_);
        case TKind::Diamond:
            // This is 0 at the centre, 0.5 at the middle of each edge, and 1 at the corners.
            return (std::abs(rx) / cx_ + std::abs(ry) / cy_) / 2;
        case TKind::Clock: {
            // Clockwise from twelve o'clock, turned by the angle.
            double turn = (std::atan2(rx, -ry) - radians_) / (2 * std::numbers::pi);
            return turn - std::floor(turn);
        }
        }
        return 0;
    }

private:
    double Along(double x, double y) const { return (x * dx_ + y * dy_ - lo_) / (hi_ - lo_); }

    const TPattern& p_;
    double cx_, cy_, radians_, dx_ = 1, dy_ = 0, lo_ = 0, hi_ = 1;
};

} // namespace

std::optional<TKind> KindNamed(std::string_view name)
{
    if (name == "linear") return TKind::Linear;
    if (name == "radial") return TKind::Radial;
    if (name == "blinds") return TKind::Blinds;
    if (name == "diamond") return TKind::Diamond;
    if (name == "clock") return TKind::Clock;
    return std::nullopt;
}

std::vector<uint32_t> Draw(const TPattern& pattern)
{
    const TSweep sweep(pattern);
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(pattern.width) * static_cast<size_t>(pattern.height));
    for (int y = 0; y < pattern.height; ++y)
        for (int x = 0; x < pattern.width; ++x) {
            // Sampling at x + 0.5 and y + 0.5 uses the pixel centre. The clamp keeps any value
            // outside 0..1 in range.
            const double t = std::clamp(sweep.At(x + 0.5, y + 0.5), 0.0, 1.0);
            // Without invert, the start of the sweep (t = 0) gets 255, the value a wipe in changes
            // first.
            const double order = pattern.invert ? t : 1 - t;
            const auto v = static_cast<uint32_t>(std::lround(order * 255));
            // Multiplying by 0x01010101 copies the byte into all four channels: 0x80 becomes
            // 0x80808080.
            pixels.push_back(v * 0x01010101u);
        }
    return pixels;
}

} // namespace tsukimi::rule

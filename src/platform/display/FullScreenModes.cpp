// The emulated full-screen modes: which sizes are offered and where the
// mode's area lands on the desktop.
#include "platform/display/Presenter.h"

#include <algorithm>
#include <cmath>

namespace tsukimi::platform {
namespace {

// Cap on the length of the list WithEmulatedModes returns.
constexpr size_t kMaxModes = 511;

} // namespace

// Fits the mode's picture into the window, centred between bars. For 640x480 in 1920x1080 the
// scale is min(3, 2.25) = 2.25, or 2 with integerScale, giving 1280x960 at left 320, top 60.
// Flooring happens only when the picture would grow, so a smaller window keeps its fractional
// shrink. Empty sizes return the placement built from the mode alone.
ClientPlacement FitClient(Size mode, Size window, bool integerScale)
{
    ClientPlacement placement{mode};
    if (mode.width <= 0 || mode.height <= 0 || window.width <= 0 || window.height <= 0)
        return placement;
    double scale = std::min(static_cast<double>(window.width) / mode.width,
                            static_cast<double>(window.height) / mode.height);
    if (integerScale && scale >= 1.0)
        scale = std::floor(scale);
    // Whole points for the picture's edges, so the bars are even.
    const int width = std::clamp(static_cast<int>(std::lround(mode.width * scale)), 1, window.width);
    const int height = std::clamp(static_cast<int>(std::lround(mode.height * scale)), 1, window.height);
    placement.left = (window.width - width) / 2;
    placement.top = (window.height - height) / 2;
    placement.scaleX = static_cast<double>(width) / mode.width;
    placement.scaleY = static_cast<double>(height) / mode.height;
    return placement;
}

// Maps dest from mode coordinates through the placement into window points, then by output over
// window, e.g. 2 when a 1920-point window has 3840 pixels. With dest.left 10, left 320 and scaleX
// 2 that gives (320 + 20) * 2 = 680.
Rect OutputPixels(const Rect& dest, const ClientPlacement& placement, Size window, Size output)
{
    double fx = 1, fy = 1;
    if (window.width > 0 && window.height > 0 && output.width > 0 && output.height > 0) {
        fx = static_cast<double>(output.width) / window.width;
        fy = static_cast<double>(output.height) / window.height;
    }
    const auto x = [&](int v) { return static_cast<int>(std::lround((placement.left + v * placement.scaleX) * fx)); };
    const auto y = [&](int v) { return static_cast<int>(std::lround((placement.top + v * placement.scaleY) * fy)); };
    return Rect{x(dest.left), y(dest.top), x(dest.right), y(dest.bottom)};
}

// Filter 1 answers false and 2 true; any other value picks linear unless the target is a whole
// multiple of the source both ways: 640x480 to 1280x960 is false, to 1920x1080 true, as is any
// empty source.
bool LinearScaling(int filter, Size source, Size target)
{
    if (filter == 1)
        return false;
    if (filter == 2)
        return true;
    const bool whole = source.width > 0 && source.height > 0 && target.width % source.width == 0 &&
                       target.height % source.height == 0;
    return !whole;
}

std::vector<DisplayMode> Presenter::WithEmulatedModes(std::vector<DisplayMode> modes) const
{
    // The emulated sizes always find room: the modes the choice can ask for.
    const size_t room = kMaxModes - std::min(kMaxModes, 4 * fullScreenOptions_.emulatedSizes.size());
    // Each emulated size can add four modes, so real modes are cut to leave that room: three sizes
    // leave 499.
    if (modes.size() > room)
        modes.resize(room);
    const size_t real = modes.size();
    for (const Size& size : fullScreenOptions_.emulatedSizes) {
        if (size.width <= 0 || size.height <= 0)
            continue;
        // A size the real list already has, at any depth, is not emulated.
        const auto listed = std::find_if(modes.begin(), modes.begin() + static_cast<ptrdiff_t>(real), [&](const auto& m) {
            return m.width == size.width && m.height == size.height;
        });
        if (listed != modes.begin() + static_cast<ptrdiff_t>(real))
            continue;
        for (int depth : {32, 24, 16, 15}) {
            const DisplayMode mode{size.width, size.height, depth, 0, true};
            // A size given twice in the options is added only once.
            if (modes.size() < kMaxModes && std::find(modes.begin(), modes.end(), mode) == modes.end())
                modes.push_back(mode);
        }
    }
    return modes;
}

} // namespace tsukimi::platform

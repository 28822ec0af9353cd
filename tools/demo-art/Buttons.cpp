// The buttons' pictures: the choice plate and the small system-button
// plate (capsules with a warm gradient and a pale rim), and a soft halo
// behind each for the hover and click motions.
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace demoart {
namespace {

// Inside the capsule [0, w) x [0, h) shrunk by `inset`: within h/2 - inset
// of its middle segment.
bool InsideCapsule(double x, double y, double w, double h, double inset)
{
    const double r = h / 2 - inset;
    const double cx = std::clamp(x, h / 2, w - h / 2);
    return (x - cx) * (x - cx) + (y - h / 2) * (y - h / 2) <= r * r;
}

// A soft glow of the capsule's shape, `margin` pixels beyond it.
TCanvas Halo(int width, int height, int margin)
{
    const int w = width + 2 * margin, h = height + 2 * margin;
    TCanvas c(w, h);
    c.Paint([=](int x, int y) {
        const double px = x + 0.5 - margin, py = y + 0.5 - margin;
        const double cx = std::clamp(px, height / 2.0, width - height / 2.0);
        const double d = std::hypot(px - cx, py - height / 2.0) - height / 2.0;
        const double a = d <= 0 ? 1.0 : std::max(0.0, 1.0 - d / margin);
        return WithAlpha(0xFFFFFF, static_cast<int>(150 * a * a));
    });
    return c;
}

} // namespace

TCanvas Capsule(int width, int height, uint32_t top, uint32_t bottom, uint32_t rim)
{
    TCanvas fill(width, height);
    fill.VerticalGradient(top, bottom);
    TCanvas c(width, height);
    c.Fill(rim, 0, 0, width, height,
           [=](double x, double y) { return InsideCapsule(x, y, width, height, 0); });
    c.Paint([&](int x, int y) {
        return InsideCapsule(x + 0.5, y + 0.5, width, height, 2.5) ? fill.At(x, y) : 0u;
    });
    return c;
}

TCanvas ChoicePlate()
{
    return Capsule(360, 56, 0xE0403858, 0xF0201830, 0xF0E8DDB8);
}

TCanvas SystemPlate()
{
    return Capsule(120, 36, 0xE0384060, 0xF0182030, 0xF0E8DDB8);
}

TCanvas ButtonHalo(bool small)
{
    return small ? Halo(120, 36, 8) : Halo(360, 56, 8);
}

} // namespace demoart

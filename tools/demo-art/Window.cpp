// The message window's pictures: the frame of the story window and the
// plate of the name box, dark translucent panels with rounded corners and a
// thin pale border.
#include "Pictures.h"

#include <algorithm>
#include <cmath>

namespace demoart {
namespace {

// A rounded rectangle [0, w) x [0, h) with corner radius r, inset by d.
bool InsideRounded(double x, double y, double w, double h, double r, double d)
{
    const double left = d, top = d, right = w - d, bottom = h - d;
    if (x < left || y < top || x >= right || y >= bottom) return false;
    const double cx = std::clamp(x, left + r, right - r), cy = std::clamp(y, top + r, bottom - r);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
}

} // namespace

TCanvas Panel(int width, int height, double radius, uint32_t top, uint32_t bottom, uint32_t border)
{
    TCanvas inside(width, height);
    inside.VerticalGradient(top, bottom);
    TCanvas c(width, height);
    c.Paint([&](int x, int y) {
        return InsideRounded(x + 0.5, y + 0.5, width, height, radius - 2, 2) ? inside.At(x, y) : 0u;
    });
    c.Fill(border, 0, 0, width, height, [=](double x, double y) {
        return InsideRounded(x, y, width, height, radius, 0) &&
               !InsideRounded(x, y, width, height, radius - 2, 2);
    });
    return c;
}

TCanvas WindowFrame()
{
    return Panel(1200, 200, 18, 0xC01A2240, 0xD00C1020, 0xE0E8DDB8);
}

TCanvas NamePlate()
{
    return Panel(240, 52, 12, 0xD02C2438, 0xE0181420, 0xE0E8DDB8);
}

// Screen-sized: the panel stands at (120, 40).
TCanvas LogFrame()
{
    const TCanvas panel = Panel(1040, 640, 20, 0xB0101830, 0xC0080C18, 0xC0E8DDB8);
    TCanvas c(1280, 720);
    c.Paint([&](int x, int y) {
        const bool inside = x >= 120 && x < 1160 && y >= 40 && y < 680;
        return inside ? panel.At(x - 120, y - 40) : 0u;
    });
    return c;
}

// A loudspeaker with two sound waves.
TCanvas VoiceIcon()
{
    constexpr uint32_t Pale = 0xFFF4E8C0;
    TCanvas c(24, 24);
    c.Box(3, 9, 8, 15, Pale);
    c.Triangle(7, 12, 14, 4, 14, 20, Pale);
    for (const double r : {5.0, 8.5}) {
        c.Fill(Pale, 14, 2, 24, 22, [r](double x, double y) {
            const double d = std::hypot(x - 14, y - 12);
            return x > 15 && d >= r && d < r + 1.6 && std::abs(y - 12) < (x - 14) * 1.4;
        });
    }
    return c;
}

} // namespace demoart


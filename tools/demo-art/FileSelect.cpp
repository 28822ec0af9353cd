// The save and load screens' pictures: the screen's panel with its title,
// the slot plates, the buttons with their labels, the empty slot's picture
// and the newest save's badge.
#include "Pictures.h"

#include <cmath>
#include <cstring>

namespace demoart {

namespace {

constexpr uint32_t Pale = 0xFFF4E8C0;

// `text` centred in a canvas of that size, in cells of `cell` pixels.
void CentredText(TCanvas& c, const char* text, double cell, uint32_t colour)
{
    const double width = TCanvas::TextWidth(text, cell);
    c.Text(text, (c.Width() - width) / 2, (c.Height() - 7 * cell) / 2, cell, colour);
}

} // namespace

// Screen-sized: the panel stands at (40, 24), the title at its top left.
TCanvas FilePanel(const char* title)
{
    const TCanvas panel = Panel(1200, 672, 22, 0xC8101830, 0xD8080C18, 0xD0E8DDB8);
    TCanvas c(1280, 720);
    c.Paint([&](int x, int y) {
        const bool inside = x >= 40 && x < 1240 && y >= 24 && y < 696;
        return inside ? panel.At(x - 40, y - 24) : 0u;
    });
    c.Text(title, 72, 44, 5, Pale);
    c.Box(72, 88, 72 + TCanvas::TextWidth(title, 5), 91, 0xC0C8A860);
    return c;
}

TCanvas SlotPlate(int look)
{
    switch (look) {
    case 1:
        return Panel(560, 120, 14, 0xE0303A68, 0xF0182040, 0xF0FFF2CC);
    case 2:
        return Panel(560, 120, 14, 0xF0685028, 0xF0382810, 0xFFFFE090);
    default:
        return Panel(560, 120, 14, 0xD0202848, 0xE0101428, 0xC0E8DDB8);
    }
}

TCanvas FileButton(bool lit)
{
    return lit ? Capsule(160, 44, 0xF0605078, 0xF0302840, 0xFFFFF2CC)
               : Capsule(160, 44, 0xE0384060, 0xF0182030, 0xF0E8DDB8);
}

TCanvas FileButtonLabel(const char* text)
{
    TCanvas c(160, 44);
    CentredText(c, text, 3, Pale);
    return c;
}

// A dark field under a pale crescent moon.
TCanvas EmptySlotPicture()
{
    TCanvas c(128, 96);
    c.VerticalGradient(0xFF1A2038, 0xFF0A0C18);
    c.Fill(0xFFE8DDB8, 40, 24, 88, 72, [](double x, double y) {
        return std::hypot(x - 64, y - 48) < 22 && std::hypot(x - 74, y - 42) >= 20;
    });
    return c;
}

TCanvas NewestBadge()
{
    TCanvas c = Capsule(64, 28, 0xFFE0B040, 0xFFB07820, 0xFFFFF2CC);
    CentredText(c, "NEW", 2, 0xFF201408);
    return c;
}

} // namespace demoart

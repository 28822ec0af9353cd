/*
 * Draws the screen-sized stills: the title screen and the veranda garden at dusk or at night. Each
 * builds a 1280 x 720 canvas from back to front (sky gradient, stars, moon, two bands of hills,
 * then the foreground), so later shapes cover earlier ones. The helpers take their seeds and sizes
 * from the caller, so each still fixes where its dice-placed stars and grass blades go.
 */
#include "Pictures.h"

#include <cmath>

namespace demoart {
namespace {

constexpr int kWidth = 1280, kHeight = 720;

void Stars(TCanvas& c, uint32_t seed, int count, double maxY)
{
    TDice dice(seed);
    for (int i = 0; i < count; ++i) {
        // Stars fall anywhere across the width but only above maxY, which keeps them out of the
        // hills.
        const double x = dice.Between(0, kWidth), y = dice.Between(0, maxY);
        const double r = dice.Between(0.8, 2.2);
        c.Circle(x, y, r, WithAlpha(0xFFFFF6E0, static_cast<int>(dice.Between(120, 255))));
    }
}

void Moon(TCanvas& c, double x, double y, double r, uint32_t light)
{
    // The halo reaches 2.6 radii, e.g. 312 pixels for the title's moon of radius 120.
    c.Glow(x, y, r * 2.6, WithAlpha(light, 90));
    c.Circle(x, y, r, light);
    c.Circle(x - r * 0.3, y - r * 0.2, r * 0.18, Mix(light, 0xFFB8A888, 0.35));
    c.Circle(x + r * 0.35, y + r * 0.25, r * 0.12, Mix(light, 0xFFB8A888, 0.3));
    c.Circle(x + r * 0.1, y - r * 0.45, r * 0.08, Mix(light, 0xFFB8A888, 0.3));
}

// A band of hills: ground below y = base + the sum of two waves.
void Hills(TCanvas& c, double base, double height, double phase, uint32_t colour)
{
    auto ridge = [=](double x) {
        // The two weights add up to 1, so the ridge stays within base ± height, and the Fill box
        // starting at base - height covers every ground pixel. With the title's base 640 and
        // height 50, the ridge lies between 590 and 690.
        return base - height * (0.6 * std::sin(x / 170.0 + phase) + 0.4 * std::sin(x / 83.0 + 2 * phase));
    };
    c.Fill(colour, 0, base - height, kWidth, kHeight, [=](double x, double y) { return y >= ridge(x); });
}

// Pampas grass: thin blades leaning in the wind with a plume each.
void Grass(TCanvas& c, uint32_t seed, double left, double right, double ground, uint32_t blade, uint32_t plume)
{
    TDice dice(seed);
    for (int i = 0; i < 14; ++i) {
        const double x = dice.Between(left, right), h = dice.Between(140, 230), lean = dice.Between(20, 60);
        c.Triangle(x - 3, ground, x + 3, ground, x + lean, ground - h, blade);
        c.Ellipse(x + lean - 4, ground - h + 18, 7, 26, plume);
    }
}

// Moon-viewing dumplings stacked on a little stand.
void Dango(TCanvas& c, double x, double floor)
{
    c.Box(x - 60, floor - 40, x + 60, floor, 0xFF9C6B3F);
    c.Box(x - 70, floor - 52, x + 70, floor - 40, 0xFFB88550);
    const double r = 17, top = floor - 52;
    for (int row = 0; row < 3; ++row) {
        const int count = 3 - row;
        for (int i = 0; i < count; ++i) {
            // Each row is centred on x: three dumplings at -2r, 0 and +2r, then two at ±r, then
            // one at x.
            const double cx = x + (i - (count - 1) / 2.0) * 2 * r;
            // Rows step up by 1.6r, less than the 2r diameter, so each row sinks into the one
            // below.
            c.Circle(cx, top - r - row * 1.6 * r, r, 0xFFF8F4EA);
        }
    }
}

} // namespace

TCanvas Title()
{
    TCanvas c(kWidth, kHeight);
    c.VerticalGradient(0xFF0B1030, 0xFF3A2E6A);
    Stars(c, 7, 140, 560);
    Moon(c, 930, 240, 120, 0xFFFFF4D0);
    Hills(c, 640, 50, 0.5, 0xFF1C2142);
    Hills(c, 690, 30, 2.0, 0xFF12152C);

    const double cell = 18, x = 130, y = 270;
    // The same text 6 pixels down and right in translucent dark, drawn first, serves as a drop
    // shadow.
    c.Text("TSUKIMI", x + 6, y + 6, cell, 0x90000010);
    c.Text("TSUKIMI", x, y, cell, 0xFFFFE9A8);
    c.Box(x, y + 8 * cell, x + TCanvas::TextWidth("TSUKIMI", cell), y + 8 * cell + 6, 0xFFFFE9A8);
    c.Text("DEMO", x, y + 10 * cell, 8, 0xFFD8D0F0);
    c.Text("CLICK", 580, 640, 6, 0xC0D8D0F0);
    return c;
}

TCanvas Garden(bool night)
{
    TCanvas c(kWidth, kHeight);
    if (night) {
        c.VerticalGradient(0xFF0E1338, 0xFF2B3470);
        Stars(c, 11, 90, 380);
        Moon(c, 1010, 150, 70, 0xFFFFF6DA);
    } else {
        c.VerticalGradient(0xFF6F5A9A, 0xFFF5B27A);
        Moon(c, 1010, 330, 60, 0xC0FFF0D8);
    }
    Hills(c, 470, 60, 1.2, night ? 0xFF1E2A4A : 0xFF7A5A78);
    Hills(c, 520, 40, 3.1, night ? 0xFF17223C : 0xFF5E4866);
    Grass(c, 3, 40, 420, 560, night ? 0xFF34503A : 0xFF6A7A3A, night ? 0xFFB8B8C8 : 0xFFF0D8A8);
    Grass(c, 5, 880, 1240, 560, night ? 0xFF34503A : 0xFF6A7A3A, night ? 0xFFB8B8C8 : 0xFFF0D8A8);

    // The veranda: boards, an edge beam and two posts.
    const uint32_t wood = night ? 0xFF4A3428 : 0xFF8A5A3C, dark = night ? 0xFF2E2018 : 0xFF5C3A26;
    c.Box(0, 560, kWidth, kHeight, wood);
    // Board lines at 590, 624, 658 and 692.
    for (int y = 590; y < kHeight; y += 34)
        c.Box(0, y, kWidth, y + 3, dark);
    // The edge beam from 552 to 566 is drawn after the grass, whose blades stand at 560, and hides
    // their bases.
    c.Box(0, 552, kWidth, 566, dark);
    c.Box(20, 0, 64, 560, dark);
    c.Box(1216, 0, 1260, 560, dark);
    c.Box(0, 0, kWidth, 26, dark);
    // Drawn after the boards so the stand sits on top of them.
    Dango(c, 1080, 620);
    if (night)
        c.Paint([](int, int) { return 0x301020A0u; }); // moonlight blue over everything
    return c;
}

} // namespace demoart

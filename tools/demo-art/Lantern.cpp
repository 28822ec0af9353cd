#include "Pictures.h"

#include <cmath>
#include <fstream>
#include <numbers>

namespace demoart {

// Warm paper with darker bamboo ribs across it and a red band at top and
// bottom; the lantern's barrel wraps it once round.
TCanvas LanternPaper()
{
    TCanvas c(256, 128);
    c.VerticalGradient(0xFFF6D59A, 0xFFF0C27A);
    for (int rib = 1; rib < 8; ++rib)
        c.Box(0, rib * 16 - 1, 256, rib * 16 + 1, 0xFFB08048);
    c.Box(0, 0, 256, 10, 0xFFB03020);
    c.Box(0, 118, 256, 128, 0xFFB03020);
    c.Text("TSUKI", 92, 44, 4, 0xFF802018);
    return c;
}

// Frame `frame` of `count` of the fireflies: a dozen soft lights drifting
// on slow loops over the garden, each pulsing, on a transparent picture.
TCanvas Fireflies(int frame, int count)
{
    TCanvas c(640, 360);
    TDice dice(7);
    const double t = static_cast<double>(frame) / count * 2 * std::numbers::pi;
    for (int i = 0; i < 12; ++i) {
        const double x = dice.Between(60, 580), y = dice.Between(40, 230);
        const double rx = dice.Between(20, 50), ry = dice.Between(10, 30);
        const double phase = dice.Between(0, 2 * std::numbers::pi);
        const int turns = i % 2 == 0 ? 1 : -1;
        const double a = t * turns + phase;
        const double glow = 0.55 + 0.45 * std::sin(2 * a + phase);
        const double cx = x + rx * std::cos(a), cy = y + ry * std::sin(a);
        c.Glow(cx, cy, 14, WithAlpha(0xFFC8FF70, static_cast<int>(150 * glow)));
        c.Circle(cx, cy, 2.2, WithAlpha(0xFFF8FFD0, static_cast<int>(255 * glow)));
    }
    return c;
}

namespace {

void Vertex(std::ofstream& out, double x, double y, double z)
{
    out << "v " << x << ' ' << y << ' ' << z << '\n';
}

} // namespace

// An octagonal paper lantern 160 high, 64 to 88 round, with dark wooden
// caps: barrel faces in three rings (quads), caps as octagons that the
// model builder fans into triangles.
bool WriteLanternObj(const std::filesystem::path& folder)
{
    std::ofstream mtl(folder / "lantern.mtl");
    mtl << "# The lantern's two materials: paper (textured, glowing) and wood.\n"
           "newmtl paper\nKd 1 1 1\nKa 0.6 0.6 0.6\nKe 0.35 0.35 0.35\nKs 0.5 0.5 0.5\nNs 12\nd 1\n"
           "map_Kd lantern-paper.png\n"
           "newmtl wood\nKd 0.35 0.22 0.14\nKa 0.4 0.4 0.4\nKe 0 0 0\nKs 0.2 0.2 0.2\nNs 6\nd 1\n";
    std::ofstream obj(folder / "lantern.obj");
    obj << "# A paper lantern, y up, built by tsukimi-demo-art.\nmtllib lantern.mtl\no lantern\n";
    constexpr int Sides = 8;
    const double heights[4] = {80, 30, -30, -80};
    const double radii[4] = {64, 88, 88, 64};
    for (int ring = 0; ring < 4; ++ring)
        for (int s = 0; s < Sides; ++s) {
            const double a = 2 * std::numbers::pi * s / Sides;
            Vertex(obj, radii[ring] * std::cos(a), heights[ring], radii[ring] * std::sin(a));
        }
    for (int s = 0; s <= Sides; ++s)
        for (int ring = 0; ring < 4; ++ring)
            obj << "vt " << 1 - static_cast<double>(s) / Sides << ' ' << 1 - ring / 3.0 << '\n';
    obj << "usemtl paper\n";
    auto v = [](int ring, int s) { return ring * Sides + s % Sides + 1; };
    auto t = [](int ring, int s) { return s * 4 + ring + 1; };
    for (int ring = 0; ring < 3; ++ring)
        for (int s = 0; s < Sides; ++s) { // counter-clockwise seen from outside
            obj << "f " << v(ring, s) << '/' << t(ring, s) << ' ' << v(ring, s + 1) << '/'
                << t(ring, s + 1) << ' ' << v(ring + 1, s + 1) << '/' << t(ring + 1, s + 1) << ' '
                << v(ring + 1, s) << '/' << t(ring + 1, s) << '\n';
        }
    obj << "usemtl wood\nf";
    for (int s = Sides - 1; s >= 0; --s)
        obj << ' ' << v(0, s);
    obj << "\nf";
    for (int s = 0; s < Sides; ++s)
        obj << ' ' << v(3, s);
    obj << '\n';
    return static_cast<bool>(obj) && static_cast<bool>(mtl);
}

} // namespace demoart

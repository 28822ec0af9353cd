/*
 * Draws the pictures and builds the sound for an opening screen: a night sky with a moon, a hill
 * and pampas grass; a character holding a dango skewer; and a two-note chime encoded as Ogg
 * Vorbis. Shapes are drawn in painter's order, so each one covers those drawn before it.
 */
#include "InitAssets.h"

#include "sound/OggEncoder.h"

#include <algorithm>
#include <cmath>

namespace tsukimi::tools {

namespace {

constexpr uint32_t Outline = 0xFF4A3D5C;
constexpr uint32_t Fur = 0xFFF6F2EA;
constexpr uint32_t FurShade = 0xFFEAE4DC;
constexpr uint32_t Pink = 0xFFF0A8B8;

// An ellipse drawn with an outline `width` pixels wide around it.
void Outlined(TCanvas& c, double cx, double cy, double rx, double ry, uint32_t fill,
              double width = 4)
{
    // The outline colour goes down first as a larger ellipse, and the fill is drawn over it,
    // leaving a ring `width` pixels wide; the reverse order would hide the fill.
    c.Ellipse(cx, cy, rx + width, ry + width, Outline);
    c.Ellipse(cx, cy, rx, ry, fill);
}

int16_t Sample(double value)
{
    // Clamping before scaling keeps loud sums from wrapping around; 0.5 gives lround(16383.5) =
    // 16384.
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

} // namespace

TCanvas InitBackground()
{
    TCanvas c(InitScreenWidth, InitScreenHeight);
    c.VerticalGradient(0xFF0B1434, 0xFF35508A);
    // The star and grass positions come from a fixed seed, 7.
    TDice dice(7);
    for (int i = 0; i < 90; ++i) {
        // The stars stay in the top 430 rows, above the hill.
        const double x = dice.Between(0, InitScreenWidth), y = dice.Between(0, 430);
        c.Circle(x, y, dice.Between(0.8, 2.0),
                 WithAlpha(0xFFFFF6DC, static_cast<int>(dice.Between(110, 230))));
    }
    c.Glow(960, 170, 210, 0x60FFF0C8);
    c.Circle(960, 170, 84, 0xFFF5EFD8);
    c.Circle(935, 150, 16, 0xFFE6DEC4);
    c.Circle(985, 195, 11, 0xFFE6DEC4);
    c.Circle(990, 140, 8, 0xFFE6DEC4);
    // A hill, and pampas grass along it.
    c.Ellipse(640, 900, 1000, 340, 0xFF18243E);
    for (int i = 0; i < 34; ++i) {
        const double x = 20 + i * 37 + dice.Between(-14, 14);
        // Stem tops follow the hill's curve: at x 640 the top is about 575, and at x 20 about 575
        // + 46 = 621, so outer stems stand lower.
        const double top = 575 + 0.00012 * (x - 640) * (x - 640) + dice.Between(-40, 5);
        const double lean = dice.Between(6, 16);
        // A thin stem runs from the bottom edge to 20 pixels below the plume's base, and its top
        // is shifted right by 0.6 × lean.
        c.Triangle(x - 1.2, InitScreenHeight, x + 1.2, InitScreenHeight, x + lean * 0.6, top + 20,
                   0xFF2A3652);
        // A drooping plume: soft ellipses leaning away from the stem.
        for (int k = 0; k < 4; ++k)
            c.Ellipse(x + lean * (0.6 + 0.15 * k), top + 26 - 9 * k, 5.5 - k * 0.6, 15, 0xB0D6CCA8);
    }
    return c;
}

TCanvas InitCharacter()
{
    TCanvas c(300, 380);
    // Ears, with their pink insides.
    for (const double x : {116.0, 184.0}) {
        Outlined(c, x, 66, 21, 58, Fur);
        c.Ellipse(x, 72, 9, 42, Pink);
    }
    // Body and feet.
    Outlined(c, 150, 282, 92, 88, Fur);
    // The shade ellipse sits lower right, and the fur ellipse drawn over it leaves only a crescent
    // of shade showing.
    c.Ellipse(176, 304, 58, 60, FurShade);
    c.Ellipse(150, 282, 70, 74, Fur);
    Outlined(c, 104, 362, 34, 12, Fur);
    Outlined(c, 196, 362, 34, 12, Fur);
    // Head: eyes, cheeks, nose.
    Outlined(c, 150, 160, 72, 62, Fur);
    for (const double x : {124.0, 176.0}) {
        c.Circle(x, 156, 8, 0xFF3A2B40);
        c.Circle(x + 2.5, 153, 2.5, 0xFFFFFFFF);
        // Each cheek sits 12 pixels outside its eye, on the side away from the centre line.
        c.Circle(x + (x < 150 ? -12 : 12), 180, 10, 0x80F08CA0);
    }
    c.Ellipse(150, 174, 6, 4.5, 0xFFE07890);
    // A skewer of dango, held in both paws.
    c.Box(148, 226, 152, 344, 0xFF9C7650);
    const uint32_t dango[] = {0xFFF4B6C6, 0xFFFBF7EE, 0xFFA8CC8C};
    for (int i = 0; i < 3; ++i)
        Outlined(c, 150, 246 + 32 * i, 16, 16, dango[i], 3);
    Outlined(c, 120, 306, 16, 21, Fur);
    Outlined(c, 180, 306, 16, 21, Fur);
    return c;
}

std::vector<uint8_t> InitChime()
{
    constexpr int rate = 44100;
    const double length = 0.9;
    // 0.9 s at 44100 Hz gives 39690 frames; samples holds them as interleaved left, right pairs,
    // 79380 values in all.
    const size_t frames = static_cast<size_t>(length * rate);
    std::vector<int16_t> samples(frames * 2);
    // Two bell notes a fifth apart, the second a little later.
    const struct
    {
        double start, pitch, pan;
    } notes[] = {{0.0, 1046.5, -0.3}, {0.18, 1568.0, 0.3}};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        double left = 0, right = 0;
        for (const auto& note : notes) {
            const double u = t - note.start;
            if (u < 0) continue;
            // A 4 ms linear attack is multiplied by an exponential decay; at 0.9 s the first note
            // has fallen to exp(-4.5), about 1%.
            const double envelope = std::min(u / 0.004, 1.0) * std::exp(-u * 5.0);
            // A second partial at 2.76 times the pitch adds 0.3 of the level.
            const double tone = std::sin(2 * M_PI * note.pitch * u) +
                                0.3 * std::sin(2 * M_PI * note.pitch * 2.76 * u);
            // A pan of -0.3 gives left 0.65 and right 0.35; +0.3 gives the reverse.
            left += tone * envelope * (0.5 - note.pan * 0.5);
            right += tone * envelope * (0.5 + note.pan * 0.5);
        }
        // Both channels are scaled by 0.45 before Sample clamps them.
        samples[i * 2] = Sample(left * 0.45);
        samples[i * 2 + 1] = Sample(right * 0.45);
    }
    // The samples are passed as 2 interleaved channels at 44100 Hz.
    return EncodeOggVorbis(samples, 2, rate, 0.4f);
}

} // namespace tsukimi::tools

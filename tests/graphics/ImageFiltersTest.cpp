// Image filters and effect strings: the documented edge cases, a per-pixel
// reference written from the formulas for every effect, every SIMD level
// against the scalar one bit for bit, and the effect-string parser.
#include "graphics/BlendTestImages.h"
#include "graphics/FilterKernels.h"
#include "graphics/ImageEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

using testing::PixelAt;
using testing::Random;
using testing::Solid;

// Flattens the image row by row through PixelAt, so whole images compare as vectors with EXPECT_EQ
// and index y * w + x matches the layout the references below use.
std::vector<uint32_t> Pixels(const TARGB8888& image)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) out.push_back(PixelAt(image, x, y));
    return out;
}

// Byte c of a packed pixel: 0 is blue, 1 green, 2 red, 3 alpha. For example, Ch(0x80FF4020, 2) is
// 0xFF.
int Ch(uint32_t p, int c)
{
    return static_cast<int>(p >> (8 * c) & 0xFF);
}

// --- References written from the formulas, one pixel at a time.

using TChannelMap = std::function<int(int value, int channel)>; // channel 0 blue .. 2 red

// Keeps each pixel's alpha and passes only the three colour channels through the map. The result
// is clamped to 0..255, so a map may return values out of range: "bright,20,0" maps 255 to 275,
// which is stored as 255.
std::vector<uint32_t> MapColours(const std::vector<uint32_t>& in, const TChannelMap& map)
{
    std::vector<uint32_t> out;
    for (uint32_t p : in) {
        uint32_t q = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c) q |= static_cast<uint32_t>(std::clamp(map(Ch(p, c), c), 0, 255)) << (8 * c);
        out.push_back(q);
    }
    return out;
}

// Adds or subtracts 0.5 and then truncates toward zero, so halves round away from zero: 2.5 gives
// 3, -2.5 gives -3 and -2.4 gives -2.
int RoundHalfAway(double v)
{
    return static_cast<int>(v >= 0 ? v + 0.5 : v - 0.5);
}

// The straight line through (in1, out1) and (in2, out2). For "range,200,30" it is LevelsMap(30, 0,
// 200, 255): k = 255 / 170 = 1.5 and o = -45, so input 100 becomes 105.
TChannelMap LevelsMap(int in1, int out1, int in2, int out2)
{
    return [=](int i, int) {
        // A flat output is tested first, so equal outputs win over equal inputs.
        if (out1 == out2) return out1;
        // Equal inputs give a step at in1. The threshold is clamped to 0..256, so in1 above 255
        // turns every value black and in1 at or below 0 turns every value white.
        if (in1 == in2) return i < std::clamp(in1, 0, 256) ? 0 : 255;
        // The slope and offset are kept in single precision, so the reference rounds the same
        // products the float formula gives.
        const float k = static_cast<float>(out2 - out1) / static_cast<float>(in2 - in1);
        const float o = static_cast<float>(out1) - static_cast<float>(in1) * k;
        return RoundHalfAway(static_cast<float>(i) * k + o);
    };
}

// Two passes of the clamped box, counting how often each pixel falls in it.
std::vector<uint32_t> BlurReference(const std::vector<uint32_t>& in, int w, int h, int rx, int ry)
{
    // Counts how many positions of the window centre - radius .. centre + radius land on source
    // index when positions outside 0..size-1 are clamped to the nearest edge. The edge pixels
    // gather every position beyond them, and a one-pixel axis gathers the whole window. With
    // centre 0, radius 2 and size 5, index 0 counts 3 and indices 1 and 2 count 1 each, for a
    // total of 5 = 2 * radius + 1.
    const auto count = [](int64_t centre, int64_t radius, int index, int size) -> int64_t {
        const int64_t lo = centre - radius, hi = centre + radius;
        if (size == 1) return hi - lo + 1;
        if (index == 0) return std::max<int64_t>(0, std::min<int64_t>(0, hi) - lo + 1);
        if (index == size - 1) return std::max<int64_t>(0, hi - std::max<int64_t>(size - 1, lo) + 1);
        return lo <= index && index <= hi ? 1 : 0;
    };
    // The window area, which the weights of one output pixel always sum to. For radii near
    // 1073741823 it is close to 2^62, and the weighted channel sums exceed 64 bits, so both are
    // kept in 128 bits.
    const unsigned __int128 n = static_cast<unsigned __int128>(2 * int64_t{rx} + 1) * (2 * int64_t{ry} + 1);
    std::vector<uint32_t> a = in, b(in.size());
    // Each pass truncates its quotient, and the second pass blurs the truncated result of the
    // first.
    for (int pass = 0; pass < 2; ++pass) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint32_t q = 0;
                for (int c = 0; c < 4; ++c) {
                    unsigned __int128 sum = 0;
                    for (int sy = 0; sy < h; ++sy)
                        for (int sx = 0; sx < w; ++sx)
                            sum += static_cast<unsigned __int128>(count(x, rx, sx, w) * count(y, ry, sy, h)) *
                                   static_cast<unsigned>(Ch(a[static_cast<size_t>(sy * w + sx)], c));
                    // The weights sum to n, so the truncated quotient never exceeds 255 and fits
                    // its byte.
                    q |= static_cast<uint32_t>(sum / n) << (8 * c);
                }
                b[static_cast<size_t>(y * w + x)] = q;
            }
        // After the swap, a holds the pass just finished, which is the input to the next pass and
        // the value returned.
        std::swap(a, b);
    }
    return a;
}

// Resampling of the whole image onto a target inside it (no clipping).
std::vector<uint32_t> ResampleReference(const std::vector<uint32_t>& in, int w, int h, TPixelRect s, TPixelRect t)
{
    // Starts at zero, so every pixel outside the target rectangle is cleared, as the zoom cases
    // expect.
    std::vector<uint32_t> out(in.size(), 0);
    // The step in 1/1024 pixel units. For "stretch,5,3,30,20" on the 36-pixel width it is (25 <<
    // 10) / 36 = 711.
    const int64_t sx = (int64_t{s.right - s.left} << 10) / (t.right - t.left);
    const int64_t sy = (int64_t{s.bottom - s.top} << 10) / (t.bottom - t.top);
    for (int y = 0; y < t.bottom - t.top; ++y) {
        const int64_t v = (int64_t{s.top} << 10) + sy * y;
        // On the last source row both vertical samples use that row.
        const int j = static_cast<int>(v >> 10), j2 = j == h - 1 ? j : j + 1;
        // A 7-bit fraction, 0..127, taken from the top 7 of the 10 fraction bits.
        const int fy = static_cast<int>((v & 0x3FF) >> 3);
        for (int x = 0; x < t.right - t.left; ++x) {
            const int64_t u = (int64_t{s.left} << 10) + sx * x;
            int i = static_cast<int>(u >> 10), i2 = i + 1;
            // The weights 127 - f and f sum to 127, not 128, so full white loses a little on each
            // axis: 255 * 127 >> 7 = 253, then 253 * 127 >> 7 = 251, which is the 0xFB the zoom
            // cases expect.
            const int fx = static_cast<int>((u >> 3) & 0x7F);
            // At or past the last column both horizontal samples use that column.
            if (i >= w - 1) i = i2 = w - 1;
            const auto at = [&](int px, int py) { return in[static_cast<size_t>(py * w + px)]; };
            uint32_t q = 0;
            for (int c = 0; c < 4; ++c) {
                const int top = (Ch(at(i, j), c) * (127 - fx) + Ch(at(i2, j), c) * fx) >> 7;
                const int bottom = (Ch(at(i, j2), c) * (127 - fx) + Ch(at(i2, j2), c) * fx) >> 7;
                q |= static_cast<uint32_t>((top * (127 - fy) + bottom * fy) >> 7) << (8 * c);
            }
            out[static_cast<size_t>((t.top + y) * w + t.left + x)] = q;
        }
    }
    return out;
}

// Pairs an effect string with a function that builds the expected pixels from the flattened input
// and its size.
struct TReferenceCase
{
    const char* effect;
    std::function<std::vector<uint32_t>(const std::vector<uint32_t>&, int w, int h)> reference;
};

// The random image for the reference test is 36 x 22, 792 pixels.
constexpr int W = 36, H = 22;

// The per-channel rule of the colour overlay mode kind. In every mode except 2, the colour's
// channel c is first scaled by its alpha a; mode 2 instead pulls it toward white by 255 - a. Mode
// 0 mixes with >> 8, 1 screens, 2 multiplies with >> 8, 3 takes the difference, 4 the maximum, and
// any other mode the minimum. For "color,$80FF8000,0", the red channel of a black pixel is (0 +
// 128 * 255) >> 8 = 127.
TChannelMap Overlay(uint32_t colour, int kind)
{
    return [=](int i, int channel) {
        const int a = static_cast<int>(colour >> 24), c = Ch(colour, channel);
        const int weighted = kind == 2 ? (255 * (255 - a) + a * c) / 255 : a * c / 255;
        switch (kind) {
        case 0: return (i * (255 - a) + a * c) >> 8;
        case 1: return i + weighted - i * weighted / 255;
        case 2: return (i * weighted) >> 8;
        case 3: return std::abs(i - weighted);
        case 4: return std::max(i, weighted);
        default: return std::min(i, weighted);
        }
    };
}

// Adapts a channel map to the reference signature; the size is not needed.
auto Mapped(TChannelMap map)
{
    return [map](const std::vector<uint32_t>& in, int, int) { return MapColours(in, map); };
}

// Mixes each channel with the sum of the other two: a = round(-85 * s) and d = 255 - 2a. Negative
// sums rely on the arithmetic right shift. For s = -1 on pure red, a = d = 85, so red becomes 255
// * 85 >> 8 = 84 and green and blue become 85 * 255 >> 8 = 84, giving 0xFF545454.
std::vector<uint32_t> SaturationReference(const std::vector<uint32_t>& in, double s)
{
    const int a = RoundHalfAway(-85 * s), d = 255 - 2 * a;
    std::vector<uint32_t> out;
    for (uint32_t p : in) {
        const int r = Ch(p, 2), g = Ch(p, 1), b = Ch(p, 0);
        const auto one = [&](int c, int o) { return static_cast<uint32_t>(std::clamp((c * d + a * o) >> 8, 0, 255)); };
        out.push_back((p & 0xFF000000u) | one(r, g + b) << 16 | one(g, r + b) << 8 | one(b, r + g));
    }
    return out;
}

std::vector<TReferenceCase> ReferenceCases()
{
    // In "bright,x,y", x shifts the output. A positive y pulls both input ends in by 127 * y /
    // 100; a negative y pulls the output ends in by the same amount. The gamma reference uses the
    // exponent 100 / 180. The blur references use half the given sizes as radii, and "blur,9,0" is
    // checked with a vertical radius of 1.
    return {
        {"bright,20,0", Mapped(LevelsMap(0, 20, 255, 275))},
        {"bright,-10,40", Mapped(LevelsMap(RoundHalfAway(127 * 0.4), -10, RoundHalfAway(255 - 127 * 0.4), 245))},
        {"bright,5,-30", Mapped(LevelsMap(0, RoundHalfAway(127 * 0.3) + 5, 255, RoundHalfAway(255 - 127 * 0.3) + 5))},
        {"gamma,180", Mapped([](int i, int) { return RoundHalfAway(255 * std::pow(i / 255.0, 1 / 1.8)); })},
        {"range,200,30", Mapped(LevelsMap(30, 0, 200, 255))},
        {"toneline,10,250,240,5", Mapped(LevelsMap(10, 250, 240, 5))},
        {"color,$80FF8000,0", Mapped(Overlay(0x80FF8000, 0))},
        {"color,$C0204080,1", Mapped(Overlay(0xC0204080, 1))},
        {"color,$60A0B0C0,2", Mapped(Overlay(0x60A0B0C0, 2))},
        {"color,$FF7F7F7F,3", Mapped(Overlay(0xFF7F7F7F, 3))},
        {"color,$9030C060,4", Mapped(Overlay(0x9030C060, 4))},
        {"color,$9030C060,5", Mapped(Overlay(0x9030C060, 5))},
        {"chroma,-60", [](const std::vector<uint32_t>& in, int, int) { return SaturationReference(in, -0.6); }},
        {"chroma,140", [](const std::vector<uint32_t>& in, int, int) { return SaturationReference(in, 1.4); }},
        {"mirror,1,0",
         [](const std::vector<uint32_t>& in, int w, int h) {
             // Column x takes column w - 1 - x of the same row.
             std::vector<uint32_t> out(in.size());
             for (int y = 0; y < h; ++y)
                 for (int x = 0; x < w; ++x) out[static_cast<size_t>(y * w + x)] = in[static_cast<size_t>(y * w + w - 1 - x)];
             return out;
         }},
        {"mirror,0,1",
         [](const std::vector<uint32_t>& in, int w, int h) {
             // Row y takes row h - 1 - y.
             std::vector<uint32_t> out(in.size());
             for (int y = 0; y < h; ++y)
                 for (int x = 0; x < w; ++x) out[static_cast<size_t>(y * w + x)] = in[static_cast<size_t>((h - 1 - y) * w + x)];
             return out;
         }},
        {"blur,5,3", [](const std::vector<uint32_t>& in, int w, int h) { return BlurReference(in, w, h, 2, 1); }},
        {"blur,9,0", [](const std::vector<uint32_t>& in, int w, int h) { return BlurReference(in, w, h, 4, 1); }},
        {"zoom2,18,11,50", [](const std::vector<uint32_t>& in, int w, int h) {
             // Scales by half so that source point (18, 11) lands on the image centre. With 36 x
             // 22 the target is 9..27 by 6..17, because 5.5 and 16.5 round up.
             return ResampleReference(in, w, h, {0, 0, w, h},
                                      {RoundHalfAway(w / 2.0 - 9), RoundHalfAway(h / 2.0 - 5.5),
                                       RoundHalfAway(w / 2.0 + 0.5 * (w - 18)), RoundHalfAway(h / 2.0 + 0.5 * (h - 11))});
         }},
        {"zoom,18,11,40,60", [](const std::vector<uint32_t>& in, int w, int h) {
             // The scaled image is centred on (18, 11). Its width is round(14.4) = 14 and its
             // height round(13.2) = 13. Left is 18 + round(-7.2) = 11 and top is 11 + round(-6.6)
             // = 4.
             const int left = 18 + RoundHalfAway(-w / 2.0 * 0.4), top = 11 + RoundHalfAway(-h / 2.0 * 0.6);
             return ResampleReference(in, w, h, {0, 0, w, h},
                                      {left, top, left + RoundHalfAway(0.4 * w), top + RoundHalfAway(0.6 * h)});
         }},
        {"stretch,5,3,30,20", [](const std::vector<uint32_t>& in, int w, int h) {
             // The source rectangle 5..30 by 3..20 is stretched over the whole image.
             return ResampleReference(in, w, h, {5, 3, 30, 20}, {0, 0, w, h});
         }},
    };
}

TEST(ImageFilters, EveryEffectMatchesItsPerPixelReference)
{
    TARGB8888 source;
    Random(source, W, H, 7);
    const std::vector<uint32_t> in = Pixels(source);
    for (const TReferenceCase& c : ReferenceCases()) {
        TARGB8888 image;
        // Each effect starts from a fresh copy of the same source.
        image.Assign(source);
        ApplyImageEffects(image, c.effect, kernels::ScalarFilterTable());
        EXPECT_EQ(Pixels(image), c.reference(in, W, H)) << c.effect;
    }
}

// 320 * 210 = 67200 pixels, above 65536. No table is passed, so the default kernels run, and all
// three effects are per-channel maps.
TEST(ImageFilters, LargeImagesTakeTheSameTables)
{
    // From 65536 pixels on, green and blue go through one table of pairs.
    TARGB8888 source;
    Random(source, 320, 210, 9);
    const std::vector<uint32_t> in = Pixels(source);
    for (const char* effect : {"color,$C0204080,1", "toneline,10,250,240,5", "gamma,180"}) {
        for (const TReferenceCase& c : ReferenceCases()) {
            // Only the reference cases named in the list above are run.
            if (std::string(c.effect) != effect) continue;
            TARGB8888 image;
            image.Assign(source);
            ApplyImageEffects(image, effect);
            EXPECT_EQ(Pixels(image), c.reference(in, 320, 210)) << effect;
        }
    }
}

// --- The documented edge cases and the mended faults.

struct TEdgeCase
{
    // The effect string; make builds the input image, and an empty check means the image must be
    // left unchanged.
    const char* effect;
    std::function<void(TARGB8888&)> make;
    std::function<void(const TARGB8888&)> check;
};

TEST(ImageFilters, DocumentedEdgeCases)
{
    const auto white = [](TARGB8888& i) { Solid(i, 20, 10, 0xFFFFFFFF); };
    const auto red = [](TARGB8888& i) { Solid(i, 6, 4, 0xFFFF0000); };
    const auto ramp = [](TARGB8888& i) {
        i.SetSize(256, 1);
        for (int x = 0; x < 256; ++x) i.Buffer()->Row(0)[x] = 0xFF000000u | static_cast<uint32_t>(x) * 0x010101u;
        i.UpdateBorder();
    };
    // An ASSERT inside a lambda only leaves the lambda, which is why the loop below checks
    // HasFailure after each case.
    const auto everywhere = [](uint32_t colour) {
        return [colour](const TARGB8888& i) {
            for (uint32_t p : Pixels(i)) ASSERT_EQ(p, colour);
        };
    };
    // For "bright,0,-50", round(63.5) = 64, so black becomes 0x40 and white becomes round(191.5) =
    // 192 = 0xC0. "chroma,-100" turns red into 0x54 grey, as worked above SaturationReference.
    const TEdgeCase cases[] = {
        // The unscaled image centred on the top-left corner: only its
        // lower-right quarter stays, the rest is cleared.
        {"zoom,0,0,100", white,
         [](const TARGB8888& i) {
             // Centring the unscaled image on (0, 0) shifts it by (-10, -5), so only pixels with x
             // below 10 and y below 5 get source pixels; they are 0xFB after the two 127-weight
             // steps.
             for (int y = 0; y < 10; ++y)
                 for (int x = 0; x < 20; ++x)
                     ASSERT_EQ(PixelAt(i, x, y), x < 10 && y < 5 ? 0xFBFBFBFBu : 0u) << x << "," << y;
         }},
        {"zoom2,10,5,100", white, everywhere(0xFBFBFBFB)},
        {"range,50,50", ramp,
         [](const TARGB8888& i) {
             // A step at 50: every value below 50 goes black, the rest white.
             for (int x = 0; x < 256; ++x) ASSERT_EQ(PixelAt(i, x, 0), x < 50 ? 0xFF000000u : 0xFFFFFFFFu) << x;
         }},
        {"bright,0,-50", ramp,
         [](const TARGB8888& i) {
             EXPECT_EQ(PixelAt(i, 0, 0), 0xFF404040u);
             EXPECT_EQ(PixelAt(i, 255, 0), 0xFFC0C0C0u);
         }},
        {"chroma,100", red, everywhere(0xFFFF0000)},
        {"chroma,-100", red, everywhere(0xFF545454)},
        {"blur,1", [](TARGB8888& i) { Random(i, 9, 7, 3); }, nullptr}, // unchanged: checked below
        // Zooms to zero width clear the image and draw nothing.
        {"zoom,0,0,0", white, everywhere(0)},
        {"zoom2,0,0,0,100", white, everywhere(0)},
        {"zoom,5,5,-100", white, everywhere(0)},
        {"gamma,0", white, everywhere(0xFFFFFFFF)},
        {"gamma,-50", white, everywhere(0xFFFFFFFF)},
        {"stretch,5,5,5,9", white, everywhere(0xFFFFFFFF)},
    };
    for (const TEdgeCase& c : cases) {
        TARGB8888 image;
        c.make(image);
        TARGB8888 before;
        // Kept for the cases that must leave the image unchanged.
        before.Assign(image);
        ApplyImageEffects(image, c.effect);
        if (c.check)
            c.check(image);
        else
            EXPECT_EQ(Pixels(image), Pixels(before)) << c.effect;
        // Stops at the first failing case and names its effect.
        if (HasFailure()) FAIL() << c.effect;
    }
}

// Radii are half the given sizes: 2 gives 1, 7 gives 3 and 2147483647 gives 1073741823. The huge
// windows on a 6 x 5 image lean entirely on the edge counts of the 128-bit reference.
TEST(ImageFilters, BlurOfTwoIsTwoPassesOfThreeByThreeAndHugeBoxesStayExact)
{
    TARGB8888 source;
    Random(source, 6, 5, 11);
    const struct
    {
        const char* effect;
        int rx, ry;
    } cases[] = {{"blur,2", 1, 1}, {"blur,3,7", 1, 3}, {"blur,2000000000,3", 1000000000, 1},
                 {"blur,2147483647,2147483647", 1073741823, 1073741823}, {"blur,100000,1", 50000, 1}};
    for (const auto& c : cases) {
        // Includes the scalar level, so each level is also checked against the reference.
        for (const TKernelLevel level : AvailableKernelLevels()) {
            TARGB8888 image;
            image.Assign(source);
            ApplyImageEffects(image, c.effect, FilterKernelsForLevel(level));
            EXPECT_EQ(Pixels(image), BlurReference(Pixels(source), 6, 5, c.rx, c.ry))
                << c.effect << " at " << KernelLevelName(level);
        }
    }
}

// Reversing the row-major order of the pixels is the same as turning the image half round. Heights
// 1 and 5 cover a single row and an odd middle row.
TEST(ImageFilters, MirrorBothWaysTurnsTheImageHalfRound)
{
    for (const int h : {1, 4, 5}) {
        TARGB8888 image;
        Random(image, 7, h, 5);
        const std::vector<uint32_t> before = Pixels(image);
        ApplyImageEffects(image, "mirror,1,1");
        const std::vector<uint32_t> after = Pixels(image);
        EXPECT_EQ(after, std::vector<uint32_t>(before.rbegin(), before.rend())) << h;
    }
}

TEST(ImageFilters, DownscaleAveragesBoxesAndSurvivesEverySize)
{
    // 4 x 2 boxes of a 8 x 4 image into 2 x 2: f = 4096 / 8 = 512.
    TARGB8888 source, thumb;
    source.SetSize(8, 4);
    // Every channel of a pixel holds its index x + 8y, so a box's channel sum is the sum of its
    // indices.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) source.Buffer()->Row(y)[x] = static_cast<uint32_t>(x + 8 * y) * 0x01010101u;
    thumb.SetSize(2, 2);
    source.Downscale(thumb);
    // Box (0,0): values 0..3 and 8..11, sum 44; 44 * 512 >> 12 = 5.
    EXPECT_EQ(PixelAt(thumb, 0, 0), 0x05050505u);
    // Box (1,1): 20..23 and 28..31, sum 204 -> 25.
    EXPECT_EQ(PixelAt(thumb, 1, 1), 0x19191919u);

    // A destination larger than the source, or of zero size, neither
    // divides by zero nor reads outside the source.
    for (const auto& [dw, dh] : {std::pair{16, 9}, std::pair{3, 40}, std::pair{1, 1}, std::pair{0, 5}}) {
        TARGB8888 big;
        big.SetSize(dw, dh);
        source.Downscale(big);
        if (dw > 0 && dh > 0) {
            // Into 1 x 1, the 32 pixels sum to 496 and f = 4096 / 32 = 128, so 496 * 128 >> 12 =
            // 15. The other sizes expect 0 at the top left; the 0 x 5 destination is only run.
            EXPECT_EQ(PixelAt(big, 0, 0) & 0xFF, dw == 1 ? 15u : 0u) << dw << "x" << dh;
        }
    }
}

// --- Every level against the scalar definition.

std::vector<int> Widths()
{
    // Every width from 1 to 67, plus a long row of 999.
    std::vector<int> widths;
    for (int w = 1; w <= 67; ++w) widths.push_back(w);
    widths.push_back(999);
    return widths;
}

TEST(ImageFilters, EveryLevelGivesTheScalarBits)
{
    const char* effects[] = {
        "zoom,3,2,150",     "zoom,-7,-3,90,130", "zoom2,1,1,70,210", "zoom2,40,-5,333", "stretch,-4,-2,9,7",
        "stretch,1,0,700,3", "blur,5,3",         "blur,40,12",       "chroma,-100",     "chroma,250",
        "chroma,-11000",    "mirror,1,0",        "mirror,1,1",       "bright,30,-70",   "color,$C08040FF,1",
    };
    const auto& scalar = kernels::ScalarFilterTable();
    for (const TKernelLevel level : AvailableKernelLevels()) {
        if (level == TKernelLevel::Scalar) continue;
        const TFilterKernelTable& simd = FilterKernelsForLevel(level);
        for (const int w : Widths()) {
            // Heights 1..6 vary with the width; the 999-wide image has 3 rows.
            const int h = w == 999 ? 3 : 1 + w % 6;
            TARGB8888 source;
            // Seeded by width, so each width gets its own pixels.
            Random(source, w, h, static_cast<uint32_t>(w));
            // The list includes arguments far out of range, such as "chroma,-11000" and negative
            // zoom offsets, so the clamping paths are compared as well.
            for (const char* effect : effects) {
                TARGB8888 a, b;
                a.Assign(source);
                b.Assign(source);
                ApplyImageEffects(a, effect, scalar);
                ApplyImageEffects(b, effect, simd);
                ASSERT_EQ(Pixels(b), Pixels(a)) << effect << " width " << w << " at " << KernelLevelName(level);
            }
            // Downscales to one pixel, to about a third of the width, and to the same size.
            for (const auto& [dw, dh] : {std::pair{1, 1}, std::pair{std::max(1, w / 3), 1}, std::pair{w, h}}) {
                TARGB8888 a, b;
                a.SetSize(dw, dh);
                b.SetSize(dw, dh);
                source.Downscale(a, scalar);
                source.Downscale(b, simd);
                ASSERT_EQ(Pixels(b), Pixels(a)) << "downscale to " << dw << "x" << dh << " width " << w;
            }
        }
    }
}

TEST(ImageFilters, BlurQuotientsAreExactAtEveryLevel)
{
    // Window sums right at and just below multiples of n, for divisors up
    // to the largest the kernels take.
    for (const uint32_t n : {1u, 3u, 9u, 15u, 81u, 255u, 4225u, 16641u, 65536u, 1000003u, 8421503u}) {
        std::vector<uint32_t> sums;
        for (const uint32_t q : {0u, 1u, 2u, 127u, 128u, 254u, 255u})
            for (const uint32_t below : {0u, 1u})
                if (q > 0 || below == 0) {
                    const uint32_t sum = q * n - below;
                    // Four channel sums for each pixel: one below a multiple of n, its half, the
                    // same again, and the exact multiple, so the quotients q - 1 and q both
                    // appear.
                    sums.insert(sums.end(), {sum, sum / 2, sum, q * n});
                }
        const int width = static_cast<int>(sums.size() / 4);
        std::vector<uint32_t> expected(static_cast<size_t>(width)), actual(expected.size());
        // The scalar row defines the expected bytes.
        kernels::ScalarFilterTable().blurRow(sums.data(), width, 0, n, expected.data());
        for (const TKernelLevel level : AvailableKernelLevels()) {
            FilterKernelsForLevel(level).blurRow(sums.data(), width, 0, n, actual.data());
            EXPECT_EQ(actual, expected) << "n " << n << " at " << KernelLevelName(level);
        }
    }
}

// --- The effect-string parser.

struct TParseCase
{
    // The effect string and the direct calls that must give the same pixels.
    const char* effects;
    std::function<void(TARGB8888&)> direct;
};

TEST(ImageEffects, StringsMeanTheirDirectCalls)
{
    // A missing value takes its default: "zoom" means ZoomAt(0, 0, 1, 1) and "blur" means Blur(4,
    // 4). Percentages are divided by 100. A single blur size, or an unusable second one, is used
    // for both axes. A leading space and a $ prefix are accepted. Only 1 turns a mirror on, names
    // match without case, "color,-1" is all ones, and 8589934847 is 0x2000000FF cut to 0xFF. Mode
    // 6 and a bare "gamma" do nothing.
    const TParseCase cases[] = {
        {"zoom", [](TARGB8888& i) { i.ZoomAt(0, 0, 1, 1); }},
        {"zoom,4,3,50", [](TARGB8888& i) { i.ZoomAt(4, 3, 0.5, 0.5); }},
        // The fourth field counts as given even when it is not a number.
        {"zoom,4,3,50,", [](TARGB8888& i) { i.ZoomAt(4, 3, 0.5, 1); }},
        {"zoom2,4,3,50,abc", [](TARGB8888& i) { i.ZoomAbout(4, 3, 0.5, 1); }},
        {"zoom2,,x,200", [](TARGB8888& i) { i.ZoomAbout(0, 0, 2, 2); }},
        {"blur", [](TARGB8888& i) { i.Blur(4, 4); }},
        {"blur,6", [](TARGB8888& i) { i.Blur(6, 6); }},
        {"blur,6,q", [](TARGB8888& i) { i.Blur(6, 6); }},
        {"blur, 6,$2", [](TARGB8888& i) { i.Blur(6, 2); }},
        {"gamma", [](TARGB8888&) {}},
        {"range,-5", [](TARGB8888& i) { i.Levels(-5, 0, 255, 255); }},
        {"toneline,,9", [](TARGB8888& i) { i.Levels(0, 9, 255, 255); }},
        // Colours are 64-bit numbers cut to 32 bits.
        {"color,$1FF000080,0", [](TARGB8888& i) { i.ColourOverlay(0xFF000080, 0); }},
        {"color,8589934847,2", [](TARGB8888& i) { i.ColourOverlay(0x000000FF, 2); }},
        {"color,-1,5", [](TARGB8888& i) { i.ColourOverlay(0xFFFFFFFF, 5); }},
        {"color,$80FFFFFF,6", [](TARGB8888&) {}},
        {"chroma,0x32", [](TARGB8888& i) { i.Saturation(0.5); }},
        {"mirror,2,1", [](TARGB8888& i) { i.Mirror(false, true); }},
        // Unknown names are skipped; empty effects (a trailing "\") too.
        {"sharpen,3\\mirror,1", [](TARGB8888& i) { i.Mirror(true, false); }},
        {"mirror,1\\", [](TARGB8888& i) { i.Mirror(true, false); }},
        {"\\\\", [](TARGB8888&) {}},
        {"", [](TARGB8888&) {}},
        {"BLUR,2\\chroma,-100", [](TARGB8888& i) {
             // Effects separated by backslashes apply in order, so the blur runs before the
             // desaturation.
             i.Blur(2, 2);
             i.Saturation(-1);
         }},
    };
    TARGB8888 source;
    Random(source, 13, 9, 21);
    for (const TParseCase& c : cases) {
        TARGB8888 parsed, direct;
        parsed.Assign(source);
        direct.Assign(source);
        ApplyImageEffects(parsed, c.effects);
        c.direct(direct);
        EXPECT_EQ(Pixels(parsed), Pixels(direct)) << '"' << c.effects << '"';
    }
}

// Leading spaces and a sign come before a $, 0x or X hex prefix; trailing text fails. Sixteen hex
// digits wrap to -1, while a decimal 2^63 is rejected.
TEST(ImageEffects, NumbersTakeTheScriptForms)
{
    const struct
    {
        const char* text;
        std::optional<int64_t> value;
    } cases[] = {{"12", 12},          {"  -7", -7},     {"+3", 3},        {"$ff", 255},  {"0x10", 16},
                 {"X1f", 31},         {"-$10", -16},    {"", std::nullopt}, {"1.5", std::nullopt},
                 {"--1", std::nullopt}, {"$", std::nullopt}, {"7 ", std::nullopt},
                 {"$FFFFFFFFFFFFFFFF", -1}, {"9223372036854775808", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(ParseEffectNumber(c.text), c.value) << '"' << c.text << '"';
}

// ClipScaled takes the source and destination sizes and trims each rectangle by the share the
// other loses. In the first case 10 of the target's 40 pixels are off the left, so a quarter of
// the 20-pixel source, 5 pixels, is dropped. In the third case the source runs 10 pixels past its
// image, half of its 20, so the 40-pixel target keeps 20.
TEST(ImageFilters, ScaledClippingMovesTheOtherRectangleProportionally)
{
    const struct
    {
        TPixelRect source, target, clippedSource, clippedTarget;
        bool drawable;
    } cases[] = {
        // The target hangs 10 of its 40 pixels off the left: a quarter of
        // the source goes.
        {{0, 0, 20, 20}, {-10, 0, 30, 40}, {5, 0, 20, 20}, {0, 0, 30, 40}, true},
        // Off the right and bottom of a 50 x 50 destination.
        {{0, 0, 20, 20}, {30, 40, 70, 60}, {0, 0, 10, 10}, {30, 40, 50, 50}, true},
        // The source reaches past its 20 x 20 image: the target shrinks.
        {{10, 0, 30, 20}, {0, 0, 40, 20}, {10, 0, 20, 20}, {0, 0, 20, 20}, true},
        // An empty target is only limited.
        {{0, 0, 20, 20}, {-5, 60, -5, 80}, {0, 0, 20, 20}, {0, 50, 0, 50}, false},
    };
    for (const auto& c : cases) {
        TPixelRect s = c.source, t = c.target;
        // The return value says whether anything is left to draw; an empty target only gets
        // limited to 0..50.
        EXPECT_EQ(ClipScaled(20, 20, 50, 50, s, t), c.drawable);
        EXPECT_EQ(s, c.clippedSource);
        EXPECT_EQ(t, c.clippedTarget);
    }
}

} // namespace
} // namespace tsukimi

// Full-screen layer blending at 1280 x 720 and 1920 x 1080 through the
// kernels, with pixman as the reference, all in one run so that ratios are
// taken between figures measured together:
//   Ours/Alpha/<size>/<level>    per-pixel-alpha layer, normal blend, unscaled
//   Pixman/Over/<size>           the same layer premultiplied, OVER
//   Ours/Sprite/<size>           runs of clear and opaque pixels (goal <= 0.6 x Alpha)
//   Ours/Mode<m>/<size>          blend modes 4 .. 10 (goal <= 1.5 x Alpha)
//   Ours/Opacity128/<size>       opaque layer, constant opacity (goal <= 1.5 x Copy)
//   Ours/Copy/<size>             opaque layer, straight copy
//   Ours/AlphaOpacity128/<size>  per-pixel-alpha layer, constant opacity (vs Alpha)
//   Ours/CrossFade/<size>        two per-pixel-alpha layers mixed half and half
//   Ours/Rotated/<size>          layer turned by 10 degrees, bilinear
//   Pixman/Rotated/<size>        the same through a pixman transform, bilinear
//   Ours/Scaled/<size>           a 3/4-size layer scaled up, bilinear
//   Pixman/Scaled/<size>         the same through a pixman scale, bilinear
//   Ours/ScaledNearest/<size>    the scaled layer with nearest filtering
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include "PixmanImage.h"
#include "graphics/ALSGBitmap.h"
#include "graphics/BlendRasterizer.h"
#include "graphics/PixelKernels.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

using bench::Premultiplied;

// Used only to turn TurnDegrees into radians, both for the corners in Ours and for the pixman
// rotation.
constexpr double Pi = 3.14159265358979323846;
// Ours turns the quad's corners by +10 degrees about the screen centre, while Pixman builds the
// inverse turn by -10 degrees, because its transform maps destination to source.
constexpr double TurnDegrees = 10;
// Layer size for the Scaled cases: 1280 x 720 gives a 960 x 540 layer and 1920 x 1080 gives 1440 x
// 810, each stretched back over the whole screen.
constexpr double ScaledSize = 0.75;

// The name becomes the size segment of every benchmark name, such as "720p".
struct TSize
{
    const char* name;
    int width, height;
};
constexpr TSize Sizes[] = {{"720p", 1280, 720}, {"1080p", 1920, 1080}};

// Alpha keeps a random alpha byte per pixel, Opaque forces alpha to 0xFF, and Sprite takes alpha
// from SpriteAlpha.
enum class TLayer { Alpha, Opaque, Sprite };

uint32_t SpriteAlpha(int x, int y, int w, int h)
{
    // A figure: clear outside an ellipse, opaque inside, a two-pixel soft
    // edge and a few translucent patches.
    const double dx = (x - w / 2.0) / (w * 0.35), dy = (y - h / 2.0) / (h * 0.48);
    // The point's distance in units of the ellipse's semi-axes, 0.35 w across and 0.48 h down; r <
    // 1 is inside.
    const double r = std::sqrt(dx * dx + dy * dy);
    // Rough pixel distance inside the boundary, halved: at 1280 wide the semi-axis is 448, so edge
    // reaches 1 once 1 - r = 2 / 448, about two pixels in along x.
    const double edge = (1.0 - r) * w * 0.35 / 2.0;
    if (edge <= 0) return 0;
    // Inside the ramp the figure is opaque, except in every 64 x 64 tile whose (column + row) is a
    // multiple of 7, which is half translucent (0x80).
    if (edge >= 1) return (x / 64 + y / 64) % 7 == 0 ? 0x80 : 0xFF;
    // The soft edge: edge in (0, 1) scales linearly to an alpha below 255.
    return static_cast<uint32_t>(edge * 255);
}

void Fill(TALSGBitmap& bitmap, int w, int h, uint32_t seed, TLayer layer)
{
    // A fixed seed makes each layer identical on every run, and identical between Ours and Pixman,
    // which both use seed 1 for the layer and seed 2 for the background.
    std::mt19937 random(seed);
    bitmap.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = static_cast<uint32_t>(random());
            uint32_t& out = bitmap.Row(y)[x];
            switch (layer) {
            case TLayer::Alpha:
                out = p;
                break;
            case TLayer::Opaque:
                out = p | 0xFF000000u;
                break;
            case TLayer::Sprite:
                // Random colour in the low 24 bits, figure alpha shifted into the top byte.
                out = (p & 0xFFFFFF) | SpriteAlpha(x, y, w, h) << 24;
                break;
            }
        }
    bitmap.UpdateBorder();
}

// The rectangle (0, 0) - (w, h) with full texture, each corner moved by
// `place`.
template <class Place> TVertexBlock Quad(float w, float h, const Place& place)
{
    // Corners go top-left, top-right, bottom-right, bottom-left; place receives each corner's (x,
    // y) and writes its moved position, while texture coordinates stay normalised 0..1.
    TVertexBlock b;
    const float xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        place(xs[i], ys[i], b.x[i], b.y[i]);
        b.u[i] = us[i];
        b.v[i] = vs[i];
    }
    return b;
}

// Registration builds cases by positional braces, so field order (layer, blendMode, opacity,
// filter, geometry, crossFade) is part of every case there; filter 2 is bilinear in Pixman, any
// other value nearest.
struct TCase
{
    TLayer layer = TLayer::Alpha;
    int blendMode = 0;
    int opacity = 255;
    int filter = 0;
    enum { Flat, Rotated, Scaled } geometry = Flat;
    bool crossFade = false; // with a second layer, mix 128
};

void Ours(benchmark::State& state, TSize size, TKernelLevel level, TCase c)
{
    // Levels are compared by enum order, taking the last available level as the highest; a higher
    // request skips instead of running.
    if (level > AvailableKernelLevels().back()) {
        state.SkipWithError("level not available");
        return;
    }
    const int w = size.width, h = size.height;
    // Only Scaled shrinks the layer; the quad below still spans the full screen, so the layer is
    // stretched by 4/3.
    const int lw = c.geometry == TCase::Scaled ? static_cast<int>(w * ScaledSize) : w;
    const int lh = c.geometry == TCase::Scaled ? static_cast<int>(h * ScaledSize) : h;
    TALSGBitmap layer, background, other;
    Fill(layer, lw, lh, 1, c.layer);
    Fill(background, w, h, 2, TLayer::Opaque);
    // The second layer, seed 3 and of the same kind, is read only when crossFade passes fade to
    // the draw.
    Fill(other, lw, lh, 3, c.layer);
    const TTransition fade{&other, TKernelTransition::CrossFade, 128, 0};
    // Rotation of each corner about the screen centre (cx, cy); the unrotated cases keep the
    // corners as given.
    const double a = TurnDegrees * Pi / 180, cs = std::cos(a), sn = std::sin(a);
    const float cx = w / 2.0f, cy = h / 2.0f;
    TVertexBlock block = Quad(static_cast<float>(w), static_cast<float>(h),
                                    [&](float x, float y, float& ox, float& oy) {
                                        ox = x;
                                        oy = y;
                                        if (c.geometry != TCase::Rotated) return;
                                        ox = static_cast<float>(cx + cs * (x - cx) - sn * (y - cy));
                                        oy = static_cast<float>(cy + sn * (x - cx) + cs * (y - cy));
                                    });
    // The second texture coordinates copy the first, so a cross-faded layer is sampled at the same
    // points as the main one.
    for (int i = 0; i < 4; ++i) {
        block.u2[i] = block.u[i];
        block.v2[i] = block.v[i];
    }
    const TKernelTable& table = KernelsForLevel(level);
    const TDrawParams params{0, h, c.filter, c.blendMode, c.opacity, 0xFFFFFF, 0};
    // The opaque flag is set only for Opaque layers: Alpha and Sprite have pixels with alpha below
    // 255.
    const bool opaque = c.layer == TLayer::Opaque;
    // Each iteration draws over the same background; DoNotOptimize and ClobberMemory keep the
    // writes from being dropped.
    for (auto _ : state) {
        raster::DrawTextured(background, layer, opaque, block, params, c.crossFade ? &fade : nullptr,
                             table);
        benchmark::DoNotOptimize(background.Row(0)[0]);
        benchmark::ClobberMemory();
    }
    // Items are screen pixels, w * h, in every case, so rates compare across geometries whatever
    // area the quad covers.
    state.SetItemsProcessed(state.iterations() * w * h);
}

void Pixman(benchmark::State& state, TSize size, TCase c)
{
    const int w = size.width, h = size.height;
    const int lw = c.geometry == TCase::Scaled ? static_cast<int>(w * ScaledSize) : w;
    const int lh = c.geometry == TCase::Scaled ? static_cast<int>(h * ScaledSize) : h;
    TALSGBitmap layer, background;
    Fill(layer, lw, lh, 1, c.layer);
    Fill(background, w, h, 2, TLayer::Opaque);
    // Pixman's OVER works on premultiplied a8r8g8b8, so both layer and background are converted
    // copies; strides are width * 4 bytes.
    std::vector<uint32_t> src = Premultiplied(layer), dst = Premultiplied(background);
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, lw, lh, src.data(), lw * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst.data(), w * 4);
    if (c.geometry != TCase::Flat) {
        // Destination to source.
        pixman_f_transform ft;
        pixman_f_transform_init_identity(&ft);
        if (c.geometry == TCase::Rotated) {
            const double a = -TurnDegrees * Pi / 180;
            // Each call composes onto ft: move the centre to the origin, turn by -10 degrees, move
            // back, the inverse of the corner turn in Ours.
            pixman_f_transform_translate(&ft, nullptr, -w / 2.0, -h / 2.0);
            pixman_f_transform_rotate(&ft, nullptr, std::cos(a), std::sin(a));
            pixman_f_transform_translate(&ft, nullptr, w / 2.0, h / 2.0);
        } else {
            // Destination coordinates times 0.75 give source ones: destination x = 1280 reads
            // layer x = 960.
            pixman_f_transform_scale(&ft, nullptr, static_cast<double>(lw) / w,
                                     static_cast<double>(lh) / h);
        }
        pixman_transform_t t;
        pixman_transform_from_pixman_f_transform(&t, &ft);
        pixman_image_set_transform(s, &t);
        // The filter is set only for transformed layers; the flat composite is an unscaled copy.
        pixman_image_set_filter(s, c.filter == 2 ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST,
                                nullptr, 0);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::DoNotOptimize(dst[0]);
        benchmark::ClobberMemory();
    }
    // The images only wrap src and dst, which outlive them; unref releases the pixman objects, not
    // the pixels.
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(state.iterations() * w * h);
}

// For example "Ours/Alpha/720p/" plus the level name; Pixman passes nullptr so its names end at
// the size.
std::string Name(const char* who, const std::string& what, const TSize& size, const char* level)
{
    std::string n = std::string(who) + "/" + what + "/" + size.name;
    if (level) n += std::string("/") + level;
    return n;
}

// Registers every case once during static initialisation; the int itself is never read.
const int Registered = [] {
    auto ours = [&](const std::string& what, const TSize& s, TKernelLevel level, TCase c) {
        const std::string levelName(KernelLevelName(level));
        benchmark::RegisterBenchmark(Name("Ours", what, s, levelName.c_str()).c_str(),
                                     [s, level, c](benchmark::State& st) { Ours(st, s, level, c); })
            ->Unit(benchmark::kMillisecond);
    };
    auto pixman = [](const std::string& what, const TSize& s, TCase c) {
        benchmark::RegisterBenchmark(Name("Pixman", what, s, nullptr).c_str(),
                                     [s, c](benchmark::State& st) { Pixman(st, s, c); })
            ->Unit(benchmark::kMillisecond);
    };
    for (const TSize& s : Sizes) {
        // The plain alpha blend runs at all three levels, while the other Ours cases run at the
        // SIMD levels here and some again at Scalar below.
        for (const TKernelLevel level : {TKernelLevel::Scalar, TKernelLevel::Sse2, TKernelLevel::Avx2})
            ours("Alpha", s, level, TCase{});
        pixman("Over", s, TCase{});
        for (const TKernelLevel level : {TKernelLevel::Sse2, TKernelLevel::Avx2}) {
            ours("Sprite", s, level, TCase{TLayer::Sprite});
            for (int m = 4; m <= 10; ++m)
                ours("Mode" + std::to_string(m), s, level, TCase{TLayer::Alpha, m});
            ours("Copy", s, level, TCase{TLayer::Opaque});
            ours("Opacity128", s, level, TCase{TLayer::Opaque, 0, 128});
            ours("AlphaOpacity128", s, level, TCase{TLayer::Alpha, 0, 128});
            ours("CrossFade", s, level, TCase{TLayer::Alpha, 0, 255, 0, TCase::Flat, true});
            ours("Rotated", s, level, TCase{TLayer::Alpha, 0, 255, 2, TCase::Rotated});
            ours("Scaled", s, level, TCase{TLayer::Alpha, 0, 255, 2, TCase::Scaled});
            ours("ScaledNearest", s, level, TCase{TLayer::Alpha, 0, 255, 0, TCase::Scaled});
        }
        // Pixman references for the sprite, rotated and scaled layers, each composited with OVER
        // like the Over case.
        pixman("Sprite", s, TCase{TLayer::Sprite});
        pixman("Rotated", s, TCase{TLayer::Alpha, 0, 255, 2, TCase::Rotated});
        pixman("Scaled", s, TCase{TLayer::Alpha, 0, 255, 2, TCase::Scaled});
        // The scalar definition of the other hot kernels, for the level ratios.
        ours("Mode4", s, TKernelLevel::Scalar, TCase{TLayer::Alpha, 4});
        ours("Opacity128", s, TKernelLevel::Scalar, TCase{TLayer::Opaque, 0, 128});
        ours("CrossFade", s, TKernelLevel::Scalar, TCase{TLayer::Alpha, 0, 255, 0, TCase::Flat, true});
        ours("Rotated", s, TKernelLevel::Scalar, TCase{TLayer::Alpha, 0, 255, 2, TCase::Rotated});
        ours("Scaled", s, TKernelLevel::Scalar, TCase{TLayer::Alpha, 0, 255, 2, TCase::Scaled});
        ours("ScaledNearest", s, TKernelLevel::Scalar, TCase{TLayer::Alpha, 0, 255, 0, TCase::Scaled});
    }
    return 0;
}();

} // namespace
} // namespace tsukimi

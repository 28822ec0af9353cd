// The transition layer of the screen, at 1280 x 720 and 1920 x 1080.
//
//   Frame/<layer>/<size>   a frame through TZanGraphic::DrawFrame with every
//                          band redrawn: an opaque picture and the layer
//                          (None: the picture alone), at the active kernel
//                          level. The layer's added cost is <layer> - None.
//                          Every layer goes through the compositor's own
//                          path here, so these are the figures that count:
//                          Frame/Rule / Frame/Fade is the rule wipe's cost
//                          against the fade's for the same frame.
//   Layer/<layer>/<size>/<level>   the layer's own drawing with each kernel
//                          level (one run, level ratios): the fade, frozen
//                          and colour layers through the rasteriser, the
//                          rule through DrawAlphaWipe (its clip and weight
//                          table, then the alpha-wipe kernel row by row). A
//                          rule layer does less around its kernel than a
//                          rasterised quad (no edges, no spans), so compare
//                          layers of one kind across levels, not the rule
//                          layer with the fade layer.
//   Pixman/OverHalf, Pixman/SolidOver, Pixman/Copy   the references: OVER
//                          of the picture through a 0.5 solid mask, OVER of
//                          a half-transparent solid fill, SRC copy, each
//                          one composite of the whole screen (the same
//                          pixels as the layer; pixman takes premultiplied
//                          pixels, which for these opaque pictures is the
//                          same data).
// Goals: Frame/Rule <= 1.5x Frame/Fade; Fade layer (p = 128) <= 1.0x
// OverHalf; Rule <= 1 ms at 720p; Colour0 <= 1.0x SolidOver, Colour1..6 <=
// 1.5x Colour0; Frozen <= 1.2x Copy; every SIMD level >= 10x scalar.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// --benchmark_enable_random_interleaving=true.
#include "graphics/ARGB8888CellDraw.h"
#include "graphics/BlendRasterizer.h"
#include "graphics/BlendTransitions.h"
#include "graphics/PixelKernels.h"
#include "scene/ZanGraphic.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

struct TSize
{
    int width, height;
    std::string Name() const { return std::to_string(width) + "x" + std::to_string(height); }
};

enum class TLayer {
    None,
    Frozen,
    Fade,
    Rule,
    Colour0,
    Colour1,
    Colour2,
    Colour3,
    Colour4,
    Colour5,
    Colour6
};

const char* LayerName(TLayer layer)
{
    static const char* const names[] = {"None",    "Frozen",  "Fade",    "Rule",
                                        "Colour0", "Colour1", "Colour2", "Colour3",
                                        "Colour4", "Colour5", "Colour6"};
    return names[static_cast<int>(layer)];
}

void Picture(TARGB8888& image, int w, int h, uint32_t seed)
{
    std::mt19937 random(seed);
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t ring =
                static_cast<uint32_t>(128 + 100 * std::sin(std::hypot(x - w / 2.0, y) / 11.0));
            image.Buffer()->Row(y)[x] = 0xFF000000u | static_cast<uint32_t>(x * 255 / w) << 16 |
                                        static_cast<uint32_t>(y * 255 / h) << 8 |
                                        ((ring ^ random()) & 0xFF);
        }
    image.UpdateBorder();
    image.UpdateTransparency();
}

// A rule whose alpha runs across the screen: at threshold 128 a band of
// every softness weight crosses it.
void Rule(TARGB8888& image, int w, int h)
{
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Buffer()->Row(y)[x] =
                static_cast<uint32_t>((x + y) * 255 / (w + h)) * 0x01010101u;
}

void Frame(benchmark::State& state, TSize size, TLayer layer)
{
    const int w = size.width, h = size.height;
    TARGB8888 picture, rule;
    Picture(picture, w, h, 1);
    Picture(rule, w, h, 2);
    TZanGraphic screen({}, w, h);
    const auto record = [&](TARGB8888CellDraw& draw) {
        draw.AddImageRect(&picture, 0, 0, 1, 0xFFFFFF, 0, 255, 10, 0, 0, w, h, 0, 0);
    };
    screen.SetSceneRecorder(record);
    if (layer != TLayer::None) screen.Freeze(60000);
    switch (layer) {
    case TLayer::Fade:
        screen.FadeIn(1000, 60000, 3, "");
        break;
    case TLayer::Rule:
        screen.FadeIn(1000, 60000, 3, "rule.png");
        break;
    case TLayer::None:
    case TLayer::Frozen:
        break;
    default:
        screen.ColourFade(0, 60000, 0, 0x8040C080);
        screen.ColourFade(1000, 60000, static_cast<int>(layer) - static_cast<int>(TLayer::Colour0),
                          0x8040C080);
        break;
    }
    if (layer == TLayer::Rule) {
        // Without game data the rule file is not read: put the rule into the
        // captured image's alpha as loading it would.
        Rule(rule, w, h);
        const_cast<TARGB8888&>(screen.Captured()).CopyAlphaFrom(rule);
    }
    screen.UpdateTransition(500); // p = 127
    for (auto _ : state) {
        screen.CellDraw().InvalidateAll();
        record(screen.CellDraw());
        screen.DrawFrame({});
        benchmark::DoNotOptimize(screen.BackBuffer().Buffer()->Row(0)[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

TVertexBlock Screen(int w, int h)
{
    TVertexBlock block;
    const float xs[4] = {0, float(w), float(w), 0}, ys[4] = {0, 0, float(h), float(h)};
    const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        block.x[i] = xs[i] - 0.5f;
        block.y[i] = ys[i] - 0.5f;
        block.u[i] = us[i];
        block.v[i] = vs[i];
    }
    return block;
}

// The layer alone, as the compositor draws it, with one level's kernels.
void Layer(benchmark::State& state, TSize size, TLayer layer, TKernelLevel level)
{
    if (level > AvailableKernelLevels().back()) {
        state.SkipWithError("level not available");
        return;
    }
    const TKernelTable& table = KernelsForLevel(level);
    const int w = size.width, h = size.height;
    TARGB8888 back, captured;
    Picture(back, w, h, 1);
    Picture(captured, w, h, 2);
    const TVertexBlock block = Screen(w, h);
    if (layer == TLayer::Rule) {
        TARGB8888 rule;
        Rule(rule, w, h);
        captured.CopyAlphaFrom(rule);
    }
    TDrawParams params{0, h, 1, 3, 128, 0xFFFFFF, 0};
    for (auto _ : state) {
        switch (layer) {
        case TLayer::Frozen:
            params.blendMode = 2;
            params.opacity = 255;
            raster::DrawTextured(*back.Buffer(), *captured.Buffer(), true, block, params, nullptr,
                                 table);
            break;
        case TLayer::Fade:
            raster::DrawTextured(*back.Buffer(), *captured.Buffer(), true, block, params, nullptr,
                                 table);
            break;
        case TLayer::Rule: {
            // Threshold 128, softness 3, as the frame's.
            const TKernelLevelScope scope(level);
            DrawAlphaWipe(captured, back, 0, 0, 0, 0, w, h, 0, h, 128, 3);
            break;
        }
        default:
            raster::FillPolygon(*back.Buffer(), block, 0, h,
                                3 + static_cast<int>(layer) - static_cast<int>(TLayer::Colour0),
                                0x8040C080, table);
            break;
        }
        benchmark::DoNotOptimize(back.Buffer()->Row(0)[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}

// Premultiplied copies of two pictures for pixman.
struct TPixmanPair
{
    std::vector<uint32_t> src, dst;
    pixman_image_t *s = nullptr, *d = nullptr;
    TPixmanPair(int w, int h)
    {
        TARGB8888 a, b;
        Picture(a, w, h, 2);
        Picture(b, w, h, 1);
        for (int y = 0; y < h; ++y) {
            src.insert(src.end(), a.Buffer()->Row(y), a.Buffer()->Row(y) + w);
            dst.insert(dst.end(), b.Buffer()->Row(y), b.Buffer()->Row(y) + w);
        }
        s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, src.data(), w * 4);
        d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst.data(), w * 4);
    }
    ~TPixmanPair()
    {
        pixman_image_unref(s);
        pixman_image_unref(d);
    }
};

enum class TReference { OverHalf, SolidOver, Copy };

void Pixman(benchmark::State& state, TSize size, TReference reference)
{
    const int w = size.width, h = size.height;
    TPixmanPair pair(w, h);
    const pixman_color_t half{0x8000, 0x8000, 0x8000, 0x8000};
    pixman_image_t* mask = pixman_image_create_solid_fill(&half);
    // 0x8040C080 premultiplied.
    const pixman_color_t fill{0x2020, 0x6060, 0x4040, 0x8080};
    pixman_image_t* solid = pixman_image_create_solid_fill(&fill);
    for (auto _ : state) {
        switch (reference) {
        case TReference::OverHalf:
            pixman_image_composite32(PIXMAN_OP_OVER, pair.s, mask, pair.d, 0, 0, 0, 0, 0, 0, w, h);
            break;
        case TReference::SolidOver:
            pixman_image_composite32(PIXMAN_OP_OVER, solid, nullptr, pair.d, 0, 0, 0, 0, 0, 0, w,
                                     h);
            break;
        case TReference::Copy:
            pixman_image_composite32(PIXMAN_OP_SRC, pair.s, nullptr, pair.d, 0, 0, 0, 0, 0, 0, w,
                                     h);
            break;
        }
        benchmark::DoNotOptimize(pair.dst[0]);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(mask);
    pixman_image_unref(solid);
    state.SetItemsProcessed(state.iterations() * w * h);
}

int Register()
{
    const TLayer layers[] = {TLayer::None,    TLayer::Frozen,  TLayer::Fade,    TLayer::Rule,
                             TLayer::Colour0, TLayer::Colour1, TLayer::Colour2, TLayer::Colour3,
                             TLayer::Colour4, TLayer::Colour5, TLayer::Colour6};
    for (const TSize size : {TSize{1280, 720}, TSize{1920, 1080}}) {
        for (const TLayer layer : layers)
            benchmark::RegisterBenchmark(
                ("Frame/" + std::string(LayerName(layer)) + "/" + size.Name()).c_str(),
                [size, layer](benchmark::State& st) { Frame(st, size, layer); })
                ->Unit(benchmark::kMicrosecond);
        for (const TLayer layer : layers) {
            if (layer == TLayer::None) continue;
            for (const TKernelLevel level :
                 {TKernelLevel::Scalar, TKernelLevel::Sse2, TKernelLevel::Avx2})
                benchmark::RegisterBenchmark(
                    ("Layer/" + std::string(LayerName(layer)) + "/" + size.Name() + "/" +
                     std::string(KernelLevelName(level)))
                        .c_str(),
                    [size, layer, level](benchmark::State& st) { Layer(st, size, layer, level); })
                    ->Unit(benchmark::kMicrosecond);
        }
        const std::pair<TReference, const char*> references[] = {
            {TReference::OverHalf, "OverHalf"},
            {TReference::SolidOver, "SolidOver"},
            {TReference::Copy, "Copy"}};
        for (const auto& [reference, name] : references)
            benchmark::RegisterBenchmark(
                ("Pixman/" + std::string(name) + "/" + size.Name()).c_str(),
                [size, reference = reference](benchmark::State& st) {
                    Pixman(st, size, reference);
                })
                ->Unit(benchmark::kMicrosecond);
    }
    return 0;
}

const int registered = Register();

} // namespace
} // namespace tsukimi

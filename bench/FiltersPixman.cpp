// Image filters at 1280 x 720, every kernel level, with their references in
// the same run.
//
//   Ours/Blur8, Ours/Blur64   "blur,8" and "blur,64": a 9 x 9 (65 x 65) box,
//                             applied twice (column and row running sums)
//   Pixman/BoxBlur9           the same work in pixman: its separable
//                             convolution filter with the same 9 x 9 box,
//                             applied twice (two SRC composites through a
//                             second buffer, as ours goes through one).
//                             Pixman sums the whole 9 x 9 window for every
//                             pixel (81 products) where ours keeps running
//                             sums (about 4 adds a channel whatever the box),
//                             so the ratio measures the algorithm as well as
//                             the code; Blur64 has no pixman figure (65 x 65
//                             products a pixel, about a minute a frame)
//   Ref/TwoPasses             the blur's memory traffic alone: the layer
//                             copied to a second buffer and back
//   Ours/Bright, Gamma, Range, Color0..5, Chroma   the colour filters
//   Ref/Copy                  a hot copy of the same image (one memory pass)
//   Ours/Zoom150, Ours/Stretch   "zoom2" at 150 % and a 2x "stretch"
//   Pixman/ScaleBilinear150   pixman's scale-only bilinear, same size and
//                             scale, one SRC composite: the same work as
//                             Zoom150 (ours copies the layer once first,
//                             which the reference does not)
//   Ours/Mirror, Ours/Downscale   "mirror,1,1"; 720p to 128 x 96
// Goals: Blur8 <= 0.5x BoxBlur9, Blur64 <= 1.3x Blur8, colour filters
// <= 6x Copy, resampling <= 0.8x ScaleBilinear150, Mirror <= 2x Copy,
// Downscale <= 4x Copy, SIMD >= 4x scalar for blur, chroma and resampling.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
// --benchmark_enable_random_interleaving=true.
#include "graphics/ARGB8888.h"
#include "graphics/FilterKernels.h"
#include "graphics/ImageEffects.h"
#include "graphics/PixelKernels.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

constexpr int W = 1280, H = 720;

// A picture with smooth areas and detail: gradients, rings and noise.
void Picture(TARGB8888& image, int w, int h)
{
    std::mt19937 random(7);
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double ring = std::sin(std::hypot(x - w / 2.0, y - h / 3.0) / 9.0);
            const uint32_t r = static_cast<uint32_t>(x * 255 / w),
                           g = static_cast<uint32_t>(y * 255 / h);
            const uint32_t b = static_cast<uint32_t>(128 + 100 * ring) ^ (random() & 15);
            image.Buffer()->Row(y)[x] = 0xFF000000u | r << 16 | g << 8 | (b & 0xFF);
        }
    image.UpdateBorder();
    image.UpdateTransparency();
}

void Effect(benchmark::State& state, const std::string& effect, TKernelLevel level)
{
    if (level > AvailableKernelLevels().back()) {
        state.SkipWithError("level not available");
        return;
    }
    const TFilterKernelTable& kernels = FilterKernelsForLevel(level);
    TARGB8888 image;
    Picture(image, W, H);
    for (auto _ : state) {
        ApplyImageEffects(image, effect, kernels);
        benchmark::DoNotOptimize(image.Buffer()->Row(0)[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

void Downscale(benchmark::State& state, TKernelLevel level)
{
    if (level > AvailableKernelLevels().back()) {
        state.SkipWithError("level not available");
        return;
    }
    const TFilterKernelTable& kernels = FilterKernelsForLevel(level);
    TARGB8888 image, thumb;
    Picture(image, W, H);
    thumb.SetSize(128, 96);
    for (auto _ : state) {
        image.Downscale(thumb, kernels);
        benchmark::DoNotOptimize(thumb.Buffer()->Row(0)[0]);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

// `passes` copies of the layer, to a second buffer and back in turn.
void Copy(benchmark::State& state, int passes)
{
    std::vector<uint32_t> from(static_cast<size_t>(W) * H, 0xFF102030u), to(from.size());
    for (auto _ : state) {
        for (int pass = 0; pass < passes; ++pass) {
            if (pass % 2 == 0)
                std::memcpy(to.data(), from.data(), from.size() * 4);
            else
                std::memcpy(from.data(), to.data(), from.size() * 4);
        }
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * W * H);
}

std::vector<uint32_t> Packed(const TARGB8888& image)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < image.Height(); ++y)
        out.insert(out.end(), image.Buffer()->Row(y), image.Buffer()->Row(y) + image.Width());
    return out;
}

// `passes` SRC composites of the picture through pixman, W x H, to a
// second buffer and back in turn, both images set up by configure (filter,
// transform).
template <class F> void PixmanSrc(benchmark::State& state, int passes, F configure)
{
    TARGB8888 image;
    Picture(image, W, H);
    std::vector<uint32_t> src = Packed(image), dst(src.size());
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, src.data(), W * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, W, H, dst.data(), W * 4);
    configure(s);
    configure(d);
    for (auto _ : state) {
        for (int pass = 0; pass < passes; ++pass) {
            if (pass % 2 == 0)
                pixman_image_composite32(PIXMAN_OP_SRC, s, nullptr, d, 0, 0, 0, 0, 0, 0, W, H);
            else
                pixman_image_composite32(PIXMAN_OP_SRC, d, nullptr, s, 0, 0, 0, 0, 0, 0, W, H);
        }
        benchmark::DoNotOptimize(dst[0]);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(s);
    pixman_image_unref(d);
    state.SetItemsProcessed(state.iterations() * W * H);
}

// The box of "blur,8" (radius 4) through pixman's separable convolution,
// twice; edges repeat the last pixel, as ours.
void PixmanBoxBlur(benchmark::State& state)
{
    constexpr int taps = 9;
    std::vector<pixman_fixed_t> params = {pixman_int_to_fixed(taps), pixman_int_to_fixed(taps), 0,
                                          0};
    for (int i = 0; i < 2 * taps; ++i)
        params.push_back(pixman_double_to_fixed(1.0 / taps));
    PixmanSrc(state, 2, [&](pixman_image_t* image) {
        pixman_image_set_filter(image, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params.data(),
                                static_cast<int>(params.size()));
        pixman_image_set_repeat(image, PIXMAN_REPEAT_PAD);
    });
}

// Output W x H from the source scaled by 1.5 about its centre.
void PixmanScale(benchmark::State& state)
{
    pixman_f_transform ft;
    pixman_f_transform_init_identity(&ft);
    pixman_f_transform_translate(&ft, nullptr, -W / 2.0, -H / 2.0);
    pixman_f_transform_scale(&ft, nullptr, 1 / 1.5, 1 / 1.5);
    pixman_f_transform_translate(&ft, nullptr, W / 2.0, H / 2.0);
    pixman_transform_t t;
    pixman_transform_from_pixman_f_transform(&t, &ft);
    PixmanSrc(state, 1, [&](pixman_image_t* image) {
        pixman_image_set_transform(image, &t);
        pixman_image_set_filter(image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    });
}

int Register()
{
    const std::pair<const char*, const char*> effects[] = {
        {"Blur8", "blur,8"},
        {"Blur64", "blur,64"},
        {"Bright", "bright,20,30"},
        {"Gamma", "gamma,140"},
        {"Range", "range,20,230"},
        {"Color0", "color,$80C08040,0"},
        {"Color1", "color,$80C08040,1"},
        {"Color2", "color,$80C08040,2"},
        {"Color3", "color,$80C08040,3"},
        {"Color4", "color,$80C08040,4"},
        {"Color5", "color,$80C08040,5"},
        {"Chroma", "chroma,-60"},
        {"Zoom150", "zoom2,640,360,150"},
        {"Stretch", "stretch,320,180,960,540"},
        {"Mirror", "mirror,1,1"},
    };
    for (const TKernelLevel level :
         {TKernelLevel::Scalar, TKernelLevel::Sse2, TKernelLevel::Avx2}) {
        const std::string levelName(KernelLevelName(level));
        for (const auto& [name, effect] : effects) {
            const std::string text = effect;
            benchmark::RegisterBenchmark(
                ("Ours/" + std::string(name) + "/" + levelName).c_str(),
                [text, level](benchmark::State& st) { Effect(st, text, level); })
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("Ours/Downscale/" + levelName).c_str(),
                                     [level](benchmark::State& st) { Downscale(st, level); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("Ref/Copy", [](benchmark::State& st) {
        Copy(st, 1);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Ref/TwoPasses", [](benchmark::State& st) {
        Copy(st, 2);
    })->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pixman/BoxBlur9", PixmanBoxBlur)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("Pixman/ScaleBilinear150", PixmanScale)
        ->Unit(benchmark::kMicrosecond);
    return 0;
}

const int registered = Register();

} // namespace
} // namespace tsukimi

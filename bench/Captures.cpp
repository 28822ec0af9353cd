// The screen's captures in saves, at 1280 x 720: SaveState of a frozen
// screen (two JPEGs, quality 95) against bare libjpeg compressing the same
// two images with the same settings, and LoadState against the bare decode
// of both. Goals: SaveState <= 1.15x, LoadState <= 1.2x.
// Run with --benchmark_repetitions=5 --benchmark_report_aggregates_only=true.
#include "data/MemoryStream.h"
#include "scene/ZanGraphic.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

namespace tsukimi {
namespace {

// Every image, libjpeg struct and pixel buffer in this file uses exactly this size, and Compress
// and Decompress assume it.
constexpr int W = 1280, H = 720;

// A scene a game would show: gradients, a disc and some grain.
void Picture(TARGB8888& image, uint32_t seed)
{
    image.SetSize(W, H);
    uint32_t grain = seed;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // One linear congruential step per pixel. Its top three bits (grain >> 29) add 0 to 7
            // to blue, so blue peaks at 90 + 99 + 7 = 196 and never carries into the green byte.
            grain = grain * 1664525u + 1013904223u;
            // Inside a radius-90 disc centred on (900, 200), the pixel takes a flat colour instead
            // of the gradient.
            const bool disc = std::hypot(x - 900.0, y - 200.0) < 90;
            const uint32_t r = disc ? 240 : static_cast<uint32_t>(40 + x * 120 / W);
            const uint32_t g = disc ? 230 : static_cast<uint32_t>(30 + y * 90 / H);
            const uint32_t b = disc ? 200 : static_cast<uint32_t>(90 + y * 100 / H) + (grain >> 29);
            image.Buffer()->Row(y)[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    image.UpdateBorder();
}

struct TFrozenScreen
{
    TARGB8888 picture;
    TZanGraphic screen{{}, W, H};
    TFrozenScreen()
    {
        Picture(picture, 3);
        // The lambda captures this, so a TFrozenScreen must stay where it was built and must not
        // be copied or moved.
        screen.SetSceneRecorder([this](TARGB8888CellDraw& draw) {
            draw.AddImageRect(&picture, 0, 0, 1, 0xFFFFFF, 0, 255, 10, 0, 0, W, H, 0, 0);
        });
        // Freezing and drawing run once, in the constructor, so every benchmark starts from the
        // same screen and that setup stays outside its timed loop.
        screen.Freeze(60000);
        screen.DrawFrame({});
    }
};

std::vector<uint8_t> Compress(const TALSGBitmap& image)
{
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the output buffer; its bytes are copied into the vector and then
    // released with free.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = W;
    info.image_height = H;
    info.input_components = 4;
    // On a little-endian machine, each 0xFFRRGGBB pixel lies in memory as B, G, R, A, so the
    // fourth byte is skipped.
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    info.dct_method = JDCT_ISLOW;
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg takes non-const rows but only reads them when compressing.
        JSAMPROW row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(image.Row(static_cast<int>(info.next_scanline))));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

void Decompress(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& pixels)
{
    jpeg_decompress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    info.dct_method = JDCT_ISLOW;
    // BGRA output gives 4 bytes a pixel, the same layout the compressor read.
    info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&info);
    // The vector is resized on every call but keeps its capacity, so only the first call
    // allocates.
    pixels.resize(static_cast<size_t>(W) * H * 4);
    while (info.output_scanline < info.output_height) {
        // Each row starts at scanline times W times 4 bytes; scanline 2, for example, starts at
        // byte 10240.
        JSAMPROW row = pixels.data() + static_cast<size_t>(info.output_scanline) * W * 4;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void SaveState(benchmark::State& state)
{
    TFrozenScreen frozen;
    for (auto _ : state) {
        TMemoryStream out;
        frozen.screen.SaveState(out);
        benchmark::DoNotOptimize(out.Size());
    }
}

void BareCompress(benchmark::State& state)
{
    TFrozenScreen frozen;
    for (auto _ : state) {
        // These are the same two images that SaveState stores, so the two timings compare like for
        // like.
        const auto a = Compress(*frozen.screen.Captured().Buffer());
        const auto b = Compress(*frozen.screen.BackBuffer().Buffer());
        benchmark::DoNotOptimize(a.size() + b.size());
    }
}

void LoadState(benchmark::State& state)
{
    TFrozenScreen frozen;
    TMemoryStream saved;
    // The state is saved once, and each iteration seeks back to 0 to read the same bytes again.
    frozen.screen.SaveState(saved);
    TZanGraphic screen({}, W, H);
    for (auto _ : state) {
        saved.Seek(0);
        screen.LoadState(saved);
        benchmark::DoNotOptimize(screen.Captured().Buffer()->Row(0)[0]);
    }
}

void BareDecompress(benchmark::State& state)
{
    TFrozenScreen frozen;
    // Both images are compressed before the loop, so only decoding is timed; the two decodes share
    // one pixel buffer.
    const auto a = Compress(*frozen.screen.Captured().Buffer());
    const auto b = Compress(*frozen.screen.BackBuffer().Buffer());
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        Decompress(a, pixels);
        Decompress(b, pixels);
        benchmark::DoNotOptimize(pixels[0]);
    }
}

BENCHMARK(SaveState)->Unit(benchmark::kMillisecond);
BENCHMARK(BareCompress)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadState)->Unit(benchmark::kMillisecond);
BENCHMARK(BareDecompress)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tsukimi

// Motion movie frames at 1280 x 720, decoded into the frame buffer after a
// seek, against the plainest way to get the same pixels from the same
// bytes in the same run:
//   Jpeg/Movie        type 0 (q90): SeekFrame + CurrentPicture, a new
//                     picture every iteration
//   Jpeg/Bare         libjpeg on the same JPEG to JCS_EXT_BGRA in memory
//                     (goal: Movie <= 1.05 x Bare)
//   JpegAlpha/Movie   type 2: colour JPEG and grey alpha JPEG
//   JpegAlpha/Bare    the two bare decodes (goal: Movie <= 1.1 x Bare)
//   Raw/<type>/Movie  raw types 16 to 19 (bytes = the payload's pixels)
//   Raw/Memcpy        memcpy of a 32-bit payload of the same size (goal:
//                     type 17 <= 1.2 x, types 16, 18, 19 <= 2.5 x)
// Run with --benchmark_repetitions=9 --benchmark_report_aggregates_only=true.
#include "movie/MotionMovie.h"
#include "movie/MotionMovieWriter.h"

#include <benchmark/benchmark.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <memory>
#include <vector>

namespace {

using namespace tsukimi;

// Both the picture size and the area every byte count below is taken over: 1280 x 720 = 921,600
// pixels.
constexpr int Width = 1280, Height = 720;

// A picture with gradients and fine detail, different for each `seed`.
std::unique_ptr<TALSGBitmap> Picture(int seed)
{
    auto b = std::make_unique<TALSGBitmap>();
    b->SetSize(Width, Height);
    // Each seed starts the noise from a different state, so pictures 0 and 1 get different noise
    // as well as different blue ramps.
    uint32_t noise = 12345u + static_cast<uint32_t>(seed);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) {
            // The noise state advances once per pixel, and only its top four bits (0 to 15) reach
            // the pixel, XORed into blue as fine detail.
            noise = noise * 1664525u + 1013904223u;
            // Red and green ramp from 0 to 254 across and down: at x = 1279, 1279 * 255 / 1280 is
            // 254 in integer division.
            const uint32_t r = static_cast<uint32_t>(x * 255 / Width),
                           g = static_cast<uint32_t>(y * 255 / Height);
            // The seed moves the blue ramp along by 40 per picture, so the two frames differ over
            // the whole picture.
            const uint32_t bl = (static_cast<uint32_t>(x + y + seed * 40) & 0xFF) ^ (noise >> 28);
            const uint32_t a = static_cast<uint32_t>((x * 3 + y) & 0xFF);
            b->Row(y)[x] = a << 24 | r << 16 | g << 8 | bl;
        }
    return b;
}

// The movie holds two pictures, so seeking back and forth always lands on the other one, each
// encoded at quality 90.
std::vector<uint8_t> Movie(MotionFrameType type)
{
    TMotionMovieWriter w;
    for (int i = 0; i < 2; ++i)
        w.AddPicture(type, *MotionFramePayload(*Picture(i), type, 90));
    return w.Write(2000, 1);
}

void Decode(TMotionMovie& movie, benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state) {
        // `frame` goes 1, 0, 1, 0, so no seek asks for the picture the previous iteration just
        // produced.
        frame ^= 1;
        movie.SeekFrame(frame);
        benchmark::DoNotOptimize(movie.CurrentPicture()->Row(0)[0]);
    }
}

void MovieBench(benchmark::State& state, MotionFrameType type, int bytesPerPixel)
{
    TMotionMovie movie;
    movie.Load(Movie(type));
    Decode(movie, state);
    // Bytes are the output pixels at the given depth: for JPEG, 921,600 * 4 = 3,686,400 bytes per
    // iteration.
    state.SetBytesProcessed(state.iterations() * Width * Height * bytesPerPixel);
}

// `pub` must stay the first member, because the error handler casts libjpeg's `err` pointer back
// to the whole struct.
struct JpegError
{
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

void BareDecode(const std::vector<uint8_t>& jpeg, std::vector<uint8_t>& out, J_COLOR_SPACE space)
{
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.pub);
    // This replaces libjpeg's default handler, which ends the process, with a jump back to the
    // `setjmp` below; a lambda that captures nothing converts to the plain function pointer
    // libjpeg takes.
    error.pub.error_exit = [](j_common_ptr c) {
        std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1);
    };
    // `setjmp` returns 0 on the way in and nonzero after a libjpeg error, which abandons the
    // decode with `out` partly written.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
    jpeg_read_header(&info, TRUE);
    // The output colour space is set between reading the header and starting the decompress.
    // `JCS_EXT_BGRA` is a libjpeg-turbo colour space with four bytes per pixel.
    info.out_color_space = space;
    // This pins the integer IDCT whatever the library's default is.
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    // Rows are `stride` bytes apart: 1280 * 4 = 5,120 for BGRA, or 1,280 for greyscale. The caller
    // must size `out` to at least height * stride bytes.
    const size_t stride =
        static_cast<size_t>(info.output_width) * static_cast<size_t>(info.output_components);
    while (info.output_scanline < info.output_height) {
        // `jpeg_read_scanlines` advances `output_scanline`, so each call writes the next row, one
        // per call.
        JSAMPROW row = out.data() + stride * info.output_scanline;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
}

void BM_JpegMovie(benchmark::State& state)
{
    MovieBench(state, MotionFrameType::Jpeg, 4);
}

void BM_JpegBare(benchmark::State& state)
{
    // Both payloads are encoded outside the timed loop, so only the decodes are timed, alternating
    // as the movie's seeks do.
    const std::vector<uint8_t> a = *MotionFramePayload(*Picture(0), MotionFrameType::Jpeg, 90),
                               b = *MotionFramePayload(*Picture(1), MotionFrameType::Jpeg, 90);
    std::vector<uint8_t> out(static_cast<size_t>(Width) * Height * 4);
    int frame = 0;
    for (auto _ : state) {
        frame ^= 1;
        BareDecode(frame ? b : a, out, JCS_EXT_BGRA);
        benchmark::DoNotOptimize(out[0]);
    }
    state.SetBytesProcessed(state.iterations() * Width * Height * 4);
}

void BM_JpegAlphaMovie(benchmark::State& state)
{
    MovieBench(state, MotionFrameType::JpegWithAlpha, 4);
}

// The two JPEGs of a type-2 payload.
std::pair<std::vector<uint8_t>, std::vector<uint8_t>> Split(const std::vector<uint8_t>& payload)
{
    // The payload holds a 4-byte length, the colour JPEG, a 4-byte length, then the alpha JPEG.
    // With first = 1000, the colour JPEG is bytes 4 to 1003, the second length is bytes 1004 to
    // 1007, and the alpha JPEG starts at 1008. `memcpy` reads each length in host byte order
    // without an aligned load.
    uint32_t first = 0, second = 0;
    std::memcpy(&first, payload.data(), 4);
    std::memcpy(&second, payload.data() + 4 + first, 4);
    return {{payload.begin() + 4, payload.begin() + 4 + first},
            {payload.begin() + 8 + first, payload.begin() + 8 + first + second}};
}

void BM_JpegAlphaBare(benchmark::State& state)
{
    const auto a = Split(*MotionFramePayload(*Picture(0), MotionFrameType::JpegWithAlpha, 90));
    const auto b = Split(*MotionFramePayload(*Picture(1), MotionFrameType::JpegWithAlpha, 90));
    std::vector<uint8_t> colour(static_cast<size_t>(Width) * Height * 4),
        grey(static_cast<size_t>(Width) * Height);
    int frame = 0;
    for (auto _ : state) {
        frame ^= 1;
        const auto& pair = frame ? b : a;
        BareDecode(pair.first, colour, JCS_EXT_BGRA);
        BareDecode(pair.second, grey, JCS_GRAYSCALE);
        benchmark::DoNotOptimize(colour[0]);
        benchmark::DoNotOptimize(grey[0]);
    }
    // This counts four bytes per pixel, as the movie side does, though the alpha decode writes
    // one, so the two figures compare directly.
    state.SetBytesProcessed(state.iterations() * Width * Height * 4);
}

void BM_RawMovie(benchmark::State& state)
{
    // The argument is the frame type's number (16 to 19). Only Bgr24 and Argb32 are told apart;
    // every other type counts two bytes per pixel.
    const auto type = static_cast<MotionFrameType>(state.range(0));
    const int bytes = type == MotionFrameType::Bgr24 ? 3 : type == MotionFrameType::Argb32 ? 4 : 2;
    MovieBench(state, type, bytes);
}

void BM_RawMemcpy(benchmark::State& state)
{
    const size_t size = static_cast<size_t>(Width) * Height * 4;
    // Two sources filled differently are alternated like the movie's two frames: 3,686,400 bytes
    // per copy.
    std::vector<uint8_t> a(size, 1), b(size, 2), out(size);
    int frame = 0;
    for (auto _ : state) {
        frame ^= 1;
        std::memcpy(out.data(), (frame ? b : a).data(), size);
        benchmark::DoNotOptimize(out[size - 1]);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

} // namespace

BENCHMARK(BM_JpegMovie)->Name("Jpeg/Movie")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegBare)->Name("Jpeg/Bare")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegAlphaMovie)->Name("JpegAlpha/Movie")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegAlphaBare)->Name("JpegAlpha/Bare")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawMovie)
    ->Name("Raw/Movie")
    ->Arg(16)
    ->Arg(17)
    ->Arg(18)
    ->Arg(19)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawMemcpy)->Name("Raw/Memcpy")->Unit(benchmark::kMicrosecond);

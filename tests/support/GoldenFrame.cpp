/*
 * Golden-frame checks for rendering tests, built on TGoldenImage: a row-major vector of 0xAARRGGBB
 * words that engine bitmaps, raw pixel arrays and decoded PNG files are all copied into.
 * MatchesGolden finds the golden file under the source root. In update mode it writes that file;
 * otherwise it reads it and passes both frames to Compare. MatchesExpected goes to Compare
 * directly. Compare checks the sizes first, then scans the pixels and fails on the first one whose
 * largest channel difference exceeds the tolerance, writing the actual frame, and the expected one
 * when it has pixels, under golden-output and naming both in the message.
 */
#include "support/GoldenFrame.h"

#include "graphics/ARGB8888.h"
#include "graphics/PngDecoder.h"
#include "graphics/PngWriter.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace tsukimi::testing {
namespace {

// Formats as eight upper-case hex digits with a 0x prefix, e.g. 0xFF00FF00; ten characters plus
// the terminator fit the 16-byte buffer.
std::string Hex(uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Only the exact value "1" turns update mode on; "true", "yes" or an empty value leave the goldens
// read-only.
bool UpdateRequested()
{
    const char* flag = std::getenv("TSUKIMI_UPDATE_GOLDEN");
    return flag && std::string_view(flag) == "1";
}

// A non-empty TSUKIMI_SOURCE wins over the root fixed at build time, and the working directory is
// the last resort, so goldens can be found from a build run elsewhere.
std::filesystem::path SourceRoot()
{
    if (const char* root = std::getenv("TSUKIMI_SOURCE"); root && *root) return root;
#ifdef TSUKIMI_TEST_SOURCE_DIR
    return TSUKIMI_TEST_SOURCE_DIR;
#else
    return std::filesystem::current_path();
#endif
}

// The largest absolute difference over all four bytes, alpha included: 0xFF102030 against
// 0xFF10202A gives 6, so it passes a tolerance of 6 but not 5.
int ChannelDifference(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        most = std::max(most, d < 0 ? -d : d);
    }
    return most;
}

// Builds the text appended to a failure message; errors from creating the folder are ignored,
// because a failed write is reported in that text instead.
std::string WriteBoth(const TGoldenImage& actual, const TGoldenImage& expected,
                      std::string_view folder, std::string_view name)
{
    const std::filesystem::path dir = GoldenOutputDir(folder);
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    const std::filesystem::path a = dir / (std::string(name) + ".actual.png");
    const std::filesystem::path e = dir / (std::string(name) + ".expected.png");
    std::string note = WritePng(a, actual) ? " (wrote " + a.string() : " (could not write " + a.string();
    // An empty expected frame (no readable golden) is skipped, so only NAME.actual.png is written
    // then.
    if (expected.width > 0 && expected.height > 0 && WritePng(e, expected)) note += " and " + e.string();
    return note + ")";
}

::testing::AssertionResult Compare(const TGoldenImage& actual, const TGoldenImage& expected,
                                   std::string_view folder, std::string_view name, int tolerance)
{
    // Sizes are compared first so the pixel scan below covers both frames with the same bounds.
    if (actual.width != expected.width || actual.height != expected.height) {
        return ::testing::AssertionFailure()
               << name << ": size " << actual.width << "x" << actual.height << ", expected "
               << expected.width << "x" << expected.height << WriteBoth(actual, expected, folder, name);
    }
    // Row-major order makes the reported pixel the one with the smallest y, then the smallest x,
    // and the scan stops there.
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            const uint32_t a = actual.At(x, y), e = expected.At(x, y);
            if (ChannelDifference(a, e) <= tolerance) continue;
            return ::testing::AssertionFailure()
                   << name << ": first differing pixel (" << x << ", " << y << "): actual "
                   << Hex(a) << ", expected " << Hex(e) << WriteBoth(actual, expected, folder, name);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

// Negative sizes clamp to zero, leaving an empty pixel vector; every pixel starts as `fill`.
TGoldenImage::TGoldenImage(int w, int h, uint32_t fill)
    : width(std::max(w, 0)), height(std::max(h, 0)),
      pixels(static_cast<size_t>(width) * static_cast<size_t>(height), fill)
{
}

// `stride` counts pixels, not bytes, from one row start to the next: pixel (x, y) is source[y *
// stride + x]. A null source gives an empty image.
TGoldenImage TGoldenImage::FromPixels(const uint32_t* source, int w, int h, int stride)
{
    TGoldenImage image(w, h);
    if (!source) return TGoldenImage{};
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.Set(x, y, source[static_cast<size_t>(y) * static_cast<size_t>(stride) + static_cast<size_t>(x)]);
    return image;
}

// Copies through Row(y) one row at a time, so each row is read from where the bitmap places it; a
// missing buffer gives an empty frame.
TGoldenImage TGoldenImage::FromImage(const TARGB8888& source)
{
    const TALSGBitmap* buffer = source.Buffer();
    if (!buffer) return TGoldenImage{};
    TGoldenImage image(buffer->Width(), buffer->Height());
    for (int y = 0; y < image.height; ++y) {
        const uint32_t* row = buffer->Row(y);
        for (int x = 0; x < image.width; ++x)
            image.Set(x, y, row[x]);
    }
    return image;
}

// Out-of-range coordinates read as 0 rather than failing.
uint32_t TGoldenImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
}

// Writes outside the frame are dropped silently, which lets FillRect and the copy loops skip their
// own bounds checks.
void TGoldenImage::Set(int x, int y, uint32_t colour)
{
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = colour;
}

// Both ranges are clipped to the frame, so FillRect(-5, -5, 3, 2, c) on a frame of at least 3x2
// fills x 0..2 of rows 0 and 1.
void TGoldenImage::FillRect(int left, int top, int right, int bottom, uint32_t colour)
{
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
            Set(x, y, colour);
}

bool ReadPng(const std::filesystem::path& file, TGoldenImage& out)
{
    // Missing, unreadable or undecodable files all return false; the decoder's exceptions are
    // caught below.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    try {
        const TPngImage png = DecodePng(bytes);
        if (!png.bitmap) return false;
        const TALSGBitmap& b = *png.bitmap;
        // `out` is replaced only once decoding has produced a bitmap.
        out = TGoldenImage(b.Width(), b.Height());
        for (int y = 0; y < out.height; ++y)
            for (int x = 0; x < out.width; ++x)
                out.Set(x, y, b.Row(y)[x]);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The output size rounds down, so leftover right and bottom pixels are dropped: a 10x7 frame with
// factor 4 becomes 2x1. `factor` must be positive.
TGoldenImage Reduced(const TGoldenImage& image, int factor)
{
    TGoldenImage out(image.width / factor, image.height / factor);
    const uint32_t area = static_cast<uint32_t>(factor * factor);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            uint32_t colour = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                uint32_t sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += (image.At(x * factor + dx, y * factor + dy) >> shift) & 0xFF;
                // Adding half the block area rounds to nearest: channel values 1, 2, 2, 2 in a 2x2
                // block sum to 7, and (7 + 2) / 4 gives 2.
                colour |= ((sum + area / 2) / area) << shift;
            }
            out.Set(x, y, colour);
        }
    return out;
}

bool WritePng(const std::filesystem::path& file, const TGoldenImage& image)
{
    // An empty frame is not written; callers treat false as "could not write".
    if (image.width <= 0 || image.height <= 0) return false;
    const auto bytes = EncodePng(image.pixels.data(), image.width, image.height, image.width, false);
    if (!bytes) return false;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    // The stream state covers both opening and writing the file.
    return static_cast<bool>(out);
}

// For folder "ui" and name "menu" this is <source root>/tests/ui/golden/menu.png.
std::filesystem::path GoldenPath(std::string_view folder, std::string_view name)
{
    return SourceRoot() / "tests" / std::string(folder) / "golden" / (std::string(name) + ".png");
}

std::filesystem::path GoldenOutputDir(std::string_view folder)
{
    return std::filesystem::current_path() / "golden-output" / std::string(folder);
}

::testing::AssertionResult MatchesGolden(const TGoldenImage& actual, std::string_view folder,
                                         std::string_view name, int tolerance)
{
    const std::filesystem::path golden = GoldenPath(folder, name);
    // In update mode the frame becomes the new golden and the check passes without comparing
    // anything.
    if (UpdateRequested()) {
        std::error_code ignored;
        std::filesystem::create_directories(golden.parent_path(), ignored);
        if (!WritePng(golden, actual))
            return ::testing::AssertionFailure() << name << ": could not write " << golden.string();
        return ::testing::AssertionSuccess() << name << ": wrote " << golden.string();
    }
    TGoldenImage expected;
    // A missing golden fails rather than passing, and only the actual frame is written for
    // inspection.
    if (!ReadPng(golden, expected)) {
        return ::testing::AssertionFailure()
               << name << ": no readable golden " << golden.string()
               << " (run with TSUKIMI_UPDATE_GOLDEN=1 to create it)"
               << WriteBoth(actual, TGoldenImage{}, folder, name);
    }
    return Compare(actual, expected, folder, name, tolerance);
}

::testing::AssertionResult MatchesGolden(const TARGB8888& actual, std::string_view folder,
                                         std::string_view name, int tolerance)
{
    return MatchesGolden(TGoldenImage::FromImage(actual), folder, name, tolerance);
}

::testing::AssertionResult MatchesExpected(const TGoldenImage& actual, const TGoldenImage& expected,
                                           std::string_view folder, std::string_view name,
                                           int tolerance)
{
    return Compare(actual, expected, folder, name, tolerance);
}

::testing::AssertionResult MatchesExpected(const TARGB8888& actual, const TGoldenImage& expected,
                                           std::string_view folder, std::string_view name,
                                           int tolerance)
{
    // An engine image without a buffer becomes an empty frame, and so fails on size against any
    // non-empty expected frame.
    return Compare(TGoldenImage::FromImage(actual), expected, folder, name, tolerance);
}

} // namespace tsukimi::testing

#pragma once
// Golden-frame checks for rendering tests: an actual ARGB frame is compared
// pixel for pixel with an expected one, either a PNG kept under
// tests/<folder>/golden/NAME.png or an image built by the test itself.
//
// On a mismatch the check fails naming the first differing pixel (x, y,
// actual, expected) and writes NAME.actual.png and NAME.expected.png into
// golden-output/<folder>/ below the working directory. With the environment
// variable TSUKIMI_UPDATE_GOLDEN=1 a golden PNG check writes the golden file
// from the actual frame instead and passes (check the new file by hand, and
// assert a few key pixels computed by hand in the test as well).
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {
class TARGB8888;
}

namespace tsukimi::testing {

// A frame as plain 0xAARRGGBB words, row after row.
struct TGoldenImage
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;

    TGoldenImage() = default;
    TGoldenImage(int w, int h, uint32_t fill = 0);
    static TGoldenImage FromPixels(const uint32_t* pixels, int width, int height, int stride);
    // The current buffer of the image (empty without one).
    static TGoldenImage FromImage(const TARGB8888& image);

    uint32_t At(int x, int y) const;
    void Set(int x, int y, uint32_t colour);
    // Fills left <= x < right, top <= y < bottom (clipped).
    void FillRect(int left, int top, int right, int bottom, uint32_t colour);
};

// Each `factor` x `factor` block becomes its average, channel by channel
// (rounded): snapshots kept small enough to look at and to keep.
TGoldenImage Reduced(const TGoldenImage& image, int factor);

// Reads a PNG file; false when it is missing or broken.
bool ReadPng(const std::filesystem::path& file, TGoldenImage& out);
bool WritePng(const std::filesystem::path& file, const TGoldenImage& image);

// tests/<folder>/golden/<name>.png in the source tree.
std::filesystem::path GoldenPath(std::string_view folder, std::string_view name);
// golden-output/<folder>/ below the working directory.
std::filesystem::path GoldenOutputDir(std::string_view folder);

// Compares with tests/<folder>/golden/<name>.png. `tolerance` is the largest
// difference allowed per channel (0: exact).
::testing::AssertionResult MatchesGolden(const TGoldenImage& actual, std::string_view folder,
                                         std::string_view name, int tolerance = 0);
::testing::AssertionResult MatchesGolden(const TARGB8888& actual, std::string_view folder,
                                         std::string_view name, int tolerance = 0);

// Compares with an expected frame built in code; the two PNGs are written
// on a mismatch as for golden files.
::testing::AssertionResult MatchesExpected(const TGoldenImage& actual,
                                           const TGoldenImage& expected, std::string_view folder,
                                           std::string_view name, int tolerance = 0);
::testing::AssertionResult MatchesExpected(const TARGB8888& actual, const TGoldenImage& expected,
                                           std::string_view folder, std::string_view name,
                                           int tolerance = 0);

} // namespace tsukimi::testing

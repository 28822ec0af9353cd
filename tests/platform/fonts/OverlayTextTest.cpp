/*
 * Tests overlay text drawn into a 32-bit frame. The text sits inside a background box whose width
 * is returned. A backslash is drawn as a backslash, drawing is clipped at every frame edge, and
 * without a font only boxes are drawn. Each canvas starts filled with a marker value, so any write
 * outside the expected box shows up.
 */
#include "platform/fonts/FreeTypeOverlayText.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace tsukimi::platform {
namespace {

constexpr uint32_t kBack = 0xFF000040;
constexpr uint32_t kFore = 0xFFFFFFFF;
// Differs from both the background and the foreground, so untouched pixels can be counted exactly.
constexpr uint32_t kUntouched = 0x12345678;

struct Canvas
{
    int width = 120, height = 40;
    std::vector<uint32_t> pixels = std::vector<uint32_t>(120 * 40, kUntouched);
    // The stride equals the width, so rows are packed with no padding.
    MutableFrame Frame() { return {pixels.data(), width, height, width}; }
    size_t Count(uint32_t value) const { return std::count(pixels.begin(), pixels.end(), value); }
};

TEST(OverlayTextTest, DrawsGlyphsOverTheBackgroundBox)
{
    int index = 0;
    // FindJapaneseFont returns an empty path when no face is found, and the test is skipped.
    if (FindJapaneseFont("IPAGothic", &index).empty()) GTEST_SKIP() << "no Japanese font installed";
    auto overlay = CreateOverlayText("IPAGothic");
    Canvas canvas;
    // "停止中"
    const int width =
        overlay->Draw(canvas.Frame(), 4, 2, "\x92\xE2\x8E\x7E\x92\x86", 16, kFore, kBack);
    // Three characters at size 16 should each be about 12 to 20 pixels wide.
    EXPECT_GE(width, 3 * 12);
    EXPECT_LE(width, 3 * 20);
    size_t glyphPixels = 0;
    for (int y = 0; y < canvas.height; ++y)
        for (int x = 0; x < canvas.width; ++x) {
            const uint32_t p = canvas.pixels[y * canvas.width + x];
            // The box spans the returned width from x = 4, and the 16-pixel size from y = 2.
            const bool inside = x >= 4 && x < 4 + width && y >= 2 && y < 18;
            if (!inside)
                ASSERT_EQ(p, kUntouched) << x << "," << y;
            else if (p != kBack)
                ++glyphPixels;
        }
    EXPECT_GT(glyphPixels, 30u);
}

// Japanese faces draw U+005C as a yen sign; paths and commands on the
// overlay need the backslash, whose ink runs from the top left down to the
// bottom right.
TEST(OverlayTextTest, ABackslashLeansFromTopLeftToBottomRight)
{
    auto overlay = CreateOverlayText("IPAGothic");
    Canvas canvas;
    const int size = 30;
    const int width = overlay->Draw(canvas.Frame(), 0, 0, "\\", size, kFore, kBack);
    ASSERT_GT(width, 0);
    // Averages the x of every non-background pixel in rows [top, bottom), giving -1 when that band
    // has no ink.
    const auto meanInkX = [&](int top, int bottom) {
        double sum = 0, count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < width; ++x)
                if (canvas.pixels[y * canvas.width + x] != kBack) sum += x, ++count;
        return count > 0 ? sum / count : -1.0;
    };
    // For size 30, the top third is rows 0 to 9 and the bottom third is rows 20 to 29.
    const double top = meanInkX(0, size / 3), bottom = meanInkX(2 * size / 3, size);
    ASSERT_GE(top, 0.0);
    ASSERT_GE(bottom, 0.0);
    EXPECT_GT(bottom - top, width / 4.0) << "top " << top << ", bottom " << bottom;
}

TEST(OverlayTextTest, ClipsToTheFrame)
{
    auto overlay = CreateOverlayText("IPAGothic");
    Canvas canvas;
    // Partly off every edge: nothing is written outside the buffer (the
    // sanitizers watch), and what is inside is drawn.
    overlay->Draw(canvas.Frame(), -10, -5, "ABCDEFGHIJKLMNOPQRSTUVWXYZ", 24, kFore, kBack);
    overlay->Draw(canvas.Frame(), 100, 30, "\x92\xE2\x8E\x7E\x92\x86", 24, kFore, kBack);
    EXPECT_GT(canvas.Count(kBack), 0u);
    EXPECT_EQ(overlay->Draw(canvas.Frame(), 0, 0, "", 16, kFore, kBack), 0);
    // A zero size draws nothing and reports zero width.
    EXPECT_EQ(overlay->Draw(canvas.Frame(), 0, 0, "A", 0, kFore, kBack), 0);
}

TEST(OverlayTextTest, WithoutAFontDrawsBoxesOnly)
{
    // An empty font path leaves only the box fallback.
    FreeTypeOverlayText overlay("", 0);
    Canvas canvas;
    // Four characters at size 10 give a width of 20, which is 5 pixels per character.
    EXPECT_EQ(overlay.Draw(canvas.Frame(), 1, 1, "abcd", 10, kFore, kBack), 20);
    // The whole 20 by 10 box is background and no foreground is drawn.
    EXPECT_EQ(canvas.Count(kBack), 20u * 10u);
    EXPECT_EQ(canvas.Count(kFore), 0u);
}

} // namespace
} // namespace tsukimi::platform

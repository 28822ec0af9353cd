// The dialogs' ImGui font: every CP932 character from the Japanese face,
// the backslash from a face that draws it as one.
#include "platform/dialogs/ImGuiFonts.h"
#include "platform/fonts/FreeTypeOverlayText.h"

#include <gtest/gtest.h>
#include <imgui.h>

namespace tsukimi::platform {
namespace {

// Japanese faces may draw U+005C as a yen sign, which is symmetric; a
// backslash's ink runs from the top left down to the bottom right.
TEST(ImGuiFonts, TheBackslashLeansFromTopLeftToBottomRight)
{
    int index = 0;
    if (FindJapaneseFont("IPAGothic", &index).empty()) GTEST_SKIP() << "no Japanese font installed";
    ImFontAtlas atlas;
    std::vector<ImWchar> ranges = Cp932GlyphRanges();
    ASSERT_TRUE(AddDialogFont(atlas, 32.0f, ranges));
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas.GetTexDataAsAlpha8(&pixels, &width, &height);
    const ImFontGlyph* glyph = atlas.Fonts[0]->FindGlyphNoFallback(0x5C);
    ASSERT_NE(glyph, nullptr);
    ASSERT_NE(atlas.Fonts[0]->FindGlyphNoFallback(0x6708), nullptr); // 月
    const int left = static_cast<int>(glyph->U0 * width),
              right = static_cast<int>(glyph->U1 * width);
    const int top = static_cast<int>(glyph->V0 * height),
              bottom = static_cast<int>(glyph->V1 * height);
    ASSERT_GT(bottom - top, 8);
    const auto meanInkX = [&](int from, int to) {
        double sum = 0, count = 0;
        for (int y = from; y < to; ++y)
            for (int x = left; x < right; ++x)
                if (pixels[y * width + x] > 128) sum += x, ++count;
        return count > 0 ? sum / count : -1.0;
    };
    const int middle = (top + bottom) / 2;
    const double upper = meanInkX(top, middle), lower = meanInkX(middle, bottom);
    ASSERT_GE(upper, 0);
    EXPECT_LT(upper + 2, lower) << "the glyph for U+005C does not lean like a backslash";
}

} // namespace
} // namespace tsukimi::platform

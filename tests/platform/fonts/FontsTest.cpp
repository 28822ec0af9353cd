// The system fonts on a pinned face (IPAGothic): advances, ink amounts and
// the vertical forms. Bitmaps are never compared exactly: a FreeType update
// may move single pixels.
#include "platform/fonts/Fonts.h"
#include "platform/fonts/FreeTypeFonts.h"
#include "platform/system/TextCodec.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tsukimi::platform {
namespace {

constexpr uint32_t A = 0x41, Hiragana = 0x82A0, Comma = 0x8141; // "A", "あ", "、"

struct Ink
{
    int count = 0;
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    double cx = 0, cy = 0;
};

Ink InkOf(const GlyphMask& mask)
{
    Ink ink;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x) {
            const uint8_t v = mask.pixels[static_cast<size_t>(y) * mask.width + x];
            EXPECT_TRUE(v == 0 || v == 255) << "two-level masks only";
            if (v == 0) continue;
            ++ink.count;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            ink.cx += x;
            ink.cy += y;
        }
    if (ink.count > 0) {
        ink.cx /= ink.count;
        ink.cy /= ink.count;
    }
    return ink;
}

class PinnedFace : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fonts_ = CreateSystemFonts();
        face_ = fonts_->OpenFace(Utf8ToSjis("ＭＳ ゴシック"));
        const std::string file = fonts_->FaceFile(face_);
        if (file.find("ipag.ttf") == std::string::npos && file.find("fonts-japanese-gothic") == std::string::npos)
            GTEST_SKIP() << "IPAGothic is not installed (got \"" << file << "\")";
    }
    GlyphMask Draw(uint32_t code, bool vertical, int size = 64, int weight = 400)
    {
        GlyphMask mask;
        fonts_->Rasterize(face_, code, vertical, weight, size, size, true, mask);
        return mask;
    }
    std::unique_ptr<Fonts> fonts_;
    int face_ = -1;
};

TEST_F(PinnedFace, AdvancesFollowTheCellWidth)
{
    struct Case
    {
        uint32_t code;
        int width, height, advance;
    } cases[] = {
        {Hiragana, 32, 32, 32}, {A, 32, 32, 16}, {Comma, 32, 32, 32},
        // A cell twice as wide as high stretches the glyphs.
        {Hiragana, 64, 32, 64}, {A, 64, 32, 32},
    };
    for (const Case& c : cases) {
        GlyphMask mask;
        fonts_->Rasterize(face_, c.code, false, 400, c.width, c.height, true, mask);
        EXPECT_EQ(mask.advanceX, c.advance) << std::hex << c.code << std::dec << " " << c.width;
        EXPECT_EQ(mask.advanceY, c.height);
        ASSERT_EQ(mask.pixels.size(), size_t(c.width) * c.height);
        // Measuring alone gives the same advance.
        GlyphMask measured;
        fonts_->Rasterize(face_, c.code, false, 400, c.width, c.height, false, measured);
        EXPECT_EQ(measured.advanceX, c.advance);
        EXPECT_TRUE(measured.pixels.empty());
    }
}

TEST_F(PinnedFace, InkAmountsAndBoldness)
{
    const Ink hiragana = InkOf(Draw(Hiragana, false));
    const Ink letter = InkOf(Draw(A, false));
    // Share of the 64 x 64 cell that is ink, within a tolerance.
    EXPECT_NEAR(hiragana.count / 4096.0, 0.21, 0.05);
    EXPECT_NEAR(letter.count / 4096.0, 0.11, 0.04);
    // "A" stays in the left half of the cell (it advances half a cell).
    EXPECT_LT(letter.right, 34);
    // Weight 600 and above draws thicker strokes.
    const Ink bold = InkOf(Draw(Hiragana, false, 64, 700));
    EXPECT_GT(bold.count, hiragana.count * 11 / 10);
}

TEST_F(PinnedFace, VerticalCommaIsItsAlternateAndLettersTurn)
{
    const Ink across = InkOf(Draw(Comma, false));
    const Ink down = InkOf(Draw(Comma, true));
    // "、" sits low on the left across and high on the right down the line.
    EXPECT_LT(across.cx, 32);
    EXPECT_GT(across.cy, 32);
    EXPECT_GT(down.cx, 32);
    EXPECT_LT(down.cy, 32);

    const Ink upright = InkOf(Draw(A, false));
    const Ink turned = InkOf(Draw(A, true));
    const int width = upright.right - upright.left, height = upright.bottom - upright.top;
    EXPECT_GT(height, width);
    EXPECT_NEAR(turned.right - turned.left, height, 2);
    EXPECT_NEAR(turned.bottom - turned.top, width, 2);
    EXPECT_NEAR(turned.count, upright.count, upright.count / 10);

    // Full-width characters other than the alternates stand as they are.
    const Ink hiraganaDown = InkOf(Draw(Hiragana, true));
    EXPECT_NEAR(hiraganaDown.count, InkOf(Draw(Hiragana, false)).count, 40);
}

TEST_F(PinnedFace, CharactersTheFaceLacksComeFromAnotherFace)
{
    // U+2460 "①" (0x8740) is missing from some faces; whatever face has it
    // draws it, and a code with no character draws nothing.
    const GlyphMask circled = Draw(0x8740, false);
    EXPECT_GT(InkOf(circled).count, 0);
    const GlyphMask none = Draw(0x85FF, false);
    EXPECT_EQ(InkOf(none).count, 0);
}

TEST(FontsTest, FixedFaceTable)
{
    struct Case
    {
        const char* name;
        bool noto;
        const char* family;
    } cases[] = {
        {"ＭＳ ゴシック", false, "IPAGothic"}, {"ms gothic", false, "IPAGothic"},
        {"ＭＳ Ｐゴシック", false, "IPAPGothic"}, {"MS UI Gothic", false, "IPAPGothic"},
        {"ＭＳ 明朝", false, "IPAMincho"},     {"ＭＳ Ｐ明朝", false, "IPAPMincho"},
        {"メイリオ", false, "IPAPGothic"},     {"Meiryo", true, "Noto Sans CJK JP"},
        {"Arial", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeTypeFonts::MappedFamily(c.name, c.noto), c.family) << c.name;
}

TEST(FontsTest, BoxGlyphs)
{
    auto fonts = CreateBoxFonts({0x8140 + 1});
    const int face = fonts->OpenFace("@Box");
    EXPECT_EQ(face, fonts->OpenFace("Box"));
    GlyphMask mask;
    fonts->Rasterize(face, 'A', false, 400, 16, 16, true, mask);
    EXPECT_EQ(mask.advanceX, 8);
    // Columns 1..6, rows 2..13 of the 8-wide advance are ink.
    EXPECT_EQ(InkOf(mask).count, 6 * 12);
    fonts->Rasterize(face, 0x8141, false, 400, 16, 16, true, mask);
    EXPECT_EQ(mask.advanceX, 0);
    EXPECT_EQ(InkOf(mask).count, 0);
}

} // namespace
} // namespace tsukimi::platform

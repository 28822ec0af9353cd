// Fonts on the synthetic box glyphs: the two blend rules against pixels
// worked out by hand, the oversampling reduction, the glyph cache, the font
// table's build rules and the bitmap font files.
#include "graphics/ARGB8888.h"
#include "graphics/CoverageBlend.h"
#include "graphics/FontTable.h"
#include "graphics/GlyphReduce.h"
#include "platform/fonts/Fonts.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace tsukimi {
namespace {

constexpr char LetterA[] = "A";
constexpr char Hiragana[] = "\x82\xA0"; // "あ"
constexpr char FullSpace[] = "\x81\x40";

struct Image
{
    TARGB8888 image;
    Image(int width, int height, uint32_t fill)
    {
        image.SetSize(width, height);
        image.Buffer()->Fill(fill);
    }
    uint32_t At(int x, int y) const { return image.Buffer()->Row(y)[x]; }
    int Count(uint32_t value) const
    {
        int n = 0;
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x) n += At(x, y) == value;
        return n;
    }
};

class Fonts : public ::testing::Test
{
protected:
    std::unique_ptr<platform::Fonts> box_ = platform::CreateBoxFonts();
    TFontTable table_{*box_};
};

TEST(GlyphReduce, AveragesEachBlock)
{
    struct Case
    {
        int s;
        std::vector<uint8_t> block; // one s x s block
        uint8_t expected;
    } cases[] = {
        {1, {200}, 200},
        {2, {255, 0, 0, 255}, 127},
        {3, {255, 255, 255, 255, 255, 0, 0, 0, 0}, 141}, // 1275 div 9
        {8, std::vector<uint8_t>(64, 255), 255},
        {8, std::vector<uint8_t>(64, 0), 0},
    };
    for (const Case& c : cases) {
        uint8_t out = 1;
        ReduceGlyph(c.block.data(), 1, 1, c.s, &out);
        EXPECT_EQ(out, c.expected) << "s = " << c.s;
    }
    // Larger masks: every block is averaged on its own (random two-level
    // work masks, checked block by block).
    std::mt19937 random(7);
    for (const int s : {2, 3, 8}) {
        const int w = 5, h = 3;
        std::vector<uint8_t> work(static_cast<size_t>(w * s * h * s));
        for (auto& v : work) v = random() % 2 ? 255 : 0;
        std::vector<uint8_t> mask(static_cast<size_t>(w * h));
        ReduceGlyph(work.data(), w, h, s, mask.data());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned sum = 0;
                for (int dy = 0; dy < s; ++dy)
                    for (int dx = 0; dx < s; ++dx) sum += work[(y * s + dy) * w * s + x * s + dx];
                EXPECT_EQ(mask[y * w + x], sum / (s * s)) << s << ": " << x << "," << y;
            }
    }
}

TEST(BlendCoverage, BothCasesWorkedByHand)
{
    const uint8_t mask[4] = {255, 127, 64, 0};
    struct Case
    {
        uint32_t under, colour;
        uint32_t expected[4];
    } cases[] = {
        // Into transparent pixels: the colour with alpha a * (v + v >> 7) >> 8.
        {0x00000000, 0x80FFFFFF, {0x80FFFFFF, 0x3FFFFFFF, 0x20FFFFFF, 0x00000000}},
        {0x00123456, 0xFF102030, {0xFF102030, 0x7E102030, 0x3F102030, 0x00123456}},
        // Over opaque black: k = (v + v >> 7) >> 1, d + ((L - d) * k >> 7).
        {0xFF000000, 0xFFFFFFFF, {0xFFFFFFFF, 0xFF7D7D7D, 0xFF3F3F3F, 0xFF000000}},
        // Toward darker values the shift rounds down (arithmetic shift).
        {0xFFFFFFFF, 0xFF000000, {0xFF000000, 0xFF818181, 0xFFBFBFBF, 0xFFFFFFFF}},
        // The colour's alpha is a target, not an opacity.
        {0xFF0000FF, 0x00FF0000, {0x00FF0000, 0x817D0081, 0xBF3F00BF, 0xFF0000FF}},
    };
    for (const Case& c : cases) {
        Image canvas(4, 1, c.under);
        BlendCoverage(canvas.image, 0, 0, mask, 4, 1, c.colour);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(canvas.At(x, 0), c.expected[x]) << std::hex << c.under << " " << c.colour << " x=" << x;
    }
    // Clipped at every edge.
    Image small(2, 1, 0);
    BlendCoverage(small.image, -2, 0, mask, 4, 1, 0xFFFFFFFF);
    EXPECT_EQ(small.At(0, 0), 0x3FFFFFFFu);
    EXPECT_EQ(small.At(1, 0), 0u);
    BlendCoverage(small.image, 1, -1, mask, 4, 1, 0xFFFFFFFF);
    EXPECT_EQ(small.At(1, 0), 0u);
}

TEST(BlendCoverage, EveryKernelLevelGivesTheScalarBytes)
{
    std::mt19937 random(11);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + static_cast<int>(random() % 37);
        std::vector<uint8_t> mask(static_cast<size_t>(count));
        std::vector<uint32_t> under(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Every third round in runs of eight: empty, full or mixed.
            const uint32_t run = (static_cast<uint32_t>(i / 8) + static_cast<uint32_t>(round / 3)) % 3;
            const uint32_t pick = round % 3 != 0 ? random() % 4 : run == 2 ? random() % 4 : run;
            mask[i] = pick == 0 ? 0 : pick == 1 ? 255 : static_cast<uint8_t>(random());
            under[i] = random() % 3 == 0 ? random() & 0x00FFFFFF : static_cast<uint32_t>(random());
        }
        const uint32_t colour = round % 5 == 0 ? 0xFFFFFFFF : static_cast<uint32_t>(random());
        std::vector<uint32_t> expected = under;
        const bool expectedPartial =
            BlendCoverageRow(expected.data(), mask.data(), count, colour, TKernelLevel::Scalar);
        for (const TKernelLevel level : AvailableKernelLevels()) {
            std::vector<uint32_t> got = under;
            const bool partial = BlendCoverageRow(got.data(), mask.data(), count, colour, level);
            ASSERT_EQ(got, expected) << KernelLevelName(level) << " round " << round;
            ASSERT_EQ(partial, expectedPartial) << KernelLevelName(level) << " round " << round;
        }
    }
}

TEST_F(Fonts, MeasuringSpacesAndCharacters)
{
    struct Case
    {
        const char* text;
        bool vertical;
        TTextSize expected;
    } cases[] = {
        {" ", false, {16, 32}},      {" ", true, {32, 16}},       {FullSpace, false, {32, 32}},
        {FullSpace, true, {32, 32}}, {LetterA, false, {16, 32}},  {Hiragana, false, {32, 32}},
        {Hiragana, true, {32, 32}},  {LetterA, true, {32, 16}},
        // The last character counts.
        {"A\x82\xA0", false, {32, 32}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table_.MeasureChar(c.text, 32, c.vertical, 32, 0), c.expected)
            << c.text << " vertical " << c.vertical;
    // A font number outside 0..7 is font 0.
    EXPECT_EQ(table_.MeasureChar(LetterA, 32, false, 32, 12), (TTextSize{16, 32}));
}

TEST_F(Fonts, ALetterAFullWidthSpaceAndALetterDrawTwoGlyphs)
{
    // Box glyphs in 16 x 16 cells at oversampling 2: "A" is a 6 x 12 box
    // at columns 1..6 of its 8-pixel advance, rows 2..13.
    Image canvas(48, 16, 0);
    table_.DrawText(canvas.image, 0, 0, false, 0, 0xFFFFFFFF, 16, 16, "A\x81\x40" "A");
    EXPECT_EQ(canvas.Count(0xFFFFFFFF), 2 * 6 * 12);
    // The second "A" starts after 8 + 16 pixels.
    EXPECT_EQ(canvas.At(25, 2), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(24, 2), 0u);
    // A half-width space advances half the cell.
    Image spaced(48, 16, 0);
    table_.DrawText(spaced.image, 0, 0, false, 0, 0xFFFFFFFF, 16, 16, "A A");
    EXPECT_EQ(spaced.At(17, 2), 0xFFFFFFFFu);
    EXPECT_EQ(spaced.At(16, 2), 0u);
}

TEST_F(Fonts, DrawingTouchesTheImage)
{
    Image canvas(16, 16, 0);
    const uint32_t before = canvas.image.Serial();
    table_.DrawText(canvas.image, 0, 0, false, 0, 0xFFFFFFFF, 8, 8, "A");
    EXPECT_NE(canvas.image.Serial(), before);
    EXPECT_TRUE(canvas.image.IsTransparent());
}

TEST_F(Fonts, ShadowStyleDrawsUnderTheText)
{
    TFontBuildInput input;
    input.defaultFont = "Box";
    input.fonts[0].style = 2; // shadow
    input.fonts[0].styleColor = 0x000000;
    input.fonts[0].aa = 0;    // oversampling 1
    table_.BuildFonts(input);
    Image canvas(16, 16, 0);
    table_.DrawText(canvas.image, 0, 0, false, 0, 0xFFFFFFFF, 8, 8, "A");
    // The text at columns 0..3, rows 1..6; the shadow two pixels right and
    // down, black with alpha 0x66 where the text does not cover it.
    EXPECT_EQ(canvas.At(0, 1), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(4, 8), 0x66000000u);
    EXPECT_EQ(canvas.At(5, 3), 0x66000000u);
    EXPECT_EQ(canvas.At(1, 0), 0u);
    // Where text covers shadow, the text blends over it: k = 128 moves every
    // channel all the way to white.
    EXPECT_EQ(canvas.At(3, 3), 0xFFFFFFFFu);
}

TEST_F(Fonts, HalfTransparentWhiteIntoATransparentImage)
{
    TFontBuildInput input;
    input.defaultFont = "Box";
    input.fonts[0].aa = 1; // oversampling 2
    table_.BuildFonts(input);
    // A 6 x 6 cell at oversampling 2: the 12-pixel work cell's box covers
    // rows and columns 1..10, so the mask's edges are covered by half and
    // its corners by a quarter.
    Image canvas(8, 8, 0);
    table_.DrawText(canvas.image, 0, 0, false, 0, 0x80FFFFFF, 6, 6, Hiragana);
    EXPECT_EQ(canvas.At(2, 2), 0x80FFFFFFu);
    // v = 127: alpha (0x80 * 127) >> 8; v = 63: (0x80 * 63) >> 8.
    EXPECT_EQ(canvas.At(2, 0), 0x3FFFFFFFu);
    EXPECT_EQ(canvas.At(0, 0), 0x1FFFFFFFu);
    EXPECT_EQ(canvas.At(6, 2), 0u);
}

TEST_F(Fonts, BuildFontsStylesAndOversampling)
{
    struct Expected
    {
        int layer;
        uint32_t colour;
        int dx, dy;
    };
    const uint32_t c = 0x123456;
    std::map<int, std::vector<Expected>> styles = {
        {0, {}},
        {2, {{0, 0x66000000 | c, 2, 2}}},
        {4, {{2, 0xFF000000 | c, -1, 0}, {3, 0xFF000000 | c, 1, 0}, {4, 0xFF000000 | c, 0, 1}, {5, 0xFF000000 | c, 0, -1}}},
        {8, {{2, 0xFF000000 | c, -2, 0}, {3, 0xFF000000 | c, 2, 0}, {4, 0xFF000000 | c, 0, 2}, {5, 0xFF000000 | c, 0, -2},
             {6, 0xFF000000 | c, -1, -1}, {7, 0xFF000000 | c, 1, -1}, {8, 0xFF000000 | c, -1, 1}, {9, 0xFF000000 | c, 1, 1}}},
    };
    for (int style = 0; style < 16; ++style) {
        const TSystemFont font = TFontTable::StyledFont("Box", style, c, 1);
        std::vector<Expected> expected;
        if (style & 2) expected.insert(expected.end(), styles[2].begin(), styles[2].end());
        // The thick outline replaces the thin one's layers.
        if (style & 8) expected.insert(expected.end(), styles[8].begin(), styles[8].end());
        else if (style & 4) expected.insert(expected.end(), styles[4].begin(), styles[4].end());
        const int weight = (style & 1) ? 3 : 0;
        EXPECT_EQ(font.layers[15].colour, 0xFFFFFFFFu);
        EXPECT_EQ(font.layers[15].weight, weight) << style;
        for (int layer = 0; layer < 15; ++layer) {
            const auto found = std::find_if(expected.begin(), expected.end(),
                                            [&](const Expected& e) { return e.layer == layer; });
            const TFontLayer& l = font.layers[static_cast<size_t>(layer)];
            if (found == expected.end()) {
                EXPECT_EQ(l.colour, 0u) << "style " << style << " layer " << layer;
                continue;
            }
            EXPECT_EQ(l.colour, found->colour) << "style " << style << " layer " << layer;
            EXPECT_EQ(l.dx, found->dx);
            EXPECT_EQ(l.dy, found->dy);
            EXPECT_EQ(l.fixedColour, 1);
            EXPECT_EQ(l.weight, weight);
        }
    }
    const std::pair<int, int> aa[] = {{0, 1}, {1, 2}, {2, 4}, {3, 8}, {4, 2}, {-1, 2}};
    for (const auto& [value, s] : aa)
        EXPECT_EQ(TFontTable::StyledFont("Box", 0, 0, value).oversampling, s) << value;
}

// A one-page bitmap font of 4 x 4 cells with "B" (index 0x42) at row 0,
// column 1 in colour 1 and every other character missing.
TBitmapFontFile SmallFont(uint32_t colour = 0xFFFFFFFF, uint8_t addMode = 0)
{
    TBitmapFontFile f;
    f.cellWidth = f.cellHeight = 4;
    f.pageCount = 1;
    f.rowLength = 64;
    f.pageHeight = 64;
    f.addMode = addMode;
    f.colours[1] = colour;
    f.pages.assign(64 * 64, 0);
    f.locators['B'] = TBitmapFontFile::Locator(0, 0, 1);
    f.widthScales['B'] = 64; // half the cell
    f.heightScales['B'] = 128;
    f.widthScales[' '] = 128;
    f.heightScales[' '] = 128;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) f.pages[y * 64 + 4 + x] = 1;
    return f;
}

TEST_F(Fonts, BitmapFontsFromTheListAndTheirFallbacks)
{
    const std::vector<uint8_t> file = SmallFont().Serialize();
    std::vector<uint8_t> broken = file;
    broken[TBitmapFontFile::CellWidth] = 0;
    std::map<std::string, std::vector<uint8_t>> data = {
        {"system\\font\\pix.of", file},       {"system\\font\\@pix.of", file},
        {"system\\font\\bad.of", file},       {"system\\font\\@bad.of", broken},
    };
    TFontBuildInput input;
    input.defaultFont = "Box";
    input.load = [&](std::string_view name) -> std::optional<TMemoryStream> {
        const auto found = data.find(std::string(name));
        if (found == data.end()) return std::nullopt;
        return TMemoryStream(found->second);
    };
    input.lists[1] = {"Pix", "Box"};
    input.lists[2] = {"bad"};
    input.lists[3] = {"Box", "Other"};
    input.fonts[1].name = " pix ";
    input.fonts[2].name = "bad";
    input.fonts[3].name = "unknown";
    input.fonts[4].name = "anything";
    table_.BuildFonts(input);
    // The list's entry, found without case; a pair with a broken file
    // counts as missing; a name outside its list becomes the list's first;
    // an empty list gives the default face.
    EXPECT_TRUE(table_.Font(1).IsBitmap());
    EXPECT_EQ(table_.Font(1).Name(), "pix");
    EXPECT_FALSE(table_.Font(2).IsBitmap());
    EXPECT_EQ(table_.Font(3).Name(), "Box");
    EXPECT_EQ(table_.Font(4).Name(), "Box");

    // "B" is half a cell wide; "C" has no glyph and is measured and drawn
    // with font 0 (a box glyph).
    EXPECT_EQ(table_.MeasureChar("B", 8, false, 8, 1), (TTextSize{4, 8}));
    EXPECT_EQ(table_.MeasureChar("C", 8, false, 8, 1), (TTextSize{4, 8}));
    EXPECT_EQ(table_.MeasureChar(" ", 8, false, 8, 1), (TTextSize{8, 8}));
    // "B" fills its 4 x 4 cell with (255 * 255) >> 8 and advances 2; font
    // 0's box of "C" covers columns 2..3 over it.
    Image canvas(16, 4, 0);
    table_.DrawText(canvas.image, 0, 0, false, 1, 0xFFFFFFFF, 4, 4, "BC");
    EXPECT_EQ(canvas.At(0, 0), 0xFEFEFEFEu);
    EXPECT_EQ(canvas.At(2, 1), 0xFFFFFFFFu);
    EXPECT_EQ(canvas.At(4, 1), 0u);

    // An unchanged name keeps the bitmap font; a style change rebuilds a
    // system font in place.
    input.fonts[3].style = 1;
    table_.BuildFonts(input);
    EXPECT_TRUE(table_.Font(1).IsBitmap());
    EXPECT_EQ(table_.Font(3).System()->layers[15].weight, 3);
}

// A bitmap font that falls back to the system font says so once, naming
// the file: listed as shipped but not there, empty, or cut. A face that is
// not a bitmap font, or a usable pair, says nothing.
TEST_F(Fonts, BitmapFontFallbacksAreToldOncePerFile)
{
    const std::vector<uint8_t> file = SmallFont().Serialize();
    const std::map<std::string, std::vector<uint8_t>> data = {
        {"system\\font\\pix.of", file},
        {"system\\font\\empty.of", {}},
        {"system\\font\\cut.of",
         std::vector<uint8_t>(file.begin(), file.begin() + file.size() / 2)},
    };
    TFontBuildInput input;
    input.defaultFont = "Box";
    input.load = [&](std::string_view name) -> std::optional<TMemoryStream> {
        const auto found = data.find(std::string(name));
        if (found == data.end()) return std::nullopt;
        return TMemoryStream(found->second);
    };
    input.shipped = {"pix", "gone", "empty", "cut"};
    std::vector<std::string> told;
    input.notice = [&](std::string_view name, std::string_view what) {
        told.push_back(std::string(name) + ": " + std::string(what));
    };
    const char* names[] = {"pix", "gone", "empty", "cut", "Box"};
    for (int i = 0; i < 5; ++i) {
        input.lists[static_cast<size_t>(i)] = {names[i]};
        input.fonts[static_cast<size_t>(i)].name = names[i];
    }
    input.lists[5] = {"gone"};
    input.fonts[5].name = "gone";
    table_.BuildFonts(input);
    EXPECT_TRUE(table_.Font(0).IsBitmap());
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(table_.Font(i).IsBitmap()) << names[i];
    const std::vector<std::string> expected = {
        "system\\font\\gone.of: not found; font 1 fell back to the system font",
        "system\\font\\empty.of: unusable (empty); font 2 fell back to the system font",
        "system\\font\\cut.of: unusable (shorter than its header); font 3 fell back to the system "
        "font",
        "system\\font\\gone.of: not found; font 5 fell back to the system font",
    };
    EXPECT_EQ(told, expected);
    input.fonts[1].name = input.lists[1][0] = "Box";
    table_.BuildFonts(input);
    input.fonts[1].name = input.lists[1][0] = "gone";
    table_.BuildFonts(input);
    EXPECT_EQ(told, expected) << "told once per file and notice";
}

TEST(BitmapFont, BlendRulesWorkedByHand)
{
    struct Case
    {
        uint32_t tableColour, text;
        uint8_t addMode;
        uint32_t under, expected;
    } cases[] = {
        // (G x text) >> 8 into a transparent pixel.
        {0x80FF0000, 0xFFFFFFFF, 0, 0x00000000, 0x7FFE0000},
        // Over opaque blue: k = G.A >> 1, toward G with alpha 255.
        {0x80FF0000, 0xFFFFFFFF, 0, 0xFF0000FF, 0xFF7D0081},
        // Over a half-transparent pixel the alpha moves toward 255.
        {0xFF00FF00, 0xFFFFFFFF, 0, 0x40000000, 0xFD00FC00},
        // Add mode: the text's RGB is added, only its alpha multiplies.
        {0xFF202020, 0x80402010, 1, 0x00000000, 0x7F5F3F2F},
        // A text colour with alpha 0 draws nothing.
        {0xFFFFFFFF, 0x00FFFFFF, 0, 0x00000000, 0x00000000},
    };
    for (const Case& c : cases) {
        TBitmapFont font(SmallFont(c.tableColour, c.addMode), std::nullopt);
        Image canvas(4, 4, c.under);
        font.DrawChars(canvas.image, 0, false, c.text, 4, 4, "B", 0);
        EXPECT_EQ(canvas.At(1, 1), c.expected) << std::hex << c.tableColour << " " << c.text;
    }
}

TEST(BitmapFont, ResampledGlyphsClipAndFill)
{
    TBitmapFont font(SmallFont(0xFFFFFFFF), std::nullopt);
    // Twice the cell: every destination pixel inside samples the glyph; at
    // the right and bottom the last column and row repeat.
    Image big(8, 8, 0);
    font.DrawChars(big.image, 0, false, 0xFFFFFFFF, 8, 8, "B", 0);
    EXPECT_EQ(big.Count(0xFEFEFEFE), 64);
    // Drawing half outside the image clips.
    Image clipped(8, 8, 0);
    font.DrawChars(clipped.image, -4, false, 0xFFFFFFFF, 8, 8, "B", 6);
    EXPECT_EQ(clipped.Count(0xFEFEFEFE), 4 * 2);
    font.DrawChars(clipped.image, 100000, false, 0xFFFFFFFF, 1 << 30, 1 << 30, "B", -5);
}

TEST(BitmapFontFile, UnusableFilesAndGlyphsOutsideTheirPage)
{
    const auto valid = SmallFont().Serialize();
    ASSERT_TRUE(TBitmapFontFile::Parse(valid));
    struct Case
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
    } cases[] = {
        {"cell width 0", [](auto& b) { b[TBitmapFontFile::CellWidth] = 0; }},
        {"cell height 0", [](auto& b) { b[TBitmapFontFile::CellHeight] = 0; }},
        {"page beyond the count", [](auto& b) { b[TBitmapFontFile::Locators + 2 * 'B' + 1] = 1; }},
        {"16 cells wider than a row", [](auto& b) { b[TBitmapFontFile::RowLength] = 63; }},
        {"cut short", [](auto& b) { b.pop_back(); }},
        {"no header", [](auto& b) { b.resize(100); }},
    };
    for (const Case& c : cases) {
        auto bytes = valid;
        c.change(bytes);
        std::string why;
        EXPECT_FALSE(TBitmapFontFile::Parse(bytes, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // A glyph in row 15 of a 64-row page of 4-pixel cells fits; one of a
    // page only 32 rows high does not, and counts as no glyph.
    TBitmapFontFile f = SmallFont();
    size_t offset = 0;
    EXPECT_TRUE(f.CellOrigin(TBitmapFontFile::Locator(0, 15, 15), offset));
    f.pageHeight = 32;
    f.pages.resize(64 * 32);
    EXPECT_FALSE(f.CellOrigin(TBitmapFontFile::Locator(0, 15, 15), offset));
    // The table indices of the three code ranges.
    EXPECT_EQ(TBitmapFontFile::TableIndex(0x41), 0x41u);
    EXPECT_EQ(TBitmapFontFile::TableIndex(0x82A0), 0x2A0u);
    EXPECT_EQ(TBitmapFontFile::TableIndex(0xE040), 0x2040u);
    EXPECT_EQ(TBitmapFontFile::TableIndex(0xA0A0), 0u);
}

TEST_F(Fonts, GlyphCacheRingRoundRobinAndPurge)
{
    TSystemFontCache& cache = table_.Cache();
    auto key = [](uint32_t code, int size = 8) {
        TGlyphKey k;
        k.SetFace("Box");
        k.oversampling = 1;
        k.width = k.height = size;
        k.code = code;
        return k;
    };
    cache.Find(key('A'));
    cache.Find(key('A'));
    EXPECT_EQ(cache.Misses(), 1u);
    // 256 other glyphs push "A" out of its slot.
    for (uint32_t c = 0; c < 256; ++c) cache.Find(key(0x8200 + c));
    EXPECT_FALSE(cache.Holds(key('A')));
    EXPECT_EQ(cache.RoundRobin(), 1);

    // A glyph 250 pixels high is rendered and used, then dropped at a
    // lookup made while the round-robin index is a multiple of 8.
    const TGlyph& tall = cache.Find(key(0x8300, 250));
    EXPECT_EQ(tall.height, 250);
    EXPECT_EQ(tall.advanceX, 250);
    EXPECT_TRUE(cache.Holds(key(0x8300, 250)));
    for (uint32_t c = 0; c < 5; ++c) cache.Find(key(0x8400 + c));
    EXPECT_TRUE(cache.Holds(key(0x8300, 250))) << "not yet at a multiple of 8";
    cache.Find(key(0x8500));
    EXPECT_EQ(cache.RoundRobin(), 8);
    cache.Find(key(0x8400));
    EXPECT_FALSE(cache.Holds(key(0x8300, 250)));
    EXPECT_TRUE(cache.Holds(key(0x8400)));
}

TEST_F(Fonts, HugeCellsLowerTheOversamplingThenOnlyMeasure)
{
    TSystemFontCache& cache = table_.Cache();
    TGlyphKey key;
    key.SetFace("Box");
    key.code = 0x82A0;
    key.oversampling = 2;
    // 3000 x 3000 at oversampling 2 is over the cap, at 1 under it.
    key.width = key.height = 3000;
    const TGlyph& lowered = cache.Find(key);
    EXPECT_EQ(lowered.width, 3000);
    EXPECT_EQ(lowered.advanceX, 3000);
    EXPECT_EQ(lowered.mask[1500 * 3000 + 1500], 255);
    // 20000 x 20000: measured, nothing drawn.
    key.width = key.height = 20000;
    const TGlyph& measured = cache.Find(key);
    EXPECT_EQ(measured.advanceX, 20000);
    EXPECT_TRUE(measured.mask.empty());
    Image canvas(8, 8, 0);
    table_.DrawText(canvas.image, 0, 0, false, 0, 0xFFFFFFFF, 20000, 20000, Hiragana);
    EXPECT_EQ(canvas.Count(0), 64);
    // Negative sizes measure nothing.
    EXPECT_EQ(table_.MeasureChar(Hiragana, -5, false, -5, 0), (TTextSize{0, 0}));
}

} // namespace
} // namespace tsukimi

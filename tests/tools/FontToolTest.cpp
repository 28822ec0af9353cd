// Runs the built tsukimi-font (found through TSUKIMI_BIN): a font pair built
// from an installed face, its dump, and the one-line errors.
#include "graphics/BitmapFontFile.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <filesystem>
#include <sys/wait.h>

namespace tsukimi {
namespace {

namespace fs = std::filesystem;

class FontTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("TSUKIMI_BIN");
        tool_ = fs::path(bin ? bin : "bin") / "tsukimi-font";
        if (!fs::exists(tool_)) GTEST_SKIP() << tool_ << " not built";
    }
    // Single quotes keep the shell from splitting or expanding the paths. Returns the exit code,
    // or -1 when the tool did not exit normally (e.g. killed by a signal), so cases can require
    // exactly 1.
    int Run(const std::string& arguments)
    {
        const std::string command = "'" + tool_.string() + "' " + arguments + " >'" +
                                    (dir_.Path() / "out").string() + "' 2>'" +
                                    (dir_.Path() / "err").string() + "'";
        const int raw = std::system(command.c_str());
        out_ = dir_.Read("out");
        err_ = dir_.Read("err");
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Path(const std::string& name) const { return "'" + (dir_.Path() / name).string() + "'"; }
    // Parses a built file; an empty optional means the bytes are not a valid font file.
    std::optional<TBitmapFontFile> Load(const std::string& name) const
    {
        const std::string bytes = dir_.Read(name);
        return TBitmapFontFile::Parse(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    }

    fs::path tool_;
    testing::TempDir dir_;
    std::string out_, err_;
};

TEST_F(FontTool, BuildsBothSetsAndDumpsThem)
{
    dir_.Write("name.json", R"({"name": "label", "font": "IPAGothic", "cell": [16, 20], "oversampling": 2,
        "characters": {"text": "月 A\u3000", "sets": []},
        "outline": {"color": "#FF000000", "width": 1}, "addMode": true})");
    // One build writes two files into fonts: label.of and @label.of, loaded here as across and
    // down.
    ASSERT_EQ(Run("build " + Path("name.json") + " " + Path("fonts")), 0) << err_;
    const auto across = Load("fonts/label.of"), down = Load("fonts/@label.of");
    ASSERT_TRUE(across);
    ASSERT_TRUE(down);
    // Cell size and add mode come straight from the source's "cell" and "addMode".
    EXPECT_EQ(across->cellWidth, 16);
    EXPECT_EQ(across->cellHeight, 20);
    EXPECT_EQ(across->addMode, 1);
    // Page 0's cell 0 stays empty; "A" and "月" have glyphs, the spaces
    // only advances.
    EXPECT_NE(across->locators['A'], 0);
    EXPECT_NE(across->locators[TBitmapFontFile::TableIndex(0x8C8E)], 0);
    EXPECT_EQ(across->locators[' '], 0);
    EXPECT_EQ(across->widthScales[' '], 64);
    EXPECT_EQ(across->widthScales[TBitmapFontFile::TableIndex(0x8140)], 128);
    EXPECT_EQ(across->widthScales['A'], 64);
    EXPECT_EQ(down->heightScales['A'], 51) << "down the line: 8 of the 20-pixel cell height";
    // The 16x20 block at offset 0, one rowLength apart per pixel row, must be all zero.
    for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 20; ++y) ASSERT_EQ(across->pages[y * across->rowLength + x], 0);
    // The glyph is inked, in more than one palette colour (text and outline).
    size_t origin = 0;
    // CellOrigin turns the glyph's locator into the offset of its cell; more than three distinct
    // palette values inside it show that both text and outline were drawn.
    ASSERT_TRUE(across->CellOrigin(across->locators[TBitmapFontFile::TableIndex(0x8C8E)], origin));
    std::set<uint8_t> used;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 16; ++x) used.insert(across->pages[origin + y * across->rowLength + x]);
    EXPECT_GT(used.size(), 3u);

    ASSERT_EQ(Run("dump " + Path("fonts/label.of") + " " + Path("sheet.png")), 0) << err_;
    EXPECT_NE(out_.find("cell 16 x 20\n"), std::string::npos) << out_;
    // Two glyphs: of the four characters in "text", the two spaces get only advances.
    EXPECT_NE(out_.find("glyphs 2\n"), std::string::npos) << out_;
    EXPECT_NE(out_.find("add mode on\n"), std::string::npos) << out_;
    // Bytes 1 to 3 of the PNG signature read "PNG", which shows the dump wrote a PNG sheet.
    EXPECT_EQ(dir_.Read("sheet.png").substr(1, 3), "PNG");
}

TEST_F(FontTool, ProblemsAreOneLineNamingTheFile)
{
    // Each source breaks one rule: a zero cell width, a set list with nothing usable and no text,
    // both "font" and "file", and a "file" that is not a font.
    dir_.Write("bad.json", R"({"name": "x", "font": "IPAGothic", "cell": [0, 20], "characters": {"text": "a"}})");
    dir_.Write("none.json", R"({"name": "x", "font": "IPAGothic", "characters": {"sets": ["klingon"]}})");
    dir_.Write("both.json", R"({"name": "x", "font": "IPAGothic", "file": "a.ttf", "characters": {"text": "a"}})");
    // This case must name bad.json, the file given as the font, rather than notfont.json.
    dir_.Write("notfont.json", R"({"name": "x", "file": "bad.json", "characters": {"text": "a"}})");
    dir_.Write("short.of", "not a font");
    const struct
    {
        std::string arguments, file;
    } cases[] = {
        {"build " + Path("bad.json") + " " + Path("o"), "bad.json"},
        {"build " + Path("none.json") + " " + Path("o"), "none.json"},
        {"build " + Path("both.json") + " " + Path("o"), "both.json"},
        {"build " + Path("notfont.json") + " " + Path("o"), "bad.json"},
        {"build " + Path("missing.json") + " " + Path("o"), "missing.json"},
        {"dump " + Path("short.of"), "short.of"},
    };
    for (const auto& c : cases) {
        // Every problem must exit with exactly 1 and print one line naming the file at fault.
        EXPECT_EQ(Run(c.arguments), 1) << c.arguments;
        EXPECT_EQ(std::count(err_.begin(), err_.end(), '\n'), 1) << err_;
        EXPECT_NE(err_.find(c.file), std::string::npos) << err_;
    }
    // No failed build may leave an output font behind.
    EXPECT_FALSE(fs::exists(dir_.Path() / "o" / "x.of"));
}

} // namespace
} // namespace tsukimi

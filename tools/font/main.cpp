// tsukimi-font: builds the two files of a bitmap font ("NAME.of" for
// horizontal and "@NAME.of" for vertical text) from a JSON source, and
// prints a font file's header with a picture of its pages.
//
//   tsukimi-font build SRC.json OUT_DIR
//   tsukimi-font dump FILE.of [SHEET.png]
//
// Exit status 0 on success; otherwise one line on standard error naming the
// file and what is wrong.
#include "FontBake.h"
#include "FontSource.h"
#include "graphics/BitmapFontFile.h"
#include "graphics/PngWriter.h"

#include "../common/ToolMain.h"

#include <iostream>

namespace fs = std::filesystem;
using namespace tsukimi;
using namespace tsukimi::tools;
using namespace tsukimi::fonttool;

namespace {

// Dump reads font files of up to 1 GiB.
constexpr uintmax_t MaxInput = uintmax_t{1} << 30;

const char* const Usage = "usage: tsukimi-font build SRC.json OUT_DIR\n"
                          "       tsukimi-font dump FILE.of [SHEET.png]\n"
                          "       tsukimi-font --help | --version\n"
                          "  build  NAME.of and @NAME.of from a JSON source\n"
                          "  dump   a font file's header, and its pages as a PNG (default FILE.png)\n";

// Parses the source and bakes both fonts before creating the output folder, so a bad source leaves
// nothing behind.
int Build(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        throw UsageError{"build needs SRC.json and OUT_DIR"};
    const fs::path sourcePath = args[0], folder = args[1];
    // The JSON source may be at most 16 MiB.
    const std::vector<uint8_t> text = ReadToolFile(sourcePath, uintmax_t{1} << 24);
    TBakedFont font;
    std::string name;
    try {
        const anim::JsonValue root =
            anim::ParseJson(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
        // Paths inside the source are resolved against the source file's folder.
        const TFontSource source = SourceFromJson(root, sourcePath.parent_path());
        const auto fonts = platform::CreateSystemFonts();
        font = BakeFont(source, *fonts);
        name = source.name;
    } catch (const anim::JsonError& e) {
        throw ToolError{sourcePath.string() + ": " + e.what()};
    } catch (const SourceError& e) {
        throw ToolError{sourcePath.string() + ": " + e.what()};
    }
    std::error_code ec;
    // The error code is ignored here; the is_directory check decides, so an existing folder works
    // as well as a new one.
    fs::create_directories(folder, ec);
    if (!fs::is_directory(folder)) throw ToolError{folder.string() + ": cannot be made a folder"};
    // Horizontal text goes to NAME.of and vertical text to @NAME.of.
    WriteToolFile(folder / (name + ".of"), font.horizontal.Serialize());
    WriteToolFile(folder / ("@" + name + ".of"), font.vertical.Serialize());
    return 0;
}

int Dump(const std::vector<std::string>& args)
{
    if (args.empty() || args.size() > 2)
        throw UsageError{"dump needs FILE.of and optionally SHEET.png"};
    const fs::path path = args[0];
    // Without a sheet argument, FILE.of becomes FILE.png beside it.
    const fs::path sheet = args.size() == 2 ? fs::path(args[1]) : fs::path(path).replace_extension(".png");
    std::string why;
    const auto file = TBitmapFontFile::Parse(ReadToolFile(path, MaxInput), &why);
    if (!file) throw ToolError{path.string() + ": not a usable bitmap font file: " + why};
    size_t glyphs = 0, colours = 0;
    // A non-zero locator counts as a glyph, the same rule Bake follows when it leaves locator 0
    // for "no glyph".
    for (const uint16_t locator : file->locators) glyphs += locator != 0;
    // Entry 0 is the empty colour, so counting starts from 1.
    for (size_t i = 1; i < file->colours.size(); ++i) colours += file->colours[i] != 0;
    std::cout << "cell " << file->cellWidth << " x " << file->cellHeight << "\n"
              << "pages " << int(file->pageCount) << " (rows of " << file->rowLength << " bytes, "
              << file->pageHeight << " rows each)\n"
              << "add mode " << (file->addMode ? "on" : "off") << "\n"
              << "glyphs " << glyphs << "\n"
              << "colours " << colours << "\n";
    // The pages one under another, each byte in its palette colour.
    const int width = file->rowLength, height = file->pageCount * file->pageHeight;
    // A file with no pages prints only its header and writes no picture.
    if (width == 0 || height == 0) return 0;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    // Each page byte is a palette index and becomes that entry's colour.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = file->colours[file->pages[i]];
    const auto png = EncodePng(pixels.data(), width, height, width, false);
    if (!png) throw ToolError{sheet.string() + ": the picture could not be encoded"};
    WriteToolFile(sheet, *png);
    std::cout << "sheet " << sheet.string() << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // RunTool picks Build or Dump by the first argument.
    return RunTool("tsukimi-font", Usage, argc, argv, {{"build", Build}, {"dump", Dump}});
}

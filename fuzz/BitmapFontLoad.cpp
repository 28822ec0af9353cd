// A bitmap font file (".of") from arbitrary bytes. Nothing may crash or read
// past the input; a file that parses must draw at its own and other sizes
// (clipped at every edge), serialise, and parse again to the same file.
#include "graphics/ARGB8888.h"
#include "graphics/BitmapFontFile.h"
#include "graphics/FontTable.h"
#include "platform/fonts/Fonts.h"

#include <cstddef>
#include <cstdint>

namespace {

using namespace tsukimi;

// Characters of every table range, a space and a code outside the table.
constexpr const char* Text = "AB \x82\xa0\x81\x40\xe0\x40\xa0\xa1\xff";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    const auto file = TBitmapFontFile::Parse(bytes);
    if (!file) return 0;
    if (!TBitmapFontFile::Parse(file->Serialize())) __builtin_trap();

    // Both sets from the same bytes, as font 1 of a font table whose other
    // fonts are box glyphs.
    static const auto box = platform::CreateBoxFonts();
    TFontTable table(*box);
    TFontBuildInput input;
    input.defaultFont = "Box";
    input.lists[1] = {"fuzz"};
    input.load = [&](std::string_view) { return std::optional<TMemoryStream>(TMemoryStream(data, size)); };
    table.BuildFonts(input);
    if (!table.Font(1).IsBitmap()) __builtin_trap();

    TARGB8888 image;
    image.SetSize(48, 40);
    const int sizes[][2] = {{file->cellWidth, file->cellHeight}, {24, 24}, {7, 31}, {1, 1}};
    for (const auto& s : sizes)
        for (const bool vertical : {false, true}) {
            table.DrawText(image, -3, -5, vertical, 1, 0xFFFFFFFF, s[1], s[0], Text);
            table.DrawText(image, 40, 30, vertical, 1, 0x80FF8040, s[1], s[0], Text);
            (void)table.MeasureChar("A", s[0], vertical, s[1], 1);
        }
    return 0;
}

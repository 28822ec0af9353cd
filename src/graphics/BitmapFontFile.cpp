/*
 * Reads and writes the ".of" glyph-set layout. A fixed header holds the locator and scale tables,
 * a colour table and the cell and page geometry, and the palette pages follow it. Parse checks the
 * sizes that CellOrigin and drawing rely on, and Serialize writes the same layout back.
 */
#include "graphics/BitmapFontFile.h"

namespace tsukimi {
namespace {

uint16_t U16(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

bool Fail(std::string* why, const char* text)
{
    if (why) *why = text;
    return false;
}

} // namespace

size_t TBitmapFontFile::TableIndex(uint32_t code)
{
    // Codes 0x8100..0x9FFF go to 0x100..0x1FFF and codes 0xE000..0xFFFF go to 0x2000..0x3FFF, so
    // 0xFFFF lands on 16383, the last entry.
    if (code < 256) return code;
    if (code >= 0x8100 && code <= 0x9FFF) return code - 0x8000;
    if (code >= 0xE000 && code <= 0xFFFF) return code - 0xC000;
    return 0;
}

std::optional<TBitmapFontFile> TBitmapFontFile::Parse(std::span<const uint8_t> b, std::string* why)
{
    if (b.size() < HeaderSize) {
        Fail(why, "shorter than its header");
        return std::nullopt;
    }
    TBitmapFontFile f;
    f.cellWidth = U16(b, CellWidth);
    f.cellHeight = U16(b, CellHeight);
    f.pageCount = b[PageCount];
    f.rowLength = U16(b, RowLength);
    f.pageHeight = U16(b, PageHeight);
    f.addMode = b[AddMode];
    if (f.cellWidth == 0 || f.cellHeight == 0) {
        Fail(why, "cell of zero size");
        return std::nullopt;
    }
    // A whole row of sixteen cells must fit in a page row, because a locator's column nibble
    // reaches 15.
    if (16 * size_t{f.cellWidth} > f.rowLength) {
        Fail(why, "sixteen cells are wider than a page row");
        return std::nullopt;
    }
    // Computed in 64 bits so that 255 x 65535 x 65535 cannot wrap.
    const uint64_t pageBytes = uint64_t{f.pageCount} * f.rowLength * f.pageHeight;
    if (b.size() - HeaderSize < pageBytes) {
        Fail(why, "shorter than its pages");
        return std::nullopt;
    }
    for (size_t i = 0; i < TableSize; ++i) {
        f.locators[i] = U16(b, Locators + 2 * i);
        if (f.locators[i] != 0 && (f.locators[i] >> 8) >= f.pageCount) {
            Fail(why, "a glyph on a page the file lacks");
            return std::nullopt;
        }
        f.widthScales[i] = b[WidthScales + i];
        f.heightScales[i] = b[HeightScales + i];
    }
    for (size_t i = 0; i < 256; ++i)
        f.colours[i] = uint32_t{U16(b, Colours + 4 * i)} | uint32_t{U16(b, Colours + 4 * i + 2)} << 16;
    f.pages.assign(b.begin() + HeaderSize, b.begin() + HeaderSize + static_cast<ptrdiff_t>(pageBytes));
    return f;
}

std::vector<uint8_t> TBitmapFontFile::Serialize() const
{
    // The header starts zeroed, so the bytes before Locators, which Parse never reads, are written
    // as 0.
    std::vector<uint8_t> b(HeaderSize, 0);
    for (size_t i = 0; i < TableSize; ++i) {
        Put16(b, Locators + 2 * i, locators[i]);
        b[WidthScales + i] = widthScales[i];
        b[HeightScales + i] = heightScales[i];
    }
    for (size_t i = 0; i < 256; ++i) {
        Put16(b, Colours + 4 * i, static_cast<uint16_t>(colours[i]));
        Put16(b, Colours + 4 * i + 2, static_cast<uint16_t>(colours[i] >> 16));
    }
    Put16(b, CellWidth, cellWidth);
    Put16(b, CellHeight, cellHeight);
    b[PageCount] = pageCount;
    Put16(b, RowLength, rowLength);
    Put16(b, PageHeight, pageHeight);
    b[AddMode] = addMode;
    b.insert(b.end(), pages.begin(), pages.end());
    return b;
}

bool TBitmapFontFile::CellOrigin(uint16_t locator, size_t& offset) const
{
    if (locator == 0) return false;
    // Locator 0x0123 is page 1, row 2, column 3, at offset (pageHeight + 2 x cellHeight) x
    // rowLength + 3 x cellWidth.
    const size_t page = locator >> 8, row = (locator >> 4) & 15, column = locator & 15;
    // The row test keeps the whole cell inside its page. The column needs no test here because
    // Parse required sixteen cells to fit in a row.
    if (page >= pageCount || (row + 1) * cellHeight > pageHeight) return false;
    offset = (page * pageHeight + row * cellHeight) * rowLength + column * cellWidth;
    return true;
}

} // namespace tsukimi

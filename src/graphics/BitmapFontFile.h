#pragma once
// One glyph set of a bitmap font, the ".of" file: a glyph locator and two
// advance scales per table index, a colour table, the cell size and the
// palette pages the glyphs are drawn in.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tsukimi {

struct TBitmapFontFile
{
    static constexpr size_t TableSize = 16384;
    static constexpr size_t HeaderSize = 66634;
    // Byte offsets of the parts.
    enum Offset : size_t {
        Locators = 64,
        WidthScales = 32832,
        HeightScales = 49216,
        Colours = 65600,
        CellWidth = 66624,
        CellHeight = 66626,
        PageCount = 66628,
        RowLength = 66629,
        PageHeight = 66631,
        AddMode = 66633,
        Pages = HeaderSize,
    };

    std::array<uint16_t, TableSize> locators{};
    std::array<uint8_t, TableSize> widthScales{}, heightScales{};
    std::array<uint32_t, 256> colours{};
    uint16_t cellWidth = 0, cellHeight = 0;
    uint8_t pageCount = 0;
    uint16_t rowLength = 0, pageHeight = 0;
    uint8_t addMode = 0;
    std::vector<uint8_t> pages; // pageCount x rowLength x pageHeight

    // The table index of a character code; 0 (no glyph) for codes outside
    // the table.
    static size_t TableIndex(uint32_t code);
    // Locator of a glyph: page in the high byte, row and column in the
    // nibbles of the low byte.
    static uint16_t Locator(int page, int row, int column)
    {
        return static_cast<uint16_t>(page << 8 | (row & 15) << 4 | (column & 15));
    }

    // Null when the file is unusable: shorter than its header or its
    // pages, a cell of zero width or height, sixteen cells wider than a
    // row, or a locator naming a page the file lacks.
    static std::optional<TBitmapFontFile> Parse(std::span<const uint8_t> bytes, std::string* why = nullptr);
    std::vector<uint8_t> Serialize() const;

    // The cell of a locator, or false when it lies outside its page.
    bool CellOrigin(uint16_t locator, size_t& offset) const;
};

} // namespace tsukimi

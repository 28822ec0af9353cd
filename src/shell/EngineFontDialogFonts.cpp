/*
 * Connects the font dialog's slot calls to the player's font settings and to the engine font
 * table. Every slot number goes through SlotIndex first, so an out-of-range slot acts on slot 0.
 * Changed settings reach the fonts only when Rebuild runs the callback given at construction.
 */
#include "shell/EngineFontDialogFonts.h"

#include "graphics/ALSGBitmap.h"
#include "graphics/ARGB8888.h"
#include "graphics/FontTable.h"
#include "shell/SystemData.h"

#include <algorithm>
#include <cstring>

namespace tsukimi {

namespace {

// Out-of-range slots fall back to 0, e.g. -1 or TFontTable::FontCount both give index 0.
size_t SlotIndex(int slot) { return static_cast<size_t>(slot >= 0 && slot < TFontTable::FontCount ? slot : 0); }

} // namespace

std::vector<std::string> TEngineFontDialogFonts::FontNames(int slot)
{
    std::vector<std::string> names;
    for (const TFontListEntry& entry : settings_.FontLists[SlotIndex(slot)]) names.push_back(entry.Name);
    if (names.empty()) names.push_back(settings_.DefaultFontName());
    return names;
}

TFontSlotSettings TEngineFontDialogFonts::Slot(int slot)
{
    const TFontSetting& font = settings_.User.Font[SlotIndex(slot)];
    // Only the low 24 bits of the style colour are passed on, e.g. 0xFF123456 becomes 0x123456;
    // SetSlot masks the same way.
    return TFontSlotSettings{font.Name, font.AA, font.Style, static_cast<uint32_t>(font.StyleColor) & 0xFFFFFF};
}

void TEngineFontDialogFonts::SetSlot(int slot, const TFontSlotSettings& settings)
{
    TFontSetting& font = settings_.User.Font[SlotIndex(slot)];
    font.Name = settings.Name;
    font.AA = settings.Quality;
    font.Style = settings.Style;
    font.StyleColor = static_cast<int>(settings.StyleColour & 0xFFFFFF);
}

void TEngineFontDialogFonts::Rebuild()
{
    // With an empty callback the settings change but the fonts are not rebuilt.
    if (rebuild_) rebuild_();
}

bool TEngineFontDialogFonts::IsBitmapFont(int slot)
{
    return table_.Font(static_cast<int>(SlotIndex(slot))).IsBitmap();
}

void TEngineFontDialogFonts::DrawCharacter(int slot, std::string_view character, platform::MutableFrame image, int x,
                                           int y, int width, int height, uint32_t colour)
{
    // The font draws into an engine image: the picture goes there and back.
    if (!image.pixels || image.width <= 0 || image.height <= 0) return;
    TARGB8888 canvas;
    // If the canvas cannot take the frame's size, nothing is drawn.
    if (!canvas.SetSize(image.width, image.height)) return;
    TALSGBitmap& bitmap = *canvas.Buffer();
    // Rows are copied one at a time, width * 4 bytes each, because the frame's stride can differ
    // from the canvas rows; the canvas starts as the frame's picture so the character lands over
    // it.
    const size_t rowBytes = static_cast<size_t>(image.width) * 4;
    for (int row = 0; row < image.height; ++row)
        std::memcpy(bitmap.Row(row), image.pixels + static_cast<ptrdiff_t>(row) * image.stride, rowBytes);
    table_.DrawText(canvas, x, y, false, static_cast<int>(SlotIndex(slot)), colour, height, width, character);
    for (int row = 0; row < image.height; ++row)
        std::memcpy(image.pixels + static_cast<ptrdiff_t>(row) * image.stride, bitmap.Row(row), rowBytes);
}

} // namespace tsukimi

#pragma once
// TBitmapFont: pre-rendered palette glyphs in two sets, A for horizontal
// and B for vertical text, each read from a ".of" file. A glyph is copied
// at its cell size or resampled bilinearly to the size asked for, coloured
// by the text colour (multiplied, or added in add mode).
#include "graphics/BitmapFontFile.h"
#include "graphics/TextRun.h"

#include <optional>
#include <string_view>

namespace tsukimi {

class TARGB8888;

class TBitmapFont
{
public:
    // A missing set draws nothing (its characters fall back to font 0).
    TBitmapFont(std::optional<TBitmapFontFile> horizontal, std::optional<TBitmapFontFile> vertical);

    // The first character's advance at the asked size; 0 x 0 when the set
    // has no glyph for it (spaces are measured whatever their locator).
    TTextSize Measure(std::string_view text, int width, bool vertical, int height) const;
    void DrawChars(TARGB8888& bitmap, int x, bool vertical, uint32_t colour, int height, int width,
                   std::string_view text, int y) const;

    const TBitmapFontFile* Set(bool vertical) const;
    // One character code.
    TTextSize MeasureCode(uint32_t code, int width, bool vertical, int height) const;
    void DrawCode(TARGB8888& bitmap, int x, int y, bool vertical, uint32_t colour, int height,
                  int width, uint32_t code) const;

private:
    std::optional<TBitmapFontFile> horizontal_, vertical_;
};

} // namespace tsukimi

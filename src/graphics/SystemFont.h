#pragma once
// TSystemFont: an installed face drawn through the glyph cache in up to 16
// coloured layers (shadows and outlines under the text), each with an
// offset, a weight and a fixed-colour bit, at an oversampling of 1..16.
#include "graphics/SystemFontCache.h"
#include "graphics/TextRun.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace tsukimi {

class TARGB8888;

struct TFontLayer
{
    uint32_t colour = 0; // 0xAARRGGBB; alpha 0: not drawn
    int16_t dx = 0, dy = 0;
    uint8_t weight = 0;      // the face weight is 400 + 100 x weight
    uint8_t fixedColour = 0; // bit 0: own RGB, only the alpha follows the text
};

class TSystemFont
{
public:
    static constexpr int LayerCount = 16;

    TSystemFont() = default;
    // A leading "@" of the face is dropped.
    explicit TSystemFont(std::string_view face);

    const std::string& Face() const { return face_; }
    void SetFace(std::string_view face);

    uint8_t flags = 0; // bit 0 bold, bit 1 italic
    std::array<TFontLayer, LayerCount> layers{};
    bool centre = false;
    int oversampling = 2;

    // The size of the last character of `text`: a space is (width / 2,
    // height) across and (width, height / 2) down the line, a full-width
    // space (width, height); any other the advance of the topmost visible
    // layer's glyph, swapped for vertical text.
    TTextSize Measure(TSystemFontCache& cache, std::string_view text, int width, bool vertical,
                      int height) const;
    // Draws each character of `text` at (x, y) plus the advance so far.
    void DrawChars(TSystemFontCache& cache, TARGB8888& bitmap, int x, bool vertical,
                   uint32_t colour, int height, int width, std::string_view text, int y) const;
    // One character code.
    TTextSize MeasureCode(TSystemFontCache& cache, uint32_t code, int width, bool vertical,
                          int height) const;
    void DrawCode(TSystemFontCache& cache, TARGB8888& bitmap, int x, int y, bool vertical,
                  uint32_t colour, int height, int width, uint32_t code) const;

private:
    TGlyphKey Key(uint32_t code, bool vertical, int layer, int width, int height) const;

    std::string face_;
    // The face's part of the glyph keys, across and down the line.
    TGlyphKey across_, down_;
};

// Blends a coverage mask of colour `colour` into the bitmap with its
// top-left corner at (x, y), clipped to the bitmap: into a transparent
// pixel the colour with alpha a x coverage; otherwise each channel, alpha
// included, moves toward the colour by coverage / 255. Rows of the mask are
// `stride` bytes apart (0: the width).
void BlendCoverage(TARGB8888& bitmap, int x, int y, const uint8_t* mask, int maskWidth,
                   int maskHeight, uint32_t colour, int stride = 0);

} // namespace tsukimi

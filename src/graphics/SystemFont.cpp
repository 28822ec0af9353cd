/*
 * Measures and draws Shift-JIS text in an installed face through TSystemFontCache. Each character
 * code becomes a glyph key built from the face's across or down key plus the layer weight,
 * oversampling, cell size and style bits. DrawCode makes one lookup per visible layer, from layer
 * 0 up, and blends only the glyph's inked rectangle. DrawChars then measures the same code and
 * moves the pen by it.
 */
#include "graphics/SystemFont.h"

#include "graphics/ARGB8888.h"
#include "graphics/CoverageBlend.h"

#include <algorithm>

namespace tsukimi {
namespace {

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

// Per channel (a x b) div 255; with the fixed-colour bit the RGB is the
// layer's own.
uint32_t LayerColour(const TFontLayer& layer, uint32_t text)
{
    // Example: layer 0x80FF0000 with text 0xFF00FF00 gives alpha 0x80 x 0xFF / 255 = 0x80 and red,
    // green and blue 0, so 0x80000000. With the fixed-colour bit the RGB is replaced, giving
    // 0x80FF0000.
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= (Channel(layer.colour, shift) * Channel(text, shift) / 255) << shift;
    if (layer.fixedColour & 1) result = (result & 0xFF000000u) | (layer.colour & 0xFFFFFF);
    return result;
}

} // namespace

void BlendCoverage(TARGB8888& bitmap, int x, int y, const uint8_t* mask, int maskWidth,
                   int maskHeight, uint32_t colour, int stride)
{
    TALSGBitmap* buffer = bitmap.Buffer();
    if (!buffer || !mask) return;
    if (stride <= 0) stride = maskWidth;
    const auto clip = ClipUnscaledCopy(maskWidth, maskHeight, buffer->Width(), buffer->Height(), x,
                                       y, 0, 0, maskWidth, maskHeight);
    if (!clip) return;
    const TKernelLevel level = ActiveKernelLevel();
    bool partial = false;
    for (int row = 0; row < clip->height; ++row) {
        const uint8_t* m = mask + static_cast<size_t>(clip->sourceY + row) * stride + clip->sourceX;
        uint32_t* d = buffer->Row(clip->destinationY + row) + clip->destinationX;
        partial |= BlendCoverageRow(d, m, clip->width, colour, level);
    }
    // Any row whose blend reports true marks the whole bitmap transparent; nothing here ever
    // clears the flag.
    if (partial) buffer->SetTransparent(true);
}

TSystemFont::TSystemFont(std::string_view face)
{
    SetFace(face);
}

void TSystemFont::SetFace(std::string_view face)
{
    // The stored face has no "@". The down key gets one of its own from SetFace, so vertical
    // glyphs are keyed apart from horizontal ones.
    if (!face.empty() && face.front() == '@') face.remove_prefix(1);
    face_ = std::string(face);
    across_.SetFace(face_, false);
    down_.SetFace(face_, true);
}

TGlyphKey TSystemFont::Key(uint32_t code, bool vertical, int layer, int width, int height) const
{
    TGlyphKey key = vertical ? down_ : across_;
    key.vertical = vertical ? 1 : 0;
    // A layer weight of 3 becomes 300 here; Render adds that to 400, giving a face weight of 700.
    key.weight = 100 * layers[static_cast<size_t>(layer)].weight;
    key.oversampling = std::clamp(oversampling, 1, 16);
    key.height = height;
    key.width = width;
    key.code = code;
    key.bold = flags & 1;
    key.italic = (flags >> 1) & 1;
    return key;
}

TTextSize TSystemFont::MeasureCode(TSystemFontCache& cache, uint32_t code, int width, bool vertical,
                                   int height) const
{
    // Spaces never reach the cache: width 24 and height 24 across give (12, 24).
    if (code == 32) return vertical ? TTextSize{width, height / 2} : TTextSize{width / 2, height};
    if (code == FullWidthSpace) return {width, height};
    // The topmost layer whose alpha is not 0 decides the weight used for measuring; when no layer
    // is visible, layer 0 is used.
    int top = LayerCount - 1;
    while (top > 0 && (layers[static_cast<size_t>(top)].colour >> 24) == 0) --top;
    const TGlyph& glyph = cache.Find(Key(code, vertical, top, width, height));
    return vertical ? TTextSize{glyph.advanceY, glyph.advanceX}
                    : TTextSize{glyph.advanceX, glyph.advanceY};
}

TTextSize TSystemFont::Measure(TSystemFontCache& cache, std::string_view text, int width,
                               bool vertical, int height) const
{
    TTextSize size;
    size_t pos = 0;
    while (pos < text.size()) size = MeasureCode(cache, NextCharCode(text, pos), width, vertical, height);
    return size;
}

void TSystemFont::DrawCode(TSystemFontCache& cache, TARGB8888& bitmap, int x, int y, bool vertical,
                           uint32_t colour, int height, int width, uint32_t code) const
{
    if (IsSpaceCode(code)) return;
    for (int i = 0; i < LayerCount; ++i) {
        const TFontLayer& layer = layers[static_cast<size_t>(i)];
        const uint32_t lc = LayerColour(layer, colour);
        // The layer colour's alpha is the product of the layer and text alphas, so either being 0
        // skips the lookup.
        if ((lc >> 24) == 0) continue;
        const TGlyph& glyph = cache.Find(Key(code, vertical, i, width, height));
        int gx = x + layer.dx;
        // Centring applies only across the line: a cell width of 24 and an advance of 20 move the
        // glyph right by 2, and an advance wider than the cell moves nothing.
        if (!vertical && centre) gx += std::max(width - glyph.advanceX, 0) / 2;
        // Only the inked part of the mask.
        if (glyph.inkRight <= glyph.inkLeft) continue;
        const uint8_t* ink = glyph.mask.data() + static_cast<size_t>(glyph.inkTop) * glyph.width + glyph.inkLeft;
        BlendCoverage(bitmap, gx + glyph.inkLeft, y + layer.dy + glyph.inkTop, ink,
                      glyph.inkRight - glyph.inkLeft, glyph.inkBottom - glyph.inkTop, lc, glyph.width);
    }
}

void TSystemFont::DrawChars(TSystemFontCache& cache, TARGB8888& bitmap, int x, bool vertical,
                            uint32_t colour, int height, int width, std::string_view text,
                            int y) const
{
    int64_t advance = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const uint32_t code = NextCharCode(text, pos);
        // The advance is summed in 64 bits and clamped into int range before it is added to the
        // pen position.
        const int cx = vertical ? x : static_cast<int>(std::clamp<int64_t>(x + advance, INT32_MIN, INT32_MAX));
        const int cy = vertical ? static_cast<int>(std::clamp<int64_t>(y + advance, INT32_MIN, INT32_MAX)) : y;
        DrawCode(cache, bitmap, cx, cy, vertical, colour, height, width, code);
        const TTextSize size = MeasureCode(cache, code, width, vertical, height);
        advance += vertical ? size.height : size.width;
    }
}

} // namespace tsukimi

#include "graphics/SystemFont.h"

#include "graphics/ARGB8888.h"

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
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= (Channel(layer.colour, shift) * Channel(text, shift) / 255) << shift;
    if (layer.fixedColour & 1) result = (result & 0xFF000000u) | (layer.colour & 0xFFFFFF);
    return result;
}

int Clamp255(int value)
{
    return value < 0 ? 0 : value > 255 ? 255 : value;
}

} // namespace

void BlendCoverage(TARGB8888& bitmap, int x, int y, const uint8_t* mask, int maskWidth,
                   int maskHeight, uint32_t colour)
{
    TALSGBitmap* buffer = bitmap.Buffer();
    if (!buffer || !mask) return;
    const auto clip = ClipUnscaledCopy(maskWidth, maskHeight, buffer->Width(), buffer->Height(), x,
                                       y, 0, 0, maskWidth, maskHeight);
    if (!clip) return;
    const int la = static_cast<int>(Channel(colour, 24));
    const int lc[4] = {static_cast<int>(Channel(colour, 0)), static_cast<int>(Channel(colour, 8)),
                       static_cast<int>(Channel(colour, 16)), la};
    bool partial = false;
    for (int row = 0; row < clip->height; ++row) {
        const uint8_t* m = mask + static_cast<size_t>(clip->sourceY + row) * maskWidth + clip->sourceX;
        uint32_t* d = buffer->Row(clip->destinationY + row) + clip->destinationX;
        for (int col = 0; col < clip->width; ++col) {
            const int v = m[col];
            if (v == 0) continue;
            const uint32_t p = d[col];
            if ((p >> 24) == 0) {
                const uint32_t alpha = static_cast<uint32_t>(la * (v + (v >> 7))) >> 8;
                d[col] = (colour & 0xFFFFFF) | alpha << 24;
                partial |= alpha < 255;
                continue;
            }
            const int k = (v + (v >> 7)) >> 1;
            uint32_t out = 0;
            for (int c = 0; c < 4; ++c) {
                const int dc = static_cast<int>(Channel(p, 8 * c));
                out |= static_cast<uint32_t>(Clamp255(dc + (((lc[c] - dc) * k) >> 7))) << (8 * c);
            }
            d[col] = out;
            partial |= (out >> 24) < 255;
        }
    }
    if (partial) buffer->SetTransparent(true);
}

TSystemFont::TSystemFont(std::string_view face)
{
    SetFace(face);
}

void TSystemFont::SetFace(std::string_view face)
{
    if (!face.empty() && face.front() == '@') face.remove_prefix(1);
    face_ = std::string(face);
}

TGlyphKey TSystemFont::Key(uint32_t code, bool vertical, int layer, int width, int height) const
{
    TGlyphKey key;
    key.SetFace(face_, vertical);
    key.vertical = vertical ? 1 : 0;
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
    if (code == 32) return vertical ? TTextSize{width, height / 2} : TTextSize{width / 2, height};
    if (code == FullWidthSpace) return {width, height};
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
        if ((lc >> 24) == 0) continue;
        const TGlyph& glyph = cache.Find(Key(code, vertical, i, width, height));
        int gx = x + layer.dx;
        if (!vertical && centre) gx += std::max(width - glyph.advanceX, 0) / 2;
        BlendCoverage(bitmap, gx, y + layer.dy, glyph.mask.data(), glyph.width, glyph.height, lc);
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
        const int cx = vertical ? x : static_cast<int>(std::clamp<int64_t>(x + advance, INT32_MIN, INT32_MAX));
        const int cy = vertical ? static_cast<int>(std::clamp<int64_t>(y + advance, INT32_MIN, INT32_MAX)) : y;
        DrawCode(cache, bitmap, cx, cy, vertical, colour, height, width, code);
        const TTextSize size = MeasureCode(cache, code, width, vertical, height);
        advance += vertical ? size.height : size.width;
    }
}

} // namespace tsukimi

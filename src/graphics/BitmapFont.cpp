/*
 * Measures and draws text with a bitmap font. TableIndex maps each code to a locator that names
 * its cell in the palette pages, and to width and height scales for its advance. DrawCode clips
 * the asked rectangle to the bitmap. It then reads palette indices from the cell, copying them at
 * cell size or resampling them bilinearly otherwise, colours them with the text colour and blends
 * them in. DrawChars draws code after code and moves along x or y by each MeasureCode result.
 */
#include "graphics/BitmapFont.h"

#include "graphics/ARGB8888.h"

#include <algorithm>

namespace tsukimi {
namespace {

constexpr int FixedShift = 10; // 22.10 steps
// Fractional sample positions are cut to 7 bits, so each weight runs 0..127 and WeightOne (128)
// stands for the whole.
constexpr int WeightBits = 7;
constexpr int WeightOne = 1 << WeightBits;

uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

// The glyph colour of a source colour: add mode adds the text's RGB and
// multiplies by its alpha alone; otherwise the text colour multiplies.
uint32_t Colourise(uint32_t g, uint32_t text, bool add)
{
    uint32_t multiplier = text;
    if (add) {
        uint32_t sum = g & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            sum |= std::min<uint32_t>(Channel(g, shift) + Channel(text, shift), 255) << shift;
        g = sum;
        // Add mode keeps the text alpha in the multiplier but sets its RGB to 255, so the summed
        // colour is only scaled by 255/256.
        multiplier = text | 0xFFFFFF;
    }
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= ((Channel(g, shift) * Channel(multiplier, shift)) >> 8) << shift;
    return out;
}

// Into a transparent pixel the glyph colour as it is; otherwise an alpha
// blend by G.A / 255 in which the destination alpha moves toward 255.
uint32_t BlendPixel(uint32_t d, uint32_t g)
{
    // A fully transparent destination takes the glyph colour with its own alpha, unblended.
    if ((d >> 24) == 0) return g;
    // Halving brings the alpha into the 7-bit weight range, and the target alpha of 255 raises the
    // destination alpha on every blend. Glyph alpha 255 gives k 127, which moves a channel of 0
    // toward 200 to (200 x 127) >> 7 = 198.
    const int k = static_cast<int>(g >> 24) >> 1;
    const uint32_t target = g | 0xFF000000u;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int dc = static_cast<int>(Channel(d, shift));
        const int v = dc + (((static_cast<int>(Channel(target, shift)) - dc) * k) >> WeightBits);
        out |= static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
    }
    return out;
}

// Bilinear mix of four colours with 7-bit weights fx, fy.
uint32_t Mix(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, int fx, int fy)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int top = static_cast<int>(Channel(c00, shift)) * (WeightOne - fx) +
                        static_cast<int>(Channel(c10, shift)) * fx;
        const int bottom = static_cast<int>(Channel(c01, shift)) * (WeightOne - fx) +
                           static_cast<int>(Channel(c11, shift)) * fx;
        // The four weights add up to 128 x 128, so a shift of 14 brings the sum back to 0..255.
        out |= static_cast<uint32_t>((top * (WeightOne - fy) + bottom * fy) >> (2 * WeightBits)) << shift;
    }
    return out;
}

} // namespace

TBitmapFont::TBitmapFont(std::optional<TBitmapFontFile> horizontal,
                         std::optional<TBitmapFontFile> vertical)
    : horizontal_(std::move(horizontal)), vertical_(std::move(vertical))
{
}

const TBitmapFontFile* TBitmapFont::Set(bool vertical) const
{
    const auto& set = vertical ? vertical_ : horizontal_;
    return set ? &*set : nullptr;
}

TTextSize TBitmapFont::MeasureCode(uint32_t code, int width, bool vertical, int height) const
{
    const TBitmapFontFile* set = Set(vertical);
    if (!set) return {};
    const size_t index = TBitmapFontFile::TableIndex(code);
    // A space with locator 0 still gets an advance, while DrawCode skips it.
    if (index == 0 || (set->locators[index] == 0 && !IsSpaceCode(code))) return {};
    const int64_t cw = set->cellWidth, ch = set->cellHeight;
    // A scale of 128 keeps the asked size. With cw 24 and scale 64 the result is (24 x 64) >> 7 =
    // 12, so w = width x 12 / 24, half the asked width.
    const int64_t w = int64_t{width} * ((cw * set->widthScales[index]) >> 7) / cw;
    const int64_t h = int64_t{height} * ((ch * set->heightScales[index]) >> 7) / ch;
    return {static_cast<int>(std::clamp<int64_t>(w, INT32_MIN, INT32_MAX)),
            static_cast<int>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX))};
}

TTextSize TBitmapFont::Measure(std::string_view text, int width, bool vertical, int height) const
{
    size_t pos = 0;
    // NextCharCode advances pos, but only the first code is measured.
    return text.empty() ? TTextSize{} : MeasureCode(NextCharCode(text, pos), width, vertical, height);
}

void TBitmapFont::DrawCode(TARGB8888& bitmap, int x, int y, bool vertical, uint32_t colour,
                           int height, int width, uint32_t code) const
{
    const TBitmapFontFile* set = Set(vertical);
    TALSGBitmap* buffer = bitmap.Buffer();
    if (!set || !buffer || IsSpaceCode(code) || (colour >> 24) == 0 || width <= 0 || height <= 0)
        return;
    size_t origin = 0;
    if (!set->CellOrigin(set->locators[TBitmapFontFile::TableIndex(code)], origin)) return;
    const int cw = set->cellWidth, ch = set->cellHeight;
    const bool add = set->addMode != 0;
    // Destination pixels of the asked size, clipped to the bitmap.
    const int64_t left = std::max<int64_t>(0, -int64_t{x}), top = std::max<int64_t>(0, -int64_t{y});
    const int64_t right = std::min<int64_t>(width, int64_t{buffer->Width()} - x);
    const int64_t bottom = std::min<int64_t>(height, int64_t{buffer->Height()} - y);
    if (left >= right || top >= bottom) return;
    const uint8_t* cell = set->pages.data() + origin;
    const size_t row = set->rowLength;
    bool partial = false;
    auto put = [&](int64_t i, int64_t j, uint32_t source) {
        uint32_t& d = buffer->Row(static_cast<int>(y + j))[x + i];
        d = BlendPixel(d, Colourise(source, colour, add));
        partial |= (d >> 24) < 255;
    };
    // At cell size each destination pixel is a single palette index, and index 0 is left undrawn.
    if (width == cw && height == ch) {
        for (int64_t j = top; j < bottom; ++j)
            for (int64_t i = left; i < right; ++i) {
                const uint8_t index = cell[static_cast<size_t>(j) * row + static_cast<size_t>(i)];
                if (index != 0) put(i, j, set->colours[index]);
            }
    } else {
        // The source step per destination pixel, in 22.10 fixed point. When cw 24 is drawn 48 wide
        // the step is 512, so i = 3 lands at sx 1536, giving x0 = 1 and fx = (1536 >> 3) & 127 =
        // 64, halfway to x1.
        const int64_t stepX = (int64_t{cw} << FixedShift) / width;
        const int64_t stepY = (int64_t{ch} << FixedShift) / height;
        for (int64_t j = top; j < bottom; ++j) {
            const int64_t sy = j * stepY;
            // Clamped to the last row so that edge samples repeat the border row.
            const int y0 = static_cast<int>(std::min<int64_t>(sy >> FixedShift, ch - 1));
            const int y1 = std::min(y0 + 1, ch - 1);
            const int fy = static_cast<int>((sy >> (FixedShift - WeightBits)) & (WeightOne - 1));
            for (int64_t i = left; i < right; ++i) {
                const int64_t sx = i * stepX;
                const int x0 = static_cast<int>(std::min<int64_t>(sx >> FixedShift, cw - 1));
                const int x1 = std::min(x0 + 1, cw - 1);
                const int fx = static_cast<int>((sx >> (FixedShift - WeightBits)) & (WeightOne - 1));
                // Because fx and fy stay below 128, b00 always carries some weight.
                const uint8_t b00 = cell[y0 * row + x0], b10 = cell[y0 * row + x1];
                const uint8_t b01 = cell[y1 * row + x0], b11 = cell[y1 * row + x1];
                // Only samples that weigh anything count; all of them empty
                // leaves the pixel alone.
                if (!b00 && !(b10 && fx) && !(b01 && fy) && !(b11 && fx && fy)) continue;
                put(i, j, Mix(set->colours[b00], set->colours[b10], set->colours[b01], set->colours[b11], fx, fy));
            }
        }
    }
    // Only ever sets the flag, so a fully opaque glyph leaves an earlier transparent state
    // unchanged.
    if (partial) buffer->SetTransparent(true);
}

void TBitmapFont::DrawChars(TARGB8888& bitmap, int x, bool vertical, uint32_t colour, int height,
                            int width, std::string_view text, int y) const
{
    int64_t advance = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        const uint32_t code = NextCharCode(text, pos);
        const auto at = [&](int base) {
            // Clamped so that a long run of advances cannot wrap the int position.
            return static_cast<int>(std::clamp<int64_t>(base + advance, INT32_MIN, INT32_MAX));
        };
        DrawCode(bitmap, vertical ? x : at(x), vertical ? at(y) : y, vertical, colour, height, width, code);
        // Codes without a glyph measure 0 x 0 and so add nothing to the advance.
        const TTextSize size = MeasureCode(code, width, vertical, height);
        advance += vertical ? size.height : size.width;
    }
}

} // namespace tsukimi

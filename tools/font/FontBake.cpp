/*
 * Turns a TFontSource into the two bitmap font file images. BakeFont opens a face and runs one
 * TBaker twice, for horizontal and vertical text. For each code, Bake calls Render to rasterise
 * the glyph oversampled and reduce it into coverage_, records its advance as a scale, then calls
 * Store. Store composites the shadow, outline and text over coverage_ and maps each pixel through
 * Index to an entry of the palette PaletteColour builds. Store reads what the latest Render left
 * in coverage_, so each Store must follow its own Render.
 */
#include "FontBake.h"

#include "graphics/GlyphReduce.h"
#include "platform/system/TextCodec.h"

#include <algorithm>
#include <cmath>

namespace tsukimi::fonttool {
namespace {

// 15 blends times 17 opacities make 255 entries after index 0, so every index fits in a byte.
constexpr int AlphaLevels = 17;
constexpr int BlendLevels = 15;
// A page is 16 by 16 cells.
constexpr int CellsPerPage = 256;

struct TRgba
{
    double r = 0, g = 0, b = 0, a = 0; // premultiplied, 0..1
};

// Coverage scales the colour's alpha, and each channel is multiplied by the result; for example
// 0x80FF0000 at coverage 0.5 gives a and r both about 0.251.
TRgba Premultiplied(uint32_t colour, double coverage)
{
    const double a = ((colour >> 24) & 0xFF) / 255.0 * coverage;
    return {((colour >> 16) & 0xFF) / 255.0 * a, ((colour >> 8) & 0xFF) / 255.0 * a,
            (colour & 0xFF) / 255.0 * a, a};
}

// Porter-Duff "over" on premultiplied colours.
TRgba Over(const TRgba& top, const TRgba& under)
{
    const double k = 1 - top.a;
    return {top.r + under.r * k, top.g + under.g * k, top.b + under.b * k, top.a + under.a * k};
}

// The palette entry of blend j and opacity level k (1..17).
uint32_t PaletteColour(uint32_t border, uint32_t text, int j, int k)
{
    // j = 0 is the border colour, j = 14 the text colour, and j = 7 halfway between.
    const double t = double(j) / (BlendLevels - 1);
    uint32_t rgb = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const double from = (border >> shift) & 0xFF, to = (text >> shift) & 0xFF;
        rgb |= static_cast<uint32_t>(std::lround(from + (to - from) * t)) << shift;
    }
    // k = 17 gives alpha 255, and k = 1 gives alpha 15.
    return static_cast<uint32_t>(std::lround(k * 255.0 / AlphaLevels)) << 24 | rgb;
}

class TBaker
{
public:
    TBaker(const TFontSource& source, platform::Fonts& fonts, int face)
        : s_(source), fonts_(fonts), face_(face), w_(source.cellWidth), h_(source.cellHeight)
    {
        // Blends run from this colour toward the text colour: the outline colour if there is an
        // outline, else the shadow colour, else the text colour itself, which makes every blend
        // the same colour.
        border_ = s_.outlineWidth > 0 ? s_.outlineColour : s_.shadow ? s_.shadowColour : s_.colour;
    }

    TBitmapFontFile Bake(bool vertical)
    {
        TBitmapFontFile f;
        f.cellWidth = static_cast<uint16_t>(w_);
        f.cellHeight = static_cast<uint16_t>(h_);
        f.rowLength = static_cast<uint16_t>(16 * w_);
        f.pageHeight = static_cast<uint16_t>(16 * h_);
        f.addMode = s_.addMode ? 1 : 0;
        // Entry 1 + j*17 + (k-1) matches what Index computes.
        for (int j = 0; j < BlendLevels; ++j)
            for (int k = 1; k <= AlphaLevels; ++k)
                f.colours[static_cast<size_t>(1 + j * AlphaLevels + (k - 1))] = PaletteColour(border_, s_.colour, j, k);
        std::vector<uint32_t> drawn;
        for (const uint32_t code : s_.codes)
            if (TBitmapFontFile::TableIndex(code) != 0) drawn.push_back(code);
        // Cell 0 of page 0 stays empty: locator 0 means "no glyph".
        const size_t pages = (drawn.size() + 1 + CellsPerPage - 1) / CellsPerPage;
        if (pages > 255) throw SourceError("too many characters for 255 pages of 256 cells");
        f.pageCount = static_cast<uint8_t>(pages);
        f.pages.assign(pages * f.rowLength * f.pageHeight, 0);
        size_t slot = 1;
        for (const uint32_t code : drawn) {
            const size_t index = TBitmapFontFile::TableIndex(code);
            const int advance = Render(code, vertical);
            // The advance as a fraction of the cell in 128ths: a full cell gives 128 and a half
            // cell 64; the clamp keeps it within a byte.
            const int scale = std::clamp<int>(static_cast<int>(std::lround(advance * 128.0 / (vertical ? h_ : w_))), 0, 255);
            f.widthScales[index] = static_cast<uint8_t>(vertical ? 128 : scale);
            f.heightScales[index] = static_cast<uint8_t>(vertical ? scale : 128);
            // Space and the full-width space 0x8140 keep their scale but get no locator and no
            // cell.
            if (code == 32 || code == 0x8140) continue; // measured, never drawn
            // slot starts at 1; slot 300 gives page 1, cell 44, and so Locator(1, 2, 12).
            const int page = static_cast<int>(slot / CellsPerPage), cell = static_cast<int>(slot % CellsPerPage);
            f.locators[index] = TBitmapFontFile::Locator(page, cell / 16, cell % 16);
            size_t origin = 0;
            // CellOrigin writes the byte offset of the cell's top-left pixel, which Store indexes
            // from.
            f.CellOrigin(f.locators[index], origin);
            Store(f, origin);
            ++slot;
        }
        return f;
    }

private:
    // Renders `code` into coverage_ and returns its advance.
    int Render(uint32_t code, bool vertical)
    {
        const int os = s_.oversampling;
        // The glyph is rasterised at cell size times oversampling into mask_.
        fonts_.Rasterize(face_, code, vertical, s_.weight, w_ * os, h_ * os, true, mask_);
        coverage_.assign(static_cast<size_t>(w_ * h_), 0);
        // If the mask has any other size, coverage_ stays zero and the glyph is stored blank in
        // its cell.
        if (mask_.pixels.size() == static_cast<size_t>(w_ * os * h_ * os))
            ReduceGlyph(mask_.pixels.data(), w_, h_, os, coverage_.data());
        // The integer division truncates, so an advance of 127 at 4x oversampling becomes 31.
        return mask_.advanceX / os;
    }

    double Coverage(const std::vector<uint8_t>& c, int x, int y) const
    {
        // Pixels outside the cell read as empty, so outlines and shadows are cut off at the cell
        // edge.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
        return c[static_cast<size_t>(y * w_ + x)] / 255.0;
    }

    // Composites shadow, outline and text and stores palette indices.
    void Store(TBitmapFontFile& f, size_t origin)
    {
        const int r = s_.outlineWidth;
        std::vector<uint8_t> outline(coverage_.size(), 0);
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                double best = 0;
                // Outline coverage is the largest coverage within a disc of radius r; with r = 0
                // this copies coverage_.
                for (int dy = -r; dy <= r; ++dy)
                    for (int dx = -r; dx <= r; ++dx)
                        if (dx * dx + dy * dy <= r * r) best = std::max(best, Coverage(coverage_, x + dx, y + dy));
                outline[static_cast<size_t>(y * w_ + x)] = static_cast<uint8_t>(std::lround(best * 255));
            }
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                TRgba pixel;
                if (s_.shadow)
                    pixel = Premultiplied(s_.shadowColour, Coverage(r > 0 ? outline : coverage_, x - s_.shadowX, y - s_.shadowY));
                if (r > 0) pixel = Over(Premultiplied(s_.outlineColour, Coverage(outline, x, y)), pixel);
                // Drawn bottom to top: shadow, then outline, then text.
                pixel = Over(Premultiplied(s_.colour, Coverage(coverage_, x, y)), pixel);
                f.pages[origin + static_cast<size_t>(y) * f.rowLength + static_cast<size_t>(x)] = Index(pixel);
            }
    }

    uint8_t Index(const TRgba& p) const
    {
        // Alpha is quantised to 0..17, and anything under 1/34 becomes the empty index 0.
        const int k = static_cast<int>(std::lround(p.a * AlphaLevels));
        if (k < 1) return 0;
        // Where the colour lies between the border colour and the text's.
        const double rgb[3] = {p.r / p.a, p.g / p.a, p.b / p.a};
        double along = 0, length = 0;
        for (int c = 0; c < 3; ++c) {
            const int shift = 16 - 8 * c;
            const double from = ((border_ >> shift) & 0xFF) / 255.0, to = ((s_.colour >> shift) & 0xFF) / 255.0;
            // Projects the unpremultiplied colour onto the line from the border colour to the text
            // colour.
            along += (rgb[c] - from) * (to - from);
            length += (to - from) * (to - from);
        }
        // When the two colours are equal, the length is zero and the text end is used. An opaque
        // text pixel gives k = 17 and j = 14, so index 1 + 238 + 16 = 255.
        const double t = length > 0 ? std::clamp(along / length, 0.0, 1.0) : 1.0;
        const int j = static_cast<int>(std::lround(t * (BlendLevels - 1)));
        return static_cast<uint8_t>(1 + j * AlphaLevels + (std::min(k, AlphaLevels) - 1));
    }

    const TFontSource& s_;
    platform::Fonts& fonts_;
    int face_;
    int w_, h_;
    uint32_t border_ = 0;
    // mask_ and coverage_ are scratch buffers reused for every character.
    platform::GlyphMask mask_;
    std::vector<uint8_t> coverage_;
};

} // namespace

TBakedFont BakeFont(const TFontSource& source, platform::Fonts& fonts)
{
    int face = -1;
    if (!source.file.empty()) {
        face = fonts.OpenFontFile(source.file.string());
        if (face < 0) throw SourceError(source.file.string() + ": not a font file FreeType can read");
    } else {
        // With no file, the family name is converted to Shift-JIS before the face is looked up.
        face = fonts.OpenFace(platform::Utf8ToSjis(source.family));
    }
    TBaker baker(source, fonts, face);
    // The same baker and face serve both passes, and each pass builds its own file.
    return {baker.Bake(false), baker.Bake(true)};
}

} // namespace tsukimi::fonttool

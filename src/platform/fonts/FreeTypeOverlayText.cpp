/*
 * Draws a line of Shift-JIS text into a 32-bit frame. The text is converted to code points and
 * measured with cached FreeType glyphs. A background box of that width and `pixelSize` height is
 * filled, then each glyph's gray coverage is blended onto it. Glyphs are rendered once per pixel
 * size and code point and kept in `glyphs_`. ASCII comes from the separate face when it opened,
 * else from the main face. Each face remembers the size last set, so FreeType is only asked again
 * when the size changes. Without a main face only the box is drawn, half the pixel size wide per
 * byte.
 */
#include "platform/fonts/FreeTypeOverlayText.h"

#include "platform/system/TextCodec.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>

namespace tsukimi::platform {
namespace {

// Once cached coverage plus Glyph records reach 8 MiB, the next cache miss drops the whole cache.
constexpr size_t kMaxCachedBytes = size_t{8} << 20;
// A line longer than this is cut; it could never fit a frame anyway.
constexpr size_t kMaxCharacters = 4096;

// Mixes each of the four 8-bit channels, alpha included, as (under·(255−alpha) + over·alpha) /
// 255, rounded to nearest. For example, under 0 and over 255 at alpha 128 gives (0 + 32640 + 127)
// / 255 = 128.
uint32_t Blend(uint32_t under, uint32_t over, unsigned alpha)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const unsigned a = (under >> shift) & 0xFF;
        const unsigned b = (over >> shift) & 0xFF;
        const unsigned mixed = (a * (255 - alpha) + b * alpha + 127) / 255;
        result |= mixed << shift;
    }
    return result;
}

// Clamps the half-open box [left, right) × [top, bottom) to the frame. An inverted or off-frame
// box fills nothing: the count is held at zero or the row loop never runs.
void FillBox(MutableFrame frame, int left, int top, int right, int bottom, uint32_t colour)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, frame.width);
    bottom = std::min(bottom, frame.height);
    for (int y = top; y < bottom; ++y)
        std::fill_n(frame.pixels + static_cast<size_t>(y) * frame.stride + left,
                    std::max(right - left, 0), colour);
}

} // namespace

// The ASCII face is only tried once the main face has opened. Each failed open resets its pointer
// to null, so HasFont and the destructor treat it as absent.
FreeTypeOverlayText::FreeTypeOverlayText(const std::string& fontFile, int faceIndex,
                                         const std::string& asciiFile, int asciiIndex)
{
    if (fontFile.empty() || FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
        return;
    }
    if (FT_New_Face(library_, fontFile.c_str(), faceIndex, &face_.face) != 0) face_.face = nullptr;
    if (face_.face && !asciiFile.empty() &&
        FT_New_Face(library_, asciiFile.c_str(), asciiIndex, &ascii_.face) != 0)
        ascii_.face = nullptr;
}

// Faces are released before the library that created them.
FreeTypeOverlayText::~FreeTypeOverlayText()
{
    if (ascii_.face) FT_Done_Face(ascii_.face);
    if (face_.face) FT_Done_Face(face_.face);
    if (library_) FT_Done_FreeType(library_);
}

// On a failed FT_Set_Pixel_Sizes, `sizeSet` keeps its old value. The result is then false, and the
// next call tries again.
bool FreeTypeOverlayText::SetSize(Face& face, int pixelSize)
{
    if (face.sizeSet != pixelSize && FT_Set_Pixel_Sizes(face.face, 0, pixelSize) == 0)
        face.sizeSet = pixelSize;
    return face.sizeSet == pixelSize;
}

FreeTypeOverlayText::Face& FreeTypeOverlayText::FaceFor(uint32_t codePoint)
{
    return codePoint < 0x80 && ascii_.face ? ascii_ : face_;
}

const FreeTypeOverlayText::Glyph& FreeTypeOverlayText::GlyphFor(uint32_t codePoint, int pixelSize)
{
    // The pixel size goes in the upper 32 bits and the code point in the lower 32. For example,
    // size 16 and 'A' give 0x0000001000000041.
    const uint64_t key = (static_cast<uint64_t>(pixelSize) << 32) | codePoint;
    if (const auto found = glyphs_.find(key); found != glyphs_.end()) return found->second;
    // The cache is cleared before the new entry is inserted. This keeps the reference returned
    // below valid until the next call.
    if (cachedBytes_ >= kMaxCachedBytes) {
        glyphs_.clear();
        cachedBytes_ = 0;
    }
    Glyph& glyph = glyphs_[key];
    Face& face = FaceFor(codePoint);
    // A glyph that cannot be loaded still gets a cached entry with no bitmap and an advance of
    // half the pixel size, so it is not retried.
    if (!SetSize(face, pixelSize) || FT_Load_Char(face.face, codePoint, FT_LOAD_RENDER) != 0) {
        glyph.advance = pixelSize / 2;
        return glyph;
    }
    const FT_GlyphSlot slot = face.face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    // The advance is in 26.6 fixed point; shifting by 6 truncates it to whole pixels.
    glyph.advance = static_cast<int>(slot->advance.x >> 6);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    // Only 8-bit gray bitmaps are copied. Any other mode leaves width and height at zero, so the
    // glyph advances but draws nothing.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) return glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
    cachedBytes_ += glyph.coverage.size() + sizeof(Glyph);
    // Bitmap rows lie `pitch` bytes apart, which can differ from the width. Coverage is stored
    // packed at `width` bytes per row.
    for (int row = 0; row < glyph.height; ++row)
        std::copy_n(bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, glyph.width,
                    glyph.coverage.begin() + static_cast<ptrdiff_t>(row) * glyph.width);
    return glyph;
}

int FreeTypeOverlayText::Draw(MutableFrame frame, int x, int y, std::string_view sjis,
                              int pixelSize, uint32_t foreground, uint32_t background)
{
    // A non-positive size or empty text draws nothing and returns 0. Sizes above kMaxPixelSize
    // (256) are capped.
    if (pixelSize <= 0 || sjis.empty()) return 0;
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    // Far-off positions draw nothing (and keep the box arithmetic in range).
    constexpr int kFar = 1 << 24;
    const bool canDraw = frame.pixels != nullptr && frame.width > 0 && frame.height > 0 &&
                         frame.stride >= frame.width && x > -kFar && x < kFar && y > -kFar &&
                         y < kFar;
    // The byte count is capped at 65536, so the width stays within int: 65536 × 128 = 8,388,608.
    if (face_.face == nullptr) {
        const int width =
            static_cast<int>(std::min<size_t>(sjis.size(), 1 << 16)) * (pixelSize / 2);
        if (canDraw) FillBox(frame, x, y, x + width, y + pixelSize, background);
        return width;
    }

    std::vector<uint32_t> text = Utf8CodePoints(SjisToUtf8(sjis));
    if (text.size() > kMaxCharacters) text.resize(kMaxCharacters);
    int width = 0;
    // The full width is measured first because the background box must be filled before any glyph
    // is blended over it.
    for (const uint32_t c : text)
        width += GlyphFor(c, pixelSize).advance;
    if (!canDraw) return width;
    FillBox(frame, x, y, x + width, y + pixelSize, background);
    // Metrics always come from the main face, even when ASCII glyphs were loaded from the other
    // face.
    if (!SetSize(face_, pixelSize)) return width;

    // Baseline so that the ascender and descender share the box.
    const FT_Size_Metrics& metrics = face_.face->size->metrics;
    const int ascender = static_cast<int>(metrics.ascender >> 6);
    const int descender = static_cast<int>(-metrics.descender >> 6);
    // Centres the ascender-plus-descender height in the box. For example, size 16 with ascender 14
    // and descender 4 gives extra −2 and a baseline at y + 13.
    const int extra = pixelSize - (ascender + descender);
    const int baseline = y + ascender + extra / 2;
    int pen = x;
    for (const uint32_t c : text) {
        const Glyph& glyph = GlyphFor(c, pixelSize);
        for (int row = 0; row < glyph.height; ++row) {
            const int py = baseline - glyph.top + row;
            // Rows outside either the box or the frame are skipped.
            if (py < y || py >= y + pixelSize || py < 0 || py >= frame.height) continue;
            uint32_t* line = frame.pixels + static_cast<size_t>(py) * frame.stride;
            for (int col = 0; col < glyph.width; ++col) {
                const int px = pen + glyph.left + col;
                // Columns outside either the measured box [x, x+width) or the frame are skipped.
                if (px < x || px >= x + width || px < 0 || px >= frame.width) continue;
                const unsigned alpha = glyph.coverage[static_cast<size_t>(row) * glyph.width + col];
                if (alpha != 0) line[px] = Blend(line[px], foreground, alpha);
            }
        }
        // The pen moves by the cached advance whether or not any pixels were drawn.
        pen += glyph.advance;
    }
    return width;
}

} // namespace tsukimi::platform

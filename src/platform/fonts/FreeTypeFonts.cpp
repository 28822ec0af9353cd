/*
 * Draws the engine's Shift-JIS characters with FreeType, using faces found through fontconfig.
 * OpenFace maps a name to a handle in faces_, and each handle names an entry of files_, which
 * holds one opened face per file and index together with its metrics, current size and HarfBuzz
 * font. Rasterize converts the code to Unicode and looks for the glyph in the handle's file, then
 * in a sorted fallback list of Japanese faces. It then picks a vertical alternate when needed and
 * sets the size only when it changes, and Draw copies the one-bit bitmap into the mask, upright or
 * turned. Ready must succeed before any file is opened.
 */
#include "platform/fonts/FreeTypeFonts.h"

#include "platform/fonts/FontMatch.h"
#include "platform/system/TextCodec.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace tsukimi::platform {
namespace {

// FreeType refuses pixel sizes above 16 bits; larger cells are only measured.
constexpr double MaxPixelSize = 32767.0;
// This character's design advance measures a face's half-width advance.
constexpr uint32_t HalfWidthKatakanaA = 0xFF71;

// Gives an empty string when the object is missing or null.
std::string PatternString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

// Case is ignored only for ASCII letters; bytes above 0x7F must match exactly, so "ms gothic"
// equals "MS Gothic" but full-width spellings must match byte for byte.
bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Copies a one-bit FreeType bitmap into the mask: bitmap pixel (bx, by)
// lands on place(bx, by); the ink rectangle grows around what lands.
template <typename Place>
void CopyMono(const FT_Bitmap& bitmap, GlyphMask& out, Place place)
{
    for (unsigned by = 0; by < bitmap.rows; ++by) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(by) * bitmap.pitch;
        for (unsigned bx = 0; bx < bitmap.width; ++bx) {
            // With bx |= 7, the loop's ++bx moves to the next byte's first pixel, for example from
            // 8 to 15 and then to 16.
            if (row[bx >> 3] == 0) {
                bx |= 7; // the whole byte is clear
                continue;
            }
            // Bit 7 is the first pixel, so pixel bx = 10 is bit 0x20 of byte 1.
            if ((row[bx >> 3] & (0x80 >> (bx & 7))) == 0) continue;
            int x = 0, y = 0;
            place(static_cast<int>(bx), static_cast<int>(by), x, y);
            // Pixels placed outside the mask are dropped.
            if (x < 0 || y < 0 || x >= out.width || y >= out.height) continue;
            out.pixels[static_cast<size_t>(y) * out.width + x] = 255;
            // inkRight <= inkLeft means the rectangle is still empty, so the first pixel starts
            // it. This relies on the ink fields being zeroed first, which Rasterize does.
            if (out.inkRight <= out.inkLeft) {
                out.inkLeft = x, out.inkTop = y, out.inkRight = x + 1, out.inkBottom = y + 1;
            } else {
                out.inkLeft = std::min(out.inkLeft, x), out.inkRight = std::max(out.inkRight, x + 1);
                out.inkTop = std::min(out.inkTop, y), out.inkBottom = std::max(out.inkBottom, y + 1);
            }
        }
    }
}

// Each bit of a byte (the first pixel in bit 7) as a byte of 0 or 255.
const std::array<uint64_t, 256>& ExpandedBits()
{
    // Bit k, counted from bit 7, becomes byte k of the value: byte 0x80 gives 0xFF in the lowest
    // byte only, and 0xFF gives all eight bytes set.
    static const std::array<uint64_t, 256> table = [] {
        std::array<uint64_t, 256> t{};
        for (unsigned byte = 0; byte < 256; ++byte)
            for (unsigned bit = 0; bit < 8; ++bit)
                if (byte & (0x80u >> bit)) t[byte] |= uint64_t{0xFF} << (8 * bit);
        return t;
    }();
    return table;
}

// The same unturned, with the bitmap's top-left pixel at (left, top): a
// whole byte (eight pixels) at a time.
void CopyMonoAt(const FT_Bitmap& bitmap, GlyphMask& out, int left, int top)
{
    // The bitmap is clipped to the mask; if nothing of it lands on the mask, the mask and ink stay
    // as they were.
    const int x0 = std::max(left, 0), x1 = std::min<int>(left + static_cast<int>(bitmap.width), out.width);
    const int y0 = std::max(top, 0), y1 = std::min<int>(top + static_cast<int>(bitmap.rows), out.height);
    if (x0 >= x1 || y0 >= y1) return;
    // The ink rectangle is the clipped bitmap box. It may hold clear pixels, but nothing outside
    // it is drawn. out.pixels must already be sized, which holds only when drawing.
    out.inkLeft = x0, out.inkTop = y0, out.inkRight = x1, out.inkBottom = y1;
    const std::array<uint64_t, 256>& expand = ExpandedBits();
    for (int y = y0; y < y1; ++y) {
        const unsigned char* row = bitmap.buffer + static_cast<ptrdiff_t>(y - top) * bitmap.pitch;
        uint8_t* to = out.pixels.data() + static_cast<size_t>(y) * out.width;
        for (int x = x0; x < x1;) {
            const int bx = x - left;
            // Bitmap pixels before a byte boundary are copied one at a time: with left = -3, x0 =
            // 0 starts at bx = 3, bits 3 to 7 go singly, and bx = 8 then takes a whole byte.
            if ((bx & 7) != 0) {
                if (row[bx >> 3] & (0x80 >> (bx & 7))) to[x] = 255;
                ++x;
                continue;
            }
            const unsigned char bits = row[bx >> 3];
            // n stops at the clipped right edge, so bits of the last byte beyond x1 are ignored. A
            // clear byte is skipped because the mask is already zero.
            const int n = std::min(8, x1 - x);
            if (bits != 0) {
                const uint64_t eight = expand[bits];
                std::memcpy(to + x, &eight, static_cast<size_t>(n)); // little-endian: byte 0 first
            }
            x += n;
        }
    }
}

} // namespace

FreeTypeFonts::FreeTypeFonts() = default;

// The library and fontconfig's font list, made when first needed (the list
// takes a moment to build).
bool FreeTypeFonts::Ready()
{
    // The set-up is tried only once; a failure is remembered, and Ready keeps returning false.
    if (!started_) {
        started_ = true;
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
        config_ = FcInitLoadConfigAndFonts();
    }
    return library_ && config_;
}

// Each shaper is destroyed before its face; hb_ft_font_create_referenced keeps its own reference
// to the face. The library goes last because the faces belong to it.
FreeTypeFonts::~FreeTypeFonts()
{
    for (FontFile& file : files_) {
        if (file.shaper) hb_font_destroy(file.shaper);
        if (file.face) FT_Done_Face(file.face);
    }
    if (library_) FT_Done_FreeType(library_);
    if (config_) FcConfigDestroy(config_);
}

std::vector<InstalledFace> FreeTypeFonts::Families()
{
    return InstalledJapaneseFaces();
}

// Fixed face names, in full-width and ASCII spellings, map to the families in the table. The name
// in the last test maps to one of two families, depending on notoInstalled. An empty result tells
// the caller to use the name as it is.
std::string FreeTypeFonts::MappedFamily(std::string_view name, bool notoInstalled)
{
    struct Entry
    {
        std::string_view name, family;
    };
    static constexpr Entry Table[] = {
        {"ＭＳ ゴシック", "IPAGothic"},   {"MS Gothic", "IPAGothic"},
        {"ＭＳ Ｐゴシック", "IPAPGothic"}, {"MS PGothic", "IPAPGothic"},
        {"MS UI Gothic", "IPAPGothic"},   {"ＭＳ 明朝", "IPAMincho"},
        {"MS Mincho", "IPAMincho"},       {"ＭＳ Ｐ明朝", "IPAPMincho"},
        {"MS PMincho", "IPAPMincho"},
    };
    for (const Entry& entry : Table)
        if (SameName(name, entry.name)) return std::string(entry.family);
    if (SameName(name, "メイリオ") || SameName(name, "Meiryo"))
        return notoInstalled ? "Noto Sans CJK JP" : "IPAPGothic";
    return {};
}

// Names are compared byte for byte after the "@" is removed. A name with no usable file still gets
// a handle with file -1, and Rasterize then draws from the fallback list only.
int FreeTypeFonts::OpenFace(std::string_view name)
{
    if (!name.empty() && name.front() == '@') name.remove_prefix(1);
    for (size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].name == name) return static_cast<int>(i);
    NamedFace named{std::string(name), -1};
    if (Ready()) {
        const std::string utf8 = SjisToUtf8(name);
        // The family test counts only when the match has exactly that family name, so a substitute
        // face does not count.
        const bool noto = MatchJapaneseFace(config_, "Noto Sans CJK JP").family == "Noto Sans CJK JP";
        std::string family = MappedFamily(utf8, noto);
        if (family.empty()) family = utf8;
        FaceMatch match = MatchJapaneseFace(config_, family);
        // An unknown name falls back to any Japanese face fontconfig picks.
        if (match.path.empty()) match = MatchJapaneseFace(config_, {});
        if (!match.path.empty()) named.file = FileFor(match.path, match.index);
    }
    faces_.push_back(std::move(named));
    return static_cast<int>(faces_.size()) - 1;
}

// Opens only the file's first face. Files are shared through FileFor, so a file already opened for
// a named face is reused.
int FreeTypeFonts::OpenFontFile(const std::string& path)
{
    if (!Ready()) return -1;
    const int file = FileFor(path, 0);
    if (file < 0) return -1;
    faces_.push_back({"\n" + path, file}); // no face name starts with a line break
    return static_cast<int>(faces_.size()) - 1;
}

// Codes above 0xFFFF give 0, which Rasterize treats as no character. The 65536-entry table is
// filled lazily, so each code is converted at most once.
uint32_t FreeTypeFonts::CodePoint(uint32_t code)
{
    if (code > 0xFFFF) return 0;
    if (unicode_.empty()) unicode_.assign(0x10000, UnknownCodePoint);
    uint32_t& point = unicode_[code];
    if (point == UnknownCodePoint) point = SjisCharToUnicode(code);
    return point;
}

// Returns empty for an out-of-range handle or for a face with no file.
std::string FreeTypeFonts::FaceFile(int face)
{
    if (face < 0 || static_cast<size_t>(face) >= faces_.size()) return {};
    const int file = faces_[static_cast<size_t>(face)].file;
    return file < 0 ? std::string{} : files_[static_cast<size_t>(file)].path;
}

// One entry per path and index pair. A file that fails to open is not stored, so a later call
// tries it again and returns -1 again if it still fails.
int FreeTypeFonts::FileFor(const std::string& path, int index)
{
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i].path == path && files_[i].index == index) return static_cast<int>(i);
    FontFile file;
    file.path = path;
    file.index = index;
    if (!Open(file)) return -1;
    files_.push_back(std::move(file));
    return static_cast<int>(files_.size()) - 1;
}

bool FreeTypeFonts::Open(FontFile& file)
{
    if (!library_ || FT_New_Face(library_, file.path.c_str(), file.index, &file.face) != 0) {
        file.face = nullptr;
        return false;
    }
    FT_Face face = file.face;
    file.unitsPerEm = std::max<int>(face->units_per_EM, 1);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    // The OS/2 ascent and descent are used when their sum is positive; otherwise the face's
    // ascender and descender are used, with at least 1 for the ascent.
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        file.winAscent = os2->usWinAscent;
        file.winDescent = os2->usWinDescent;
    } else {
        file.winAscent = std::max<int>(face->ascender, 1);
        file.winDescent = std::max<int>(-face->descender, 0);
    }
    // The default is half an em, for example 500 for 1000 units per em. It is replaced by this
    // character's design advance when the face has the character.
    file.halfAdvance = file.unitsPerEm / 2;
    const FT_UInt reference = FT_Get_Char_Index(face, HalfWidthKatakanaA);
    if (reference != 0 && FT_Load_Glyph(face, reference, FT_LOAD_NO_SCALE) == 0 &&
        face->glyph->advance.x > 0)
        file.halfAdvance = static_cast<int>(face->glyph->advance.x);
    file.shaper = hb_ft_font_create_referenced(face);
    return true;
}

// The handle's own file is tried first and is not cached. Misses go through located_, which caches
// failures as well as finds.
FreeTypeFonts::Located FreeTypeFonts::Locate(int file, uint32_t codePoint)
{
    if (file >= 0) {
        const FT_UInt glyph = FT_Get_Char_Index(files_[static_cast<size_t>(file)].face, codePoint);
        if (glyph != 0) return {file, glyph};
    }
    // The file goes in the high 32 bits, with -1 as 0xFFFFFFFF: file 2 and code point 0x3042 give
    // the key 0x0000000200003042.
    const uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(file)) << 32) | codePoint;
    if (const auto found = located_.find(key); found != located_.end()) return found->second;
    // The fallback list is built once, on the first miss, from every installed face that lists
    // Japanese.
    if (!fallbackListed_ && config_) {
        fallbackListed_ = true;
        std::vector<std::pair<std::string, FaceMatch>> candidates;
        FcPattern* pattern = FcPatternCreate();
        FcLangSet* languages = FcLangSetCreate();
        FcLangSetAdd(languages, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddLangSet(pattern, FC_LANG, languages);
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
        if (FcFontSet* set = FcFontList(config_, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FaceMatch m;
                m.path = PatternString(set->fonts[i], FC_FILE);
                m.family = PatternString(set->fonts[i], FC_FAMILY);
                if (FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &m.index) != FcResultMatch)
                    m.index = 0;
                // The sort key is the family, then a line break, then the path, so candidates sort
                // by family first and then by path.
                if (!m.path.empty()) candidates.emplace_back(m.family + "\n" + m.path, m);
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcLangSetDestroy(languages);
        FcPatternDestroy(pattern);
        // In family order, so the first face that has a character is the same
        // on every run.
        std::sort(candidates.begin(), candidates.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [order, m] : candidates) {
            const int index = FileFor(m.path, m.index);
            // Files that fail to open are skipped, and a file reached twice is kept once.
            if (index >= 0 && std::find(fallback_.begin(), fallback_.end(), index) == fallback_.end())
                fallback_.push_back(index);
        }
    }
    // If no fallback face has the character, result stays default-constructed and is cached as
    // well.
    Located result;
    for (const int candidate : fallback_) {
        const FT_UInt glyph = FT_Get_Char_Index(files_[static_cast<size_t>(candidate)].face, codePoint);
        if (glyph != 0) {
            result = {candidate, glyph};
            break;
        }
    }
    located_[key] = result;
    return result;
}

// Shapes the single code point top to bottom with the vert and vrt2 features. The shaped glyph is
// used only when shaping gives exactly one non-zero glyph; otherwise the horizontal one is kept.
// Each result is cached per file.
uint32_t FreeTypeFonts::VerticalGlyph(FontFile& file, uint32_t codePoint, uint32_t glyph)
{
    if (!file.shaper) return glyph;
    if (const auto found = file.verticalGlyphs.find(codePoint); found != file.verticalGlyphs.end())
        return found->second;
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_codepoints(buffer, &codePoint, 1, 0, 1);
    hb_buffer_guess_segment_properties(buffer);
    hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
    hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
    hb_feature_t features[2];
    hb_feature_from_string("vert", -1, &features[0]);
    hb_feature_from_string("vrt2", -1, &features[1]);
    hb_shape(file.shaper, buffer, features, 2);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    uint32_t shaped = count == 1 && info[0].codepoint != 0 ? info[0].codepoint : glyph;
    hb_buffer_destroy(buffer);
    file.verticalGlyphs.emplace(codePoint, shaped);
    return shaped;
}

void FreeTypeFonts::Rasterize(int face, uint32_t code, bool vertical, int weight, int width,
                              int height, bool draw, GlyphMask& out)
{
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.pixels.clear();
    if (draw) out.pixels.assign(static_cast<size_t>(out.width) * out.height, 0);
    out.inkLeft = out.inkTop = out.inkRight = out.inkBottom = 0;
    // One-byte codes are half-width. An undrawable character still advances by its width class:
    // width / 2 or width.
    const bool halfWidth = code < 0x100;
    // What the system draws for a character no face has: nothing, advancing
    // by its width class.
    out.advanceX = halfWidth ? out.width / 2 : out.width;
    out.advanceY = out.height;
    // A zero-sized cell draws and measures nothing beyond the default advances.
    if (out.width == 0 || out.height == 0) return;
    // An invalid handle gives file -1, so only the fallback list is searched.
    const int own = face >= 0 && static_cast<size_t>(face) < faces_.size()
                        ? faces_[static_cast<size_t>(face)].file
                        : -1;
    const uint32_t codePoint = CodePoint(code);
    if (codePoint == 0) return;
    const Located located = Locate(own, codePoint);
    if (located.file < 0) return;
    FontFile& file = files_[static_cast<size_t>(located.file)];
    uint32_t glyph = located.glyph;
    // Only full-width characters take vertical alternates; Draw turns half-width ones instead.
    if (vertical && !halfWidth) glyph = VerticalGlyph(file, codePoint, glyph);

    // The em sizes make ascent plus descent fill the cell height and make the half-width advance
    // equal width / 2. With height and width 24, 1000 units per em, a 1000-unit win sum and
    // halfAdvance 500, both come to 24.
    const double ySize = double(out.height) * file.unitsPerEm / (file.winAscent + file.winDescent);
    const double xSize = double(out.width) / 2.0 * file.unitsPerEm / file.halfAdvance;
    // When only measuring, or when the size is too big to set, the advance is scaled from the
    // design units: 1000 units at xSize 24 and 1000 units per em gives 24. If loading fails, the
    // width-class advance stays.
    if (!draw || ySize > MaxPixelSize || xSize > MaxPixelSize) {
        // Measured from the design: no size is set and nothing is drawn.
        if (FT_Load_Glyph(file.face, glyph, FT_LOAD_NO_SCALE) == 0)
            out.advanceX = static_cast<int>(
                std::lround(double(file.face->glyph->advance.x) * xSize / file.unitsPerEm));
        return;
    }
    // Setting a size runs the face's hinting set-up: only when it changes.
    const long x26 = std::max<long>(std::lround(xSize * 64), 1), y26 = std::max<long>(std::lround(ySize * 64), 1);
    if (x26 != file.sizeX || y26 != file.sizeY) {
        // The stored size is cleared first, so a failed set is tried again on the next call
        // instead of being taken as current.
        file.sizeX = file.sizeY = 0;
        // At 72 dpi one point is one pixel, so the 26.6 values are pixel sizes.
        if (FT_Set_Char_Size(file.face, x26, y26, 72, 72) != 0) return;
        file.sizeX = x26;
        file.sizeY = y26;
    }
    Draw(file, glyph, vertical, halfWidth, weight, out);
}

void FreeTypeFonts::Draw(FontFile& file, uint32_t glyph, bool vertical, bool halfWidth, int weight,
                         GlyphMask& out)
{
    FT_Face face = file.face;
    // Embedded bitmaps are ignored and hinting targets one-bit output, so the result always comes
    // from the outline.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0) return;
    FT_GlyphSlot slot = face->glyph;
    // Weights of 600 and above are emboldened synthetically.
    if (weight >= 600) FT_GlyphSlot_Embolden(slot);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return;
    // The advance is rounded from 26.6 units to whole pixels.
    const int advance = static_cast<int>((slot->advance.x + 32) >> 6);
    out.advanceX = advance;
    const int cell = out.height;
    // The baseline divides the cell in the ascent-to-descent ratio: a cell of 24 with 880 and 120
    // gives round(21.12) = 21.
    const int baseline =
        static_cast<int>(std::lround(double(cell) * file.winAscent / (file.winAscent + file.winDescent)));
    // Bitmap pixel (bx, by) in the horizontal cell.
    const int left = slot->bitmap_left, top = baseline - slot->bitmap_top;
    if (!vertical) {
        CopyMonoAt(slot->bitmap, out, left, top);
    } else if (halfWidth) {
        // Turned a quarter clockwise with the line: the cell's top edge on
        // the right at x = width.
        const int right = out.width - 1;
        // The bitmap's top row lands farthest right: with width 24 and top 5, row 0 goes to x =
        // 18, and its columns run down from y = left.
        CopyMono(slot->bitmap, out, [&](int bx, int by, int& x, int& y) {
            x = right - (top + by);
            y = left + bx;
        });
    } else {
        // Upright, centred in the turned cell (cell-height wide, advance high).
        const int dx = out.width - cell + (cell - advance) / 2, dy = (advance - cell) / 2;
        CopyMono(slot->bitmap, out, [&](int bx, int by, int& x, int& y) {
            x = dx + left + bx;
            y = dy + top + by;
        });
    }
}

std::unique_ptr<Fonts> CreateSystemFonts()
{
    return std::make_unique<FreeTypeFonts>();
}

} // namespace tsukimi::platform

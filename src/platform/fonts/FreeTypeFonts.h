#pragma once
// The system fonts over FreeType and fontconfig: faces by name (a fixed
// table for the usual Japanese Windows faces, then fontconfig's best
// Japanese match), glyphs rendered two-level at the asked size, vertical
// alternates through HarfBuzz, and a fallback face for characters the chosen
// face lacks.
#include "platform/fonts/Fonts.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;
struct _FcConfig;

namespace tsukimi::platform {

class FreeTypeFonts final : public Fonts
{
public:
    FreeTypeFonts();
    ~FreeTypeFonts() override;
    FreeTypeFonts(const FreeTypeFonts&) = delete;
    FreeTypeFonts& operator=(const FreeTypeFonts&) = delete;

    std::vector<InstalledFace> Families() override;
    int OpenFace(std::string_view name) override;
    int OpenFontFile(const std::string& path) override;
    void Rasterize(int face, uint32_t code, bool vertical, int weight, int width, int height,
                   bool draw, GlyphMask& out) override;
    std::string FaceFile(int face) override;

    // The family a face name maps to before fontconfig is asked (UTF-8);
    // empty for a name outside the fixed table.
    static std::string MappedFamily(std::string_view utf8Name, bool notoInstalled);

private:
    struct FontFile
    {
        std::string path;
        int index = 0;
        FT_FaceRec_* face = nullptr;
        hb_font_t* shaper = nullptr;
        // Metrics in font units: the cell is winAscent + winDescent high and
        // a half-width character advances halfAdvance.
        int unitsPerEm = 1000, winAscent = 800, winDescent = 200, halfAdvance = 500;
        std::unordered_map<uint32_t, uint32_t> verticalGlyphs;
        long sizeX = 0, sizeY = 0; // the char size last set (26.6)
    };
    struct Located
    {
        int file = -1;
        uint32_t glyph = 0;
    };

    bool Ready();
    // The code point of a Shift-JIS code, converted once and remembered.
    uint32_t CodePoint(uint32_t code);
    int FileFor(const std::string& path, int index);
    bool Open(FontFile& file);
    // The file and glyph that draw `codePoint` for a face, the face's own
    // first, then the fallback faces'.
    Located Locate(int file, uint32_t codePoint);
    uint32_t VerticalGlyph(FontFile& file, uint32_t codePoint, uint32_t glyph);
    void Draw(FontFile& file, uint32_t glyph, bool vertical, bool halfWidth, int weight,
              GlyphMask& out);

    bool started_ = false;
    FT_LibraryRec_* library_ = nullptr;
    _FcConfig* config_ = nullptr;
    std::vector<FontFile> files_;
    struct NamedFace
    {
        std::string name; // Shift-JIS, without "@"
        int file = -1;
    };
    std::vector<NamedFace> faces_;
    std::vector<int> fallback_; // files of every installed Japanese face
    bool fallbackListed_ = false;
    std::unordered_map<uint64_t, Located> located_;
    static constexpr uint32_t UnknownCodePoint = 0xFFFFFFFF;
    std::vector<uint32_t> unicode_;
};

} // namespace tsukimi::platform

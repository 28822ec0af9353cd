#pragma once
// Overlay text through FreeType over font files that fontconfig picked: a
// Japanese face, and a Latin face for ASCII, since Japanese faces draw the
// backslash as a yen sign and paths and commands need it.
#include "platform/fonts/OverlayText.h"

#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace tsukimi::platform {

class FreeTypeOverlayText final : public OverlayText
{
public:
    // Without a usable font (`fontFile` empty or unreadable) only the
    // background boxes are drawn. ASCII comes from `asciiFile` when it can
    // be opened, else from `fontFile` too.
    FreeTypeOverlayText(const std::string& fontFile, int faceIndex,
                        const std::string& asciiFile = {}, int asciiIndex = 0);
    ~FreeTypeOverlayText() override;
    FreeTypeOverlayText(const FreeTypeOverlayText&) = delete;
    FreeTypeOverlayText& operator=(const FreeTypeOverlayText&) = delete;

    int Draw(MutableFrame frame, int x, int y, std::string_view sjis, int pixelSize,
             uint32_t foreground, uint32_t background) override;
    bool HasFont() const { return face_.face != nullptr; }

    static constexpr int kMaxPixelSize = 256;

private:
    struct Glyph
    {
        int left = 0, top = 0; // bitmap offset from the pen on the baseline
        int width = 0, height = 0;
        int advance = 0;
        std::vector<uint8_t> coverage;
    };
    struct Face
    {
        FT_FaceRec_* face = nullptr;
        int sizeSet = 0;
    };
    static bool SetSize(Face& face, int pixelSize);
    Face& FaceFor(uint32_t codePoint);
    const Glyph& GlyphFor(uint32_t codePoint, int pixelSize);

    FT_LibraryRec_* library_ = nullptr;
    Face face_;
    Face ascii_; // empty: ASCII comes from `face_`
    std::unordered_map<uint64_t, Glyph> glyphs_;
    size_t cachedBytes_ = 0;
};

// The font file fontconfig offers for `familyUtf8` with Japanese coverage,
// else any Japanese font; empty when there is none.
std::string FindJapaneseFont(const std::string& familyUtf8, int* faceIndex);

// The overlay text over the Japanese face FindJapaneseFont picks for
// `familyUtf8`, with a monospaced face without Japanese for ASCII.
std::unique_ptr<FreeTypeOverlayText> CreateFreeTypeOverlayText(const std::string& familyUtf8);

} // namespace tsukimi::platform

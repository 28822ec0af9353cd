#pragma once
// The engine's eight fonts (0..7) and the glyph cache they share, built from
// the font settings, and the text operations on images: DrawText draws a
// text character by character, MeasureChar measures one character. A
// character the chosen font cannot measure (a bitmap font without its
// glyph) is measured and drawn with font 0.
#include "data/MemoryStream.h"
#include "graphics/ARGB8888Font.h"
#include "graphics/SystemFontCache.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TARGB8888;

// "ＭＳ ゴシック" in Shift-JIS: the face every font starts with.
inline constexpr std::string_view StandardGothicFace = "\x82\x6c\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4e";

// The settings of one font: "Font[i].Name", "Font[i].Style",
// "Font[i].StyleColor" and "Font[i].AA".
struct TFontBuildSetting
{
    std::string name;
    int style = 0;           // bit 0 bold, 1 shadow, 2 thin outline, 3 thick outline
    uint32_t styleColor = 0; // 0xRRGGBB
    int aa = 0;              // 0, 2, 3 or other: oversampling 1, 4, 8 or 2
};

struct TFontBuildInput
{
    std::array<TFontBuildSetting, 8> fonts;
    // Allowed face names per font (empty: only the default face).
    std::array<std::vector<std::string>, 8> lists;
    std::string defaultFont;
    // Reads a game data file ("system\font\NAME.of"); none: not there.
    std::function<std::optional<TMemoryStream>(std::string_view name)> load;
    // Names the font lists give as bitmap fonts shipped with the game.
    std::vector<std::string> shipped;
    // Told, once per file and notice, of a bitmap font that falls back to
    // the system font: the file's name and what happened.
    std::function<void(std::string_view file, std::string_view what)> notice;
};

class TFontTable
{
public:
    static constexpr int FontCount = 8;

    // Every font starts as the system face "ＭＳ ゴシック" at oversampling 2
    // with one white layer.
    explicit TFontTable(platform::Fonts& fonts);

    // (Re)creates the eight fonts from the settings.
    void BuildFonts(const TFontBuildInput& input);

    // Font `index` (outside 0..7: font 0).
    const TARGB8888Font& Font(int index) const;
    TARGB8888Font& Font(int index);
    TSystemFontCache& Cache() { return cache_; }

    void DrawText(TARGB8888& image, int x, int y, bool vertical, int font, uint32_t colour,
                  int height, int width, std::string_view text);
    TTextSize MeasureChar(std::string_view text, int width, bool vertical, int height, int font);

    // The system font of a build: layers from the style, oversampling from AA.
    static TSystemFont StyledFont(std::string_view face, int style, uint32_t styleColor, int aa);

private:
    // Why a bitmap font pair was not used: the file and the reason; an
    // empty file when neither file is there.
    struct TBitmapFontFailure
    {
        std::string file, reason;
    };

    std::unique_ptr<TARGB8888Font> LoadBitmapFont(const std::string& name,
                                                  const TFontBuildInput& input,
                                                  TBitmapFontFailure& failure) const;
    void TellFallback(const TFontBuildInput& input, int index, const std::string& name,
                      const TBitmapFontFailure& failure);

    TSystemFontCache cache_;
    std::array<std::unique_ptr<TARGB8888Font>, FontCount> fonts_;
    std::set<std::string> told_;
};

} // namespace tsukimi

/*
 * Keeps eight fonts and one shared glyph cache, and turns the font settings into fonts. Every slot
 * starts as a plain system Gothic font. BuildFonts picks a face name for each slot and, when the
 * name has changed, tries a bitmap font pair first. It reports a failed bitmap font at most once
 * per file and message, and otherwise builds a styled system font. Every lookup maps an index
 * outside 0..7 to font 0, and MeasureChar and DrawText retry with font 0 whenever the chosen font
 * measures a character as empty.
 */
#include "graphics/FontTable.h"

#include "data/TextHelpers.h"
#include "graphics/ARGB8888.h"

#include <algorithm>

namespace tsukimi {
namespace {

// The layer that carries the glyph's own colour and weight; shadow and outlines use layers 0 to 9.
constexpr size_t TextLayer = 15;
constexpr uint32_t Opaque = 0xFF000000u;
constexpr uint32_t ShadowAlpha = 0x66000000u;

// Strips bytes up to 0x20 at both ends; comparing as unsigned keeps Shift-JIS bytes (0x80 and up)
// from being taken as spaces.
std::string Trim(std::string_view text)
{
    while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') text.remove_suffix(1);
    return std::string(text);
}

// Only the text layer gets a colour; the other layers keep what the TSystemFont constructor gives
// them.
TSystemFont PlainFont(std::string_view face)
{
    TSystemFont font(face);
    font.layers[TextLayer].colour = 0xFFFFFFFF;
    return font;
}

// Fills one layer per offset, starting at index first. Each layer copies the text layer's weight,
// so bold must be set before any outline for the outline to match it.
void SetOutline(TSystemFont& font, size_t first, std::initializer_list<std::pair<int, int>> offsets,
                uint32_t colour)
{
    size_t i = first;
    for (const auto& [dx, dy] : offsets) {
        TFontLayer& layer = font.layers[i++];
        layer.colour = colour;
        layer.dx = static_cast<int16_t>(dx);
        layer.dy = static_cast<int16_t>(dy);
        layer.fixedColour = 1;
        layer.weight = font.layers[TextLayer].weight;
    }
}

} // namespace

// Each slot gets its own font object, so BuildFonts can replace slots one at a time.
TFontTable::TFontTable(platform::Fonts& fonts) : cache_(fonts)
{
    for (auto& font : fonts_)
        font = std::make_unique<TARGB8888Font>(std::string(StandardGothicFace),
                                               PlainFont(StandardGothicFace));
}

// For example, index -1 or 8 returns font 0.
const TARGB8888Font& TFontTable::Font(int index) const
{
    return *fonts_[index >= 0 && index < FontCount ? static_cast<size_t>(index) : 0];
}

TARGB8888Font& TFontTable::Font(int index)
{
    return *fonts_[index >= 0 && index < FontCount ? static_cast<size_t>(index) : 0];
}

TSystemFont TFontTable::StyledFont(std::string_view face, int style, uint32_t styleColor, int aa)
{
    TSystemFont font = PlainFont(face);
    // aa 0 gives 1, aa 2 gives 4 and aa 3 gives 8; any other value, such as 1 or 5, gives 2.
    font.oversampling = aa == 0 ? 1 : aa == 2 ? 4 : aa == 3 ? 8 : 2;
    // The alpha of styleColor is dropped: the shadow always gets alpha 0x66 and the outlines are
    // opaque.
    const uint32_t colour = styleColor & 0xFFFFFF;
    if (style & 1) font.layers[TextLayer].weight = 3;
    if (style & 2) SetOutline(font, 0, {{2, 2}}, colour | ShadowAlpha);
    if (style & 4) SetOutline(font, 2, {{-1, 0}, {1, 0}, {0, 1}, {0, -1}}, colour | Opaque);
    // The thick outline overwrites layers 2 to 5, so when bits 2 and 3 are both set only the thick
    // outline remains; its diagonals go in layers 6 to 9.
    if (style & 8) {
        SetOutline(font, 2, {{-2, 0}, {2, 0}, {0, 2}, {0, -2}}, colour | Opaque);
        SetOutline(font, 6, {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}}, colour | Opaque);
    }
    return font;
}

std::unique_ptr<TARGB8888Font> TFontTable::LoadBitmapFont(const std::string& name,
                                                          const TFontBuildInput& input,
                                                          TBitmapFontFailure& failure) const
{
    // With no loader, failure stays empty and the caller treats the font as not found.
    if (!input.load) return nullptr;
    const std::string names[2] = {"system\\font\\" + name + ".of",
                                  "system\\font\\@" + name + ".of"};
    std::optional<TMemoryStream> files[2] = {input.load(names[0]), input.load(names[1])};
    // When neither file exists, failure is left empty; TellFallback then says "not found", and
    // only for shipped names.
    if (!files[0] && !files[1]) return nullptr;
    // A file that is there but unusable makes the pair count as missing.
    std::optional<TBitmapFontFile> sets[2];
    for (int i = 0; i < 2; ++i) {
        if (!files[i]) continue;
        std::string why;
        sets[i] = TBitmapFontFile::Parse(files[i]->Bytes(), &why);
        if (!sets[i]) {
            // A zero-length file is reported as "empty" instead of the parser's reason; one bad
            // file rejects the whole pair.
            failure = {names[i], files[i]->Size() == 0 ? "empty" : why};
            return nullptr;
        }
    }
    // A pair with only one file passes the missing one on as an empty optional.
    return std::make_unique<TARGB8888Font>(name, TBitmapFont(std::move(sets[0]), std::move(sets[1])));
}

void TFontTable::TellFallback(const TFontBuildInput& input, int index, const std::string& name,
                              const TBitmapFontFailure& failure)
{
    const bool shipped =
        std::any_of(input.shipped.begin(), input.shipped.end(),
                    [&](const auto& entry) { return SameTextLower(entry, name) == 0; });
    // Nothing is told when there is no notice sink, or when a font that is simply absent is not in
    // the shipped list; an unusable file is always told.
    if (!input.notice || (failure.file.empty() && !shipped)) return;
    const std::string file = failure.file.empty() ? "system\\font\\" + name + ".of" : failure.file;
    const std::string what =
        (failure.file.empty() ? std::string("not found") : "unusable (" + failure.reason + ")") +
        "; font " + std::to_string(index) + " fell back to the system font";
    // told_ is keyed on the file and the full message, and the message contains the slot index; so
    // one failing file is told once per slot for the table's whole life, across later BuildFonts
    // calls.
    if (told_.insert(file + '\n' + what).second) input.notice(file, what);
}

void TFontTable::BuildFonts(const TFontBuildInput& input)
{
    for (int i = 0; i < FontCount; ++i) {
        const TFontBuildSetting& setting = input.fonts[static_cast<size_t>(i)];
        const auto& list = input.lists[static_cast<size_t>(i)];
        std::string name = Trim(setting.name);
        // An empty list forces the default face whatever the setting says; a name missing from the
        // list (compared case-insensitively) becomes the list's first entry.
        if (list.empty()) {
            name = input.defaultFont;
        } else if (std::none_of(list.begin(), list.end(),
                                [&](const std::string& entry) { return SameTextLower(entry, name) == 0; })) {
            name = list.front();
        }
        auto& font = fonts_[static_cast<size_t>(i)];
        // An exact comparison: an unchanged bitmap font is kept as it is, while an unchanged
        // system font is rebuilt so that style changes apply.
        const bool changed = name != font->Name();
        if (changed) {
            TBitmapFontFailure failure;
            if (auto bitmap = LoadBitmapFont(name, input, failure)) {
                font = std::move(bitmap);
                continue;
            }
            TellFallback(input, i, name, failure);
        } else if (font->IsBitmap()) {
            continue;
        }
        // Also reached after a failed bitmap load, so the slot gets a system font under the bitmap
        // font's name.
        font = std::make_unique<TARGB8888Font>(
            name, StyledFont(name, setting.style, setting.styleColor, setting.aa));
    }
}

TTextSize TFontTable::MeasureChar(std::string_view text, int width, bool vertical, int height,
                                  int font)
{
    if (font < 0 || font >= FontCount) font = 0;
    TTextSize size = Font(font).Measure(cache_, text, width, vertical, height);
    // For example, font 3 without a glyph for the text gives font 0's size; font 0 itself is not
    // retried.
    if (size.Empty() && font != 0) size = Font(0).Measure(cache_, text, width, vertical, height);
    return size;
}

void TFontTable::DrawText(TARGB8888& image, int x, int y, bool vertical, int font, uint32_t colour,
                          int height, int width, std::string_view text)
{
    if (font < 0 || font >= FontCount) font = 0;
    // The pen offset is kept in 64 bits, and at() clamps base + advance into the int range, so a
    // long text cannot overflow a coordinate.
    int64_t advance = 0;
    size_t pos = 0;
    bool drawn = false;
    while (pos < text.size()) {
        // The loop ends only because NextCharCode moves pos forward.
        const uint32_t code = NextCharCode(text, pos);
        int used = font;
        TTextSize size = Font(used).MeasureCode(cache_, code, width, vertical, height);
        // The fallback is chosen per character, so one text can mix font 0 with the chosen font.
        if (size.Empty()) {
            used = 0;
            size = Font(0).MeasureCode(cache_, code, width, vertical, height);
        }
        const auto at = [&](int base) {
            return static_cast<int>(std::clamp<int64_t>(base + advance, INT32_MIN, INT32_MAX));
        };
        // Vertical text moves y and keeps x fixed; horizontal text does the reverse.
        Font(used).DrawCode(cache_, image, vertical ? x : at(x), vertical ? at(y) : y, vertical,
                            colour, height, width, code);
        drawn = true;
        // Advances by the size measured with the font that drew this character.
        advance += vertical ? size.height : size.width;
    }
    // The image is marked touched only if at least one character was drawn; an empty text leaves
    // it alone.
    if (drawn) image.Touch();
}

} // namespace tsukimi

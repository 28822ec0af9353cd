/*
 * Gives a named font one measuring and drawing interface, whether it renders through the system
 * font path or from pre-rendered bitmap glyphs. Each constructor fills one of the two owned fonts,
 * and the accessors expose that font so callers can reach data specific to its type.
 */
#pragma once
// TARGB8888Font: one of the engine's eight fonts, a named system font or
// bitmap font.
#include "graphics/BitmapFont.h"
#include "graphics/SystemFont.h"

#include <memory>
#include <string>
#include <string_view>

namespace tsukimi {

class TARGB8888Font
{
public:
    TARGB8888Font(std::string name, TSystemFont font);
    TARGB8888Font(std::string name, TBitmapFont font);

    const std::string& Name() const { return name_; }
    // True only after the TBitmapFont constructor; System() then returns null.
    bool IsBitmap() const { return bitmap_ != nullptr; }
    TSystemFont* System() { return system_.get(); }
    const TSystemFont* System() const { return system_.get(); }
    // Null for a font built from a TSystemFont.
    const TBitmapFont* Bitmap() const { return bitmap_.get(); }

    TTextSize Measure(TSystemFontCache& cache, std::string_view text, int width, bool vertical,
                      int height) const;
    void DrawChars(TSystemFontCache& cache, TARGB8888& bitmap, int x, bool vertical,
                   uint32_t colour, int height, int width, std::string_view text, int y) const;
    // One character code.
    TTextSize MeasureCode(TSystemFontCache& cache, uint32_t code, int width, bool vertical,
                          int height) const;
    void DrawCode(TSystemFontCache& cache, TARGB8888& bitmap, int x, int y, bool vertical,
                  uint32_t colour, int height, int width, uint32_t code) const;

private:
    std::string name_;
    // After either constructor exactly one of system_ and bitmap_ is set, and these pointers make
    // the class move-only.
    std::unique_ptr<TSystemFont> system_;
    std::unique_ptr<TBitmapFont> bitmap_;
};

} // namespace tsukimi

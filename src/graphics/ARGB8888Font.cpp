/*
 * Holds a name together with either a system font or a bitmap font, and passes each measure and
 * draw call to whichever of the two the constructor filled. The bitmap branch is tested first.
 * Only the system branch uses the TSystemFontCache, and the bitmap calls never touch it, but
 * callers pass a cache either way.
 */
#include "graphics/ARGB8888Font.h"

namespace tsukimi {

TARGB8888Font::TARGB8888Font(std::string name, TSystemFont font)
    : name_(std::move(name)), system_(std::make_unique<TSystemFont>(std::move(font)))
{
}

TARGB8888Font::TARGB8888Font(std::string name, TBitmapFont font)
    : name_(std::move(name)), bitmap_(std::make_unique<TBitmapFont>(std::move(font)))
{
}

TTextSize TARGB8888Font::Measure(TSystemFontCache& cache, std::string_view text, int width,
                                 bool vertical, int height) const
{
    // A font built with a TBitmapFont has no system_, so bitmap_ must be tested before falling
    // through to system_.
    if (bitmap_) return bitmap_->Measure(text, width, vertical, height);
    return system_->Measure(cache, text, width, vertical, height);
}

void TARGB8888Font::DrawChars(TSystemFontCache& cache, TARGB8888& bitmap, int x, bool vertical,
                              uint32_t colour, int height, int width, std::string_view text,
                              int y) const
{
    // Same dispatch as Measure; on the bitmap branch the cache argument is dropped.
    if (bitmap_)
        bitmap_->DrawChars(bitmap, x, vertical, colour, height, width, text, y);
    else
        system_->DrawChars(cache, bitmap, x, vertical, colour, height, width, text, y);
}

TTextSize TARGB8888Font::MeasureCode(TSystemFontCache& cache, uint32_t code, int width,
                                     bool vertical, int height) const
{
    if (bitmap_) return bitmap_->MeasureCode(code, width, vertical, height);
    return system_->MeasureCode(cache, code, width, vertical, height);
}

void TARGB8888Font::DrawCode(TSystemFontCache& cache, TARGB8888& bitmap, int x, int y, bool vertical,
                             uint32_t colour, int height, int width, uint32_t code) const
{
    // Single-code drawing uses the same choice, again with the cache used only on the system
    // branch.
    if (bitmap_)
        bitmap_->DrawCode(bitmap, x, y, vertical, colour, height, width, code);
    else
        system_->DrawCode(cache, bitmap, x, y, vertical, colour, height, width, code);
}

} // namespace tsukimi

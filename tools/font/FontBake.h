#pragma once
// Baking a bitmap font: each character rendered at the cell size through
// the system fonts (oversampled and reduced), its outline and shadow drawn
// around it, and the result stored as palette indices. The palette holds 15
// blends from the outline (or shadow) colour to the text colour at 17
// opacities each; index 0 is empty.
#include "FontSource.h"
#include "graphics/BitmapFontFile.h"
#include "platform/fonts/Fonts.h"

namespace tsukimi::fonttool {

struct TBakedFont
{
    TBitmapFontFile horizontal, vertical;
};

// Throws SourceError when the face cannot be opened or the characters do
// not fit in 255 pages.
TBakedFont BakeFont(const TFontSource& source, platform::Fonts& fonts);

} // namespace tsukimi::fonttool

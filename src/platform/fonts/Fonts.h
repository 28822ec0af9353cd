#pragma once
// Glyphs of the installed faces for the engine's system fonts: faces found
// by name and characters drawn one at a time into a two-level mask (each
// byte 0 or 255) of exactly the size asked for. The engine smooths edges
// itself by drawing oversampled and reducing, so masks are never
// anti-aliased here.
#include "platform/fonts/FontCatalog.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi::platform {

struct GlyphMask
{
    int width = 0, height = 0;   // as asked
    std::vector<uint8_t> pixels; // width x height, 0 or 255; empty when only measured
    int advanceX = 0;            // the pen's advance along the line
    int advanceY = 0;            // the cell height
    // A rectangle outside which the mask is clear (right and bottom
    // exclusive; empty when nothing was drawn).
    int inkLeft = 0, inkTop = 0, inkRight = 0, inkBottom = 0;
};

class Fonts
{
public:
    virtual ~Fonts() = default;
    // The installed families that cover Japanese (Shift-JIS names).
    virtual std::vector<InstalledFace> Families() = 0;
    // A handle for a face name (Shift-JIS; a leading "@" is ignored). A
    // name no installed face answers to is substituted, as the system's
    // font mapper would; the handle is always usable.
    virtual int OpenFace(std::string_view name) = 0;
    // A handle for a font file (TTF, OTF or a collection's first face); -1
    // when it cannot be read as one.
    virtual int OpenFontFile(const std::string& /*path*/) { return -1; }
    // Draws Shift-JIS character `code` (lead byte x 256 + trail byte for
    // two-byte characters) into a cleared width x height mask with the
    // cell's top-left corner at (0, 0) - for vertical text the cell is
    // turned a quarter clockwise with its top edge at x = width. `weight`
    // is 100..1000 (400 regular); `height` is the cell height and half-width
    // characters advance width / 2. With `draw` false only the advances are
    // filled in.
    virtual void Rasterize(int face, uint32_t code, bool vertical, int weight, int width,
                           int height, bool draw, GlyphMask& out) = 0;
    // The font file behind a face; empty when there is none.
    virtual std::string FaceFile(int /*face*/) { return {}; }
};

// FreeType over the faces fontconfig knows; vertical alternates through
// HarfBuzz; a character the face lacks is drawn from the first installed
// Japanese face that has it.
std::unique_ptr<Fonts> CreateSystemFonts();

// Deterministic box glyphs for engine-logic tests: a character is a filled
// box inset by an eighth of its advance and of the cell height (one pixel
// more on each side for weights of 600 and above); one-byte characters
// advance width / 2, two-byte ones width. Codes in `missing` have no glyph:
// nothing is drawn and both advances are 0.
std::unique_ptr<Fonts> CreateBoxFonts(std::set<uint32_t> missing = {});

} // namespace tsukimi::platform

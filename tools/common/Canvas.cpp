/*
 * Draws into a straight-alpha pixel buffer. Each shape routine reduces to Fill, which tests a
 * caller's inside predicate at 16 points per pixel within the shape's clamped bounds and passes
 * the coverage to Blend. Paint and Glow work out their own per-pixel alpha and also write through
 * Blend. Text stamps Box cells from a small glyph table, and Save encodes the buffer as PNG.
 */
#include "Canvas.h"

#include "graphics/PngWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace tsukimi::tools {
namespace {

// The letters the demo writes, 5 x 7 cells each ('#' is ink).
struct TGlyph
{
    char letter;
    const char* rows[7];
};

// Each row is a string of five characters, and Text treats only '#' as ink, so a character that is
// not listed here draws nothing but still advances.
constexpr TGlyph kGlyphs[] = {
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ### ", "#   #", "#    ", "#    ", "#    ", "#   #", " ### "}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'G', {" ### ", "#   #", "#    ", "# ###", "#   #", "#   #", " ####"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "# # #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
};

// A linear search that returns null for any character not in kGlyphs, such as lowercase letters or
// a space.
const TGlyph* FindGlyph(char letter)
{
    for (const auto& glyph : kGlyphs)
        if (glyph.letter == letter) return &glyph;
    return nullptr;
}

// Extracts the 8-bit channel at bit offset shift; in the 0xAARRGGBB layout, 0 is blue, 8 green, 16
// red and 24 alpha.
uint32_t Channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

} // namespace

uint32_t Mix(uint32_t a, uint32_t b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    uint32_t out = 0;
    // All four channels, alpha included, are interpolated and rounded; for example, channel values
    // 0 and 255 at t = 0.5 give lround(127.5) = 128.
    for (int shift = 0; shift <= 24; shift += 8) {
        const double c = Channel(a, shift) * (1.0 - t) + Channel(b, shift) * t;
        out |= static_cast<uint32_t>(std::lround(c)) << shift;
    }
    return out;
}

uint32_t WithAlpha(uint32_t colour, int alpha)
{
    return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

double TDice::Next()
{
    // Multiply-add on a 32-bit unsigned state that wraps modulo 2^32, so the same seed always
    // yields the same sequence.
    state_ = state_ * 1664525u + 1013904223u;
    // Keeps the top 24 bits and divides by 2^24, so the result lies in [0, 1) and never reaches 1.
    return (state_ >> 8) / 16777216.0;
}

TCanvas::TCanvas(int width, int height)
    : width_(width), height_(height),
      pixels_(static_cast<size_t>(width) * static_cast<size_t>(height), 0)
{}

uint32_t TCanvas::At(int x, int y) const
{
    // Coordinates outside the canvas read as 0 (fully transparent) instead of indexing out of
    // range.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    return pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
}

void TCanvas::Fill(uint32_t colour, double left, double top, double right, double bottom,
                   const std::function<bool(double, double)>& inside)
{
    // The bounds are widened to whole pixels and clamped to the canvas, so Blend below only
    // receives valid coordinates.
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(right)));
    const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom)));
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            int hits = 0;
            // Samples a 4 x 4 grid at sub-cell centres, at offsets 0.125, 0.375, 0.625 and 0.875
            // within the pixel.
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    hits += inside(x + (sx + 0.5) / 4.0, y + (sy + 0.5) / 4.0) ? 1 : 0;
            // Coverage scales the colour's own alpha: 8 hits out of 16 on an opaque colour give 8
            // * 255 / 16 = 127.
            if (hits > 0)
                Blend(x, y, colour, static_cast<uint32_t>(hits) * Channel(colour, 24) / 16);
        }
    }
}

void TCanvas::Paint(const std::function<uint32_t(int, int)>& colour)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const uint32_t c = colour(x, y);
            // The callback's alpha channel is the blend strength, so a colour with alpha 0 leaves
            // the pixel unchanged.
            Blend(x, y, c, Channel(c, 24));
        }
}

void TCanvas::Circle(double cx, double cy, double r, uint32_t colour)
{
    Ellipse(cx, cy, r, r, colour);
}

void TCanvas::Ellipse(double cx, double cy, double rx, double ry, uint32_t colour)
{
    Fill(colour, cx - rx, cy - ry, cx + rx, cy + ry, [=](double x, double y) {
        const double dx = (x - cx) / rx, dy = (y - cy) / ry;
        return dx * dx + dy * dy <= 1.0;
    });
}

void TCanvas::Box(double left, double top, double right, double bottom, uint32_t colour)
{
    Fill(colour, left, top, right, bottom,
         [=](double x, double y) { return x >= left && x < right && y >= top && y < bottom; });
}

void TCanvas::Triangle(double ax, double ay, double bx, double by, double cx, double cy,
                       uint32_t colour)
{
    const double left = std::min({ax, bx, cx}), right = std::max({ax, bx, cx});
    const double top = std::min({ay, by, cy}), bottom = std::max({ay, by, cy});
    // Takes the sign of the cross product of each edge with the sample point; accepting all
    // non-negative or all non-positive signs works for either winding order, and points on an edge
    // count as inside.
    Fill(colour, left, top, right, bottom, [=](double x, double y) {
        auto side = [&](double px, double py, double qx, double qy) {
            return (qx - px) * (y - py) - (qy - py) * (x - px);
        };
        const double d1 = side(ax, ay, bx, by), d2 = side(bx, by, cx, cy),
                     d3 = side(cx, cy, ax, ay);
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    });
}

void TCanvas::VerticalGradient(uint32_t top, uint32_t bottom)
{
    // Dividing by height - 1 makes the last row exactly `bottom`, and the max with 1 keeps a
    // one-row canvas from dividing by zero.
    const double span = std::max(1, height_ - 1);
    Paint([=](int, int y) { return Mix(top, bottom, y / span); });
}

void TCanvas::Glow(double cx, double cy, double r, uint32_t colour)
{
    const int x0 = std::max(0, static_cast<int>(cx - r)),
              x1 = std::min(width_, static_cast<int>(cx + r) + 1);
    const int y0 = std::max(0, static_cast<int>(cy - r)),
              y1 = std::min(height_, static_cast<int>(cy + r) + 1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Distance from the pixel centre in units of r; strength falls off quadratically, so
            // halfway out (d = 0.5) gives a quarter of the colour's alpha.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy) / r;
            if (d >= 1.0) continue;
            const double strength = (1.0 - d) * (1.0 - d);
            Blend(x, y, colour, static_cast<uint32_t>(std::lround(strength * Channel(colour, 24))));
        }
}

void TCanvas::Text(std::string_view text, double x, double y, double cell, uint32_t colour)
{
    for (const char letter : text) {
        if (const TGlyph* glyph = FindGlyph(letter)) {
            for (int row = 0; row < 7; ++row)
                for (int column = 0; column < 5; ++column)
                    if (glyph->rows[row][column] == '#')
                        Box(x + column * cell, y + row * cell, x + (column + 1) * cell,
                            y + (row + 1) * cell, colour);
        }
        x += 6 * cell;
    }
}

double TCanvas::TextWidth(std::string_view text, double cell)
{
    // The trailing gap is dropped: "AB" at cell 2 is (6 * 2 - 1) * 2 = 22 pixels wide.
    return text.empty() ? 0.0 : (6.0 * static_cast<double>(text.size()) - 1.0) * cell;
}

bool TCanvas::Save(const std::filesystem::path& path) const
{
    const auto png = tsukimi::EncodePng(pixels_.data(), width_, height_, width_, false);
    if (!png) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(png->data()),
              static_cast<std::streamsize>(png->size()));
    return static_cast<bool>(out);
}

void TCanvas::Blend(int x, int y, uint32_t colour, uint32_t alpha)
{
    // Zero coverage leaves the pixel untouched; there is no bounds check here, and Fill, Paint and
    // Glow all pass in-range coordinates.
    if (alpha == 0) return;
    uint32_t& p =
        pixels_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
    const uint32_t da = p >> 24;
    // The output alpha is the source over the destination, a + da(255 - a)/255; for example, 128
    // over an opaque 255 gives 128 + 127 = 255.
    const uint32_t oa = alpha + da * (255 - alpha) / 255;
    if (oa == 0) return;
    uint32_t out = oa << 24;
    // Colour channels are weighted by their alphas and divided by the output alpha, as straight
    // alpha requires, and the result is capped at 255.
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t s = Channel(colour, shift), d = Channel(p, shift);
        const uint32_t c = (s * alpha + d * da * (255 - alpha) / 255) / oa;
        out |= std::min<uint32_t>(c, 255) << shift;
    }
    p = out;
}

} // namespace tsukimi::tools

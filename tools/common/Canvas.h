#pragma once
// A straight-alpha canvas of 0xAARRGGBB words for the tools' pictures:
// anti-aliased shapes (4 x 4 supersampling inside each shape's bounds),
// gradients and a small block-letter font.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

namespace tsukimi::tools {

// Colour `a` moved towards `b` by t (0..1), every channel including alpha.
uint32_t Mix(uint32_t a, uint32_t b, double t);
// The colour with its alpha replaced.
uint32_t WithAlpha(uint32_t colour, int alpha);

// A repeatable stream of numbers (to scatter stars, grass and the like).
class TDice
{
public:
    explicit TDice(uint32_t seed) : state_(seed) {}
    // 0 <= value < 1.
    double Next();
    double Between(double low, double high) { return low + (high - low) * Next(); }

private:
    uint32_t state_;
};

class TCanvas
{
public:
    TCanvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    uint32_t At(int x, int y) const;
    // Row after row.
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

    // Covers the pixels of [left, right) x [top, bottom) whose sample points
    // `inside` accepts with `colour`, blended by coverage.
    void Fill(uint32_t colour, double left, double top, double right, double bottom,
              const std::function<bool(double, double)>& inside);
    // Paints every pixel with colour(x, y) over what is there.
    void Paint(const std::function<uint32_t(int, int)>& colour);

    void Circle(double cx, double cy, double r, uint32_t colour);
    void Ellipse(double cx, double cy, double rx, double ry, uint32_t colour);
    void Box(double left, double top, double right, double bottom, uint32_t colour);
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy,
                  uint32_t colour);
    // Top to bottom from `top` colour to `bottom` colour.
    void VerticalGradient(uint32_t top, uint32_t bottom);
    // A soft disc: `colour` at the centre fading to nothing at `r`.
    void Glow(double cx, double cy, double r, uint32_t colour);
    // Block letters A-Z, 5 x 7 cells of `cell` pixels, one cell apart.
    void Text(std::string_view text, double x, double y, double cell, uint32_t colour);
    static double TextWidth(std::string_view text, double cell);

    bool Save(const std::filesystem::path& path) const;

private:
    // Straight-alpha "over" of a colour at coverage `alpha` (0..255).
    void Blend(int x, int y, uint32_t colour, uint32_t alpha);

    int width_, height_;
    std::vector<uint32_t> pixels_;
};

} // namespace tsukimi::tools

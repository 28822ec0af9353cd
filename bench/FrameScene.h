#pragma once
// The typical frame of play that the frame benchmarks draw, at any size:
// an opaque background picture, three character sprites (clear and opaque
// runs with soft edges), a translucent message window, a translucent fill
// (name box) and 48 glyph quads of 32 x 32.
#include "graphics/ARGB8888.h"
#include "graphics/ARGB8888CellDraw.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace tsukimi::bench {

constexpr int Glyphs = 48;
constexpr int GlyphSize = 32;

template <class Pixel> void Paint(TARGB8888& image, int w, int h, uint32_t seed, const Pixel& pixel)
{
    std::mt19937 random(seed);
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.Buffer()->Row(y)[x] = pixel(x, y, static_cast<uint32_t>(random()));
    image.UpdateBorder();
    image.UpdateTransparency();
}

// Clear outside an ellipse, opaque inside, a soft two-pixel edge.
inline uint32_t FigureAlpha(int x, int y, int w, int h)
{
    const double dx = (x - w / 2.0) / (w * 0.45), dy = (y - h / 2.0) / (h * 0.5);
    const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * w * 0.45 / 2.0;
    if (edge <= 0) return 0;
    return edge >= 1 ? 0xFF : static_cast<uint32_t>(edge * 255);
}

// One element of the frame: the source rectangle of `image` at (x, y), or
// with no image a fill of `colour` at `opacity` over (x, y) .. (right -
// left, bottom - top) further.
struct TPlacement
{
    const TARGB8888* image;
    int left, top, right, bottom;
    int x, y;
    double priority;
    int opacity = 255;
    uint32_t colour = 0xFFFFFF;
};

struct TScene
{
    int width, height;
    TARGB8888 background, figures[3], window, glyphs;
    TARGB8888CellDraw draw;

    TScene(int w, int h) : width(w), height(h)
    {
        draw.SetSize(w, h);
        Paint(background, w, h, 1, [](int, int, uint32_t r) { return r | 0xFF000000u; });
        const int fw = w * 2 / 5, fh = h * 9 / 10;
        for (int i = 0; i < 3; ++i)
            Paint(figures[i], fw, fh, 2 + static_cast<uint32_t>(i), [fw, fh](int x, int y, uint32_t r) {
                return (r & 0xFFFFFF) | FigureAlpha(x, y, fw, fh) << 24;
            });
        Paint(window, w * 9 / 10, h / 4, 5, [](int, int, uint32_t r) { return (r & 0xFFFFFF) | 0xB0000000u; });
        // 16 glyphs side by side: thin opaque strokes with soft edges on clear.
        Paint(glyphs, 16 * GlyphSize, GlyphSize, 6, [](int x, int y, uint32_t r) {
            const int gx = x % GlyphSize;
            const bool stroke = (gx + y) % 11 < 3 || (gx * 3 + y * 5) % 17 < 2;
            const uint32_t a = stroke ? 0xFF : ((gx + y) % 11 == 3 ? 0x60 : 0);
            return (r & 0xFFFFFF) | a << 24;
        });
    }

    // Every element back to front; `glyphQuads` false leaves the 48 glyphs
    // out (a message window types the text instead).
    template <class Visit> void Place(bool glyphQuads, const Visit& visit) const
    {
        const int w = width, h = height;
        visit(TPlacement{&background, 0, 0, w, h, 0, 0, 0});
        const int fw = figures[0].Width(), fh = figures[0].Height();
        for (int i = 0; i < 3; ++i)
            visit(TPlacement{&figures[i], 0, 0, fw, fh, w / 20 + i * w * 3 / 10, h - fh, 10.0 + i});
        const int ww = window.Width(), wh = window.Height();
        const int wx = (w - ww) / 2, wy = h - wh - h / 40;
        visit(TPlacement{&window, 0, 0, ww, wh, wx, wy, 20});
        visit(TPlacement{nullptr, 0, 0, w / 5, h / 16, wx, wy - h / 16, 21, 128, 0x203040});
        for (int i = 0; glyphQuads && i < Glyphs; ++i) {
            const int g = i % 16, column = i % 24, line = i / 24;
            visit(TPlacement{&glyphs, g * GlyphSize, 0, (g + 1) * GlyphSize, GlyphSize,
                             wx + 24 + column * (GlyphSize + 2), wy + 20 + line * (GlyphSize + 8), 30});
        }
    }

    // The frame as rectangles, unscaled.
    void Record(bool glyphQuads = true)
    {
        Place(glyphQuads, [this](const TPlacement& p) {
            if (p.image)
                draw.AddImageRect(p.image, 0, 0, 1, 0xFFFFFF, 0, p.opacity, p.priority, p.left, p.top,
                                  p.right, p.bottom, p.x, p.y);
            else
                draw.AddFill(p.opacity, 1, p.colour, p.priority, static_cast<float>(p.x),
                             static_cast<float>(p.y), static_cast<float>(p.x + p.right - p.left),
                             static_cast<float>(p.y + p.bottom - p.top));
        });
    }
};

// Renders the frames `record` records, counting the bands of the last one.
// The label is left to the caller.
template <class Record> void RenderFrames(benchmark::State& state, TARGB8888CellDraw& draw, const Record& record)
{
    record();
    draw.Render(TCellRenderParams{});
    int redrawn = 0;
    for (auto _ : state) {
        record();
        draw.Render(TCellRenderParams{});
        redrawn = 0;
        for (int i = 0; i < draw.RedrawCountSize(); ++i)
            redrawn += draw.RedrawCounts()[i] > 0;
        benchmark::ClobberMemory();
    }
    state.counters["bands_redrawn"] = redrawn;
}

} // namespace tsukimi::bench

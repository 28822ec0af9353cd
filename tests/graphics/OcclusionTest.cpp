// Skipping what a later draw hides must not change a bit: the pixels a
// cover pass reports are made opaque by the draw whatever lay below, and a
// draw that skips hidden pixels writes every other pixel exactly as the
// whole draw does (unscaled, scaled, turned and mirrored quads, both
// filters, every kernel level).
#include "graphics/BlendRasterizer.h"
#include "graphics/BlendTestImages.h"
#include "graphics/DrawQuad.h"
#include "graphics/OpaqueRuns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tsukimi {
namespace {

constexpr int W = 120, H = 90;

// A sprite: clear outside an ellipse, opaque inside with a few translucent
// holes, a soft edge.
void Sprite(TARGB8888& image, int w, int h)
{
    std::mt19937 random(11);
    image.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x - w / 2.0) / (w * 0.48), dy = (y - h / 2.0) / (h * 0.48);
            const double edge = (1.0 - std::sqrt(dx * dx + dy * dy)) * w * 0.24;
            uint32_t alpha = edge <= 0 ? 0 : edge >= 1 ? 0xFF : static_cast<uint32_t>(edge * 255);
            if (alpha == 0xFF && random() % 97 == 0) alpha = 0x80;
            image.Buffer()->Row(y)[x] = (static_cast<uint32_t>(random()) & 0xFFFFFF) | alpha << 24;
        }
    image.UpdateBorder();
    image.UpdateTransparency();
}

TVertexList Turned(float cx, float cy, float w, float h, float degrees, int sw, int sh,
                   bool mirrored)
{
    const float c = std::cos(degrees * 3.14159265f / 180),
                s = std::sin(degrees * 3.14159265f / 180);
    const float xs[4] = {-w / 2, w / 2, w / 2, -w / 2}, ys[4] = {-h / 2, -h / 2, h / 2, h / 2};
    TVertexList q =
        RectangleVertices(0, 0, 0, 0, 0, 0, static_cast<float>(sw), static_cast<float>(sh));
    for (int i = 0; i < 4; ++i) {
        q.x[i] = cx + xs[i] * c - ys[i] * s;
        q.y[i] = cy + xs[i] * s + ys[i] * c;
        if (mirrored) q.u[i] = static_cast<float>(sw) - q.u[i];
    }
    return q;
}

TEST(Occlusion, CoveredPixelsAreOpaqueWhateverLayBelowAndSkippingChangesNothingElse)
{
    TARGB8888 sprite, below, zero;
    Sprite(sprite, 61, 47);
    testing::Random(below, W, H, 3);
    testing::Solid(zero, W, H, 0);
    const TVertexList quads[] = {
        RectangleVertices(10, 5, 71, 52, 0, 0, 61, 47),                // unscaled
        RectangleVertices(-7.5f, 3.25f, 100.5f, 88.75f, 0, 0, 61, 47), // scaled up
        RectangleVertices(20, 10, 50, 33, 0, 0, 61, 47),               // reduced
        Turned(60, 45, 91, 70, 10, 61, 47, false),
        Turned(58, 44, 80, 60, -33, 61, 47, true),
        Turned(61, 46, 70, 52, 90, 61, 47, false),
    };
    long covered = 0;
    for (const TKernelLevel level : AvailableKernelLevels()) {
        const TKernelLevelScope scope(level);
        for (const TVertexList& q : quads)
            for (const int filter : {0, 2})
                for (const uint32_t add : {0u, 0x203040u}) {
                    const TDrawParams p{0, H, filter, 1, 255, 0xFFFFFF, add};
                    THiddenRows hidden(0, H);
                    CoverQuad(sprite, below, q, p, hidden);
                    // Drawn over two different pictures: equal and opaque
                    // on every covered pixel.
                    TARGB8888 a, b;
                    a.Assign(below);
                    b.Assign(zero);
                    DrawQuad(sprite, a, q, p);
                    DrawQuad(sprite, b, q, p);
                    for (int y = 0; y < H; ++y) {
                        const TPixelRun run = hidden.Row(y);
                        for (int x = run.first; x <= run.last; ++x) {
                            ASSERT_EQ(testing::PixelAt(a, x, y), testing::PixelAt(b, x, y))
                                << KernelLevelName(level) << " filter " << filter << " at " << x
                                << "," << y;
                            ASSERT_EQ(testing::PixelAt(a, x, y) >> 24, 0xFFu);
                        }
                        covered += run.Empty() ? 0 : run.Length();
                    }
                    // The same draw skipping the covered pixels: every other
                    // pixel is the whole draw's; a covered one keeps what was
                    // there or takes the whole draw's (draws through the
                    // scaled-row tables are not split).
                    TARGB8888 c;
                    c.Assign(below);
                    TDrawParams skipping = p;
                    skipping.hidden = &hidden;
                    DrawQuad(sprite, c, q, skipping);
                    for (int y = 0; y < H; ++y) {
                        const TPixelRun run = hidden.Row(y);
                        for (int x = 0; x < W; ++x) {
                            const uint32_t got = testing::PixelAt(c, x, y);
                            const bool skipped = x >= run.first && x <= run.last;
                            if (skipped && got == testing::PixelAt(below, x, y)) continue;
                            ASSERT_EQ(got, testing::PixelAt(a, x, y))
                                << KernelLevelName(level) << " filter " << filter << " at " << x
                                << "," << y;
                        }
                    }
                }
    }
    // The interiors are found (not a test that passes by covering nothing).
    EXPECT_GT(covered, 6L * 2 * 2 * 400);
}

TEST(Occlusion, OnlyDrawsThatReplaceTheDestinationCover)
{
    TARGB8888 sprite, target;
    Sprite(sprite, 61, 47);
    testing::Solid(target, W, H, 0xFF000000u);
    const TVertexList q = RectangleVertices(10, 5, 71, 52, 0, 0, 61, 47);
    struct TCase
    {
        const char* name;
        TDrawParams params;
        bool covers;
    } cases[] = {
        {"normal", {0, H, 0, 1, 255, 0xFFFFFF, 0}, true},
        {"translucent", {0, H, 0, 1, 254, 0xFFFFFF, 0}, false},
        {"multiply colour", {0, H, 0, 1, 255, 0xFFFFFE, 0}, false},
        {"operator", {0, H, 0, 9, 255, 0xFFFFFF, 0}, false},
        {"clipped away", {H, H, 0, 1, 255, 0xFFFFFF, 0}, false},
    };
    for (const TCase& c : cases) {
        THiddenRows hidden(0, H);
        CoverQuad(sprite, target, q, c.params, hidden);
        EXPECT_EQ(!hidden.Empty(), c.covers) << c.name;
    }
    // A pixel that changes after the blocks were made is seen.
    THiddenRows before(0, H), after(0, H);
    CoverQuad(sprite, target, q, cases[0].params, before);
    for (int y = 0; y < sprite.Height(); ++y)
        sprite.Buffer()->Row(y)[sprite.Width() / 2] &= 0x00FFFFFF;
    CoverQuad(sprite, target, q, cases[0].params, after);
    const TPixelRun middle = after.Row(5 + 47 / 2);
    EXPECT_FALSE(before.Row(5 + 47 / 2).Empty());
    EXPECT_TRUE(middle.Empty() || middle.last < 10 + 61 / 2 || middle.first > 10 + 61 / 2);
}

} // namespace
} // namespace tsukimi

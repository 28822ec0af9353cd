// Nested animations: placement, time folding, links handed down, inherited
// colours and priority, drawing into the mask and the nesting limit.
#include "scene/AnimationDrawPass.h"
#include "support/GoldenFrame.h"
#include "AnimationDrawTestKit.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using test::DrawKey;
using test::SolidImage;
using test::TAnimationBuilder;
using test::TTestScreen;

// Opaque colours. Pixel forces the alpha byte to 0xFF, so every expected pixel is compared at full
// alpha.
constexpr uint32_t Black = 0xFF000000, Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00;

// An 8 x 8 canvas: a green 2 x 2 square at (0, 0) and a red 4 x 4 one at (2, 2).
std::unique_ptr<TAnimationBMP> Squares()
{
    TAnimationBuilder inner(8, 8);
    inner.AddImage(SolidImage(2, 2, Green));
    inner.AddImage(SolidImage(4, 4, Red));
    inner.AddLayer({DrawKey(2, 0)});
    TAnimationKey red = DrawKey(2, 1);
    red.x = red.y = 2;
    inner.AddLayer({red});
    // TakeStarted moves the image entries into the returned animation, so this builder keeps none
    // of them.
    return inner.TakeStarted();
}

TEST(AnimationDrawNested, PlacedLikeAnImageOfItsCanvasWithTheLayersZoom)
{
    TAnimationBuilder b;
    b.AddNested(Squares());
    // AddNested puts the nested animation at image index 0, and DrawKey's default image 0 selects
    // it.
    TAnimationKey key = DrawKey(7);
    key.x = key.y = 10;
    // A zoom of 200 doubles the 8 x 8 canvas from (10, 10). Green canvas pixels 0..1 land on
    // 10..13, red 2..5 on 14..21, and the blank rest of the canvas leaves 22 black.
    key.zoomX = key.zoomY = 200;
    b.AddLayer({key});
    TTestScreen screen;
    screen.Render(b.Start());
    EXPECT_EQ(screen.Pixel(10, 10), Green);
    EXPECT_EQ(screen.Pixel(13, 13), Green);
    EXPECT_EQ(screen.Pixel(14, 14), Red);
    EXPECT_EQ(screen.Pixel(21, 21), Red);
    EXPECT_EQ(screen.Pixel(22, 22), Black);
    EXPECT_EQ(screen.Pixel(9, 10), Black);
    // Besides the spot checks, the whole frame must match the stored "nested" golden image.
    EXPECT_TRUE(testing::MatchesGolden(screen.draw.Target(), "scene", "nested"));
}

TEST(AnimationDrawNested, ZoomedAndMaskKindsDrawTheNestedAnimation)
{
    // Both kinds run the same checks, and SCOPED_TRACE tags any failure with the kind.
    for (uint8_t kind : {uint8_t{4}, uint8_t{13}}) {
        SCOPED_TRACE(static_cast<int>(kind));
        TAnimationBuilder b;
        b.AddNested(Squares());
        TAnimationKey key = DrawKey(kind);
        key.opacity = 128;
        b.AddLayer({key});
        TTestScreen screen;
        screen.Render(b.Start());
        int cells = 0;
        for (const TCellRecord& cell : screen.Cells()) {
            // MaskLevel records are skipped, so only the quads of the two squares are counted.
            if (cell.kind == TCellKind::MaskLevel) continue;
            ++cells;
            EXPECT_EQ(cell.kind, kind == 13 ? TCellKind::MaskQuad : TCellKind::Quad);
            EXPECT_EQ(cell.opacity, 128); // the layer's opacity handed down
        }
        // There is one cell per inner layer: the green square and the red square.
        EXPECT_EQ(cells, 2);
    }
}

TEST(AnimationDrawNested, TimeIsFoldedByLengthAndLoopStart)
{
    struct Case
    {
        double t;
        uint32_t length, loopStart;
        double folded;
    } const cases[] = {
        {4500, 3000, 1000, 2500}, {800, 3000, 1000, 800},   {1000, 3000, 1000, 1000},
        {3500, 3000, 0, 500},     {4500, 0, 0, 4500},       {2500, 3000, 3000, 2500},
        {7000, 3000, 4000, 4000}, // loop start beyond the length: h = length
    };
    // The expected values agree with folding into the range from loopStart to length. For example,
    // 4500 with 3000 and 1000 gives (4500 - 1000) mod 2000 + 1000 = 2500, and 3500 with 3000 and 0
    // gives 500. Times below the length, and a zero length, leave the time as it is.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(FoldNestedTime(c.t, c.length, c.loopStart), c.folded)
            << c.t << " " << c.length << " " << c.loopStart;
}

TEST(AnimationDrawNested, DrawnAtTheFoldedTimeWithoutAdvancingItsOwnClock)
{
    // Red until 2000, blue from 2000 to 3000, red again at 3000.
    TAnimationBuilder inner(4, 4);
    inner.AddImage(SolidImage(4, 4, Red));
    inner.AddImage(SolidImage(4, 4, Blue));
    inner.AddLayer({DrawKey(2, 0, 0), DrawKey(2, 1, 2000), DrawKey(2, 0, 3000)});
    // These give the fold range for the source times below: 3000 long, looping from 1000.
    inner.data->length = 3000;
    inner.data->loopStart = 1000;
    TAnimationBuilder b;
    // The entry reference stays valid, so the nested animation's clock can be read after each
    // render.
    TABMPImageData10& entry = b.AddNested(inner.TakeStarted());
    TAnimationKey key = DrawKey(7);
    b.AddLayer({key});
    TAnimationBMP& animation = b.Start();
    struct Case
    {
        int32_t sourceTime;
        float clock;
        uint32_t colour;
    } const cases[] = {{4500, 2500, Blue}, {800, 800, Red}, {2200, 2200, Blue}};
    for (const Case& c : cases) {
        // The outer key's srcTime is the time handed to the nested animation. For example, 4500
        // folds to 2500, which lies in the blue span.
        animation.Data().motions[0]->layers[0]->keys[0].srcTime = c.sourceTime;
        b.Start(); // a tree changed in place is attached again
        TTestScreen screen;
        screen.Render(animation);
        // The nested layer clock equals the folded time itself, with no elapsed time added.
        EXPECT_FLOAT_EQ(entry.animation->LayerClock(0), c.clock);
        EXPECT_EQ(screen.Pixel(1, 1), c.colour);
    }
}

TEST(AnimationDrawNested, SecondImageIndexSelectsTheNestedMotion)
{
    TAnimationBuilder inner(4, 4);
    inner.AddImage(SolidImage(4, 4, Red));
    inner.AddImage(SolidImage(4, 4, Blue));
    // The fourth argument is the motion index: "a" goes into motion 0 and "b" into motion 1, and
    // AddLayer grows the motion list as needed.
    inner.AddLayer({DrawKey(2, 0)}, 0, "a", 0);
    inner.AddLayer({DrawKey(2, 1)}, 0, "b", 1);
    TAnimationBuilder b;
    b.AddNested(inner.TakeStarted());
    TAnimationKey key = DrawKey(7);
    // image2 on the outer key picks motion 1 of the nested animation, the blue layer, instead of
    // motion 0's red.
    key.image2 = 1;
    b.AddLayer({key});
    TTestScreen screen;
    screen.Render(b.Start());
    EXPECT_EQ(screen.Pixel(1, 1), Blue);
}

TEST(AnimationDrawNested, LinkIndicesAreResolvedInTheOuterImageList)
{
    // A standalone green entry, installed as the outer animation's link entry 0 only in the cases
    // that ask for it.
    TABMPImageData10 callers("callers", "", false);
    callers.SetImage(SolidImage(4, 4, Green), nullptr);
    struct Case
    {
        int16_t link;
        bool callerEntry;
        uint32_t colour;
    } const cases[] = {
        {1, false, Red},   // outer image 1
        {-1, true, Green}, // keeps the caller's entry 0
        {-1, false, Blue}, // no caller entry: the nested image's own
        {0, true, Blue},   // the nested image itself becomes none
        {9, true, Blue},   // outside the list: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        TAnimationBuilder inner(4, 4);
        inner.AddImage(SolidImage(4, 4, Blue), "*link[0]");
        inner.AddLayer({DrawKey(2)});
        TAnimationBuilder b;
        b.AddNested(inner.TakeStarted());
        // The nested entry already holds outer index 0, so this red image is index 1.
        b.AddImage(SolidImage(4, 4, Red));
        TAnimationKey key = DrawKey(7);
        // Only the first of the four link slots varies; the other three stay -1.
        key.links = {c.link, -1, -1, -1};
        b.AddLayer({key});
        TAnimationBMP& animation = b.Start();
        if (c.callerEntry) SetLinkEntry(animation, 0, &callers);
        TTestScreen screen;
        screen.Render(animation);
        EXPECT_EQ(screen.Pixel(1, 1), c.colour);
    }
}

TEST(AnimationDrawNested, PriorityBaseIsTheOuterPriorityPlusTheDepthOffset)
{
    TAnimationBuilder inner(4, 4);
    inner.AddImage(SolidImage(4, 4, Red));
    TAnimationKey innerKey = DrawKey(2);
    innerKey.depth = 3;
    inner.AddLayer({innerKey});
    TAnimationBuilder b;
    b.AddNested(inner.TakeStarted());
    TAnimationKey key = DrawKey(7);
    key.depth = 5;
    b.AddLayer({key});
    TAnimationBMP& animation = b.Start();
    TAnimationDrawParams params;
    params.priority = 10;
    for (double limit : {18.0, 19.0}) {
        // A new drawer is built for each limit, so the band count reflects only this pass.
        TARGB8888CellDraw draw;
        draw.SetSize(32, 32);
        DrawAnimation(animation, draw, params);
        TCellRenderParams render;
        render.background = Black;
        // Caller priority 10 plus outer depth 5 plus inner depth 3 gives 18. At limit 18 only the
        // background entry is left; at 19 the square is kept too.
        render.priorityLimit = limit; // the cell has priority 18
        draw.Render(render);
        EXPECT_EQ(draw.BandEntries(0).size(), limit > 18 ? 2u : 1u) << limit;
    }
}

TEST(AnimationDrawNested, ExternalValuesAreHandedDown)
{
    TAnimationBuilder inner(4, 4);
    TAnimationBuilder b;
    // The inner animation has no images or layers, because it only has to receive the value.
    TABMPImageData10& entry = b.AddNested(inner.TakeStarted());
    b.AddLayer({DrawKey(7)});
    TAnimationBMP& animation = b.Start();
    // The value is set on the outer animation only; after one render the nested animation reports
    // it too.
    animation.SetExternalValue(3, 42.0f);
    TTestScreen screen;
    screen.Render(animation);
    EXPECT_FLOAT_EQ(entry.animation->ExternalValue(3), 42.0f);
}

// An animation whose layer nests the caller's link entry 0, which is the
// animation itself: the drawing must stop at the nesting limit.
TEST(AnimationDrawNested, SelfNestingStopsAtTheNestingLimit)
{
    TAnimationBuilder inner(4, 4);
    inner.AddImage(SolidImage(1, 1, Red), "dot");
    // The image is null; the "*link[0]" label makes this entry stand for the caller's link entry
    // 0.
    inner.AddImage(nullptr, "*link[0]");
    TAnimationKey dot = DrawKey(2, 0);
    TAnimationKey again = DrawKey(7, 1);
    // Each level draws its copy one pixel right of the one containing it, so level n's dot sits at
    // x = n - 1.
    again.x = 1;
    inner.AddLayer({dot});
    inner.AddLayer({again});
    TAnimationBuilder b;
    TABMPImageData10& entry = b.AddNested(inner.TakeStarted());
    b.AddLayer({DrawKey(7, 0)});
    TAnimationBMP& animation = b.Start();
    // Link entry 0 points back at the nested entry itself, so every level draws itself again
    // through image 1.
    SetLinkEntry(animation, 0, &entry);
    // The screen is 40 wide so that every dot up to x = 16 would be on screen.
    TTestScreen screen(40, 8);
    screen.Render(animation);
    // Nesting levels 1 .. 16 each draw their dot one pixel further right.
    EXPECT_EQ(screen.Cells().size(), static_cast<size_t>(TAnimationDrawPass::MaxNesting));
    // Level 16 draws its dot at 15; pixel 16 would need a seventeenth level, which the limit
    // stops.
    EXPECT_EQ(screen.Pixel(15, 0), Red);
    EXPECT_EQ(screen.Pixel(16, 0), Black);
}

} // namespace
} // namespace tsukimi

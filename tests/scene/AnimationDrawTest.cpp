// Drawing animations into the cell drawer: images, links, the message
// surface, parent layers, colours, transitions and the transform stack,
// rendered headless and compared with golden frames.
#include "scene/AnimationDrawPass.h"
#include "scene/AnimationQuad.h"
#include "support/GoldenFrame.h"
#include "AnimationDrawTestKit.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using test::DrawKey;
using test::SolidImage;
using test::TAnimationBuilder;
using test::TTestScreen;
using testing::TGoldenImage;

constexpr uint32_t Black = 0xFF000000, Red = 0xFFFF0000, Blue = 0xFF0000FF, Green = 0xFF00FF00,
                   White = 0xFFFFFFFF;

// Left half red, right half green.
std::shared_ptr<TARGB8888> TwoColourImage(int width, int height)
{
    auto image = SolidImage(width, height, Red);
    // The argument order is the same as in SolidImage; from column width / 2 on, the image is
    // green, so 8 wide gives red 0..3 and green 4..7.
    image->FillRect(width / 2, 0, Green, height, width);
    return image;
}

TEST(AnimationDraw, ImageAtItsDestinationWithOffsetsAndLimitedSource)
{
    TAnimationBuilder b;
    TABMPImageData10& data = b.AddImage(SolidImage(8, 4, Red));
    data.offsetX = 1; // moves the quad left
    TAnimationKey key = DrawKey(2);
    key.x = 4;
    key.y = 5;
    key.srcX = -3;  // limited to 0
    key.srcW = 40;  // limited to the image width
    key.srcH = 4;
    b.AddLayer({key});
    TAnimationKey fill = DrawKey(1); // fills ignore image offsets
    fill.x = 20;
    fill.y = 20;
    fill.zoomX = 3;
    fill.zoomY = 2;
    fill.mulColor = 0x0000FF;
    b.AddLayer({fill});
    TTestScreen screen;
    screen.Render(b.Start());
    TGoldenImage expected(32, 32, Black);
    // The quad runs from 4 - 1 = 3 to 3 + 8 = 11 across rows 5..9: the offset shifts it left, and
    // the clamped source keeps the whole 8 x 4 image.
    expected.FillRect(3, 5, 11, 9, Red);
    // The fill covers 3 x 2 pixels at (20, 20) and is blue from its multiply colour.
    expected.FillRect(20, 20, 23, 22, Blue);
    EXPECT_TRUE(testing::MatchesExpected(screen.draw.Target(), expected, "scene", "image_place"));
}

TEST(AnimationDraw, ZoomedRotatedLayer)
{
    TAnimationBuilder b;
    b.AddImage(TwoColourImage(8, 4));
    TAnimationKey key = DrawKey(4);
    key.zoomX = key.zoomY = 200;
    key.anchor2X = key.anchor2Y = 50; // pivot in the middle
    key.rotZ = 90;
    // After zoom and rotation the image stands 8 wide and 16 tall: columns 12..19 and rows 8..23.
    // Source columns 0..3 (red) give rows 8..15.
    key.x = key.y = 16;
    b.AddLayer({key});
    TTestScreen screen;
    screen.Render(b.Start());
    // Source (u, v) lands at X = 20 - 2v, Y = 8 + 2u: red above, green below.
    EXPECT_EQ(screen.Pixel(12, 8), Red);
    EXPECT_EQ(screen.Pixel(19, 15), Red);
    EXPECT_EQ(screen.Pixel(12, 16), Green);
    EXPECT_EQ(screen.Pixel(19, 23), Green);
    // These four pixels lie one step outside each edge of that rectangle.
    EXPECT_EQ(screen.Pixel(11, 8), Black);
    EXPECT_EQ(screen.Pixel(20, 8), Black);
    EXPECT_EQ(screen.Pixel(12, 7), Black);
    EXPECT_EQ(screen.Pixel(12, 24), Black);
    EXPECT_TRUE(testing::MatchesGolden(screen.draw.Target(), "scene", "zoomed_rotated"));
}

TEST(AnimationDraw, ChildOfAHalfOpaqueParentIsDrawnAtAQuarter)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(4, 4, White));
    TAnimationKey parent = DrawKey(0);
    parent.opacity = 128;
    parent.x = 10;
    TAnimationKey group = DrawKey(0); // a second push: combined with the first only once
    group.y = 3;
    TAnimationKey child = DrawKey(2);
    child.x = 2;
    // Mode 1 makes the layer's position and opacity apply to the layers after it. The child lands
    // at x 10 + 2 = 12 with the group's y of 3.
    b.AddLayer({parent}, 1);
    b.AddLayer({group}, 1);
    b.AddLayer({child});
    TTestScreen screen;
    screen.Render(b.Start());
    const auto cells = screen.Cells();
    ASSERT_EQ(cells.size(), 1u);
    EXPECT_EQ(cells[0].opacity, 64); // 255 x 128 / 255 x 128 / 255
    EXPECT_FLOAT_EQ(cells[0].vertices.x[0], 12.0f);
    EXPECT_FLOAT_EQ(cells[0].vertices.y[0], 3.0f);
    // White at opacity 64 over black gives about 64 in each channel; the low byte is read.
    const uint32_t grey = screen.Pixel(13, 4) & 0xFF;
    EXPECT_NEAR(static_cast<int>(grey), 64, 4); // the kernel's own rounding
}

TEST(AnimationDraw, LinkLabelsNameTheCallersEntries)
{
    TABMPImageData10 linked("link", "", false);
    linked.SetImage(SolidImage(4, 4, Red), nullptr);
    struct Case
    {
        const char* label;
        int entry; // link entry set by the caller, -1 none
        uint32_t colour;
    } const cases[] = {
        {"*link[0]", 0, Red},  {"*LINK[3]", 3, Red},   {"*Link[1]", 1, Red},
        {"*link", 0, Blue},    {"*link[", 0, Blue},     {"*link[7]", 0, Blue},
        {"*link[2]", 1, Blue}, {"*lnk[0]", 0, Blue},    {"link[0]", 0, Blue},
    };
    // Labels match in any letter case. Labels without a bracketed index, with index 7, naming a
    // slot the caller left empty, or not starting "*link" all keep the entry's own blue image.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TAnimationBuilder b;
        b.AddImage(SolidImage(4, 4, Blue), c.label);
        b.AddLayer({DrawKey(2)});
        TAnimationBMP& animation = b.Start();
        if (c.entry >= 0) SetLinkEntry(animation, c.entry, &linked);
        TTestScreen screen;
        screen.Render(animation);
        EXPECT_EQ(screen.Pixel(1, 1), c.colour);
    }
}

TEST(AnimationDraw, LinkedAndOwnImagesInOneFrame)
{
    TABMPImageData10 linked("link", "", false);
    linked.SetImage(SolidImage(4, 4, Red), nullptr);
    linked.offsetX = -2; // the linked entry's offsets place the image
    TAnimationBuilder b;
    b.AddImage(SolidImage(4, 4, Blue), "*link[0]");
    // "*link" without an index is not a link label, so this entry keeps its own blue image.
    b.AddImage(SolidImage(4, 4, Blue), "*link");
    b.AddLayer({DrawKey(2, 0)});
    TAnimationKey own = DrawKey(2, 1);
    own.x = 10;
    own.y = 3;
    b.AddLayer({own});
    TAnimationBMP& animation = b.Start();
    SetLinkEntry(animation, 0, &linked);
    TTestScreen screen(16, 8);
    screen.Render(animation);
    TGoldenImage expected(16, 8, Black);
    // Red starts at x 2 because an offsetX of -2 moves the quad right, just as a positive offset
    // moved it left earlier.
    expected.FillRect(2, 0, 6, 4, Red);
    expected.FillRect(10, 3, 14, 7, Blue);
    EXPECT_TRUE(testing::MatchesExpected(screen.draw.Target(), expected, "scene", "link_label"));
}

TEST(AnimationDraw, MessageSurfaceReplacesTheImageWhenEnabled)
{
    auto surface = SolidImage(4, 4, Green);
    struct Case
    {
        const char* label;
        const char* layer;
        bool enabled;
        uint32_t colour;
    } const cases[] = {
        {"*messurface", "layer", true, Green},  {"*MesSurface", "layer", true, Green},
        {"img", "*messurface", true, Green},    {"*messurface", "layer", false, Blue},
        {"*mes", "layer", true, Blue},          {"img", "*msurface", true, Blue},
    };
    // Either the image label or the layer name may carry "*messurface", in any case. The prefix
    // "*mes" and the spelling "*msurface" do not count, and a disabled surface keeps the image.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " / " + c.layer);
        TAnimationBuilder b;
        b.AddImage(SolidImage(4, 4, Blue), c.label);
        b.AddLayer({DrawKey(2)}, 0, c.layer);
        TAnimationBMP& animation = b.Start();
        // The surface is set in every case; only the enabled flag and the names differ.
        SetMessageSurface(animation, surface.get());
        SetMessageSurfaceEnabled(animation, c.enabled);
        TTestScreen screen;
        screen.Render(animation);
        EXPECT_EQ(screen.Pixel(1, 1), c.colour);
    }
}

TEST(AnimationDraw, MessageOpacityAppliesToMessageLayers)
{
    struct Case
    {
        const char* layer;
        const char* label;
        int opacity;
    } const cases[] = {
        {"*message", "img", 100},      // 200 x 128 / 255
        {"*MesAlpha", "img", 100},
        {"*mesalpha", "*mesalpha", 50}, // once more for the image label
        {"*message", "*message", 100},
        {"layer", "*mesalpha", 200},   // the label alone does nothing
        {"*msg", "img", 200},
    };
    TAnimationContext context;
    // A message layer's opacity is scaled by this 128: 200 x 128 / 255 = 100.4, stored as 100.
    context.messageAlpha = 128;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layer) + " / " + c.label);
        // The context goes into the builder, so the animation reads messageAlpha from it.
        TAnimationBuilder b(32, 32, context);
        b.AddImage(SolidImage(4, 4, White), c.label);
        TAnimationKey key = DrawKey(2);
        key.opacity = 200;
        b.AddLayer({key}, 0, c.layer);
        TTestScreen screen;
        screen.Render(b.Start());
        const auto cells = screen.Cells();
        ASSERT_EQ(cells.size(), 1u);
        EXPECT_EQ(cells[0].opacity, c.opacity);
    }
}

TEST(AnimationDraw, BlendTypesAndFiltersMapToTheirBytes)
{
    // Type n expects modes[n]: type 0 gives 1, types 1 to 8 give 3 to 10 in order, and types 9 and
    // 10 give 3.
    const int modes[] = {1, 3, 4, 5, 6, 7, 8, 9, 10, 3, 3};
    for (int type = 0; type <= 10; ++type)
        EXPECT_EQ(BlendModeOf(type), modes[type]) << type;
    EXPECT_EQ(FilterOf(0), 0);
    EXPECT_EQ(FilterOf(1), 1);
    EXPECT_EQ(FilterOf(2), 2);
    // Filter 3 lies outside 0..2 and maps to 0.
    EXPECT_EQ(FilterOf(3), 0);
}

TEST(AnimationDraw, CallerOverridesCombineWithTheLayer)
{
    struct Case
    {
        TAnimationDrawParams params;
        int blendMode, filter, opacity;
        uint32_t multiply, add;
    };
    auto params = [](int blend, int filter, uint32_t add, uint32_t mul, int opacity) {
        TAnimationDrawParams p;
        p.blendType = blend;
        p.filter = filter;
        p.addColor = add;
        p.mulColor = mul;
        p.opacity = opacity;
        return p;
    };
    // A caller blend and filter of 0 keep the layer's own (blend 2 maps to mode 4, filter 2).
    // Otherwise the caller's choice wins: blend 3 gives mode 5, and filter 1 stays 1.
    const Case cases[] = {
        {params(0, 0, 0, 0xFFFFFF, 255), 4, 2, 200, 0x808080, 0x102030},
        {params(3, 1, 0x010101, 0x808080, 128), 5, 1, 100, 0x404040, 0x112131},
        {params(9, 0, 0xFFFFFF, 0, 0), 3, 2, 0, 0, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        TAnimationBuilder b;
        b.AddImage(SolidImage(4, 4, White));
        TAnimationKey key = DrawKey(2);
        key.blend = 2;
        key.filter = 2;
        key.opacity = 200;
        key.mulColor = 0x808080;
        key.addColor = 0x102030;
        b.AddLayer({key});
        TAnimationBMP& animation = b.Start();
        TARGB8888CellDraw draw;
        DrawAnimation(animation, draw, c.params);
        TCellRenderParams render;
        draw.Render(render);
        const auto& cells = draw.BandEntries(0);
        // Entry 0 of the band is the background; a cell at opacity 0 is dropped, leaving only that
        // entry.
        ASSERT_EQ(cells.size(), c.opacity == 0 ? 1u : 2u);
        if (c.opacity == 0) continue; // invisible cells are dropped
        // Second case traced: opacity 200 x 128 / 255 = 100, multiply 0x80 x 0x80 / 255 = 0x40 per
        // channel, and add 0x102030 + 0x010101 = 0x112131.
        const TCellRecord& cell = cells[1];
        EXPECT_EQ(cell.blendMode, c.blendMode);
        EXPECT_EQ(cell.filter, c.filter);
        EXPECT_EQ(cell.opacity, c.opacity);
        EXPECT_EQ(cell.multiply, c.multiply);
        EXPECT_EQ(cell.add, c.add);
    }
}

TEST(AnimationDraw, SoloLayerAndDisabledLayers)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(2, 2, Red));
    b.AddImage(SolidImage(2, 2, Blue));
    TAnimationKey first = DrawKey(2, 0);
    TAnimationKey second = DrawKey(2, 1);
    second.x = 4;
    b.AddLayer({first});
    b.AddLayer({second});
    TAnimationBMP& animation = b.Start();
    TTestScreen screen;
    // Solo 1 draws only the second layer, so the first layer's red pixel stays black.
    SetSoloLayer(animation, 1);
    screen.Render(animation);
    EXPECT_EQ(screen.Pixel(0, 0), Black);
    EXPECT_EQ(screen.Pixel(4, 0), Blue);
    // -1 clears the solo choice, and disabling layer 1 then hides the blue square instead.
    SetSoloLayer(animation, -1);
    animation.SetLayerEnabled(1, false);
    screen.Render(animation);
    EXPECT_EQ(screen.Pixel(0, 0), Red);
    EXPECT_EQ(screen.Pixel(4, 0), Black);
}

TEST(AnimationDraw, CrossFadeAndRuleMaskLayers)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(8, 8, Red));
    b.AddImage(SolidImage(8, 8, Blue));
    // The rule image is black on its left half and white on its right.
    auto rule = SolidImage(8, 8, 0xFF000000);
    rule->FillRect(4, 0, 0xFFFFFFFF, 8, 8);
    b.AddImage(rule);
    TAnimationKey fade = DrawKey(9, 0);
    fade.image2 = 1;
    // The second opacity becomes the cross-fade cell's h value, the amount mixed toward image 1.
    fade.opacity2 = 128;
    fade.x = fade.y = 2;
    TAnimationKey mask = DrawKey(11, 1);
    mask.image2 = 2;
    mask.opacity2 = 128;
    mask.x = 16;
    mask.y = 2;
    b.AddLayer({fade});
    b.AddLayer({mask});
    TTestScreen screen;
    screen.Render(b.Start());
    const auto cells = screen.Cells();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].kind, TCellKind::CrossFade);
    EXPECT_EQ(cells[0].h, 128);
    EXPECT_EQ(cells[1].kind, TCellKind::RuleMask);
    // The rule mask cell carries the rule image itself as its third image.
    EXPECT_EQ(cells[1].third, rule.get());
    // Half-way between red and blue.
    const uint32_t mixed = screen.Pixel(5, 5);
    // 128 of 255 toward blue leaves red at about 127 and blue at about 128; the tolerance of 2
    // absorbs rounding.
    EXPECT_NEAR(static_cast<int>((mixed >> 16) & 0xFF), 127, 2);
    EXPECT_NEAR(static_cast<int>(mixed & 0xFF), 128, 2);
    EXPECT_EQ(screen.Pixel(1, 1), Black);
    EXPECT_TRUE(testing::MatchesGolden(screen.draw.Target(), "scene", "transitions"));
}

TEST(AnimationDraw, TransformStackAndMaskLevelLayers)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(2, 2, Red));
    // This layer's position applies to the layers after it until the kind 17 layer pops it.
    TAnimationKey push = DrawKey(16);
    push.x = 6;
    push.y = 3;
    b.AddLayer({push});
    b.AddLayer({DrawKey(2)});
    b.AddLayer({DrawKey(17)});
    TAnimationKey after = DrawKey(2);
    after.x = 20;
    b.AddLayer({after});
    TAnimationKey level = DrawKey(12);
    b.AddLayer({level});
    b.AddLayer({DrawKey(15)});
    TTestScreen screen;
    screen.Render(b.Start());
    EXPECT_EQ(screen.Pixel(6, 3), Red);  // moved by the pushed transform
    EXPECT_EQ(screen.Pixel(0, 0), Black);
    EXPECT_EQ(screen.Pixel(20, 0), Red); // after the pop: not moved
    // None of these layers starts an afterimage, so the count stays 0.
    EXPECT_EQ(screen.draw.AfterimageCount(0), 0);
    // An afterimage layer starts the afterimage.
    TAnimationBuilder after2;
    // This builder has no images; the afterimage layer alone is enough to start it.
    after2.AddLayer({DrawKey(5)});
    screen.Render(after2.Start());
    EXPECT_GT(screen.draw.AfterimageCount(0), 0);
}

TEST(AnimationDraw, MaskLayersDrawIntoTheMask)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(4, 4, White));
    TAnimationKey image = DrawKey(13);
    TAnimationKey fill = DrawKey(14);
    fill.zoomX = fill.zoomY = 3;
    fill.x = 8;
    b.AddLayer({image});
    b.AddLayer({fill});
    TAnimationBMP& animation = b.Start();
    TTestScreen screen;
    screen.Render(animation);
    auto drawn = [&screen] {
        std::vector<TCellRecord> cells;
        for (const TCellRecord& cell : screen.Cells())
            if (cell.kind != TCellKind::MaskLevel) cells.push_back(cell);
        return cells;
    };
    auto cells = drawn();
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0].kind, TCellKind::MaskQuad);
    EXPECT_NE(cells[0].image, nullptr);
    EXPECT_EQ(cells[1].kind, TCellKind::MaskQuad);
    // The fill's mask cell carries no image, unlike the image layer's cell.
    EXPECT_EQ(cells[1].image, nullptr);
    // Shown mask shapes add blue normal cells.
    SetShowMaskShapes(animation, true);
    screen.Render(animation);
    cells = drawn();
    // Each of the two mask cells gains one normal quad when shapes are shown, making four.
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[3].kind, TCellKind::Quad);
    EXPECT_EQ(cells[3].multiply, 0x0000FFu);
    EXPECT_EQ(cells[3].opacity, 96);
}

TEST(AnimationDraw, HitLayersAreShownOnlyWhenAsked)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(4, 4, White));
    TAnimationKey rect = DrawKey(6);
    rect.zoomX = rect.zoomY = 4;
    b.AddLayer({rect});
    b.AddLayer({DrawKey(8)});
    TAnimationBMP& animation = b.Start();
    TTestScreen screen;
    screen.Render(animation);
    // Hit layers are hidden by default: nothing is drawn, not even the rectangle.
    EXPECT_TRUE(screen.Cells().empty());
    SetShowHitAreas(animation, true);
    screen.Render(animation);
    const auto cells = screen.Cells();
    ASSERT_EQ(cells.size(), 2u);
    // Both hit kinds get the same style; they differ only in whether the cell carries an image.
    for (const TCellRecord& cell : cells) {
        EXPECT_EQ(cell.add, 0xFF0000u);
        EXPECT_EQ(cell.multiply, 0u);
        EXPECT_EQ(cell.opacity, 96);
        EXPECT_EQ(cell.blendMode, 3);
    }
    // The rectangle layer's cell has no image, while the second hit layer's cell has one.
    EXPECT_EQ(cells[0].image, nullptr);
    EXPECT_NE(cells[1].image, nullptr);
}

TEST(AnimationQuad, PivotTextureAnchorsAndSnapping)
{
    struct Case
    {
        uint8_t snap1, snap2, kind;
        float x0, u0;
    } const cases[] = {
        {1, 1, 2, 8.0f, 8.0f},   // pivot 2.5 cut to 2, anchor 2.5 cut to 2
        {0, 0, 2, 7.5f, 7.5f},
        {1, 1, 1, 7.5f, 8.0f},   // fills never cut the pivot
    };
    // With x 10 and half anchors on a 5-wide quad, snapping cuts 2.5 to 2, giving corner 10 - 2 =
    // 8 and u 8. Unsnapped, both are 7.5. For the fill, the corner stays at 7.5 while u is still
    // cut to 8.
    for (const Case& c : cases) {
        TLayerState s;
        s.kind = c.kind;
        s.x = 10;
        s.anchor1X = 0.5;
        s.anchor2X = 0.5;
        s.snap1 = c.snap1;
        s.snap2 = c.snap2;
        s.depthScale = 100;
        const TMatrix4 m = LayerMatrix(s, 5, 4, false, TMatrix4{}, 1);
        TCellVertices v = QuadCorners(m, 5, 4);
        SetTexture(v, s, 10, 0, 5, 4, false);
        EXPECT_FLOAT_EQ(v.x[0], c.x0);
        EXPECT_FLOAT_EQ(v.u[0], c.u0);
        // The texture's right edge is always the full source width of 5 beyond its left edge.
        EXPECT_FLOAT_EQ(v.u[1], c.u0 + 5);
    }
}

TEST(AnimationQuad, DepthPositionRotationOrderAndDepthKeys)
{
    TLayerState s;
    s.kind = 4;
    s.z = 100;
    s.zoomX = s.zoomY = s.zoomZ = 100;
    s.depthScale = 100;
    TCellVertices v = QuadCorners(LayerMatrix(s, 4, 4, true, TMatrix4{}, 1), 4, 4);
    EXPECT_FLOAT_EQ(v.z[0], 1100.0f); // Z = 1000 - (-z position)
    // Rotation orders differ: x then z versus z then x.
    s.z = 0;
    s.rotX = 90;
    s.rotZ = 90;
    s.rotationOrder = 1;
    const TCellVertices a = QuadCorners(LayerMatrix(s, 4, 4, true, TMatrix4{}, 1), 4, 4);
    s.rotationOrder = 4;
    const TCellVertices b2 = QuadCorners(LayerMatrix(s, 4, 4, true, TMatrix4{}, 1), 4, 4);
    // Orders 1 and 4 must move corner 1 by more than a pixel in y and z combined.
    EXPECT_GT(std::fabs(a.z[1] - b2.z[1]) + std::fabs(a.y[1] - b2.y[1]), 1.0f);
    s.rotationOrder = 9; // no rotation at all
    const TCellVertices flat = QuadCorners(LayerMatrix(s, 4, 4, true, TMatrix4{}, 1), 4, 4);
    // Order 9 applies neither rotation, so corner 2 stays at the quad's far corner (4, 4).
    EXPECT_FLOAT_EQ(flat.x[2], 4.0f);
    EXPECT_FLOAT_EQ(flat.y[2], 4.0f);

    TCellVertices d;
    const float xs[4] = {0, 10, 10, 0}, zs[4] = {1000, 1010, 1020, 1030};
    for (int i = 0; i < 4; ++i) {
        d.x[i] = xs[i];
        d.y[i] = 0;
        d.z[i] = zs[i];
    }
    // Keys: |x - 5| x 0.001 + z = 1000.005, 1010.005, 1020.005, 1030.005.
    EXPECT_DOUBLE_EQ(DepthKey(d, 0, 5, 0), 0.0);
    // A second argument of 1 averages the keys of the corners in use: (1000.005 + 1010.005 +
    // 1020.005 + 1030.005) / 4 = 1015.005.
    EXPECT_NEAR(DepthKey(d, 1, 5, 0), 1015.005, 1e-9);
    // A second argument of 2 takes the largest key and 3 the smallest.
    EXPECT_NEAR(DepthKey(d, 2, 5, 0), 1030.005, 1e-9);
    EXPECT_NEAR(DepthKey(d, 3, 5, 0), 1000.005, 1e-9);
    d.count = 3;
    // With count 3, corner 3 drops out of the average: 3030.015 / 3 = 1010.005.
    EXPECT_NEAR(DepthKey(d, 1, 5, 0), 1010.005, 1e-9);
}

} // namespace
} // namespace tsukimi

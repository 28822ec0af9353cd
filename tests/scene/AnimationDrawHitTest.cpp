// Hit areas: recording (kinds 6, 7, 8, the cap, the projection and cull
// test) and point tests (edges, mirrored and flat quads, image alpha,
// priority order).
#include "support/GoldenFrame.h"
#include "AnimationDrawTestKit.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using test::DrawKey;
using test::SolidImage;
using test::TAnimationBuilder;

// Opaque red; the image test changes its alpha in places with FillRect.
constexpr uint32_t Red = 0xFFFF0000;

// Builds a kind-6 key with no image, a rectangle whose size goes in zoomX and zoomY. The cast cuts
// a fractional position toward zero.
TAnimationKey HitRect(double x, double y, int16_t width, int16_t height)
{
    TAnimationKey key = DrawKey(6);
    key.x = static_cast<int16_t>(x);
    key.y = static_cast<int16_t>(y);
    key.zoomX = width;
    key.zoomY = height;
    return key;
}

// A point counts as a hit when HitTestAreas returns any entry at all.
bool Hits(TAnimationBMP& animation, double x, double y)
{
    return !HitTestAreas(animation, x, y).empty();
}

struct TPoint
{
    double x, y;
    bool hit;
};

void ExpectPoints(TAnimationBMP& animation, std::initializer_list<TPoint> points)
{
    for (const TPoint& p : points)
        EXPECT_EQ(Hits(animation, p.x, p.y), p.hit) << "(" << p.x << ", " << p.y << ")";
}

// The 8 by 6 rectangle at (4, 4) spans x 4 to 12 and y 4 to 10, edges included. 3.9, 12.1 and a y
// of 10.5 fall just outside.
TEST(AnimationDrawHit, RectangleContainsItsInsideAndEdges)
{
    TAnimationBuilder b;
    b.AddLayer({HitRect(4, 4, 8, 6)});
    TAnimationBMP& animation = b.Start();
    const int owner = 0;
    // The last argument comes back as area.owner. With no projection drawer, the area stays where
    // the key puts it.
    RecordHitAreas(animation, {}, nullptr, &owner);
    ASSERT_EQ(animation.DrawState().hitAreas.size(), 1u);
    const TCollusionStack& area = animation.DrawState().hitAreas[0];
    EXPECT_EQ(area.image, nullptr);
    EXPECT_EQ(area.owner, &owner);
    EXPECT_EQ(area.animation, &animation);
    EXPECT_EQ(area.top, &animation);
    EXPECT_EQ(area.layer, 0);
    EXPECT_EQ(area.key, 0);
    ExpectPoints(animation, {{4, 4, true},
                             {12, 10, true},
                             {8, 7, true},
                             {3.9, 5, false},
                             {12.1, 5, false},
                             {5, 10.5, false}});
}

// The 8 by 4 image at 200% is 16 by 8. Turned 90 degrees about (16, 16), it becomes 8 wide and 16
// high.
TEST(AnimationDrawHit, RotatedAndZoomedImageArea)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(8, 4, Red));
    TAnimationKey key = DrawKey(8);
    key.zoomX = key.zoomY = 200;
    key.anchor2X = key.anchor2Y = 50;
    key.rotZ = 90;
    key.x = key.y = 16;
    b.AddLayer({key});
    TAnimationBMP& animation = b.Start();
    TARGB8888CellDraw projection;
    projection.SetSize(32, 32);
    RecordHitAreas(animation, {}, &projection, nullptr);
    // The quad covers x 12 .. 20 and y 8 .. 24 (see the drawing test).
    ExpectPoints(animation, {{13, 9, true},
                             {19, 23, true},
                             {16, 16, true},
                             {11, 9, false},
                             {21, 16, false},
                             {16, 7, false},
                             {16, 25, false}});
}

// A quad whose corners run the other way, flipped by the caller's matrix or by a negative width,
// and a quad of zero width or height are still recorded. None of them hits at any point of a
// half-pixel grid over x -1 to 21 and y -1 to 9.
TEST(AnimationDrawHit, MirroredAndFlatQuadsNeverHit)
{
    struct Case
    {
        const char* name;
        int16_t width, height;
        TMatrix4 matrix;
    } const cases[] = {
        {"mirrored by the caller", 8, 8, TMatrix4::Scale(-1, 1) * TMatrix4::Translate(20, 0)},
        {"mirrored by the key", -8, 8, TMatrix4::Translate(20, 0)},
        {"flat in y", 8, 0, TMatrix4{}},
        {"flat in x", 0, 8, TMatrix4{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAnimationBuilder b;
        b.AddLayer({HitRect(0, 0, c.width, c.height)});
        TAnimationBMP& animation = b.Start();
        TAnimationDrawParams params;
        params.matrix = c.matrix;
        RecordHitAreas(animation, params, nullptr, nullptr);
        ASSERT_EQ(animation.DrawState().hitAreas.size(), 1u);
        for (double x = -1; x <= 21; x += 0.5)
            for (double y = -1; y <= 9; y += 0.5)
                ASSERT_FALSE(Hits(animation, x, y)) << x << ", " << y;
    }
}

// Pixels with alpha below 128 do not hit. The expected results show that a point's texture
// coordinate gets half a pixel added, and that a point on the right or bottom edge reads the last
// pixel.
TEST(AnimationDrawHit, ImageAreaMissesOverTransparentPixels)
{
    auto image = SolidImage(4, 4, Red);
    image->FillRect(0, 0, 0x00FF0000, 4, 2); // left half transparent
    image->FillRect(0, 3, 0x7FFF0000, 4, 4); // bottom-right corner below 128
    TAnimationBuilder b;
    b.AddImage(image);
    TAnimationKey key = DrawKey(8);
    key.x = 10;
    key.y = 10;
    b.AddLayer({key});
    TAnimationBMP& animation = b.Start();
    RecordHitAreas(animation, {}, nullptr, nullptr);
    ASSERT_EQ(animation.DrawState().hitAreas.size(), 1u);
    // An image key's area keeps its image pointer for the alpha test; a rectangle area holds null.
    EXPECT_EQ(animation.DrawState().hitAreas[0].image, image.get());
    ExpectPoints(animation, {{11, 11, false},   // transparent
                             {12.6, 11, true},  // opaque (u 2.6 + 0.5 -> pixel 3)
                             {13.9, 10, true},
                             {13.4, 13.6, false}, // alpha 127
                             {14, 14, false},     // the corner reads the limited pixel (3, 3)
                             {14.5, 11, false}}); // outside the quad
}

// A key's depth is added to the priority in params: 100 + 5 = 105 for layers 1 and 2, and 100 for
// layer 0. Hits come highest first, and a tie keeps layer order, so the result is 1, 2, 0.
TEST(AnimationDrawHit, EntriesAreSortedByPriorityHighestFirstKeepingTheOrder)
{
    TAnimationBuilder b;
    TAnimationKey low = HitRect(0, 0, 10, 10);
    TAnimationKey high = HitRect(0, 0, 10, 10);
    high.depth = 5;
    TAnimationKey equal = HitRect(0, 0, 10, 10);
    equal.depth = 5;
    b.AddLayer({low});
    b.AddLayer({high});
    b.AddLayer({equal});
    TAnimationBMP& animation = b.Start();
    TAnimationDrawParams params;
    params.priority = 100;
    RecordHitAreas(animation, params, nullptr, nullptr);
    const auto hits = HitTestAreas(animation, 5, 5);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].layer, 1);
    EXPECT_EQ(hits[1].layer, 2);
    EXPECT_EQ(hits[2].layer, 0);
    EXPECT_DOUBLE_EQ(hits[0].priority, 105);
    EXPECT_DOUBLE_EQ(hits[2].priority, 100);
    EXPECT_EQ(HitTestAreas(animation, 5, 5).size(), 3u); // sorting twice changes nothing
    EXPECT_EQ(HitTestAreas(animation, 5, 5)[0].layer, 1);
}

// The kind 2 and kind 1 keys at layers 0 and 1 record nothing. Of the 40 rectangles only the first
// 32, layers 2 through 33, are kept.
TEST(AnimationDrawHit, OnlyHitKindsAreRecordedAndAtMost32)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(4, 4, Red));
    b.AddLayer({DrawKey(2)});
    b.AddLayer({DrawKey(1)});
    for (int i = 0; i < 40; ++i)
        b.AddLayer({HitRect(i, 0, 2, 2)});
    TAnimationBMP& animation = b.Start();
    RecordHitAreas(animation, {}, nullptr, nullptr);
    const auto& areas = animation.DrawState().hitAreas;
    ASSERT_EQ(areas.size(), 32u);
    EXPECT_EQ(areas.front().layer, 2);
    EXPECT_EQ(areas.back().layer, 33);
    // Once the list holds 32 entries, AddHitRectangle adds nothing either.
    AddHitRectangle(animation, TMatrix4{}, 0, 0, 100, 100, 0, nullptr);
    EXPECT_EQ(areas.size(), 32u);
    // Recording again starts from an empty list.
    RecordHitAreas(animation, {}, nullptr, nullptr);
    // The count is 32 again, not more, because the old list was cleared.
    EXPECT_EQ(areas.size(), 32u);
}

// The 4 by 4 rectangle at (0, 0) is moved by the translation to x 10 to 14 and y 20 to 24. The
// corner (14, 24) hits and (15, 24) misses.
TEST(AnimationDrawHit, AddedRectanglesArePlacedByTheMatrix)
{
    TAnimationBuilder b;
    TAnimationBMP& animation = b.Start();
    const int owner = 0;
    AddHitRectangle(animation, TMatrix4::Translate(10, 20), 0, 0, 4, 4, 7, &owner);
    ASSERT_EQ(animation.DrawState().hitAreas.size(), 1u);
    EXPECT_EQ(animation.DrawState().hitAreas[0].owner, &owner);
    ExpectPoints(animation, {{12, 22, true}, {2, 2, false}, {14, 24, true}, {15, 24, false}});
}

// Worked for the first block: corners (0, 0) and (8, 8) are pulled halfway toward the centre (16,
// 16), giving 16 + (0 - 16) / 2 = 8 and 16 + (8 - 16) / 2 = 12.
TEST(AnimationDrawHit, ProjectionAndCullingOfTheCellDrawer)
{
    TARGB8888CellDraw projection;
    projection.SetSize(32, 32);
    // Z = 2000: half size around the screen centre.
    {
        TAnimationBuilder b;
        TAnimationKey far = HitRect(0, 0, 8, 8);
        far.z = 1000;
        b.AddLayer({far});
        TAnimationBMP& animation = b.Start();
        RecordHitAreas(animation, {}, &projection, nullptr);
        ASSERT_EQ(animation.DrawState().hitAreas.size(), 1u);
        const TCollusionStack& area = animation.DrawState().hitAreas[0];
        EXPECT_FLOAT_EQ(area.x[0], 8.0f);
        EXPECT_FLOAT_EQ(area.y[0], 8.0f);
        EXPECT_FLOAT_EQ(area.x[2], 12.0f);
        EXPECT_FLOAT_EQ(area.y[2], 12.0f);
    }
    // A mirrored quad with cull mode 1 is culled by the drawer, kept without one.
    for (const TARGB8888CellDraw* drawer : {&projection, static_cast<TARGB8888CellDraw*>(nullptr)}) {
        TAnimationBuilder b;
        TAnimationKey mirrored = HitRect(10, 0, -8, 8);
        mirrored.cull = 1;
        b.AddLayer({mirrored});
        TAnimationBMP& animation = b.Start();
        RecordHitAreas(animation, {}, drawer, nullptr);
        // Only a drawer applies the cull. Without one the mirrored area is recorded, though, as
        // tested above, it never hits.
        EXPECT_EQ(animation.DrawState().hitAreas.size(), drawer ? 0u : 1u);
    }
}

// The inner rectangle at (2, 2), size 4, is drawn by a kind-7 key at x 10 at 200%: x runs from 10
// + 2·2 = 14 to 10 + 6·2 = 22 and y from 4 to 12. Priority is 10 plus depth 4, which is 14.
TEST(AnimationDrawHit, NestedAnimationsRecordIntoTheTopList)
{
    TAnimationBuilder inner(8, 8);
    inner.AddLayer({HitRect(2, 2, 4, 4)});
    TAnimationBuilder b;
    TABMPImageData10& entry = b.AddNested(inner.TakeStarted());
    TAnimationKey key = DrawKey(7);
    key.x = 10;
    key.zoomX = key.zoomY = 200;
    key.depth = 4;
    b.AddLayer({key});
    TAnimationBMP& animation = b.Start();
    const int owner = 0;
    TAnimationDrawParams params;
    params.priority = 10;
    RecordHitAreas(animation, params, nullptr, &owner);
    ASSERT_EQ(animation.DrawState().hitAreas.size(), 1u);
    const TCollusionStack& area = animation.DrawState().hitAreas[0];
    EXPECT_EQ(area.animation, entry.animation.get());
    EXPECT_EQ(area.top, &animation);
    EXPECT_EQ(area.owner, &owner);
    EXPECT_DOUBLE_EQ(area.priority, 14);
    ExpectPoints(animation, {{14, 4, true}, {22, 12, true}, {13, 4, false}, {23, 12, false}});
    // The nested animation records into the top animation's list, not its own, so its own list
    // stays empty.
    EXPECT_TRUE(entry.animation->DrawState().hitAreas.empty());
}

// The inner animation's second layer draws its "*link[0]" image, and link 0 of the top animation
// is set to the nested entry, so the inner animation keeps drawing itself. Each level records one
// rectangle, and the nesting stops at 16.
TEST(AnimationDrawHit, SelfNestingStopsAtTheNestingLimit)
{
    TAnimationBuilder inner(4, 4);
    inner.AddImage(nullptr, "*link[0]");
    TAnimationKey again = DrawKey(7, 0);
    again.x = 1;
    inner.AddLayer({HitRect(0, 0, 1, 1)});
    inner.AddLayer({again});
    TAnimationBuilder b;
    TABMPImageData10& entry = b.AddNested(inner.TakeStarted());
    b.AddLayer({DrawKey(7, 0)});
    TAnimationBMP& animation = b.Start();
    SetLinkEntry(animation, 0, &entry);
    RecordHitAreas(animation, {}, nullptr, nullptr);
    EXPECT_EQ(animation.DrawState().hitAreas.size(), 16u);
}

// Reset clears the list, so areas recorded earlier no longer answer hit tests.
TEST(AnimationDrawHit, ResetDropsTheRecordedAreas)
{
    TAnimationBuilder b;
    b.AddLayer({HitRect(0, 0, 4, 4)});
    TAnimationBMP& animation = b.Start();
    RecordHitAreas(animation, {}, nullptr, nullptr);
    ASSERT_EQ(animation.DrawState().hitAreas.size(), 1u);
    animation.Reset();
    EXPECT_TRUE(animation.DrawState().hitAreas.empty());
    EXPECT_FALSE(Hits(animation, 1, 1));
}

} // namespace
} // namespace tsukimi

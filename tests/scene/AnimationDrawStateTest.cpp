// The drawing state an animation keeps, the time override and the layer
// clock slots.
#include "AnimationDrawTestKit.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using test::DrawKey;
using test::SolidImage;
using test::TAnimationBuilder;
using test::TTestScreen;

TEST(AnimationDrawState, LayerClockSlotsReachLayer256)
{
    TAnimationBuilder b;
    TAnimationBMP& animation = b.Start();
    animation.SetLayerClock(256, 5.0f);
    animation.SetLayerPause(256, 6.0f);
    EXPECT_FLOAT_EQ(animation.LayerClock(256), 5.0f);
    EXPECT_FLOAT_EQ(animation.LayerPause(256), 6.0f);
    // Writing slot 256 leaves slot 255 at its initial 0, so the slots are separate.
    EXPECT_FLOAT_EQ(animation.LayerClock(255), 0.0f);
    // Both a negative index and one past the slots (1000) set every slot, as the loop below
    // checks.
    animation.SetLayerClock(-1, 7.0f);
    animation.SetLayerPause(1000, 8.0f);
    for (int layer : {0, 255, 256}) {
        EXPECT_FLOAT_EQ(animation.LayerClock(layer), 7.0f) << layer;
        EXPECT_FLOAT_EQ(animation.LayerPause(layer), 8.0f) << layer;
    }
    // Reading past the last slot gives 0, even though every slot has just been set to 7.
    EXPECT_FLOAT_EQ(animation.LayerClock(257), 0.0f);
}

TEST(AnimationDrawState, TimeOverrideSetsTheClocksOnFrameSteps)
{
    TAnimationBuilder b;
    b.AddImage(SolidImage(2, 2, 0xFFFF0000));
    b.AddLayer({DrawKey(2), DrawKey(2, 0, 1000)});
    // With a 33 step, an overriding time is brought to a step boundary.
    b.data->frameStep = 33;
    TAnimationBMP& animation = b.Start();
    animation.SetLayerPause(-1, 50.0f);
    TTestScreen screen;
    TAnimationDrawParams params;
    // 100 on 33 steps lands on 99 (3 x 33), the largest multiple not above 100.
    params.timeOverride = 100;
    screen.Render(animation, params);
    EXPECT_FLOAT_EQ(animation.LayerClock(0), 99.0f);
    EXPECT_FLOAT_EQ(animation.LayerPause(0), 50.0f); // pauses stay
    // -1 turns the override off, and this render leaves the clock where the override put it.
    params.timeOverride = -1;
    screen.Render(animation, params);
    EXPECT_FLOAT_EQ(animation.LayerClock(0), 99.0f); // kept afterwards
}

TEST(AnimationDrawState, SettersIgnoreIndicesOutOfRange)
{
    TAnimationBuilder b;
    TABMPImageData10& entry = b.AddImage(SolidImage(2, 2, 0xFFFF0000));
    TAnimationBMP& animation = b.Start();
    SetLinkEntry(animation, -1, &entry);
    SetLinkEntry(animation, 4, &entry);
    // Neither the -1 nor the 4 call wrote any slot.
    for (const TABMPImageData10* link : animation.DrawState().links)
        EXPECT_EQ(link, nullptr);
    // 3 is the last slot accepted.
    SetLinkEntry(animation, 3, &entry);
    EXPECT_EQ(animation.DrawState().links[3], &entry);
    SetImageEffect(animation, 0, "blur(2)");
    SetImageEffect(animation, 5, "ignored");
    SetImageEffect(animation, -1, "ignored");
    EXPECT_EQ(entry.Effect(), "blur(2)");
    // A negative solo index is stored as -1 rather than kept as given.
    SetSoloLayer(animation, -7);
    EXPECT_EQ(animation.DrawState().soloLayer, -1);
}

TEST(AnimationDrawState, LayersWithoutImagesOrModelsDrawNothing)
{
    TAnimationBuilder b;
    b.AddImage(nullptr, "empty");
    b.AddLayer({DrawKey(2, 0)});  // empty image data
    // Image 9 is outside the one-entry list; the next two layers use the same index with other
    // kinds.
    b.AddLayer({DrawKey(4, 9)});  // index outside the list
    b.AddLayer({DrawKey(9, 9)});
    b.AddLayer({DrawKey(7, 9)});
    b.AddLayer({DrawKey(18, 0)}); // 3D models are not drawn yet
    TTestScreen screen;
    screen.Render(b.Start());
    // No cell is drawn at all, not even an empty one.
    EXPECT_TRUE(screen.Cells().empty());
}

} // namespace
} // namespace tsukimi

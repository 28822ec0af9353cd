// The image element over loaded animations: loading and reloading, the
// rectangle form, enable and disable, hover and press motions, the
// mouse-reveal rectangle, hit tests and the anchored queries.
#include "graphics/ARGB8888Manager.h"
#include "scene/AnimationBMP.h"
#include "scene/ImageLib.h"

#include "ImageLibTestKit.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using test::RectKey;

// Every input bit is set, so mouse calls pass any input mask.
constexpr uint32_t All = 0xFFFFFFFFu;
// The pressed-button bit in the button-state argument of MouseMove.
constexpr uint32_t Down = TImageLib::MouseButtonBit;

// A 40 x 20 button: a white fill and a hit area in every motion.
std::vector<std::vector<TAnimationKey>> ButtonLayers()
{
    // Each call returns fresh layers; both cover the full face, so the pixels and the hit tests
    // agree.
    return {{RectKey(1, 0, 0, 40, 20)}, {RectKey(6, 0, 0, 40, 20)}};
}

class Element : public ::testing::Test
{
protected:
    Element()
    {
        test::TTreeBuilder button(40, 20);
        // Motions are numbered in the order they are added: "0" is 0, "*OnMouse" 1, "*OffMouse" 2,
        // "*OnMouseDown" 3, "*Enable" 4 and "*Disable" 5, which the event lookups below expect.
        button.Motion("0", ButtonLayers())
            .Motion("*OnMouse", ButtonLayers())
            .Motion("*OffMouse", ButtonLayers())
            .Motion("*OnMouseDown", ButtonLayers())
            .Motion("*Enable", ButtonLayers())
            .Motion("*Disable", ButtonLayers());
        world.files.Put("btn.b", button.File());
        test::TTreeBuilder plain(40, 20);
        // plain.b has only motion "0", so no event label resolves in it.
        plain.Motion("0", ButtonLayers());
        world.files.Put("plain.b", plain.File());
        // One layer that runs 0 .. 1000 ms.
        test::TTreeBuilder running(40, 20);
        running.Motion("0", {{RectKey(1, 0, 0, 40, 20), RectKey(1, 0, 0, 40, 20, 0xFFFFFF, 1000)}});
        world.files.Put("run.b", running.File());
    }

    // Starts the element at (x, y) at 100% and depth 0, shows it and updates once; the 40 x 20
    // face then covers x to x + 40 and y to y + 20.
    void Place(int x, int y)
    {
        element->StartMotion(x, y, 0, 0, 100, 100, 0);
        element->Show();
        element->Update(&world.draw, 16);
    }
    int Motion() const { return element->CurrentMotion(); }
    // The motion index for an event label, or -1 when the file lacks it.
    int Event(TImageEvent event) const { return element->EventMotion(event); }

    test::TElementWorld world;
    std::unique_ptr<TImageLib> element = world.Element();
};

TEST_F(Element, LoadLooksUpTheEventLabels)
{
    ASSERT_TRUE(element->Load("btn.b"));
    EXPECT_EQ(element->FileName(0), "btn.b");
    EXPECT_EQ(Event(TImageEvent::Enable), 4);
    EXPECT_EQ(Event(TImageEvent::OnMouseDown), 3);
    // btn.b has no "*OnClick" motion.
    EXPECT_EQ(Event(TImageEvent::OnClick), -1);
    EXPECT_EQ(element->Animation().Data().width, 40u);
}

TEST_F(Element, AMissingMainFileFailsAndLeavesTheElementEmpty)
{
    ASSERT_TRUE(element->Load("btn.b"));
    // The failed load clears what the earlier load set: the file name, the motions and the event
    // lookups.
    EXPECT_FALSE(element->Load("missing.b"));
    EXPECT_TRUE(element->FileName(0).empty());
    EXPECT_TRUE(element->Animation().Data().motions.empty());
    EXPECT_EQ(Event(TImageEvent::Enable), -1);
    // An empty name resets and succeeds.
    ASSERT_TRUE(element->Load("btn.b"));
    EXPECT_TRUE(element->Load(""));
    EXPECT_TRUE(element->Animation().Data().motions.empty());
}

// A picture that does not decode leaves the element's picture empty, as
// the format says, and standard error names the file and the reason; the
// same with the engine's image cache and with an image layer.
TEST_F(Element, APictureThatDoesNotDecodeIsNamedOnStandardError)
{
    world.files.Put("empty.png", "");
    world.files.Put("text.png", "this is not a picture at all");
    world.files.Put("text.bmp", "this is not a picture at all");
    TARGB8888Manager cache;
    const struct
    {
        const char* main;
        const char* layer;
        bool cached;
        const char* line;
    } cases[] = {
        {"empty.png", "", false, "empty.png: not a valid PNG (shorter than a PNG signature)"},
        {"text.png", "", true, "text.png: not a valid PNG ("},
        {"btn.b", "text.bmp", false, "text.bmp: not a valid BMP (no BM signature)"},
    };
    for (const auto& c : cases) {
        TImageLibContext context = world.Context();
        // In this case both the element and its animation use the local cache.
        if (c.cached) context.images = context.animation.images = &cache;
        TImageLib element(context);
        ::testing::internal::CaptureStderr();
        std::array<std::string, TImageLib::LayerFileCount> layers{};
        layers[0] = c.layer;
        // The load's result is not checked; only the message matters here.
        element.Load(c.main, layers, false);
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(c.line), std::string::npos) << c.main << ": " << err;
    }
}

TEST_F(Element, RectangleDescriptionNeedsExactlySixParts)
{
    // Six comma-separated parts: the word, then x, y, width, height and a colour, where 255 shows
    // as blue 0x0000FF.
    ASSERT_TRUE(element->Load("rect,10,10,100,50,255"));
    EXPECT_EQ(element->FileName(0), "rect,10,10,100,50,255");
    EXPECT_EQ(element->Animation().Data().width, 100u);
    EXPECT_EQ(element->Animation().Data().height, 50u);
    element->Show();
    element->Update(&world.draw, 16);
    world.Render(*element);
    // The rectangle starts at (10, 10) and runs past the edge of the target, so (63, 59) is
    // inside, and a pixel just left of it or just above it is not.
    EXPECT_EQ(world.Pixel(10, 10), 0x0000FFu);
    EXPECT_EQ(world.Pixel(63, 59), 0x0000FFu);
    EXPECT_EQ(world.Pixel(9, 30), 0u);
    EXPECT_EQ(world.Pixel(30, 9), 0u);

    // Five parts name a file, which does not exist.
    EXPECT_FALSE(element->Load("rect,10,10,100,50"));
    EXPECT_TRUE(element->Animation().Data().motions.empty());
    // Defaults for parts that are not numbers; upper case is accepted.
    ASSERT_TRUE(element->Load("RECT,,,,,"));
    // Empty parts take the defaults, 800 x 600.
    EXPECT_EQ(element->Animation().Data().width, 800u);
    EXPECT_EQ(element->Animation().Data().height, 600u);
}

TEST_F(Element, ReloadWithoutForceKeepsTheRunningAnimation)
{
    ASSERT_TRUE(element->Load("run.b"));
    element->Show();
    element->Update(&world.draw, 300);
    // One 300 ms update puts the layer clock at 300.
    ASSERT_FLOAT_EQ(element->Animation().LayerClock(0), 300);
    EXPECT_TRUE(element->Drawn());
    // The same name without force reloads nothing, so the clock and the visibility stay.
    ASSERT_TRUE(element->Load("run.b", false));
    EXPECT_FLOAT_EQ(element->Animation().LayerClock(0), 300);
    EXPECT_TRUE(element->Drawn());
    // Forced, with the name in different case, which still loads; a real load resets the clock to
    // 0 and hides the element.
    ASSERT_TRUE(element->Load("RUN.b", true));
    EXPECT_FLOAT_EQ(element->Animation().LayerClock(0), 0);
    EXPECT_FALSE(element->Drawn()); // a real load hides
}

TEST_F(Element, RuntimeImagesAlwaysReloadAndAreKept)
{
    // "$$$" names come from the runtime store, not from the file store.
    world.runtime["$$$shot.bmp"] = test::SolidBmp(4, 4, 0xFFFF0000);
    ASSERT_TRUE(element->Load("$$$shot.bmp"));
    // The element keeps its own stream of the runtime bytes.
    const TMemoryStream* kept = element->RuntimeStream(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->Size(), world.runtime["$$$shot.bmp"].size());

    world.runtime["$$$shot.bmp"] = test::SolidBmp(6, 6, 0xFF00FF00);
    // Even without force, the new 6 x 6 image replaces the 4 x 4 one, and the kept stream follows
    // it.
    ASSERT_TRUE(element->Load("$$$shot.bmp", false));
    const TABMPImageData10* entry = element->Animation().Images().At(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->Image(), nullptr);
    EXPECT_EQ(entry->Image()->Width(), 6);
    EXPECT_EQ(element->RuntimeStream(0)->Size(), world.runtime["$$$shot.bmp"].size());
}

TEST_F(Element, LayerFilesGoIntoTheImageList)
{
    world.files.Put("a.bmp", test::SolidBmp(3, 5, 0xFF112233));
    std::array<std::string, TImageLib::LayerFileCount> layers;
    // Layer slot 2 is reported as file name 3 and stored as image entry 2, since FileName index 0
    // is the main file.
    layers[2] = "a.bmp";
    ASSERT_TRUE(element->Load("plain.b", layers, false));
    EXPECT_EQ(element->FileName(3), "a.bmp");
    const TABMPImageData10* entry = element->Animation().Images().At(2);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->Image(), nullptr);
    EXPECT_EQ(entry->Image()->Height(), 5);
}

TEST_F(Element, EnableAndDisableWithAndWithoutTheDisableMotion)
{
    ASSERT_TRUE(element->Load("btn.b"));
    element->Enable();
    // Enable shows the element and plays "*Enable".
    EXPECT_TRUE(element->Drawn());
    EXPECT_TRUE(element->Enabled());
    EXPECT_EQ(Motion(), Event(TImageEvent::Enable));
    element->Disable();
    // With a "*Disable" motion, disabling keeps the element visible and plays that motion.
    EXPECT_TRUE(element->Drawn());
    EXPECT_FALSE(element->Enabled());
    EXPECT_EQ(Motion(), Event(TImageEvent::Disable));
    // Disabling a disabled element hides it.
    element->Disable();
    EXPECT_FALSE(element->Drawn());

    ASSERT_TRUE(element->Load("plain.b"));
    // Without those motions, Enable leaves motion 0, and Disable hides the element at once.
    element->Enable();
    EXPECT_EQ(Motion(), 0);
    element->Disable();
    EXPECT_FALSE(element->Drawn());
    EXPECT_FALSE(element->Enabled());
}

TEST_F(Element, WhileASaveLoadsVisibilityAndLoadOnlyRecord)
{
    ASSERT_TRUE(element->Load("btn.b"));
    // While a save loads, visibility, the enabled state and loads are recorded for Restore rather
    // than applied.
    world.loadingSave = true;
    element->Enable();
    EXPECT_FALSE(element->Drawn());
    EXPECT_TRUE(element->StoredEnabled());
    element->Hide();
    EXPECT_FALSE(element->StoredEnabled());
    EXPECT_TRUE(element->Load("plain.b"));
    EXPECT_EQ(element->FileName(0), "plain.b");
    EXPECT_EQ(element->StoredMotionLabel(), "0");
    // The load stored only the name and the motion label, so the animation is still btn.b's.
    EXPECT_EQ(Event(TImageEvent::Enable), 4); // still the old animation
    element->Show();
    world.loadingSave = false;
    // Restore, called once the flag is cleared, applies the recorded show, enable and load.
    element->Restore();
    EXPECT_TRUE(element->Drawn());
    EXPECT_TRUE(element->Enabled());
    EXPECT_EQ(Event(TImageEvent::Enable), -1);
}

TEST_F(Element, HoverSwitchesToOnMouseAndBackToOffMouse)
{
    ASSERT_TRUE(element->Load("btn.b"));
    Place(10, 10);
    // (20, 15) lies inside the face placed at (10, 10).
    element->MouseMove(All, 0, 20, 15);
    EXPECT_EQ(Motion(), Event(TImageEvent::OnMouse));
    element->MouseMove(All, 0, 0, 0);
    EXPECT_EQ(Motion(), Event(TImageEvent::OffMouse));
    // Off again without hovering first: nothing changes.
    element->SetMotion(0, false);
    // With no hover first there is no "*OffMouse" to play, so moving outside keeps motion 0.
    element->MouseMove(All, 0, 1, 1);
    EXPECT_EQ(Motion(), 0);
}

TEST_F(Element, PressStartingOutsideNeverShowsMouseDown)
{
    ASSERT_TRUE(element->Load("btn.b"));
    Place(10, 10);
    // The press begins at (0, 0), outside, so the element only tracks it.
    element->MouseMove(All, Down, 0, 0);
    EXPECT_FALSE(element->Pressed());
    EXPECT_TRUE(element->PressTracking());
    // Dragged in with the button held, the element shows hover, not press.
    element->MouseMove(All, Down, 20, 15);
    EXPECT_EQ(Motion(), Event(TImageEvent::OnMouse));
    // Releasing ends the tracking.
    element->MouseMove(All, 0, 20, 15);
    EXPECT_EQ(Motion(), Event(TImageEvent::OnMouse));
    EXPECT_FALSE(element->PressTracking());
}

TEST_F(Element, PressInsideKeepsMouseDownAfterLeaving)
{
    ASSERT_TRUE(element->Load("btn.b"));
    Place(10, 10);
    element->MouseMove(All, Down, 20, 15);
    EXPECT_TRUE(element->Pressed());
    EXPECT_EQ(Motion(), Event(TImageEvent::OnMouseDown));
    element->Update(&world.draw, 16);
    // Leaving with the button held keeps the press motion.
    element->MouseMove(All, Down, 0, 0);
    EXPECT_EQ(Motion(), Event(TImageEvent::OnMouseDown));
    // Releasing outside plays "*OffMouse".
    element->MouseMove(All, 0, 0, 0);
    EXPECT_FALSE(element->Pressed());
    EXPECT_EQ(Motion(), Event(TImageEvent::OffMouse));
}

TEST_F(Element, MouseLabelsNeedEnabledAndASharedInputMask)
{
    ASSERT_TRUE(element->Load("btn.b"));
    Place(10, 10);
    element->SetInputMask(0x2);
    // Mask 2 and bits 1 share nothing, so there is no hover.
    element->MouseMove(0x1, 0, 20, 15);
    EXPECT_EQ(Motion(), 0);
    element->MouseMove(0x2, 0, 20, 15);
    EXPECT_EQ(Motion(), Event(TImageEvent::OnMouse));
    element->SetMotion(0, false);
    // Disabled, the element ignores hover even with the bits shared.
    element->SetEnabled(false);
    element->MouseMove(0x2, 0, 21, 15);
    EXPECT_EQ(Motion(), 0);
}

TEST_F(Element, MouseRevealRectangleHidesUntilTheMouseIsInside)
{
    ASSERT_TRUE(element->Load("plain.b"));
    Place(10, 10);
    // On screen the rectangle covers x 10 to 30 and y 10 to 20.
    element->SetRevealRect({0, 0, 20, 10}); // relative to (10, 10)
    // The last mouse point (50, 50) lies outside the rectangle, so nothing is drawn.
    element->SetLastMouse(50, 50);
    world.Render(*element);
    EXPECT_EQ(world.Pixel(15, 15), 0u);
    // The mouse at (15, 15) is inside the rectangle, so the element draws.
    element->MouseMove(All, 0, 15, 15);
    world.Render(*element);
    EXPECT_EQ(world.Pixel(15, 15), 0xFFFFFFu);
    EXPECT_EQ(world.Pixel(45, 25), 0xFFFFFFu); // the whole element shows
}

// An element that has stood still for many frames keeps nothing stale:
// each change to its clocks, layers, motion or place shows in the next
// frame, in the picture and in the hit test.
TEST_F(Element, AnElementIdleForManyFramesShowsEachChange)
{
    constexpr uint32_t Red = 0xFF0000, Green = 0x00FF00;
    test::TTreeBuilder idle(40, 20);
    // Layer 0 draws red at (0, 0) until its 100 ms key moves it to (20, 0), and layer 1 is the
    // matching hit area; motion "1" draws green at (20, 0).
    idle.Motion("0", {{RectKey(1, 0, 0, 10, 10, Red), RectKey(1, 20, 0, 10, 10, Red, 100)},
                      {RectKey(6, 0, 0, 10, 10), RectKey(6, 20, 0, 10, 10, 0xFFFFFF, 100)}})
        .Motion("1", {{RectKey(1, 20, 0, 10, 10, Green)}, {RectKey(6, 20, 0, 10, 10)}});
    world.files.Put("idle.b", idle.File());
    ASSERT_TRUE(element->Load("idle.b"));
    Place(0, 0);
    // Runs count updates of 16 ms, rendering after each one.
    const auto frames = [this](int count) {
        for (int i = 0; i < count; ++i) {
            element->Update(&world.draw, 16);
            world.Render(*element);
        }
    };
    // What shows at (x, y), and whether the element is hit there.
    const auto at = [this](int x, int y) {
        return std::pair{world.Pixel(x, y), element->HitTest(All, x, y)};
    };
    const std::pair<uint32_t, bool> nothing{0u, false};
    // 50 frames make 800 ms, past the 100 ms key, so the square sits at (20, 0).
    frames(50);
    EXPECT_EQ(at(25, 5), std::pair(Red, true));
    EXPECT_EQ(at(5, 5), nothing);

    // With the clocks set back to 0, the square is back at (0, 0) on the next frame.
    element->Animation().SetLayerClock(-1, 0);
    frames(1);
    EXPECT_EQ(at(5, 5), std::pair(Red, true)) << "the clocks set back";
    EXPECT_EQ(at(25, 5), nothing);
    // 20 frames make 320 ms, which passes the 100 ms key again.
    frames(20);
    EXPECT_EQ(at(25, 5), std::pair(Red, true));

    // Only the picture is checked here, since layer 0 is the fill.
    element->Animation().SetLayerEnabled(0, false);
    frames(1);
    EXPECT_EQ(world.Pixel(25, 5), 0u) << "a layer switched off";
    element->Animation().SetLayerEnabled(0, true);
    frames(1);
    EXPECT_EQ(world.Pixel(25, 5), Red);

    element->SetMotion(1, false);
    frames(1);
    EXPECT_EQ(at(25, 5), std::pair(Green, true)) << "another motion";

    // Moved to (30, 20), the green square at local (20, 0) covers x 50 to 60 and y 20 to 30.
    element->StartMotion(30, 20, 0, 0, 100, 100, 0);
    frames(1);
    EXPECT_EQ(at(55, 25), std::pair(Green, true)) << "moved";
    EXPECT_EQ(at(25, 5), nothing);
}

TEST_F(Element, DrawNeedsTheMaskDrawnAndAlpha)
{
    ASSERT_TRUE(element->Load("plain.b"));
    Place(0, 0);
    // With draw mask 0x4, the draw with 0x3 shares no bit and the draw at alpha 0 shows nothing,
    // so the frame stays black.
    element->SetDrawMask(0x4);
    element->Draw(world.draw, 0x3, 0, 1, 1, 0, 0);
    element->SetAlpha(0);
    element->Draw(world.draw, 0x4, 0, 1, 1, 0, 0);
    TCellRenderParams params;
    params.background = 0xFF000000;
    world.draw.Render(params);
    // Pixel leaves out alpha: the opaque black backdrop reads as 0, and white as 0xFFFFFF.
    EXPECT_EQ(world.Pixel(5, 5), 0u);
    element->SetAlpha(255);
    world.Render(*element);
    EXPECT_EQ(world.Pixel(5, 5), 0xFFFFFFu);
}

TEST_F(Element, HitTestFollowsZoomAndAnchor)
{
    ASSERT_TRUE(element->Load("plain.b"));
    element->SetAnchor(1, 1);
    // Zooms of 50% and 200% make the 40 x 20 face 20 x 40; centred on (50, 50), it spans x 40 to
    // 60 and y 30 to 70.
    element->StartMotion(50, 50, 0, 0, 50, 200, 0); // 20 x 40 around (50, 50)
    element->Show();
    element->Update(&world.draw, 16);
    EXPECT_TRUE(element->HitTest(All, 41, 31));
    EXPECT_TRUE(element->HitTest(All, 59, 69));
    EXPECT_FALSE(element->HitTest(All, 38, 50));
    EXPECT_FALSE(element->HitTest(All, 50, 72));
    EXPECT_FALSE(element->HitTest(0x100, 50, 50)); // outside the input mask
    element->Hide();
    EXPECT_FALSE(element->HitTest(All, 50, 50)) << "a hidden element keeps no hit areas";
}

TEST_F(Element, HitTestOnAnElementRotatedByItsLayer)
{
    // The hit layer turned by 90 degrees about its centre (20, 10), which
    // is placed at (20, 10): it spans x 10 .. 30, y -10 .. 30.
    TAnimationKey hit = RectKey(6, 20, 10, 40, 20);
    hit.rotZ = 90;
    hit.anchor2X = 50;
    hit.anchor2Y = 50;
    test::TTreeBuilder turned(40, 20);
    turned.Motion("0", {{hit}});
    world.files.Put("turned.b", turned.File());
    ASSERT_TRUE(element->Load("turned.b"));
    Place(20, 20);
    // (40, 12) is local (20, -8) and (40, 48) is local (20, 28), both inside the turned area; (25,
    // 30) and (55, 30) are at local x 5 and 35, outside 10 to 30.
    EXPECT_TRUE(element->HitTest(All, 40, 12));
    EXPECT_TRUE(element->HitTest(All, 40, 48));
    EXPECT_FALSE(element->HitTest(All, 25, 30));
    EXPECT_FALSE(element->HitTest(All, 55, 30));
}

TEST_F(Element, ExtraHitRectangleAndOverride)
{
    test::TTreeBuilder bare(40, 20);
    // bare.b has no hit layer, so only the extra rectangle can be hit.
    bare.Motion("0", {{RectKey(1, 0, 0, 40, 20)}});
    world.files.Put("bare.b", bare.File());
    ASSERT_TRUE(element->Load("bare.b"));
    Place(10, 10);
    EXPECT_FALSE(element->HitTest(All, 15, 15));
    // Relative to (10, 10), the extra rectangle covers x 10 to 20 and y 10 to 20, and it counts
    // after the next Update.
    element->SetExtraHitRect({0, 0, 10, 10});
    element->Update(&world.draw, 16);
    EXPECT_TRUE(element->HitTest(All, 15, 15));
    EXPECT_FALSE(element->HitTest(All, 25, 15));
    // The override decides alone: a point inside the rectangle now misses.
    element->SetHitTestOverride([](int x, int) { return x > 100; });
    EXPECT_FALSE(element->HitTest(All, 15, 15));
    EXPECT_TRUE(element->HitTest(All, 101, 0));
}

TEST_F(Element, AnchoredQueriesUseTargetsAndZoom)
{
    ASSERT_TRUE(element->Load("btn.b"));
    element->SetAnchor(1, 2);
    // 40 × 1.5 = 60 wide and 20 × 0.5 = 10 tall. Anchor x 1 puts x 100 at the middle, giving edges
    // 70 and 130; anchor y 2 puts y 200 at the bottom, giving a top of 190 and a middle of 195.
    element->StartMotion(100, 200, 1000, 0, 150, 50, 0); // widths 60, 10
    EXPECT_EQ(element->AnchoredX(0), 70);
    EXPECT_EQ(element->AnchoredX(1), 100);
    EXPECT_EQ(element->AnchoredX(2), 130);
    EXPECT_EQ(element->AnchoredY(0), 190);
    EXPECT_EQ(element->AnchoredY(1), 195);
    EXPECT_EQ(element->AnchoredY(2), 200);
}

TEST_F(Element, AnchoredQueriesSaturateAtTheIntegerRange)
{
    ASSERT_TRUE(element->Load("btn.b"));
    // With anchor x 0 the right edge is x + 40, past INT32_MAX, and is held there; anchor y 2 puts
    // the top 20 above y, held at INT32_MIN.
    element->SetX(INT32_MAX - 5);
    element->SetY(INT32_MIN + 5);
    element->SetAnchor(0, 2);
    EXPECT_EQ(element->AnchoredX(2), INT32_MAX);
    EXPECT_EQ(element->AnchoredY(0), INT32_MIN);
    element->SetRevealRect({0, 0, 10, 10});
    // The reveal check at this far point must not overflow either; the mouse is outside, so
    // nothing draws.
    element->SetLastMouse(INT32_MIN, INT32_MAX);
    element->Show();
    world.Render(*element); // nothing shows, and nothing overflows
    EXPECT_EQ(world.Pixel(0, 0), 0u);
}

TEST_F(Element, AnchorsAndChannelsOutOfRangeTakeDefaults)
{
    // Anchors outside 0 to 2 become 0.
    element->SetAnchor(5, -1);
    EXPECT_EQ(element->AnchorX(), 0);
    EXPECT_EQ(element->AnchorY(), 0);
    element->SetAnchor(2, 1);
    EXPECT_EQ(element->AnchorX(), 2);
    EXPECT_EQ(element->StreamChannel(), 6);      // 8 "snd" channels - 2
    EXPECT_EQ(element->EffectChannelBase(), 12); // 16 "dsnd" channels - 4
    element->SetStreamChannel(3);
    EXPECT_EQ(element->StreamChannel(), 3);
    element->SetStreamChannel(8);
    // 8 is beyond the channels, so the default 6 comes back.
    EXPECT_EQ(element->StreamChannel(), 6);
    element->SetEffectChannelBase(-1);
    EXPECT_EQ(element->EffectChannelBase(), 12);
    // The effect base is passed on to the animation.
    EXPECT_EQ(element->Animation().ChannelBase(), 12);
}

TEST_F(Element, MotionChangedIsNotifiedOncePerChange)
{
    ASSERT_TRUE(element->Load("btn.b"));
    std::vector<int> seen;
    element->SetMotionChanged([&](int motion) { seen.push_back(motion); });
    element->Show();
    // The first update, still on motion 0, reports nothing.
    element->Update(&world.draw, 16);
    element->SetMotion(2, false);
    element->Update(&world.draw, 16);
    // A second update with no change does not notify again.
    element->Update(&world.draw, 16);
    EXPECT_EQ(seen, std::vector<int>{2});
    EXPECT_EQ(element->LastNotifiedMotion(), 2);
}

TEST_F(Element, SlotsLoadClearAndCarryOptionTexts)
{
    world.files.Put("s.bmp", test::SolidBmp(7, 2, 0xFF0000FF));
    ASSERT_TRUE(element->Load("plain.b"));
    // A default option set before the slot loads becomes the slot's effect.
    element->SetDefaultOption(1, "blur");
    element->LoadSlotImage(3, "s.bmp");
    const auto& images = element->Animation().Images();
    ASSERT_GE(images.entries.size(), 4u);
    ASSERT_NE(images.At(3)->Image(), nullptr);
    EXPECT_EQ(images.At(3)->Image()->Width(), 7);
    EXPECT_EQ(element->SlotImageName(3), "s.bmp");
    EXPECT_EQ(images.At(1)->Effect(), "blur");
    element->SetSlotOption(1, "mono");
    EXPECT_EQ(images.At(1)->Effect(), "mono");
    // An effect string gives the slot a filtered copy to draw; the decoded
    // image stays, and a new image is filtered again.
    element->SetSlotOption(3, "color,$FFFFFFFF,0");
    ASSERT_NE(images.At(3)->Picture(), images.At(3)->Image());
    // The effect sets this pixel to 0xFFFEFEFE, while the decoded image keeps 0xFF0000FF.
    EXPECT_EQ(images.At(3)->Picture()->Buffer()->Row(1)[6], 0xFFFEFEFEu);
    EXPECT_EQ(images.At(3)->Image()->Buffer()->Row(1)[6], 0xFF0000FFu);
    world.files.Put("t.bmp", test::SolidBmp(3, 3, 0xFF000000));
    element->LoadSlotImage(3, "t.bmp");
    EXPECT_EQ(images.At(3)->Picture()->Width(), 3);
    EXPECT_EQ(images.At(3)->Picture()->Buffer()->Row(0)[0], 0xFFFEFEFEu);
    // An empty option drops the filtered copy, and the slot draws its image again.
    element->SetSlotOption(3, "");
    EXPECT_EQ(images.At(3)->Picture(), images.At(3)->Image());
    // "@" clears the slot's image but keeps the name.
    element->LoadSlotImage(3, "@");
    EXPECT_EQ(images.At(3)->Image(), nullptr);
    EXPECT_EQ(element->SlotImageName(3), "@");
    element->LoadSlotImage(40, "s.bmp"); // ignored
    EXPECT_EQ(element->SlotImageName(40), "");
    // Just the four bytes "RIFF", stored as a type 0 sound with that payload.
    world.files.Put("v.wav", std::string_view("RIFF"));
    element->LoadSlotSound(2, "v.wav");
    const TABMPSoundData10* sound = element->Animation().Sounds().At(2);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(sound->type, 0);
    EXPECT_EQ(sound->payload.size(), 4u);
}

} // namespace
} // namespace tsukimi

namespace tsukimi {
namespace {

TEST(ElementClock, SpeedPauseAndSoundSyncDriveTheAnimation)
{
    test::TElementWorld world;
    test::TTreeBuilder running(40, 20);
    // One layer with keys at 0 and 5000 ms, so the clock values read below fall between them.
    running.Motion(
        "0", {{test::RectKey(1, 0, 0, 40, 20), test::RectKey(1, 0, 0, 40, 20, 0xFFFFFF, 5000)}});
    world.files.Put("run.b", running.File());
    int64_t position = 0;
    int channelAsked = -1;
    TImageLibContext context = world.Context();
    // Returns the test's stream position and records which channel was asked.
    context.streamPosition = [&](int channel) {
        channelAsked = channel;
        return position;
    };
    TImageLib element(context);
    ASSERT_TRUE(element.Load("run.b"));
    element.Show();
    const auto clock = [&] { return element.Animation().LayerClock(0); };

    element.SetSpeed(200);
    // Update with no draw target still advances the clock; at speed 200, 100 ms become 200.
    element.Update(nullptr, 100);
    EXPECT_FLOAT_EQ(clock(), 200);
    element.SetPaused(true);
    // While paused, the clock stays.
    element.Update(nullptr, 100);
    EXPECT_FLOAT_EQ(clock(), 200);
    element.SetPaused(false);

    // Folded into start + ((pos - start) mod loop), never below 0.
    element.SetSoundSync(true, 200, 1000);
    // 200 + ((2700 - 200) mod 1000) = 200 + 500 = 700, read from the element's stream channel.
    position = 2700;
    element.Update(nullptr, 16);
    EXPECT_EQ(channelAsked, element.StreamChannel());
    EXPECT_FLOAT_EQ(clock(), 700);
    // A loop of 0 skips the fold, so the clock equals the stream position.
    element.SetSoundSync(true, 0, 0);
    position = 3100;
    element.Update(nullptr, 16);
    EXPECT_FLOAT_EQ(clock(), 3100);
    element.SetSoundSync(true, 500, 1000);
    position = 0; // (0 - 500) mod 1000 = -500: 500 - 500 = 0
    element.Update(nullptr, 16);
    EXPECT_FLOAT_EQ(clock(), 0);

    // The gain is in percent: 150 gives a level scale of 1.5.
    element.SetLipSyncGain(150);
    EXPECT_FLOAT_EQ(element.Animation().LevelScale(), 1.5f);
    // The volume reaches the animation unchanged.
    element.SetSoundVolume(128);
    EXPECT_EQ(element.Animation().SoundVolume(), 128);
}

} // namespace
} // namespace tsukimi

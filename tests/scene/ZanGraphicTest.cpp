// The screen: every transition frame by frame (a golden film strip with
// pixels worked out by hand), the type changes, fresh frames, Freeze's
// priority limit, and saves of the screen state.
#include "ImageLibTestKit.h"
#include "scene/ZanGraphic.h"
#include "support/GoldenFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace tsukimi {
namespace {

using testing::TGoldenImage;

// A small 32 x 8 screen. Priority is used both as the freeze limit and as the transition priority
// in most tests.
constexpr int W = 32, H = 8;
constexpr uint32_t SceneB = 0xFF306010;
constexpr int Priority = 60000;

// Serialises an image as BMP bytes so it can be stored in the test world's files.
std::vector<uint8_t> Bmp(const TARGB8888& image)
{
    TMemoryStream out;
    image.SaveBmp(&out);
    return out.TakeBytes();
}

// A rule whose blue and alpha rise from 0 on the left to 248 on the right.
std::vector<uint8_t> RuleBmp()
{
    TARGB8888 rule;
    rule.SetSize(W, H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) rule.Buffer()->Row(y)[x] = static_cast<uint32_t>(8 * x) * 0x01010101u;
    return Bmp(rule);
}

// A transition animation: the old screen (image 0) shown for 200 ms.
std::vector<uint8_t> WipeAnimation()
{
    test::TTreeBuilder tree(W, H);
    tree.data.length = 200;
    // Both keys show image 0 and lie 200 ms apart, matching the animation length of 200.
    TAnimationKey first = TAnimationKey::Default(0), last = TAnimationKey::Default(0);
    first.kind = last.kind = 2;
    last.time = 200;
    tree.Motion("", {{first, last}});
    tree.images.entries.push_back(std::make_unique<TABMPImageData10>("ImgDat0", "", false));
    return tree.File();
}

class Screen : public ::testing::Test
{
protected:
    // The files are registered before the screen is built. The recorder lets the screen redraw the
    // scene itself, as Freeze does without any Frame call.
    Screen()
    {
        world.files.Put("rule.bmp", RuleBmp());
        world.files.Put("wipe.b", WipeAnimation());
        screen = std::make_unique<TZanGraphic>(world.Context(), W, H);
        // The callback reads sceneA and topCell when it runs, not when it is set, so FreezeA can
        // switch scenes around a single call.
        screen->SetSceneRecorder([this](TARGB8888CellDraw& draw) { Record(draw); });
    }

    // Scene A (frozen first): two halves; scene B: one colour.
    void Record(TARGB8888CellDraw& draw)
    {
        if (sceneA) {
            // The third argument is the priority, 100 here, which is below every freeze limit used
            // in these tests. The halves split at x = 16.
            draw.AddFillColour(0xFFC08020, 3, 100, 0, 0, W / 2, H);
            draw.AddFillColour(0xFF2080C0, 3, 100, W / 2, 0, W, H);
        } else {
            draw.AddFillColour(SceneB, 3, 100, 0, 0, W, H);
        }
        // A white strip at x 0..3 with priority 70000, above the 60000 limit, used to test what a
        // freeze captures.
        if (topCell) draw.AddFillColour(0xFFFFFFFF, 3, 70000, 0, 0, 4, H);
    }
    // Records the current scene into the screen's own cell drawer and then draws one frame, so
    // each call shows the state after all updates made so far.
    TGoldenImage Frame()
    {
        Record(screen->CellDraw());
        screen->DrawFrame({});
        return TGoldenImage::FromImage(screen->BackBuffer());
    }
    // Freezes scene A; scene B is drawn from then on.
    void FreezeA()
    {
        sceneA = true;
        screen->Freeze(Priority);
        sceneA = false;
    }

    test::TElementWorld world;
    std::unique_ptr<TZanGraphic> screen;
    bool sceneA = false, topCell = false;
};

uint32_t At(const TGoldenImage& frame, int x, int y = 0)
{
    return frame.At(x, y);
}

TEST_F(Screen, EveryTransitionFrameByFrame)
{
    struct TStep
    {
        const char* what;
        std::function<void(TZanGraphic&)> start;
        uint32_t wait;                 // ms of updates before the frame
        TScreenTransition typeAfter;   // the type once the frame is drawn
        std::function<void(const TGoldenImage&)> check;
    };
    // Compares only the RGB of the pixel at x in row 0, because mid-transition frames can carry an
    // alpha other than 0xFF.
    const auto rgb = [](int x, uint32_t expected) {
        return [=](const TGoldenImage& f) { EXPECT_EQ(At(f, x) & 0xFFFFFF, expected) << "x " << x; };
    };
    // Full ARGB of the top-left and bottom-right pixels, which are the two different halves when
    // scene A shows.
    const auto exactly = [](uint32_t left, uint32_t right) {
        return [=](const TGoldenImage& f) {
            EXPECT_EQ(At(f, 0), left);
            EXPECT_EQ(At(f, W - 1, H - 1), right);
        };
    };
    // Steps run in order on one screen, and each starts from the state the previous step left.
    // Waits add up, so fade out ends after 200 + 250 = 450 ms of a 400 ms transition. In the
    // colour fade end check, the half-alpha red over scene B gives red (255 + 48) / 2 = 151 =
    // 0x97, green 96 / 2 = 0x30 and blue 16 / 2 = 8.
    const std::vector<TStep> steps = {
        {"frozen", nullptr, 0, TScreenTransition::Frozen, exactly(0xFFC08020, 0xFF2080C0)},
        {"fade in p=0", [](TZanGraphic& s) { s.FadeIn(400, Priority, -1, ""); }, 0, TScreenTransition::FadeIn,
         exactly(0xFFC08020, 0xFF2080C0)},
        // p = 127: the old screen at opacity 128 over scene B.
        {"fade in p=127", nullptr, 200, TScreenTransition::FadeIn, [](const TGoldenImage& f) { EXPECT_EQ(At(f, 0), 0xC0766F17u); }},
        {"fade in end", nullptr, 200, TScreenTransition::None, exactly(SceneB, SceneB)},
        {"fade out p=0", [](TZanGraphic& s) { s.FadeOut(400, Priority, -1, ""); }, 0, TScreenTransition::FadeOut,
         exactly(SceneB, SceneB)},
        {"fade out p=127", nullptr, 200, TScreenTransition::FadeOut, nullptr},
        {"fade out end", nullptr, 250, TScreenTransition::Frozen, exactly(0xFFC08020, 0xFF2080C0)},
        {"rule in p=0", [](TZanGraphic& s) { s.FadeIn(400, Priority, 3, "rule.bmp"); }, 0, TScreenTransition::RuleIn,
         [&](const TGoldenImage& f) {
             rgb(0, 0xC08020)(f);
             rgb(W - 1, 0x2080C0)(f);
         }},
        // Threshold 128, softness 3: T = 112, so the rule's high side
        // (alpha 248) shows scene B at weight 127 of 128.
        {"rule in p=127", nullptr, 200, TScreenTransition::RuleIn,
         [&](const TGoldenImage& f) {
             rgb(0, 0xC08020)(f);
             rgb(W - 1, 0x2F6011)(f);
         }},
        {"rule in end", nullptr, 200, TScreenTransition::None, exactly(SceneB, SceneB)},
        {"rule out p=0", [](TZanGraphic& s) { s.FadeOut(400, Priority, 3, "rule.bmp"); }, 0, TScreenTransition::RuleOut,
         exactly(SceneB, SceneB)},
        {"rule out p=127", nullptr, 200, TScreenTransition::RuleOut, nullptr},
        // The wipe ends frozen on the whole old screen.
        {"rule out end", nullptr, 200, TScreenTransition::Frozen, exactly(0xFFC08020, 0xFF2080C0)},
        {"reset", [](TZanGraphic& s) { s.ResetScreen(); }, 0, TScreenTransition::None, exactly(SceneB, SceneB)},
        {"colour fade p=0", [](TZanGraphic& s) { s.ColourFade(400, Priority, 0, 0x80FF0000); }, 0,
         TScreenTransition::ColourFade, exactly(SceneB, SceneB)},
        {"colour fade p=127", nullptr, 200, TScreenTransition::ColourFade, nullptr},
        // Half-transparent red stays after the end.
        {"colour fade end", nullptr, 300, TScreenTransition::ColourFade, rgb(0, 0x973008)},
        {"colour fade out", [](TZanGraphic& s) { s.ColourFade(400, Priority, 0, 0x00FF0000); }, 0,
         TScreenTransition::ColourFade, rgb(0, 0x973008)},
        {"colour fade out end", nullptr, 400, TScreenTransition::None, exactly(SceneB, SceneB)},
        {"screen kind", [](TZanGraphic& s) {
             s.ColourFade(0, Priority, 0, 0xFF0000FF);
             s.ColourFade(400, Priority, 1, 0x000000FF);
         }, 200, TScreenTransition::ColourFade, nullptr},
        {"kind 7 draws nothing", [](TZanGraphic& s) { s.ColourFade(400, Priority, 7, 0xFF00FF00); }, 100,
         TScreenTransition::ColourFade, exactly(SceneB, SceneB)},
    };
    // Every step's start relies on this capture of scene A, including the transitions that start
    // after a reset.
    FreezeA();
    // One band of H rows per step, stacked from top to bottom in step order.
    TGoldenImage strip(W, H * static_cast<int>(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i) {
        const TStep& step = steps[i];
        if (step.start) step.start(*screen);
        // Updates in 25 ms steps, with a shorter last step so the total equals wait exactly. A
        // wait of 0 makes no update.
        for (uint32_t t = 0; t < step.wait; t += 25) screen->UpdateTransition(std::min<uint32_t>(25, step.wait - t));
        const TGoldenImage frame = Frame();
        EXPECT_EQ(screen->Type(), step.typeAfter) << step.what;
        if (step.check) step.check(frame);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) strip.Set(x, static_cast<int>(i) * H + y, frame.At(x, y) | 0xFF000000u);
        // Stops at the first failing step and names it, so later steps that depend on its state do
        // not pile up failures.
        if (HasFailure()) FAIL() << step.what;
    }
    EXPECT_TRUE(testing::MatchesGolden(strip, "scene", "screen_transitions"));
}

TEST_F(Screen, AnimationTransitionShowsTheOldScreenUntilItsAnimationFinishes)
{
    FreezeA();
    // The name differs from the registered wipe.b only in case, and the animation is still found.
    screen->FadeIn(400, Priority, -1, "WIPE.B");
    EXPECT_EQ(screen->Type(), TScreenTransition::Animation);
    EXPECT_EQ(At(Frame(), 0), 0xFFC08020u);
    // 375 ms is fifteen updates. The 200 ms animation spread over a 400 ms duration is not yet
    // finished, and the 25 ms that follow end it.
    for (int t = 0; t < 375; t += 25) screen->UpdateTransition(25);
    EXPECT_EQ(screen->Type(), TScreenTransition::Animation) << "speed is length / duration";
    EXPECT_EQ(At(Frame(), W - 1), 0xFF2080C0u);
    screen->UpdateTransition(25);
    EXPECT_EQ(screen->Type(), TScreenTransition::None);
    EXPECT_EQ(At(Frame(), 0), SceneB);
    // An animation cannot end a screen: fading out with it does nothing.
    screen->FadeOut(400, Priority, -1, "wipe.b");
    EXPECT_EQ(screen->Type(), TScreenTransition::None);
}

TEST_F(Screen, SoftnessOutsideItsRangeIsThree)
{
    // Softness 7 is kept as given below, while 8, 9, -1 and 100 all become 3.
    for (const int softness : {9, -1, 8, 100}) {
        screen->FadeIn(100, Priority, softness, "rule.bmp");
        EXPECT_EQ(screen->Softness(), 3) << softness;
    }
    screen->FadeOut(100, Priority, 7, "rule.bmp");
    EXPECT_EQ(screen->Softness(), 7);
}

TEST_F(Screen, MissingRuleLeavesTheWipeToTheCapturedAlpha)
{
    FreezeA();
    // The rule name is kept even though no such file exists.
    screen->FadeIn(400, Priority, 3, "no-such-rule.png");
    EXPECT_EQ(screen->RuleName(), "no-such-rule.png");
    // The frozen screen's alpha is 255 everywhere: every pixel wipes at once.
    EXPECT_EQ(screen->Captured().Buffer()->Row(0)[0] >> 24, 255u);
    screen->UpdateTransition(200);
    const TGoldenImage frame = Frame();
    // With every pixel at weight 127 of 128 toward scene B, each channel is (old + 127 × new) /
    // 128 rounded down. The right half's red (32 + 127 × 48) / 128 gives 47 = 0x2F, and the left
    // half's red (192 + 127 × 48) / 128 gives 49 = 0x31.
    EXPECT_EQ(At(frame, W - 1), 0xFF2F6011u);
    EXPECT_EQ(At(frame, 0) & 0xFFFFFF, 0x316010u);
}

TEST_F(Screen, FreshFramesDrawEveryRowOnce)
{
    // A new screen reports fresh exactly once, and the second call already returns false.
    EXPECT_TRUE(screen->TakeFresh()) << "a new screen";
    EXPECT_FALSE(screen->TakeFresh());
    Frame();
    TFrameDrawParams halfLine;
    halfLine.halfLine = true;
    screen->FadeIn(100, Priority, -1, "");
    Record(screen->CellDraw());
    // A half-line frame right after a transition starts must still redraw both rows 1 and 2.
    screen->DrawFrame(halfLine);
    // Both line parities were drawn: no row keeps the old picture.
    EXPECT_EQ(screen->BackBuffer().Buffer()->Row(1)[0], 0xFF000000u) << "the captured screen after a reset";
    EXPECT_EQ(screen->BackBuffer().Buffer()->Row(2)[0], 0xFF000000u);
    EXPECT_TRUE(screen->TakeFresh());
    // After 50 of the 100 ms the fade is running and the frame is not fresh. The second 50 ms ends
    // it, and the frame is fresh again.
    screen->UpdateTransition(50);
    EXPECT_FALSE(screen->TakeFresh()) << "a running transition";
    screen->UpdateTransition(50);
    EXPECT_TRUE(screen->TakeFresh()) << "a transition ended";
}

TEST_F(Screen, FreezeCapturesBelowItsPriorityLimit)
{
    topCell = true; // a white cell at priority 70000
    sceneA = true;
    screen->Freeze(59999); // limit 59999: the white cell is left out
    EXPECT_EQ(screen->Captured().Buffer()->Row(0)[0], 0xFFC08020u);
    // A second Freeze while already frozen leaves both the capture and the priority of the first.
    screen->Freeze(65000); // already frozen: ignored
    EXPECT_EQ(screen->Priority(), 59999);
    screen->ResetScreen();
    screen->Freeze(60000); // limit 90000: the white cell is in
    EXPECT_EQ(screen->Captured().Buffer()->Row(0)[0], 0xFFFFFFFFu);
    // x = 4 lies just past the white strip's x 0..3, so scene A's left colour shows there.
    EXPECT_EQ(screen->Captured().Buffer()->Row(0)[4], 0xFFC08020u);
    EXPECT_EQ(screen->TargetColour(), 0xFF000000u);

    // Nothing is captured while only the overlay draws.
    bool overlay = true;
    // While the pointed-to flag is true, Freeze captures nothing and the type stays None.
    screen->SetOverlayFlag(&overlay);
    screen->ResetScreen();
    screen->Freeze(100);
    EXPECT_EQ(screen->Type(), TScreenTransition::None);
}

TEST_F(Screen, SkipTransitionsEndsThemAtTheNextUpdate)
{
    // With skipping on, any started transition ends at the next update, even an update of 0 or 1
    // ms.
    screen->SetSkipTransitions(true);
    FreezeA();
    screen->FadeIn(5000, Priority, -1, "rule.bmp");
    screen->UpdateTransition(1);
    EXPECT_EQ(screen->Type(), TScreenTransition::None);
    screen->FadeOut(5000, Priority, -1, "");
    screen->UpdateTransition(0);
    // A skipped fade out still ends on the frozen old screen, just as a completed one does.
    EXPECT_EQ(screen->Type(), TScreenTransition::Frozen);
    screen->FadeIn(5000, Priority, -1, "wipe.b");
    screen->UpdateTransition(1);
    EXPECT_EQ(screen->Type(), TScreenTransition::None);
    screen->ColourFade(5000, Priority, 0, 0x80FFFFFF);
    screen->UpdateTransition(1);
    EXPECT_EQ(screen->Progress(), 255) << "at its end colour, which stays";
}

// --- Saves.

TMemoryStream Saved(TZanGraphic& screen)
{
    // The stream is rewound so the caller can read it from the start or pass it to LoadState.
    TMemoryStream out;
    screen.SaveState(out);
    out.Rewind();
    return out;
}

// Looks for a plain byte sequence, used here to see which named pictures a save holds.
bool Contains(const TMemoryStream& stream, std::string_view text)
{
    const auto bytes = stream.Bytes();
    return std::search(bytes.begin(), bytes.end(), text.begin(), text.end()) != bytes.end();
}

TEST_F(Screen, IdleSaveKeepsOnlyTheBackBuffer)
{
    Frame();
    const TMemoryStream idle = Saved(*screen);
    // Byte 157 is 0 here and 1 in the frozen save below, following whether Capture.jpg is present.
    // Byte 158 is 1 in this idle save.
    EXPECT_EQ(idle.Bytes()[157], 0);
    EXPECT_EQ(idle.Bytes()[158], 1);
    EXPECT_FALSE(Contains(idle, "Capture.jpg"));
    EXPECT_TRUE(Contains(idle, "Buffer.jpg"));
    screen->ColourFade(100, Priority, 0, 0x80000000);
    EXPECT_FALSE(Contains(Saved(*screen), "Capture.jpg")) << "a colour fade needs no capture";
    FreezeA();
    const TMemoryStream frozen = Saved(*screen);
    EXPECT_EQ(frozen.Bytes()[157], 1);
    EXPECT_TRUE(Contains(frozen, "Capture.jpg"));
}

TEST_F(Screen, LoadingMidFadeResumesIt)
{
    FreezeA();
    // The colour is given without alpha and reads back as 0xFF123456 after the load.
    screen->SetBackground(0x123456);
    screen->SetAfterimage(true);
    screen->SetSoundVolume(77);
    screen->FadeIn(400, 1234, 5, "");
    screen->UpdateTransition(150);
    Frame();
    TMemoryStream saved = Saved(*screen);
    TZanGraphic loaded(world.Context(), W, H);
    loaded.LoadState(saved);
    // No bytes may remain, because the load must read the whole save and nothing past it.
    EXPECT_EQ(saved.Remaining(), 0u);
    EXPECT_EQ(loaded.Type(), TScreenTransition::FadeIn);
    EXPECT_EQ(loaded.Elapsed(), 150);
    EXPECT_EQ(loaded.Duration(), 400);
    EXPECT_EQ(loaded.Priority(), 1234);
    EXPECT_EQ(loaded.Softness(), 5);
    EXPECT_EQ(loaded.Background(), 0xFF123456u);
    EXPECT_TRUE(loaded.Afterimage());
    EXPECT_EQ(loaded.SoundVolume(), 77);
    // Within JPEG error away from the colour edge in the middle.
    for (const int x : {2, 9, 22, 29})
        for (int c = 0; c < 32; c += 8) {
            const int a = static_cast<int>(loaded.Captured().Buffer()->Row(4)[x] >> c & 0xFF);
            const int b = static_cast<int>(screen->Captured().Buffer()->Row(4)[x] >> c & 0xFF);
            EXPECT_NEAR(a, b, 6) << x;
        }
    // The save kept 150 of 400 ms, so 250 ms more ends the fade.
    loaded.UpdateTransition(250);
    EXPECT_EQ(loaded.Type(), TScreenTransition::None);
}

TEST_F(Screen, SavingMidWipeChangesNoLaterFrame)
{
    // Two screens driven the same way, with only one of them saved. Identical frames afterwards
    // show that saving has no side effect on the saved screen.
    TZanGraphic other(world.Context(), W, H);
    other.SetSceneRecorder([this](TARGB8888CellDraw& draw) { Record(draw); });
    for (TZanGraphic* s : {screen.get(), &other}) {
        sceneA = true;
        s->Freeze(Priority);
        sceneA = false;
        s->FadeOut(400, Priority, 2, "rule.bmp");
        s->UpdateTransition(100);
    }
    Saved(*screen);
    // 100 + 14 × 25 = 450 ms passes the 400 ms duration, so both screens end frozen.
    for (int frame = 0; frame < 14; ++frame) {
        screen->UpdateTransition(25);
        other.UpdateTransition(25);
        const TGoldenImage a = Frame();
        Record(other.CellDraw());
        other.DrawFrame({});
        ASSERT_EQ(a.pixels, TGoldenImage::FromImage(other.BackBuffer()).pixels) << frame;
    }
    EXPECT_EQ(screen->Type(), TScreenTransition::Frozen);
}

TEST_F(Screen, LoadingAMidWipeSaveRebuildsTheRule)
{
    FreezeA();
    screen->FadeIn(400, Priority, 3, "rule.bmp");
    TMemoryStream saved = Saved(*screen);
    TZanGraphic loaded(world.Context(), W, H);
    loaded.LoadState(saved);
    EXPECT_EQ(loaded.RuleName(), "rule.bmp");
    // The rule is rebuilt from its name on load, and its value at x = 31, which is 248, shows in
    // the captured alpha.
    EXPECT_EQ(loaded.Captured().Buffer()->Row(0)[W - 1] >> 24, 248u);
}

TEST_F(Screen, DamagedSavesFailOrFallBackCleanly)
{
    FreezeA();
    const TMemoryStream good = Saved(*screen);
    // Cut short anywhere in the block or the element: the load fails.
    for (const size_t cut : {size_t{0}, size_t{100}, TZanGraphic::BlockSize - 1, TZanGraphic::BlockSize + 10}) {
        TMemoryStream shortened(std::vector<uint8_t>(good.Bytes().begin(), good.Bytes().begin() + static_cast<ptrdiff_t>(cut)));
        TZanGraphic loaded(world.Context(), W, H);
        EXPECT_THROW(loaded.LoadState(shortened), StreamError) << cut;
    }
    // A picture claiming 2^31 bytes fails; one that does not decode leaves
    // black and the load goes on.
    const auto bytes = good.Bytes();
    const std::string name = "Capture.jpg";
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end()) - bytes.begin();
    const size_t length = static_cast<size_t>(at) + name.size();
    std::vector<uint8_t> huge(bytes.begin(), bytes.end());
    // The fourth byte after the name is set to 0x80, which by the comment above makes the
    // picture's length claim 2^31 bytes.
    huge[length + 3] = 0x80;
    TMemoryStream hugeStream(huge);
    TZanGraphic loaded(world.Context(), W, H);
    EXPECT_THROW(loaded.LoadState(hugeStream), StreamError);
    std::vector<uint8_t> corrupt(bytes.begin(), bytes.end());
    // Scrambles 36 bytes of picture data after the length. Decoding fails, the capture is left
    // black, and the rest of the state still loads as Frozen.
    for (size_t i = length + 4; i < length + 40; ++i) corrupt[i] ^= 0x5A;
    TMemoryStream corruptStream(corrupt);
    TZanGraphic recovered(world.Context(), W, H);
    EXPECT_NO_THROW(recovered.LoadState(corruptStream));
    EXPECT_EQ(recovered.Type(), TScreenTransition::Frozen);
    EXPECT_EQ(recovered.Captured().Buffer()->Row(3)[7], 0xFF000000u);
}

} // namespace
} // namespace tsukimi

// Emulated full-screen modes: the sizes offered, where the mode's area lands
// on the desktop, and the filter of scaled copies.
#include "platform/display/Presenter.h"

#include <gtest/gtest.h>

namespace tsukimi::platform {
namespace {

TEST(FitClient, ModesAreScaledToTheDesktopAspectKept)
{
    struct Case
    {
        Size mode, window;
        bool integer;
        double left, top, scale;
    } cases[] = {
        {{800, 600}, {1920, 1080}, false, 240, 0, 1.8},      // pillar bars
        {{1280, 720}, {1920, 1080}, false, 0, 0, 1.5},       // no bars
        {{1280, 960}, {1920, 1080}, false, 240, 0, 1.125},
        {{640, 480}, {1280, 1024}, false, 0, 32, 2.0},       // letterbox bars
        {{800, 600}, {1920, 1080}, true, 560, 240, 1.0},     // 1.8 down to 1
        {{640, 360}, {1920, 1080}, true, 0, 0, 3.0},
        {{2560, 1440}, {1920, 1080}, true, 0, 0, 0.75},      // too large: the fit
        {{1067, 600}, {1920, 1080}, false, 0, 0, 1920.0 / 1067},
    };
    for (const auto& c : cases) {
        const ClientPlacement p = FitClient(c.mode, c.window, c.integer);
        EXPECT_EQ(p.client, c.mode);
        EXPECT_DOUBLE_EQ(p.left, c.left) << c.mode.width << "x" << c.mode.height;
        EXPECT_DOUBLE_EQ(p.top, c.top) << c.mode.width << "x" << c.mode.height;
        EXPECT_NEAR(p.scaleX, c.scale, 1e-9) << c.mode.width << "x" << c.mode.height;
        // scaleY is checked more loosely than scaleX. So a vertical factor slightly off the
        // horizontal one still passes, as with 1080 / 600 = 1.8 against 1920 / 1067 in the last
        // case.
        EXPECT_NEAR(p.scaleY, c.scale, 2e-3) << c.mode.width << "x" << c.mode.height;
    }
}

TEST(OutputPixels, ClientPointsReachTheDrawableScaled)
{
    const ClientPlacement identity{{800, 600}};
    const ClientPlacement emulated = FitClient({800, 600}, {1920, 1080}, false);
    struct Case
    {
        Rect dest;
        ClientPlacement placement;
        Size window, output;
        Rect expected;
    } cases[] = {
        {{0, 0, 800, 600}, identity, {800, 600}, {800, 600}, {0, 0, 800, 600}},
        {{10, 20, 110, 220}, identity, {800, 600}, {1600, 1200}, {20, 40, 220, 440}},    // HiDPI 2x
        {{0, 0, 800, 600}, emulated, {1920, 1080}, {1920, 1080}, {240, 0, 1680, 1080}},
        {{0, 0, 800, 600}, emulated, {1920, 1080}, {3840, 2160}, {480, 0, 3360, 2160}}, // both
        {{100, 0, 900, 600}, identity, {1000, 600}, {0, 0}, {100, 0, 900, 600}},       // no output size
    };
    for (const auto& c : cases)
        EXPECT_EQ(OutputPixels(c.dest, c.placement, c.window, c.output), c.expected) << c.expected.left;
}

TEST(LinearScaling, FollowsTheFilterSetting)
{
    struct Case
    {
        int filter;
        Size source, target;
        bool linear;
    } cases[] = {
        {0, {800, 600}, {800, 600}, false},  {0, {800, 600}, {1600, 1200}, false},
        {0, {800, 600}, {1440, 1080}, true}, {1, {800, 600}, {1440, 1080}, false},
        {2, {800, 600}, {800, 600}, true},   {2, {800, 600}, {1600, 1200}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinearScaling(c.filter, c.source, c.target), c.linear)
            << c.filter << " " << c.target.width << "x" << c.target.height;
}

TEST(HeadlessPresenter, EmulatedModesFollowTheDisplaysOwn)
{
    HeadlessPresenter presenter;
    presenter.SetModes({{1920, 1080, 32, 60}, {1280, 720, 32, 60}});
    FullScreenOptions options;
    options.emulatedSizes = {{1280, 720}, {800, 600}, {0, 5}};
    presenter.SetFullScreenOptions(options);
    const auto modes = presenter.Modes();
    // 1280 × 720 is already a real mode so it is not added again, and {0, 5} adds nothing. That
    // leaves 800 × 600 at four depths after the two real modes.
    ASSERT_EQ(modes.size(), 6u) << "two real modes, the new size at four depths, 1280 x 720 not twice";
    EXPECT_FALSE(modes[1].emulated);
    for (size_t i = 2; i < modes.size(); ++i) {
        EXPECT_TRUE(modes[i].emulated);
        EXPECT_EQ(modes[i].width, 800);
    }
    EXPECT_TRUE(presenter.HasMode(800, 600, 0, 16));

    // Without real mode changes even a listed mode is emulated.
    ASSERT_TRUE(presenter.EnterFullScreen(1280, 720, 32));
    EXPECT_EQ(presenter.EmulatedMode(), (Size{1280, 720}));
    // 1080 / 720 = 1.5: the emulated mode is stretched over the 1920 × 1080 display.
    EXPECT_EQ(presenter.Placement({1280, 720}).scaleX, 1.5);
    options.realModeChanges = true;
    presenter.SetFullScreenOptions(options);
    // With real mode changes a listed mode is entered for real, so the placement is unscaled.
    ASSERT_TRUE(presenter.EnterFullScreen(1280, 720, 32));
    EXPECT_EQ(presenter.EmulatedMode(), (Size{}));
    EXPECT_EQ(presenter.Placement({1280, 720}).scaleX, 1.0);
    ASSERT_TRUE(presenter.EnterFullScreen(800, 600, 32)) << "not listed: emulated";
    EXPECT_EQ(presenter.EmulatedMode(), (Size{800, 600}));
    presenter.EnterWindowed(800, 600);
    EXPECT_EQ(presenter.Placement({800, 600}).scaleX, 1.0);
}

} // namespace
} // namespace tsukimi::platform

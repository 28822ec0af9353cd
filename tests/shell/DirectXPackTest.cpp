/*
 * Exercises the display layer: ChooseFullScreenMode and EmulatedModeSizes as free functions, and
 * TDirectXPack driven through a headless window, presenter and dialogs. Fixture tests build a pack
 * over settings that default to an 800 x 600 game. They call ApplyScreenMode or ToggleFullScreen
 * to move between windowed, exclusive, desktop-window and emulated full screen, then
 * UpdateGameRect so the mapping follows the window's current client size. The mapping is checked
 * both ways with WindowToGame and GameToWindow, and the presenter's state, the FullScreen setting
 * and the dialog history show what each switch did.
 */
#include "shell/DirectXPack.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/window/Window.h"
#include "shell/MessageTable.h"
#include "shell/SystemData.h"
#include "shell/SystemDialogs.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using platform::DisplayMode;

// Pairs every size with every depth, size by size, with the fourth field set to 60. The default
// depths give two entries per size, 32 bits first, so five sizes make ten modes.
std::vector<DisplayMode> Modes(std::initializer_list<std::pair<int, int>> sizes, std::vector<int> depths = {32, 16})
{
    std::vector<DisplayMode> out;
    for (auto [w, h] : sizes)
        for (int d : depths)
            out.push_back({w, h, d, 60});
    return out;
}

// The desktop is 1280 x 1024, a 5:4 shape, and the game asks for 800 x 600. With ManualAspectMode
// 0, only 1280 x 1024 and 1600 x 1280 are 5:4 and large enough, and the smaller one is expected.
TEST(FullScreenModeChoice, ExamplesAndFailures)
{
    TUserSettings user;
    user.ManualAspectMode = 0;
    const auto modes = Modes({{640, 480}, {800, 600}, {1280, 1024}, {1600, 1280}, {1024, 768}});
    auto chosen = ChooseFullScreenMode(modes, {1280, 1024}, 800, 600, user);
    ASSERT_TRUE(chosen.Mode);
    // The expected fourth field is 0 although every listed mode carries 60.
    EXPECT_EQ(*chosen.Mode, (DisplayMode{1280, 1024, 32, 0})) << "the smallest 5:4 mode of at least 800 x 600";

    user.ManualAspectMode = 1; // the 4:3 reference size
    chosen = ChooseFullScreenMode(modes, {1280, 1024}, 800, 600, user);
    ASSERT_TRUE(chosen.Mode);
    EXPECT_EQ(chosen.Mode->width, 800);

    // ColorMode 0 asks for a 16-bit depth. ManualAspectMode is still 1 here, so the 800 x 600
    // entry at 16 bits is expected.
    user.ColorMode = 0;
    chosen = ChooseFullScreenMode(modes, {1280, 1024}, 800, 600, user);
    EXPECT_EQ(chosen.Mode->depth, 16);
    chosen = ChooseFullScreenMode(Modes({{800, 600}}, {32}), {1280, 1024}, 800, 600, user);
    EXPECT_STREQ(chosen.Error, "FullScreenError") << "neither 16 nor 15 bits";

    // ColorMode 1 takes 32 bits again, and a list holding only 640 x 480 has no mode of at least
    // 800 x 600.
    user.ColorMode = 1;
    chosen = ChooseFullScreenMode(Modes({{640, 480}}), {1280, 1024}, 800, 600, user);
    EXPECT_STREQ(chosen.Error, "FullScreenError") << "nothing large enough";

    // NoChangeSizeFullScreenMode keeps the desktop's own size. It fails when the desktop is
    // smaller than the game (640 x 480 against 800 x 600) and otherwise returns the desktop size
    // at the depth ColorMode 1 picks.
    user.NoChangeSizeFullScreenMode = 1;
    chosen = ChooseFullScreenMode(modes, {640, 480}, 800, 600, user);
    EXPECT_STREQ(chosen.Error, "FullScreenSmallSizeError");
    chosen = ChooseFullScreenMode(modes, {1280, 1024}, 800, 600, user);
    EXPECT_EQ(*chosen.Mode, (DisplayMode{1280, 1024, 32, 0})) << "the desktop size";
}

// Shared setup: an 800 x 600 game, quiet headless dialogs that only record what they would show,
// and a message table whose two keys give the texts the failure test checks. TSystemDialogs is
// built from headlessDialogs and title, which are declared above it and so exist first.
class DirectXPackTest : public ::testing::Test
{
protected:
    DirectXPackTest()
    {
        headlessDialogs.SetQuiet(true);
        messages.Load("FullScreenSmallSizeError=Too small\r\nFullScreenError=No mode\r\n");
        settings.Game.ScreenWidth = 800;
        settings.Game.ScreenHeight = 600;
    }
    platform::HeadlessWindow window;
    platform::HeadlessPresenter presenter;
    platform::HeadlessDialogs headlessDialogs;
    std::string title = "T";
    TSystemDialogs dialogs{headlessDialogs, title};
    TMessageTable messages;
    TSystemData settings;
};

// Stretching keeps the aspect by taking the smaller client-to-game ratio. At 1000 x 600 that is
// min(1.25, 1.0) = 1, so the 800-pixel picture is centred with 100-pixel bars. At 1280 x 1024 it
// is min(1.6, 1.71) = 1.6, which gives a 960-pixel-high picture with (1024 - 960) / 2 = 32 above
// it.
TEST_F(DirectXPackTest, LetterboxedMappingBothWays)
{
    settings.User.AspectStretchBlt = 1;
    TDirectXPack pack(window, presenter, settings, &dialogs, &messages);
    window.SetClientSize(1000, 600);
    pack.UpdateGameRect();
    EXPECT_EQ(pack.GameRect(), (platform::Rect{100, 0, 900, 600}));
    EXPECT_FLOAT_EQ(pack.ScaleX(), 1.0f);

    window.SetClientSize(1280, 1024);
    pack.UpdateGameRect();
    EXPECT_EQ(pack.GameRect(), (platform::Rect{0, 32, 1280, 992}));
    EXPECT_FLOAT_EQ(pack.ScaleX(), 1.6f);
    EXPECT_EQ(pack.WindowToGame(640, 20), (TPoint{400, -1})) << "the bar above the picture hits nothing";
    EXPECT_EQ(pack.WindowToGame(640, 32), (TPoint{400, 0}));
    // The offset is removed, the result is divided by the scale and then truncated: (1 / 1.6, (33
    // - 32) / 1.6) is (0.625, 0.625), so game pixel 0, 0.
    EXPECT_EQ(pack.WindowToGame(1, 33), (TPoint{0, 0})) << "the game pixel under the pointer";
    EXPECT_EQ(pack.WindowToGame(2, 34), (TPoint{1, 1}));
    // Points past the picture come back one past the last game pixel, 800 x 600, while the bar
    // above gave -1. Out-of-picture points therefore lie just outside 0 .. width - 1.
    EXPECT_EQ(pack.WindowToGame(5000, 5000), (TPoint{800, 600}));
    // Game to window scales and adds the offset: 400 * 1.6 = 640 and 32 + 300 * 1.6 = 512.
    // Out-of-range game points land on the picture's edges, 0 on the left and 992 at the bottom.
    EXPECT_EQ(pack.GameToWindow(400, 300), (TPoint{640, 512}));
    EXPECT_EQ(pack.GameToWindow(-50, 9999), (TPoint{0, 992}));

    // A minimised window (zero client) keeps the last mapping.
    window.SetClientSize(0, 0);
    pack.UpdateGameRect();
    EXPECT_EQ(pack.GameRect(), (platform::Rect{0, 32, 1280, 992}));
}

// Without AspectStretchBlt the scale stays 1. A 1000 x 700 client centres 800 x 600 at (1000 -
// 800) / 2 = 100 and (700 - 600) / 2 = 50. This pack gets no dialogs or message table.
TEST_F(DirectXPackTest, WithoutStretchTheImageIsCentredUnscaled)
{
    TDirectXPack pack(window, presenter, settings);
    window.SetClientSize(1000, 700);
    pack.UpdateGameRect();
    EXPECT_EQ(pack.GameRect(), (platform::Rect{100, 50, 900, 650}));
    EXPECT_EQ(pack.WindowToGame(100, 50), (TPoint{0, 0}));
}

// With two listed modes the switch is an exclusive mode change. Both switch callbacks run once
// around it, the stored flag becomes 1, and toggling back restores the 800 x 600 client without
// showing anything.
TEST_F(DirectXPackTest, ExclusiveFullScreenAndToggling)
{
    presenter.SetModes(Modes({{800, 600}, {1024, 768}}));
    TDirectXPack pack(window, presenter, settings, &dialogs, &messages);
    int before = 0, after = 0;
    pack.SetSwitchCallbacks([&] { ++before; }, [&] { ++after; });
    settings.User.FullScreen = 5; // any non-zero value means full screen
    pack.ApplyScreenMode();
    EXPECT_TRUE(presenter.FullScreen());
    EXPECT_EQ(settings.User.FullScreen, 1);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    pack.ToggleFullScreen();
    EXPECT_FALSE(presenter.FullScreen());
    EXPECT_EQ(settings.User.FullScreen, 0);
    EXPECT_EQ(window.ClientSize(), (platform::Size{800, 600}));
    EXPECT_TRUE(headlessDialogs.History().empty());
}

// Each failed switch shows exactly one message from the table and clears FullScreen so the game
// stays windowed. A success adds no dialog. The same pack is reused, so the three steps depend on
// running in order.
TEST_F(DirectXPackTest, FailuresFallBackToTheWindowAfterOneMessage)
{
    // Full screen as a window on a desktop smaller than the game.
    settings.User.FullScreenDispMode = 1;
    settings.User.FullScreen = 1;
    TDirectXPack pack(window, presenter, settings, &dialogs, &messages);
    // The pack compares the game's 800 x 600 against this 640 x 480 desktop.
    pack.SetDesktopSize({640, 480});
    pack.ApplyScreenMode();
    ASSERT_EQ(headlessDialogs.History().size(), 1u);
    EXPECT_EQ(headlessDialogs.History()[0].text, "Too small");
    EXPECT_EQ(settings.User.FullScreen, 0);
    EXPECT_FALSE(presenter.DesktopFullScreen());

    // Full screen in a mode when the platform refuses full screen.
    settings.User.FullScreenDispMode = 0;
    settings.User.FullScreen = 1;
    presenter.SetRefuseFullScreen(true);
    pack.ApplyScreenMode();
    ASSERT_EQ(headlessDialogs.History().size(), 2u);
    EXPECT_EQ(headlessDialogs.History()[1].text, "No mode");
    EXPECT_EQ(settings.User.FullScreen, 0);
    // Cleared so the next step is not refused as well.
    presenter.SetRefuseFullScreen(false);

    // Full screen as a window on a large desktop: stays on top, no message.
    settings.User.FullScreenDispMode = 1;
    settings.User.FullScreen = 1;
    pack.SetDesktopSize({1920, 1080});
    pack.ApplyScreenMode();
    EXPECT_TRUE(presenter.DesktopFullScreen());
    EXPECT_TRUE(presenter.OnTop());
    EXPECT_EQ(headlessDialogs.History().size(), 2u);
}

// In these cases the list holds the game size, that size grown along one axis to the desktop's
// shape and to the AspectWidth : AspectHeight shape, and the desktop size, without repeats. Third
// case: the 5:4 desktop turns width 800 into 800 x 640 (800 * 4 / 5), and 16:9 turns height 600
// into 1067 x 600 (600 * 16 / 9 = 1066.7, rounded).
TEST(EmulatedModeSizes, WhatTheModeChoiceCanAskFor)
{
    struct Case
    {
        platform::Size desktop, game;
        int aspectWidth, aspectHeight;
        std::vector<platform::Size> sizes;
    } cases[] = {
        {{1920, 1080}, {1280, 720}, 800, 600, {{1280, 720}, {1280, 960}, {1920, 1080}}},
        {{1920, 1080}, {800, 600}, 800, 600, {{800, 600}, {1067, 600}, {1920, 1080}}},
        {{1280, 1024}, {800, 600}, 16, 9, {{800, 600}, {800, 640}, {1067, 600}, {1280, 1024}}},
        {{1920, 1200}, {640, 480}, 0, 0, {{640, 480}, {768, 480}, {1920, 1200}}}, // 0 : 0 is 4 : 3
    };
    for (const auto& c : cases) {
        TUserSettings user;
        user.AspectWidth = c.aspectWidth;
        user.AspectHeight = c.aspectHeight;
        EXPECT_EQ(EmulatedModeSizes(c.desktop, c.game.width, c.game.height, user), c.sizes)
            << c.game.width << "x" << c.game.height << " on " << c.desktop.width << "x" << c.desktop.height;
    }
}

TEST_F(DirectXPackTest, FullScreenWithoutDisplayModesIsEmulatedAndMapsThePointer)
{
    // A display that lists no mode at all (as on Wayland): the 4:3 mode of
    // the default settings is emulated, scaled 1.8 into 1440 x 1080 at 240.
    TDirectXPack pack(window, presenter, settings, &dialogs, &messages);
    settings.User.FullScreen = 1;
    pack.ApplyScreenMode();
    EXPECT_TRUE(headlessDialogs.History().empty());
    EXPECT_EQ(settings.User.FullScreen, 1);
    EXPECT_EQ(presenter.EmulatedMode(), (platform::Size{800, 600}));
    window.SetClientSize(1920, 1080); // what desktop full screen makes of it
    pack.UpdateGameRect();
    EXPECT_EQ(pack.GameRect(), (platform::Rect{0, 0, 800, 600})) << "in the mode's own pixels";
    // Window to game: (241 - 240) / 1.8 = 0.56 truncates to 0 and (242 - 240) / 1.8 = 1.11 to 1.
    // 239 falls in the left bar and gives -1, and 1680 gives 1440 / 1.8 = 800, one past the last
    // column.
    struct Case
    {
        int wx, wy, gx, gy;
    } cases[] = {
        {240, 0, 0, 0},      {241, 1, 0, 0},     {242, 2, 1, 1},        {1679, 1079, 799, 599},
        {239, 540, -1, 300}, {1680, 540, 800, 300}, {0, 0, -1, 0},      {959, 539, 399, 299},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pack.WindowToGame(c.wx, c.wy), (TPoint{c.gx, c.gy})) << c.wx << "," << c.wy;
    // The expected window pixel sits under the centre of the game pixel. Pixel 399 covers 718.2 ..
    // 720 past the bar, its centre is 719.1, so the result is 240 + 719 = 959.
    EXPECT_EQ(pack.GameToWindow(0, 0), (TPoint{240, 0}));
    EXPECT_EQ(pack.GameToWindow(399, 299), (TPoint{959, 539}));

    // Whole-number scales: 1.8 becomes 1, the mode in the middle.
    settings.User.GraphicIntegerMode = 1;
    // Both the mode and the rect are applied again before checking. The 800 x 600 mode then starts
    // at (1920 - 800) / 2 = 560 and (1080 - 600) / 2 = 240.
    pack.ApplyScreenMode();
    pack.UpdateGameRect();
    EXPECT_EQ(pack.WindowToGame(560, 240), (TPoint{0, 0}));
    EXPECT_EQ(pack.WindowToGame(559, 239), (TPoint{-1, -1}));
    EXPECT_EQ(pack.WindowToGame(1359, 839), (TPoint{799, 599}));
}

// Listed modes are used only with RealDisplayModes set, and only when the chosen size is listed.
// An unlisted 1067 x 600 is emulated rather than refused, and no message appears.
TEST_F(DirectXPackTest, RealModesOnlyWhenAskedAndListed)
{
    presenter.SetModes(Modes({{800, 600}, {1920, 1080}}));
    TDirectXPack pack(window, presenter, settings, &dialogs, &messages);
    settings.User.FullScreen = 1;
    pack.ApplyScreenMode();
    EXPECT_EQ(presenter.EmulatedMode(), (platform::Size{800, 600})) << "listed, but real changes are off";
    settings.User.RealDisplayModes = 1;
    pack.ApplyScreenMode();
    EXPECT_TRUE(presenter.FullScreen());
    EXPECT_EQ(presenter.EmulatedMode(), (platform::Size{})) << "the display's own mode";
    settings.User.ManualAspectMode = 0; // the desktop's 16:9: 1067 x 600 is not listed
    pack.ApplyScreenMode();
    EXPECT_EQ(presenter.EmulatedMode(), (platform::Size{1067, 600}))
        << "the game's own size would change the display's mode";
    EXPECT_TRUE(headlessDialogs.History().empty());
}

// Emulated full screen scales the game itself to the largest size that fits
// the 1920 x 1080 display, aspect kept, whatever the shape of the mode the
// settings choose; whole-number steps only with GraphicIntegerMode.
TEST_F(DirectXPackTest, EmulatedFullScreenScalesTheGameToFitTheDisplay)
{
    // 1280 x 720 at min(1.5, 1.5) fills the display. 640 x 360 with whole numbers is scaled 3, so
    // game pixel 0 covers window 0 .. 2 and its centre is 1. 1024 x 768 at scale 1 starts at (1920
    // - 1024) / 2 = 448 and (1080 - 768) / 2 = 156.
    const struct
    {
        int width, height, integer;
        TPoint topLeft, bottomRight; // the window points over the game's corner pixels
    } cases[] = {
        {1280, 720, 0, {0, 0}, {1919, 1079}},    // 1.5: fills the display
        {800, 600, 0, {240, 0}, {1679, 1079}},   // 1.8 between side bars
        {1280, 720, 1, {320, 180}, {1599, 899}}, // 1, in the middle
        {640, 360, 1, {1, 1}, {1918, 1078}},     // 3: fills it
        {1024, 768, 1, {448, 156}, {1471, 923}}, // 1
    };
    for (const auto& c : cases) {
        settings.Game.ScreenWidth = c.width;
        settings.Game.ScreenHeight = c.height;
        // Settings are reset each round so flags from earlier cases don't carry over, and each
        // case gets a fresh pack.
        settings.User = TUserSettings{};
        settings.User.GraphicIntegerMode = c.integer;
        settings.User.FullScreen = 1;
        TDirectXPack pack(window, presenter, settings, &dialogs, &messages);
        pack.SetDesktopSize({1920, 1080});
        pack.ApplyScreenMode();
        window.SetClientSize(1920, 1080); // what desktop full screen makes of it
        pack.UpdateGameRect();
        const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                 " integer " + std::to_string(c.integer);
        EXPECT_EQ(presenter.EmulatedMode(), (platform::Size{c.width, c.height})) << what;
        EXPECT_EQ(pack.GameToWindow(0, 0), c.topLeft) << what;
        EXPECT_EQ(pack.GameToWindow(c.width - 1, c.height - 1), c.bottomRight) << what;
        // The window point given for the last pixel must map back to that same pixel.
        EXPECT_EQ(pack.WindowToGame(c.bottomRight.x, c.bottomRight.y),
                  (TPoint{c.width - 1, c.height - 1}))
            << what;
    }
    EXPECT_TRUE(headlessDialogs.History().empty());
}

// Starts windowed and toggles three times each way. With no listed modes each full screen is
// emulated at 800 x 600, and each return to the window clears the emulated size and restores a 1:1
// mapping.
TEST_F(DirectXPackTest, TogglingBothWaysAgainAndAgain)
{
    TDirectXPack pack(window, presenter, settings, &dialogs, &messages);
    pack.ApplyScreenMode();
    for (int round = 0; round < 3; ++round) {
        pack.ToggleFullScreen();
        EXPECT_EQ(settings.User.FullScreen, 1);
        EXPECT_EQ(presenter.EmulatedMode(), (platform::Size{800, 600}));
        pack.ToggleFullScreen();
        EXPECT_EQ(settings.User.FullScreen, 0);
        EXPECT_EQ(presenter.EmulatedMode(), (platform::Size{}));
        EXPECT_EQ(window.ClientSize(), (platform::Size{800, 600}));
        EXPECT_EQ(pack.WindowToGame(10, 10), (TPoint{10, 10}));
    }
    EXPECT_TRUE(headlessDialogs.History().empty());
}

// A 319 x 240 report is ignored, and the 1280 x 1024 recorded before it stays.
TEST_F(DirectXPackTest, SmallDesktopsAreNotRecorded)
{
    TDirectXPack pack(window, presenter, settings);
    pack.SetDesktopSize({1280, 1024});
    pack.SetDesktopSize({319, 240});
    EXPECT_EQ(pack.DesktopSize(), (platform::Size{1280, 1024}));
}

} // namespace
} // namespace tsukimi

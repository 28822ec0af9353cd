// Full screen on a real X server (a private Xvfb of 800 x 480), with no
// window manager and under openbox: each kind of full screen covers the
// display with the game's pixels scaled as chosen, the window comes back
// after it, and the pointer lands on the game pixel under it.
#include "graphics/PngWriter.h"
#include "platform/Platform.h"
#include "shell/DirectXPack.h"
#include "shell/MessageTable.h"
#include "shell/SystemData.h"
#include "shell/SystemDialogs.h"
#include "support/XDisplay.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <thread>

namespace tsukimi {
namespace {

using platform::Rect;
using testing::XDisplay;
using testing::XvfbServer;

constexpr int kGameW = 64, kGameH = 48;
constexpr uint32_t kQuadrants[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};

// A frame of four coloured quadrants.
std::vector<uint32_t> QuadrantFrame(int w, int h)
{
    std::vector<uint32_t> frame(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[static_cast<size_t>(y) * w + x] =
                0xFF000000u | kQuadrants[(y >= h / 2) * 2 + (x >= w / 2)];
    return frame;
}

// Screenshots go to $TSUKIMI_SCREENSHOTS when it is set, for a look.
void Keep(const std::vector<uint32_t>& shot, int w, int h, const std::string& name)
{
    const char* folder = std::getenv("TSUKIMI_SCREENSHOTS");
    if (!folder || !*folder || shot.empty())
        return;
    if (const auto png = EncodePng(shot.data(), w, h, w, true)) {
        std::ofstream out(std::string(folder) + "/" + name + ".png", std::ios::binary);
        out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
}

class XvfbFullScreen : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        server_ = std::make_unique<XvfbServer>("800x480x24", GetParam());
        if (!server_->Running())
            GTEST_SKIP() << "Xvfb is not installed: full screen on X is not tried";
        if (GetParam() && !server_->WindowManagerRunning())
            GTEST_SKIP() << "openbox is not installed (or did not start): full screen under a window manager is not tried";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        std::string error;
        platform_ = platform::CreateRealPlatform("/tmp", &error);
        ASSERT_TRUE(platform_) << error;
        headless_.SetQuiet(true);
        messages_.Load("FullScreenError=No full screen\r\nFullScreenSmallSizeError=Too small\r\n");
        settings_.Game.ScreenWidth = kGameW;
        settings_.Game.ScreenHeight = kGameH;
        auto& window = *platform_->window;
        window.SetClientSize(kGameW, kGameH);
        window.SetPosition(100, 60);
        window.Show();
        pack_ = std::make_unique<TDirectXPack>(window, *platform_->presenter, settings_, &dialogs_, &messages_);
        pack_->SetDesktopSize(window.DesktopSize());
        pack_->ApplyScreenMode();
    }

    void TearDown() override
    {
        pack_.reset();
        platform_.reset();
        server_.reset();
    }

    // Events and frames for a while: desktops put windows in place late.
    void Settle(const std::function<void(const platform::Event&)>& onEvent = {})
    {
        const int w = settings_.Game.ScreenWidth, h = settings_.Game.ScreenHeight;
        const auto frame = QuadrantFrame(w, h);
        for (int i = 0; i < 25; ++i) {
            for (const auto& event : platform_->window->PollEvents()) {
                if (event.kind == platform::EventKind::Expose)
                    pack_->UpdateGameRect();
                if (onEvent)
                    onEvent(event);
            }
            platform_->presenter->Present({frame.data(), w, h, w}, pack_->GameRect());
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    // Settles until the screen shows what `shows` wants (a busy machine
    // and a window manager can take their time), at most about five seconds.
    void SettleUntil(const std::function<bool(const std::vector<uint32_t>&)>& shows)
    {
        XDisplay x;
        for (int attempt = 0; attempt < 10; ++attempt) {
            Settle();
            if (shows(x.Screenshot()))
                return;
        }
    }

    bool Shows(const std::vector<uint32_t>& shot, const Rect& r)
    {
        XDisplay x;
        const int w = x.Width();
        auto at = [&](int px, int py) { return shot.size() == static_cast<size_t>(w) * x.Height() ? shot[static_cast<size_t>(py) * w + px] : 1u; };
        return at(r.left, r.top) == kQuadrants[0] && at(r.right - 1, r.bottom - 1) == kQuadrants[3] &&
               (r.left == 0 || at(r.left - 1, r.top) == 0u);
    }

    // The four quadrants fill `r` of the screen and the rest is black.
    void ExpectPicture(const Rect& r, const std::string& name)
    {
        XDisplay x;
        ASSERT_TRUE(x.Open());
        const auto shot = x.Screenshot();
        const int w = x.Width();
        Keep(shot, w, x.Height(), name + (GetParam() ? "-wm" : ""));
        ASSERT_EQ(shot.size(), static_cast<size_t>(w) * x.Height());
        auto at = [&](int px, int py) { return shot[static_cast<size_t>(py) * w + px]; };
        const int qw = r.Width() / 2, qh = r.Height() / 2;
        for (int q = 0; q < 4; ++q) {
            const int left = r.left + (q % 2) * qw, top = r.top + (q / 2) * qh;
            for (auto [px, py] : {std::pair{left, top}, std::pair{left + qw - 1, top + qh - 1}, std::pair{left + qw / 2, top + qh / 2}})
                EXPECT_EQ(at(px, py), kQuadrants[q]) << name << " quadrant " << q << " at " << px << "," << py;
        }
        for (auto [px, py] : {std::pair{r.left - 1, r.top + 1}, std::pair{r.right, r.bottom - 1},
                              std::pair{r.left + 1, r.top - 1}, std::pair{r.right - 1, r.bottom}})
            if (px >= 0 && py >= 0 && px < w && py < x.Height())
                EXPECT_EQ(at(px, py), 0u) << name << " bar at " << px << "," << py;
        EXPECT_TRUE(headless_.History().empty()) << name << ": " << headless_.History().front().text;
    }

#if defined(__SANITIZE_ADDRESS__)
    // The X client and GL libraries keep allocations made while the window
    // is set up to the end of the process.
    __lsan::ScopedDisabler systemLeaks_;
#endif
    std::unique_ptr<XvfbServer> server_;
    std::unique_ptr<platform::Platform> platform_;
    platform::HeadlessDialogs headless_;
    std::string title_ = "T";
    TSystemDialogs dialogs_{headless_, title_};
    TMessageTable messages_;
    TSystemData settings_;
    std::unique_ptr<TDirectXPack> pack_;
};

TEST_P(XvfbFullScreen, EveryKindCoversTheDisplayAndTogglesBack)
{
    struct Case
    {
        const char* name;
        std::function<void(TUserSettings&)> configure;
        Rect picture;
    } cases[] = {
        // The 4:3 mode of the game's size, emulated: scaled 10x between bars.
        {"emulated", [](TUserSettings&) {}, {80, 0, 720, 480}},
        // A borderless window over the desktop, the picture scaled into it.
        {"window-style", [](TUserSettings& u) { u.FullScreenDispMode = 1; }, {80, 0, 720, 480}},
        // The desktop's size: the game unscaled in the middle...
        {"desktop-size", [](TUserSettings& u) { u.NoChangeSizeFullScreenMode = 1; }, {368, 216, 432, 264}},
        // ... or stretched, aspect kept.
        {"desktop-size-stretched", [](TUserSettings& u) { u.NoChangeSizeFullScreenMode = 1; u.AspectStretchBlt = 1; },
         {80, 0, 720, 480}},
    };
    Settle();
    XDisplay x;
    const auto windowed = x.Screenshot();
    Keep(windowed, x.Width(), x.Height(), std::string("windowed") + (GetParam() ? "-wm" : ""));
    for (const auto& c : cases) {
        settings_.User = TUserSettings{};
        c.configure(settings_.User);
        pack_->ToggleFullScreen();
        ASSERT_EQ(settings_.User.FullScreen, 1) << c.name;
        SettleUntil([&](const auto& shot) { return Shows(shot, c.picture); });
        ExpectPicture(c.picture, c.name);
        pack_->ToggleFullScreen();
        ASSERT_EQ(settings_.User.FullScreen, 0) << c.name;
        SettleUntil([&](const auto& shot) { return shot == windowed; });
        EXPECT_EQ(platform_->window->ClientSize(), (platform::Size{kGameW, kGameH})) << c.name;
        EXPECT_EQ(x.Screenshot(), windowed) << c.name << ": the window is back in its place";
    }
}

// A game of the display's shape (5:3 here) fills it in the default full
// screen, though the aspect setting's mode is 4:3: no bar on any side.
TEST_P(XvfbFullScreen, AGameOfTheDisplaysShapeFillsIt)
{
    settings_.Game.ScreenWidth = 80;
    settings_.Game.ScreenHeight = 48;
    platform_->window->SetClientSize(80, 48);
    pack_->ApplyScreenMode();
    pack_->ToggleFullScreen();
    ASSERT_EQ(settings_.User.FullScreen, 1);
    const Rect whole{0, 0, 800, 480};
    SettleUntil([&](const auto& shot) { return Shows(shot, whole); });
    ExpectPicture(whole, "emulated-filled");
}

TEST_P(XvfbFullScreen, PointerLandsOnTheGamePixelUnderIt)
{
    pack_->ToggleFullScreen(); // emulated 64 x 48, scaled 10x at 80
    Settle();
    XDisplay x;
    struct Case
    {
        int sx, sy, gx, gy;
    } cases[] = {
        {80, 0, 0, 0}, {89, 9, 0, 0}, {90, 10, 1, 1}, {719, 479, 63, 47}, {405, 245, 32, 24},
        {79, 240, -1, 24}, {720, 240, 64, 24}, {10, 10, -1, 1},
    };
    for (const auto& c : cases) {
        x.MovePointer(c.sx, c.sy);
        TPoint seen{-100, -100};
        Settle([&](const platform::Event& e) {
            if (e.kind == platform::EventKind::MouseMove)
                seen = pack_->WindowToGame(e.x, e.y);
        });
        EXPECT_EQ(seen, (TPoint{c.gx, c.gy})) << "screen " << c.sx << "," << c.sy;
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, XvfbFullScreen, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithWindowManager" : "WithoutWindowManager"; });

} // namespace
} // namespace tsukimi

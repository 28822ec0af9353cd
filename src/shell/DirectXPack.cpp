/*
 * Chooses the screen mode (window, borderless desktop or a display mode) for the game's fixed
 * picture size, and keeps the mapping between window points and game pixels. ApplyScreenMode is
 * the entry point. It clamps the game size and hands the presenter the emulated sizes and filter
 * settings. It then takes the desktop way or the display-mode way by FullScreenDispMode, falling
 * back to a window with a message when full screen fails. Afterwards UpdateGameRect recomputes the
 * centred rectangle and scales that WindowToGame and GameToWindow read.
 */
#include "shell/DirectXPack.h"

#include "platform/window/Window.h"
#include "shell/MessageTable.h"
#include "shell/SystemData.h"
#include "shell/SystemDialogs.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tsukimi {
namespace {

// Truncates 100·width/height: 1920x1080 and 1366x768 both give 177, and 800x600 gives 133. A zero
// height counts as 4:3 (133).
int RatioKey(int width, int height)
{
    if (height == 0)
        return 100 * 320 / 240;
    return static_cast<int>(100LL * width / height);
}

// Among listed modes with this key and at least the game's size, keeps the one with the least
// area; on a tie the first listed wins.
std::optional<platform::DisplayMode> SmallestWithRatio(const std::vector<platform::DisplayMode>& modes, int key,
                                                       int gameWidth, int gameHeight)
{
    std::optional<platform::DisplayMode> best;
    for (const auto& mode : modes) {
        if (mode.height <= 0 || RatioKey(mode.width, mode.height) != key)
            continue;
        if (mode.width < gameWidth || mode.height < gameHeight)
            continue;
        if (!best || int64_t{mode.width} * mode.height < int64_t{best->width} * best->height)
            best = mode;
    }
    return best;
}

// The smallest size whose ratio key is `key` and that holds the game.
std::optional<platform::Size> SmallestSizeWithKey(int key, int gameWidth, int gameHeight)
{
    // Tries each height upward with the narrowest width that reaches the key, rounding key·h/100
    // up. Both sides are capped at 65536.
    constexpr int kTallest = 65536;
    std::optional<platform::Size> best;
    int64_t bestArea = 0;
    if (key <= 0 || gameWidth <= 0 || gameHeight <= 0)
        return best;
    for (int h = gameHeight; h <= kTallest; ++h) {
        // Every size of this height or more is at least h x gameWidth.
        if (best && int64_t{h} * gameWidth >= bestArea)
            break;
        const int64_t w = std::max<int64_t>(gameWidth, (int64_t{key} * h + 99) / 100);
        // Rounding up can push the width into the next key, so each candidate's key is checked
        // again before it counts.
        if (w > kTallest || RatioKey(static_cast<int>(w), h) != key)
            continue;
        if (!best || w * h < bestArea) {
            best = platform::Size{static_cast<int>(w), h};
            bestArea = w * h;
        }
    }
    return best;
}

// The size of ratio `ratioWidth` : `ratioHeight` that holds the game (the
// ratio's own shape, as a monitor mode would have it); when rounding spoils
// the ratio key, the smallest size with the key.
std::optional<platform::Size> SmallestSizeWithRatio(int ratioWidth, int ratioHeight, int gameWidth, int gameHeight)
{
    const int key = RatioKey(ratioWidth, ratioHeight);
    // Non-positive inputs go straight to the key search, which returns nothing for a non-positive
    // key or game size.
    if (ratioWidth <= 0 || ratioHeight <= 0 || gameWidth <= 0 || gameHeight <= 0)
        return SmallestSizeWithKey(key, gameWidth, gameHeight);
    // Example for 16:9 and an 800x600 game: h = max(600, ceil(800·9/16) = 450) = 600, then w =
    // max(800, round(600·16/9) = 1067) = 1067. RatioKey(1067, 600) is 177 like 16:9, so 1067x600
    // is returned.
    const int64_t h = std::max<int64_t>(gameHeight, (int64_t{gameWidth} * ratioHeight + ratioWidth - 1) / ratioWidth);
    const int64_t w = std::max<int64_t>(gameWidth, (h * ratioWidth * 2 + ratioHeight) / (2 * ratioHeight));
    if (w <= 65536 && h <= 65536 && RatioKey(static_cast<int>(w), static_cast<int>(h)) == key)
        return platform::Size{static_cast<int>(w), static_cast<int>(h)};
    return SmallestSizeWithKey(key, gameWidth, gameHeight);
}

// Whether full screen in `mode` keeps the display's own mode: real changes
// are off, or the display does not list the size.
bool Emulated(const std::vector<platform::DisplayMode>& modes, const platform::DisplayMode& mode,
              const TUserSettings& user)
{
    return user.RealDisplayModes != 1 ||
           std::none_of(modes.begin(), modes.end(), [&](const auto& m) {
               // A size that the display lists only as emulated does not count as real.
               return !m.emulated && m.width == mode.width && m.height == mode.height;
           });
}

// Needs an exact match of width, height and depth.
bool Has(const std::vector<platform::DisplayMode>& modes, int w, int h, int depth)
{
    return std::any_of(modes.begin(), modes.end(),
                       [&](const auto& m) { return m.width == w && m.height == h && m.depth == depth; });
}

} // namespace

TModeChoice ChooseFullScreenMode(const std::vector<platform::DisplayMode>& modes, platform::Size desktop,
                                 int gameWidth, int gameHeight, const TUserSettings& user)
{
    TModeChoice choice;
    platform::DisplayMode mode;
    // NoChangeSizeFullScreenMode 1 keeps the desktop's size and only checks that it holds the
    // game; otherwise a listed mode is searched.
    if (user.NoChangeSizeFullScreenMode == 1) {
        if (desktop.width < gameWidth || desktop.height < gameHeight) {
            // Error holds a message-table key that Message looks up later.
            choice.Error = "FullScreenSmallSizeError";
            return choice;
        }
        mode.width = desktop.width;
        mode.height = desktop.height;
    } else {
        std::optional<platform::DisplayMode> found;
        // The desktop's own ratio is tried first unless the aspect is set by hand. The user's
        // aspect is the fallback, and with a manual aspect it is the only try.
        if (user.ManualAspectMode == 0)
            found = SmallestWithRatio(modes, RatioKey(desktop.width, desktop.height), gameWidth, gameHeight);
        if (!found)
            found = SmallestWithRatio(modes, RatioKey(user.AspectWidth, user.AspectHeight), gameWidth, gameHeight);
        if (!found) {
            choice.Error = "FullScreenError";
            return choice;
        }
        mode.width = found->width;
        mode.height = found->height;
    }
    // ColorMode 1 prefers 32 then 24 bits, any other value 16 then 15. The chosen size must be
    // listed at one of the two depths or the choice fails.
    const int first = user.ColorMode == 1 ? 32 : 16;
    const int second = user.ColorMode == 1 ? 24 : 15;
    if (Has(modes, mode.width, mode.height, first))
        mode.depth = first;
    else if (Has(modes, mode.width, mode.height, second))
        mode.depth = second;
    else {
        choice.Error = "FullScreenError";
        return choice;
    }
    choice.Mode = mode;
    return choice;
}

std::vector<platform::Size> EmulatedModeSizes(platform::Size desktop, int gameWidth, int gameHeight,
                                              const TUserSettings& user)
{
    std::vector<platform::Size> sizes;
    // Skips empty results, non-positive sizes and repeats, keeping first-seen order: game size,
    // desktop-ratio size, user-ratio (or 4:3) size, then the desktop.
    auto add = [&](std::optional<platform::Size> size) {
        if (size && size->width > 0 && size->height > 0 && std::find(sizes.begin(), sizes.end(), *size) == sizes.end())
            sizes.push_back(*size);
    };
    add(platform::Size{gameWidth, gameHeight});
    if (desktop.height > 0)
        add(SmallestSizeWithRatio(desktop.width, desktop.height, gameWidth, gameHeight));
    // AspectHeight 0 falls back to a 4:3 shape.
    add(user.AspectHeight == 0 ? SmallestSizeWithRatio(320, 240, gameWidth, gameHeight)
                               : SmallestSizeWithRatio(user.AspectWidth, user.AspectHeight, gameWidth, gameHeight));
    add(desktop);
    return sizes;
}

TDirectXPack::TDirectXPack(platform::Window& window, platform::Presenter& presenter, TSystemData& settings,
                           TSystemDialogs* dialogs, const TMessageTable* messages)
    : window_(window), presenter_(presenter), settings_(settings), dialogs_(dialogs), messages_(messages)
{
    // Builds the first mapping from the window's current client size.
    UpdateGameRect();
}

void TDirectXPack::SetDesktopSize(platform::Size size)
{
    // Sizes below 320x240 are ignored and the previous desktop size is kept.
    if (size.width >= 320 && size.height >= 240)
        desktop_ = size;
}

void TDirectXPack::NormaliseScreenSize(TGameDefinition& game)
{
    // A size of 0 or below is as unusable as one above 4096.
    if (game.ScreenWidth <= 0 || game.ScreenWidth > 4096)
        game.ScreenWidth = 800;
    if (game.ScreenHeight <= 0 || game.ScreenHeight > 4096)
        game.ScreenHeight = 600;
}

bool TDirectXPack::StayOnTop() const
{
    const auto& user = settings_.User;
    // Stays on top while in borderless desktop full screen, or in any mode when the setting asks
    // for it.
    return (user.FullScreenDispMode == 1 && user.FullScreen == 1) || user.StyOnTop != 0;
}

void TDirectXPack::Message(const char* key)
{
    // Without dialogs or a message table, nothing is shown.
    if (dialogs_ && messages_)
        dialogs_->ShowDialog1("", messages_->Get(key), messages_->Get("OK"));
}

void TDirectXPack::EnterWindowed()
{
    const auto& game = settings_.Game;
    presenter_.EnterWindowed(game.ScreenWidth, game.ScreenHeight);
    window_.SetClientSize(game.ScreenWidth, game.ScreenHeight);
}

void TDirectXPack::WindowStyleSwitch()
{
    auto& user = settings_.User;
    const auto& game = settings_.Game;
    if (user.FullScreen == 1) {
        // The borderless way needs a desktop at least as large as the game. The window is set to
        // the game size first, then taken to desktop full screen.
        if (desktop_.width >= game.ScreenWidth && desktop_.height >= game.ScreenHeight) {
            EnterWindowed();
            if (presenter_.EnterDesktopFullScreen())
                return;
            Message("FullScreenError");
        } else {
            Message("FullScreenSmallSizeError");
        }
        // Any failure clears FullScreen and ends windowed, so the setting matches what is shown.
        user.FullScreen = 0;
    }
    EnterWindowed();
}

void TDirectXPack::DisplayModeSwitch()
{
    auto& user = settings_.User;
    const auto& game = settings_.Game;
    // The body either returns on success or clears FullScreen, so it runs at most once; the loop
    // only skips it when already windowed.
    while (user.FullScreen == 1) {
        const auto modes = presenter_.Modes();
        TModeChoice choice =
            ChooseFullScreenMode(modes, desktop_, game.ScreenWidth, game.ScreenHeight, user);
        // An emulated mode's area is only scaled onto the display: a mode of
        // another shape than the game would box the picture twice, so the
        // game's own size is emulated and fills what it can of the display.
        const platform::DisplayMode gameSize{game.ScreenWidth, game.ScreenHeight};
        if (choice.Mode && user.NoChangeSizeFullScreenMode != 1 &&
            Emulated(modes, *choice.Mode, user) && Emulated(modes, gameSize, user)) {
            // Worked case: when both the chosen mode and the game's own size would be emulated,
            // the chosen 1067x600 becomes the game's 800x600.
            choice.Mode->width = game.ScreenWidth;
            choice.Mode->height = game.ScreenHeight;
        }
        if (choice.Mode && presenter_.EnterFullScreen(choice.Mode->width, choice.Mode->height, choice.Mode->depth))
            return;
        // With no chosen mode, choice.Error names the reason; a presenter refusal falls back to
        // the generic key.
        Message(choice.Error ? choice.Error : "FullScreenError");
        user.FullScreen = 0;
    }
    EnterWindowed();
}

void TDirectXPack::GiveFullScreenOptions()
{
    const auto& user = settings_.User;
    platform::FullScreenOptions options;
    options.emulatedSizes = EmulatedModeSizes(desktop_, settings_.Game.ScreenWidth, settings_.Game.ScreenHeight, user);
    options.realModeChanges = user.RealDisplayModes == 1;
    options.filter = user.TextureFilterMode;
    options.integerScale = user.GraphicIntegerMode == 1;
    presenter_.SetFullScreenOptions(std::move(options));
}

bool TDirectXPack::ApplyScreenMode()
{
    // ready_ stays false for the whole switch and is set again only once the new mode is in place.
    // beforeSwitch_ and afterSwitch_ bracket the change when they are set.
    ready_ = false;
    if (beforeSwitch_)
        beforeSwitch_();
    auto& user = settings_.User;
    NormaliseScreenSize(settings_.Game);
    GiveFullScreenOptions();
    // Any non-zero FullScreen is normalised to 1, since both switch routines test for exactly 1.
    if (user.FullScreen != 0)
        user.FullScreen = 1;
    if (user.FullScreenDispMode == 1)
        WindowStyleSwitch();
    else
        DisplayModeSwitch();
    presenter_.SetAlwaysOnTop(StayOnTop());
    presenter_.SetWindowSurfaceMode(user.BitBltMode != 0);
    ready_ = true;
    // The rectangle is recomputed after the clear, from the client size the new mode left.
    presenter_.Clear();
    UpdateGameRect();
    if (afterSwitch_)
        afterSwitch_();
    // Always true: failures fall back to windowed inside the switch routines instead of being
    // reported here.
    return true;
}

bool TDirectXPack::ToggleFullScreen()
{
    // Flips the setting between 0 and 1, so any non-zero value counts as full screen.
    settings_.User.FullScreen = settings_.User.FullScreen != 0 ? 0 : 1;
    return ApplyScreenMode();
}

void TDirectXPack::UpdateGameRect()
{
    const int w = settings_.Game.ScreenWidth;
    const int h = settings_.Game.ScreenHeight;
    const platform::ClientPlacement placement = presenter_.Placement(window_.ClientSize());
    const platform::Size client = placement.client;
    if (w <= 0 || h <= 0 || client.width <= 0 || client.height <= 0)
        return;
    int dw = w, dh = h;
    // Scales when aspect stretching is on or in desktop full screen; otherwise the game is shown
    // 1:1 and centred.
    if (settings_.User.AspectStretchBlt != 0 || settings_.User.FullScreenDispMode != 0) {
        // Fits by the smaller factor: 800x600 in a 1920x1080 client gives s = 1.8, a 1440x1080
        // rectangle at left 240, top 0.
        const double s = std::min(static_cast<double>(client.width) / w, static_cast<double>(client.height) / h);
        dw = std::min(static_cast<int>(w * s + 0.5), client.width);
        dh = std::min(static_cast<int>(h * s + 0.5), client.height);
    }
    // A zero scale (a minimised window) keeps the previous mapping.
    if (dw <= 0 || dh <= 0)
        return;
    // placement_ changes only together with the rectangle and scales, so the two mappings stay
    // consistent.
    placement_ = placement;
    rect_.left = (client.width - dw) / 2;
    rect_.top = (client.height - dh) / 2;
    rect_.right = rect_.left + dw;
    rect_.bottom = rect_.top + dh;
    scaleX_ = static_cast<float>(dw) / static_cast<float>(w);
    scaleY_ = static_cast<float>(dh) / static_cast<float>(h);
}

namespace {

// One axis of the pointer mapping: the centre of window point `p` in client
// pixels, then the game pixel that holds it.
int PointToGame(int p, double placedAt, double placedScale, int start, int end, float scale, int size)
{
    // Left of the rectangle gives -1, and at or past its end gives the game size, so callers can
    // tell outside from edge pixels. With scale 1.8 and left 240, window x 240 maps to pixel 0,
    // and x 1679 to (1679.5 − 240)/1.8 ≈ 799.7, pixel 799.
    const double client = (p + 0.5 - placedAt) / placedScale;
    if (client < start)
        return -1;
    if (client >= end || scale <= 0)
        return size;
    const auto game = static_cast<int>(std::floor((client - start) / scale));
    return std::clamp(game, 0, std::max(size - 1, 0));
}

} // namespace

TPoint TDirectXPack::WindowToGame(int x, int y) const
{
    return {PointToGame(x, placement_.left, placement_.scaleX, rect_.left, rect_.right, scaleX_, settings_.Game.ScreenWidth),
            PointToGame(y, placement_.top, placement_.scaleY, rect_.top, rect_.bottom, scaleY_, settings_.Game.ScreenHeight)};
}

TPoint TDirectXPack::GameToWindow(int x, int y) const
{
    // Game pixel to client pixel, rounded, then clamped into the game rectangle.
    int cx = static_cast<int>(x * scaleX_ + rect_.left + 0.5f);
    int cy = static_cast<int>(y * scaleY_ + rect_.top + 0.5f);
    cx = std::clamp(cx, rect_.left, std::max(rect_.left, rect_.right));
    cy = std::clamp(cy, rect_.top, std::max(rect_.top, rect_.bottom));
    // Client pixels to window points (the middle of the client pixel when it
    // is scaled up).
    const auto wx = static_cast<int>(std::floor(placement_.left + (cx + 0.5) * placement_.scaleX));
    const auto wy = static_cast<int>(std::floor(placement_.top + (cy + 0.5) * placement_.scaleY));
    // At a placement scale of exactly 1 the offset is added directly, skipping the floating-point
    // centre step.
    return {placement_.scaleX == 1 ? static_cast<int>(placement_.left) + cx : wx,
            placement_.scaleY == 1 ? static_cast<int>(placement_.top) + cy : wy};
}

} // namespace tsukimi

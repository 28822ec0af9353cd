#pragma once
// Everything the engine takes from the operating system, handed over once at
// start. Real parts sit over SDL2 and POSIX; headless parts are deterministic.
#include "platform/audio/Audio.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ModalDialog.h"
#include "platform/display/Presenter.h"
#include "platform/files/FileSystem.h"
#include "platform/fonts/Fonts.h"
#include "platform/fonts/OverlayText.h"
#include "platform/process/Clock.h"
#include "platform/window/Clipboard.h"
#include "platform/window/Window.h"

#include <memory>
#include <string>

namespace tsukimi::platform {

struct Platform
{
    std::unique_ptr<Clock> clock;
    std::unique_ptr<Window> window;
    std::unique_ptr<Presenter> presenter;
    std::unique_ptr<Dialogs> dialogs;
    // Dialogs with edit boxes, lists and pictures (text input, viewer, font
    // settings), and the clipboard.
    std::unique_ptr<ModalUI> modal;
    std::unique_ptr<Clipboard> clipboard;
    std::unique_ptr<FileSystem> files;
    std::unique_ptr<OverlayText> overlayText;
    // The installed faces; headless runs draw with the same ones.
    std::unique_ptr<Fonts> fonts;
    bool headless = false;
    // The sound output: the recording device in headless runs; opened at
    // boot in windowed runs. Released first.
    std::unique_ptr<Audio> audio;

    Platform();
    ~Platform();
    Platform(Platform&&) noexcept;
    Platform& operator=(Platform&&) noexcept;
};

// SDL2 window (hidden until shown), renderer presenter, message boxes, the
// monotonic clock, the native file system below `gameFolder`. Null with
// `error` filled when SDL cannot open a window.
std::unique_ptr<Platform> CreateRealPlatform(const std::string& gameFolder, std::string* error);

// No window, no device: HeadlessWindow, HeadlessPresenter, HeadlessDialogs,
// a VirtualClock starting at `clockStart`, the native file system, and the
// recording sound device on that clock.
std::unique_ptr<Platform> CreateHeadlessPlatform(const std::string& gameFolder,
                                                 uint32_t clockStart = 0);

} // namespace tsukimi::platform

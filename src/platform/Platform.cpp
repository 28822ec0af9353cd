/*
 * Builds the two Platform bundles and moves one bundle into another. The real one opens the SDL
 * window first and builds the presenter, the dialogs and the modal UI over it. The headless one
 * fills each slot with a windowless part, with sound recorded against a virtual clock. Move
 * assignment releases the current parts before taking the other's.
 */
#include "platform/Platform.h"

#include "platform/files/PlayerFileSystem.h"

#include "platform/dialogs/SdlDialogs.h"
#include "platform/dialogs/SdlModalUI.h"
#include "platform/display/SdlPresenter.h"
#include "platform/window/SdlWindow.h"

namespace tsukimi::platform {

// The overlay font: a Japanese gothic face.
constexpr std::string_view kOverlayFamily = "IPAGothic";

Platform::Platform() = default;
// Members are destroyed in reverse declaration order, so audio goes first and the clock last.
Platform::~Platform() = default;
Platform::Platform(Platform&&) noexcept = default;

Platform& Platform::operator=(Platform&& other) noexcept
{
    // Without this guard, the resets below would destroy the parts before they were moved from the
    // object itself.
    if (this == &other) return *this;
    // The presenter and dialogs lean on the window: release in reverse order.
    fonts.reset();
    audio.reset();
    overlayText.reset();
    files.reset();
    clipboard.reset();
    modal.reset();
    dialogs.reset();
    presenter.reset();
    window.reset();
    clock.reset();
    // Once the old parts are gone, the other's parts are taken over. This leaves its pointers null
    // and copies its headless flag.
    clock = std::move(other.clock);
    window = std::move(other.window);
    presenter = std::move(other.presenter);
    dialogs = std::move(other.dialogs);
    modal = std::move(other.modal);
    clipboard = std::move(other.clipboard);
    files = std::move(other.files);
    overlayText = std::move(other.overlayText);
    fonts = std::move(other.fonts);
    headless = other.headless;
    audio = std::move(other.audio);
    return *this;
}

std::unique_ptr<Platform> CreateRealPlatform(const std::string& gameFolder, std::string* error)
{
    // Termination signals are the engine's (ShutdownSignal.h), not a quit
    // event that would ask the player.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // On failure, no Platform is built, and `error` holds the message filled in by
    // SdlWindow::Create.
    std::unique_ptr<SdlWindow> window = SdlWindow::Create(error);
    if (!window) return nullptr;
    auto platform = std::make_unique<Platform>();
    platform->clock = CreateSystemClock();
    // The presenter, the dialogs and the modal UI are given the window before it is moved in.
    // Moving the unique_ptr does not move the window, so their reference and pointers stay valid.
    platform->presenter = std::make_unique<SdlPresenter>(*window);
    platform->dialogs = std::make_unique<SdlDialogs>(window.get());
    platform->modal = std::make_unique<SdlModalUI>(window.get());
    platform->clipboard = CreateSdlClipboard();
    platform->window = std::move(window);
    platform->files = std::make_unique<PlayerFileSystem>(CreateNativeFileSystem(gameFolder));
    platform->overlayText = CreateOverlayText(kOverlayFamily);
    platform->fonts = CreateSystemFonts();
    platform->headless = false;
    return platform;
}

std::unique_ptr<Platform> CreateHeadlessPlatform(const std::string& gameFolder, uint32_t clockStart)
{
    auto platform = std::make_unique<Platform>();
    // The clock is made first so the recording audio can follow it from its start time. The clock
    // object outlives the audio once both sit in the Platform.
    auto clock = std::make_unique<VirtualClock>(clockStart);
    platform->audio = std::make_unique<RecordingAudio>(*clock);
    platform->clock = std::move(clock);
    platform->window = std::make_unique<HeadlessWindow>();
    platform->presenter = std::make_unique<HeadlessPresenter>();
    platform->dialogs = std::make_unique<HeadlessDialogs>();
    platform->modal = std::make_unique<HeadlessModalUI>();
    platform->clipboard = std::make_unique<HeadlessClipboard>();
    platform->files = std::make_unique<PlayerFileSystem>(CreateNativeFileSystem(gameFolder));
    platform->overlayText = CreateOverlayText(kOverlayFamily);
    platform->fonts = CreateSystemFonts();
    // Marks the bundle as headless for code that must tell the two kinds apart.
    platform->headless = true;
    return platform;
}

} // namespace tsukimi::platform

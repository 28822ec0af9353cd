/*
 * Implements the main window on SDL2 and turns SDL's event queue into engine Events. Create
 * initialises SDL video, makes the hidden window and starts controller support; the destructor
 * undoes it all, so SDL stays up only as long as this object. PollEvents hands out injected events
 * first, then feeds each SDL event through Translate, which splits window events, render resets
 * and input. Flags set while translating (minimised, focus, render reset) and the last pointer
 * position are read back by IsActive, TakeRenderReset and wheel events, and WarpMouse's target
 * marks the motion it causes as injected.
 */
#include "platform/window/SdlWindow.h"

#include "platform/system/TextCodec.h"
#include "platform/window/SdlKeys.h"

#include <cmath>
#include <cstring>

namespace tsukimi::platform {

std::unique_ptr<SdlWindow> SdlWindow::Create(std::string* error)
{
    // On failure, SDL_Quit undoes whatever SDL_Init managed to set up before null is returned.
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        if (error) *error = std::string("SDL_Init: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 319,
                                          240, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window == nullptr) {
        if (error) *error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        SDL_Quit();
        return nullptr;
    }
    // Controllers are a welcome extra: without them the game still runs.
    // SDL adds the mappings of SDL_GAMECONTROLLERCONFIG to its own.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_DisableScreenSaver();
    SDL_StopTextInput(); // keys only; no input method in the way
    // The constructor is private, so make_unique cannot reach it and new is used directly.
    return std::unique_ptr<SdlWindow>(new SdlWindow(window));
}

SdlWindow::SdlWindow(SDL_Window* window) : window_(window)
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // The dummy and offscreen drivers never grant input focus; IsActive treats windows under them
    // as focused so it can still be true.
    focusless_ = driver != nullptr &&
                 (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

SdlWindow::~SdlWindow()
{
    // Controllers are closed and the window destroyed before SDL_Quit tears the library down.
    for (SDL_GameController* controller : controllers_) SDL_GameControllerClose(controller);
    SDL_DestroyWindow(window_);
    SDL_EnableScreenSaver();
    SDL_Quit();
}

Size SdlWindow::DesktopSize()
{
    int display = SDL_GetWindowDisplayIndex(window_);
    // A negative index means SDL could not tell the display; display 0 is used instead.
    if (display < 0) display = 0;
    SDL_DisplayMode mode{};
    // On failure a default-constructed Size comes back.
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0) return {};
    return {mode.w, mode.h};
}

void SdlWindow::SetClientSize(int width, int height)
{
    // Zero or negative sizes are ignored, leaving the window as it was.
    if (width > 0 && height > 0) SDL_SetWindowSize(window_, width, height);
}

Size SdlWindow::ClientSize()
{
    Size size;
    SDL_GetWindowSize(window_, &size.width, &size.height);
    return size;
}

void SdlWindow::SetPosition(int left, int top)
{
    SDL_SetWindowPosition(window_, left, top);
}

void SdlWindow::SetCaption(std::string_view sjis)
{
    SDL_SetWindowTitle(window_, SjisToUtf8(sjis).c_str());
}

void SdlWindow::SetIcon(const uint32_t* pixels, int width, int height)
{
    // Rejects null pixels and any side outside 1..1024; the surface below wraps the caller's
    // pixels with a pitch of width * 4 bytes.
    if (pixels == nullptr || width <= 0 || height <= 0 || width > 1024 || height > 1024) return;
    // SDL only reads the pixels while making the icon.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint32_t*>(pixels), width, height, 32, width * 4, SDL_PIXELFORMAT_ARGB8888);
    // If SDL cannot make the surface, the icon stays unchanged.
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window_, surface);
    // Freeing the wrapping surface leaves the caller's pixels alone, since they were never copied
    // into it.
    SDL_FreeSurface(surface);
}

void SdlWindow::Show()
{
    SDL_ShowWindow(window_);
    // showing_ is what IsShowing and IsActive test.
    showing_ = true;
}

void SdlWindow::Minimise()
{
    SDL_MinimizeWindow(window_);
    // The flag is set at once so IsMinimised is true straight away, whatever SDL's window flags
    // say yet.
    minimised_ = true;
}

void SdlWindow::Restore()
{
    SDL_RestoreWindow(window_);
    // With the flag cleared, SDL's own minimised flag is the only source left for IsMinimised.
    minimised_ = false;
}

bool SdlWindow::IsMinimised()
{
    return minimised_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) != 0;
}

bool SdlWindow::IsActive()
{
    // A window never shown, or minimised, is never active, even under the focusless drivers.
    if (!showing_ || IsMinimised()) return false;
    // focused_ follows focus events; SDL's flag covers focus held without such an event.
    return focusless_ || focused_ || (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool SdlWindow::TakeRenderReset()
{
    // Read and clear: a second call without a new reset returns false.
    const bool reset = renderReset_;
    renderReset_ = false;
    return reset;
}

std::vector<Event> SdlWindow::PollEvents()
{
    std::vector<Event> events;
    // Swapping moves the injected events out and leaves injected_ empty, so each is delivered once
    // and ahead of SDL's events.
    events.swap(injected_);
    SDL_Event in;
    while (SDL_PollEvent(&in))
        Translate(in, events);
    return events;
}

void SdlWindow::Translate(const SDL_Event& in, std::vector<Event>& out)
{
    Event event;
    switch (in.type) {
    case SDL_QUIT:
        // Closing the last window also posts a quit: report one close.
        if (!out.empty() && out.back().kind == EventKind::Close) return;
        event.kind = EventKind::Close;
        break;
    case SDL_WINDOWEVENT:
        // Window events for other windows are dropped.
        if (in.window.windowID == SDL_GetWindowID(window_)) TranslateWindowEvent(in.window, out);
        return;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        // The flag waits for TakeRenderReset, while the Expose asks for a repaint.
        renderReset_ = true;
        event.kind = EventKind::Expose;
        break;
    default:
        // Input the translator declines, and event types not handled at all, add nothing.
        if (!TranslateInput(in, event)) return;
        break;
    }
    out.push_back(event);
}

void SdlWindow::TranslateWindowEvent(const SDL_WindowEvent& in, std::vector<Event>& out)
{
    Event event;
    switch (in.event) {
    case SDL_WINDOWEVENT_CLOSE:
        event.kind = EventKind::Close;
        break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        event.kind = EventKind::Expose;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        // Minimising adds no event; the engine learns of it through IsMinimised.
        minimised_ = true;
        return;
    case SDL_WINDOWEVENT_RESTORED:
        minimised_ = false;
        // Restoring clears the flag and asks for a repaint.
        event.kind = EventKind::Expose;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        // Focus changes only update the flag IsActive reads.
        focused_ = true;
        return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        focused_ = false;
        return;
    default:
        return;
    }
    out.push_back(event);
}

} // namespace tsukimi::platform

namespace tsukimi::platform {

void SdlWindow::ShowCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void SdlWindow::WarpMouse(int x, int y)
{
    SDL_WarpMouseInWindow(window_, x, y);
    pointer_ = {x, y};
    // Both take the target, so wheel events use it at once and the motion SDL reports there counts
    // as injected.
    warp_ = pointer_;
}

void SdlWindow::InjectInput(Event event)
{
    // Marked injected whatever the caller set.
    event.injected = true;
    injected_.push_back(event);
}

bool SdlWindow::TranslateInput(const SDL_Event& in, Event& event)
{
    switch (in.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        // The engine times its own key repeat.
        if (in.key.repeat != 0) return false;
        event.kind = in.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        // The NumLock modifier decides between keypad digits and navigation codes.
        event.key = VirtualKeyFromScancode(in.key.keysym.scancode, (in.key.keysym.mod & KMOD_NUM) != 0);
        // Keys without a key index yield no event.
        return event.key != 0;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = in.type == SDL_MOUSEBUTTONDOWN;
        // Clicks also move the position that wheel events report.
        pointer_ = {in.button.x, in.button.y};
        event.x = in.button.x;
        event.y = in.button.y;
        if (in.button.button == SDL_BUTTON_X1 || in.button.button == SDL_BUTTON_X2) {
            // The side buttons are the extra mouse keys 5 and 6.
            event.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
            // X1 gives key 5 and X2 key 6, as KeyDown and KeyUp rather than mouse events.
            event.key = in.button.button == SDL_BUTTON_X1 ? 5 : 6;
            return true;
        }
        event.kind = down ? EventKind::MouseDown : EventKind::MouseUp;
        // Buttons other than left, right and middle yield no event.
        if (in.button.button == SDL_BUTTON_LEFT) event.button = MouseButton::Left;
        else if (in.button.button == SDL_BUTTON_RIGHT) event.button = MouseButton::Right;
        else if (in.button.button == SDL_BUTTON_MIDDLE) event.button = MouseButton::Middle;
        else return false;
        return true;
    }
    case SDL_MOUSEMOTION: {
        // Outside the client area (a drag leaving the window) the last
        // position inside holds.
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        // Example: with a 319-wide client, x = 319 or x = -1 is outside and dropped, leaving
        // pointer_ at the last point inside.
        if (in.motion.x < 0 || in.motion.y < 0 || in.motion.x >= width || in.motion.y >= height)
            return false;
        pointer_ = {in.motion.x, in.motion.y};
        event.kind = EventKind::MouseMove;
        event.x = in.motion.x;
        event.y = in.motion.y;
        // Reports of the pointer at the warp's place are the engine's; the
        // first move elsewhere is the player's again.
        event.injected = warp_ == pointer_;
        // WarpMouse(10, 20) then a motion at (10, 20) is injected and warp_ stays; a motion to
        // (11, 20) clears warp_, so a later return to (10, 20) counts as the player's.
        if (!event.injected) warp_.reset();
        return true;
    }
    case SDL_MOUSEWHEEL:
        return TranslateWheel(in.wheel, event);
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        // Buttons beyond the 15 mapped ones are dropped.
        if (in.cbutton.button >= PadButtonCount) return false;
        event.kind = in.type == SDL_CONTROLLERBUTTONDOWN ? EventKind::KeyDown : EventKind::KeyUp;
        // SDL's button number is the offset from 256: button 0 gives 256, PadA.
        event.key = PadFirstKey + in.cbutton.button;
        return true;
    case SDL_CONTROLLERDEVICEADDED:
        // For added devices `which` is a device index; for removed ones it is a joystick instance
        // id, hence the two different lookups.
        OpenController(in.cdevice.which);
        return false;
    case SDL_CONTROLLERDEVICEREMOVED:
        CloseController(in.cdevice.which);
        return false;
    default:
        return false;
    }
}

// 120 per notch, positive away from the user; fractions of a unit (fine
// wheels, touch pads) add up over events.
bool SdlWindow::TranslateWheel(const SDL_MouseWheelEvent& in, Event& event)
{
    // Flipped devices report inverted values, so the sign is turned back.
    const double notches = in.direction == SDL_MOUSEWHEEL_FLIPPED ? -in.preciseY : in.preciseY;
    // Fine wheels pile up: 0.004 notches per event adds 0.48 units, and after three events the
    // total 1.44 gives 1 with 0.44 kept.
    wheelRemainder_ += notches * WheelNotch;
    // Truncating toward zero treats both directions alike: -1.5 gives -1 and keeps -0.5.
    const double whole = wheelRemainder_ >= 0 ? std::floor(wheelRemainder_) : std::ceil(wheelRemainder_);
    wheelRemainder_ -= whole;
    // No whole unit, or an amount beyond int's reach (NaN included), yields no event; a remainder
    // that is itself that large or NaN is dropped.
    if (whole == 0 || !(std::fabs(whole) < 1e9)) {
        if (!(std::fabs(wheelRemainder_) < 1e9)) wheelRemainder_ = 0;
        return false;
    }
    event.kind = EventKind::Wheel;
    event.wheel = static_cast<int>(whole);
    // The wheel reports the last pointer position inside the client area.
    event.x = pointer_.x;
    event.y = pointer_.y;
    return true;
}

void SdlWindow::OpenController(int deviceIndex)
{
    // Devices SDL has no controller mapping for are skipped.
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) return;
    // A device reported twice is opened once.
    for (SDL_GameController* open : controllers_) {
        // A matching handle means the device is already tracked; the extra open is closed again so
        // the list holds one entry per open.
        if (open == controller) {
            SDL_GameControllerClose(controller);
            return;
        }
    }
    controllers_.push_back(controller);
}

void SdlWindow::CloseController(SDL_JoystickID id)
{
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it) {
        // Matched by joystick instance id; returning right after erase never touches the
        // invalidated iterator, and an unknown id changes nothing.
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(*it)) == id) {
            SDL_GameControllerClose(*it);
            controllers_.erase(it);
            return;
        }
    }
}

} // namespace tsukimi::platform

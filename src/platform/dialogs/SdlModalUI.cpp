/*
 * Runs a ModalDialog in a window of its own, drawn with ImGui. Show picks a scale, builds or
 * reuses one ImGui context whose font atlas is sized for that scale, then makes a DialogWindow
 * over the game window and runs its loop until the dialog is done. DialogWindow owns the SDL
 * window, its renderer, the ImGui renderer and the canvas that draws the dialog. Its loop takes
 * the events of its own window and unaddressed input, keeps the game window's other events aside
 * and pushes them back when it ends. When no window can be made, the dialog is answered 0 and
 * closed.
 */
#include "platform/dialogs/SdlModalUI.h"

#include "platform/dialogs/ImGuiCanvas.h"
#include "platform/dialogs/ImGuiFonts.h"
#include "platform/dialogs/ImGuiRenderer.h"
#include "platform/process/ShutdownSignal.h"
#include "platform/window/SdlWindow.h"

#include <SDL.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>

#include <vector>

namespace tsukimi::platform {

namespace {

// Base glyph height; the atlas is built at this times the scale, and the input method's rectangle
// is 20 tall from it.
constexpr float FontPixels = 16.0f;
constexpr uint32_t WaitMs = 100; // the shutdown check's interval

// A calm light theme with one soft accent, sized for players.
void ApplyTheme()
{
    // Sizes here are for scale 1; EnsureContext multiplies them afterwards.
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0;
    style.FrameRounding = 4;
    style.GrabRounding = 4;
    style.PopupRounding = 4;
    style.FrameBorderSize = 1;
    style.FramePadding = ImVec2(8, 5);
    style.ItemSpacing = ImVec2(8, 6);
    ImVec4* c = style.Colors;
    c[ImGuiCol_WindowBg] = ImVec4(0.95f, 0.95f, 0.96f, 1);
    c[ImGuiCol_PopupBg] = ImVec4(0.98f, 0.98f, 0.99f, 1);
    c[ImGuiCol_Border] = ImVec4(0.62f, 0.64f, 0.70f, 1);
    c[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 1);
    c[ImGuiCol_Button] = ImVec4(0.88f, 0.89f, 0.92f, 1);
    c[ImGuiCol_ButtonHovered] = ImVec4(0.78f, 0.84f, 0.94f, 1);
    c[ImGuiCol_ButtonActive] = ImVec4(0.64f, 0.74f, 0.90f, 1);
    c[ImGuiCol_Header] = ImVec4(0.70f, 0.79f, 0.93f, 1);
    c[ImGuiCol_HeaderHovered] = ImVec4(0.78f, 0.84f, 0.94f, 1);
    c[ImGuiCol_NavHighlight] = ImVec4(0.26f, 0.46f, 0.80f, 1);
    c[ImGuiCol_CheckMark] = ImVec4(0.20f, 0.36f, 0.66f, 1);
}

// The input method's candidate window goes next to the caret.
void PlaceInputMethod(int x, int y)
{
    SDL_Rect rect{x, y, 1, static_cast<int>(FontPixels) + 4};
    SDL_SetTextInputRect(&rect);
}

// Gives 0 for events tied to no window, such as controller events and SDL_QUIT.
uint32_t EventWindow(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT: return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return e.key.windowID;
    case SDL_TEXTINPUT: return e.text.windowID;
    case SDL_TEXTEDITING: return e.edit.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.windowID;
    case SDL_MOUSEMOTION: return e.motion.windowID;
    case SDL_MOUSEWHEEL: return e.wheel.windowID;
    default: return 0;
    }
}

// Controller events count as input but have no window id, so the loop hands them to the dialog.
bool IsInput(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION: return true;
    default: return false;
    }
}

// The dialog's window, renderer and drawing, for one dialog.
class DialogWindow
{
public:
    // Centres the client over the owner: owner at (100, 100) sized 1280x720 with a 400x200 client
    // gives x = 100 + 440 = 540 and y = 100 + 260 = 360. With no owner SDL centres it on the
    // desktop.
    DialogWindow(ModalDialog& dialog, SDL_Window* owner, ImFontAtlas& atlas, int scale) : dialog_(dialog)
    {
        const Size logical = dialog.ClientSize();
        // Logical size times scale: 320x120 at scale 2 opens a 640x240 window.
        const Size client{logical.width * scale, logical.height * scale};
        int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
        if (owner) {
            int ox, oy, ow, oh;
            SDL_GetWindowPosition(owner, &ox, &oy);
            SDL_GetWindowSize(owner, &ow, &oh);
            x = ox + (ow - client.width) / 2;
            y = oy + (oh - client.height) / 2;
        }
        uint32_t flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALWAYS_ON_TOP;
        if (dialog.Resizable()) flags |= SDL_WINDOW_RESIZABLE;
        window_ = SDL_CreateWindow(dialog.Caption().c_str(), x, y, client.width, client.height, flags);
        // Each early return leaves backend_ false, so Ready reports failure and the destructor
        // frees only what was made.
        if (!window_) return;
        // The minimum is the starting size, so a resizable dialog can only grow.
        SDL_SetWindowMinimumSize(window_, client.width, client.height);
        if (owner) SDL_SetWindowModalFor(window_, owner);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        // A software renderer when the accelerated, vsynced one cannot be made.
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
        if (!renderer_) return;
        drawer_ = std::make_unique<ImGuiRenderer>(renderer_);
        canvas_ = std::make_unique<ImGuiCanvas>(renderer_, scale);
        // Each window has its own renderer, so the shared atlas is uploaded again for every
        // dialog.
        if (!drawer_->UploadFontAtlas(atlas)) return;
        ImGui_ImplSDL2_InitForSDLRenderer(window_);
        backend_ = true;
        SDL_RaiseWindow(window_);
    }

    ~DialogWindow()
    {
        // Tear-down runs backwards: the ImGui backend first, then the canvas and drawer that use
        // the renderer, then the renderer, then its window.
        SDL_StopTextInput();
        if (backend_) ImGui_ImplSDL2_Shutdown();
        canvas_.reset();
        drawer_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (window_) SDL_DestroyWindow(window_);
    }

    bool Ready() const { return backend_; }
    int Frames() const { return frames_; }

    // The modal loop. Input of the game window is dropped, its close box
    // and quit requests ignored; its other events wait for the engine.
    void Run(bool continuous)
    {
        const uint32_t id = SDL_GetWindowID(window_);
        std::vector<SDL_Event> others;
        // Drawn before the first wait so the window has content while the loop blocks on events.
        Frame();
        Frame(); // the edit box takes the keyboard
        // Ends when the dialog is done, on shutdown, on the dialog's close box or on Escape.
        while (!dialog_.Done()) {
            if (ShutdownRequested()) {
                dialog_.Close();
                break;
            }
            SDL_Event e;
            // Continuous mode polls without blocking; otherwise the wait gives up after WaitMs and
            // a frame is still drawn, so the shutdown check runs again.
            if (continuous ? SDL_PollEvent(&e) : SDL_WaitEventTimeout(&e, static_cast<int>(WaitMs))) {
                const uint32_t window = EventWindow(e);
                // Events for this window, plus input that names no window, such as a controller's.
                const bool mine = window == id || (window == 0 && IsInput(e));
                // Quit requests are dropped here, not kept for the engine.
                if (e.type == SDL_QUIT) continue;
                if (!mine) {
                    // For other windows only non-input events other than the close request are
                    // kept; their input and close box are dropped.
                    if (window != 0 && !IsInput(e) &&
                        !(e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
                        others.push_back(e);
                    else if (window == 0 && e.type != SDL_QUIT)
                        others.push_back(e); // devices, timers: the engine's
                    continue;
                }
                if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    dialog_.Close();
                    break;
                }
                // Escape closes only when the dialog shows no message and no popup is open;
                // otherwise ImGui gets the key, so an open popup closes first.
                if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE && dialog_.Message().empty() &&
                    !ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId)) {
                    dialog_.Close();
                    break;
                }
                ImGui_ImplSDL2_ProcessEvent(&e);
            }
            // One input event a frame: ImGui sees every press and release.
            Frame();
        }
        // Pushed back in the order they arrived, so the engine sees them after the dialog.
        for (SDL_Event& e : others) SDL_PushEvent(&e);
    }

    void Frame()
    {
        ImGui_ImplSDL2_NewFrame();
        ImGui::NewFrame();
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        canvas_->Draw(dialog_, Size{w, h});
        ImGui::Render();
        // Text input, and with it the input method, is on only while an edit field has focus;
        // textInput_ keeps SDL from being told on every frame.
        const bool wantText = canvas_->EditFocused();
        if (wantText != textInput_) {
            textInput_ = wantText;
            if (wantText)
                SDL_StartTextInput();
            else
                SDL_StopTextInput();
        }
        // Close to the theme's window background: 0.95 * 255 is about 242, 0.96 * 255 about 245.
        SDL_SetRenderDrawColor(renderer_, 242, 242, 245, 255);
        SDL_RenderClear(renderer_);
        drawer_->Render(*ImGui::GetDrawData());
        SDL_RenderPresent(renderer_);
        ++frames_;
    }

private:
    ModalDialog& dialog_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<ImGuiRenderer> drawer_;
    std::unique_ptr<ImGuiCanvas> canvas_;
    bool backend_ = false;
    bool textInput_ = false;
    int frames_ = 0;
};

} // namespace

// Everything that must match one scale: glyph ranges, atlas and the ImGui context drawn with them.
struct SdlModalUI::Context
{
    int scale = 1;
    std::vector<ImWchar> ranges;
    ImFontAtlas atlas;
    ImGuiContext* imgui = nullptr;

    ~Context()
    {
        // The destructor body runs before the members go, so the context is destroyed while its
        // atlas still exists.
        if (imgui) ImGui::DestroyContext(imgui);
    }
};

SdlModalUI::SdlModalUI(SdlWindow* owner) : owner_(owner) {}

SdlModalUI::~SdlModalUI() = default;

// A set scale is capped at 3 (5 gives 3); 0 or less picks by the owner's display, or display 0. A
// display 2160 tall gives 2, one 1080 tall gives 1, and failing to read its bounds gives 1.
int SdlModalUI::PickScale() const
{
    if (scale_ > 0) return scale_ < 3 ? scale_ : 3;
    int display = 0;
    if (owner_ && owner_->Handle()) display = SDL_GetWindowDisplayIndex(owner_->Handle());
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(display < 0 ? 0 : display, &bounds) != 0) return 1;
    return bounds.h >= 2000 ? 2 : 1;
}

void SdlModalUI::EnsureContext(int scale)
{
    // The atlas is built once, at the size the dialogs are drawn.
    if (context_ && context_->scale == scale) return;
    // A changed scale drops the whole old context first, so its ImGui context is destroyed before
    // the new one is made.
    context_.reset();
    context_ = std::make_unique<Context>();
    context_->scale = scale;
    context_->ranges = Cp932GlyphRanges();
    AddDialogFont(context_->atlas, FontPixels * static_cast<float>(scale), context_->ranges);
    // The context uses the atlas owned by Context rather than one of its own.
    context_->imgui = ImGui::CreateContext(&context_->atlas);
    ImGui::SetCurrentContext(context_->imgui);
    ImGuiIO& io = ImGui::GetIO();
    // No settings or log files are written.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    io.ImeSetInputScreenPosFn = PlaceInputMethod;
    ApplyTheme();
    // Must follow ApplyTheme, whose fixed paddings and roundings would otherwise replace the
    // scaled ones.
    ImGui::GetStyle().ScaleAllSizes(static_cast<float>(scale));
}

void SdlModalUI::Show(ModalDialog& dialog)
{
    scaleUsed_ = PickScale();
    EnsureContext(scaleUsed_);
    // Made current on every Show, since another ImGui context may be current in between.
    ImGui::SetCurrentContext(context_->imgui);
    SDL_Window* owner = owner_ && owner_->IsShowing() ? owner_->Handle() : nullptr;
    DialogWindow window(dialog, owner, context_->atlas, scaleUsed_);
    // Reset before the check, so a failed window reports 0 frames.
    frames_ = 0;
    if (!window.Ready()) {
        // No window: answered as a headless run would.
        dialog.Answer(0);
        // Closed only if answering did not already finish it.
        if (!dialog.Done()) dialog.Close();
        return;
    }
    window.Run(continuous_);
    frames_ = window.Frames();
}

} // namespace tsukimi::platform

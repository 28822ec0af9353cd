// The engine's modes: one tick paces the frame and runs the handler of the
// current mode (the running interpreter, the confirmations, the system
// screens, the settings), and keeps the title's frame-rate read-out.
#include "shell/ZanSystem.h"

#include "shell/DirectXPack.h"
#include "shell/SystemData.h"
#include "shell/SystemDialogs.h"
#include "data/TextHelpers.h"
#include "data/TextReplace.h"

#include <algorithm>

namespace tsukimi {

// Every mode change restarts the frame and mode tick counts. It points the sound mix at the system
// thread (2) only for SystemRunning, and at the game thread (1) otherwise.
void TZanSystem::SetMode(uint8_t mode, int32_t param)
{
    frameCounter_ = 0;
    mode_ = mode;
    soundMask_ = mode == static_cast<uint8_t>(TEngineMode::SystemRunning) ? 2u : 1u;
    modeTicks_ = 0;
    modeParam_ = param;
}

// Only a real change acts: input is cleared and all sound is resumed or paused, so calling it
// twice with the same value does nothing.
void TZanSystem::SetRunning(bool running)
{
    const uint8_t value = running ? 1 : 0;
    if (value == running_)
        return;
    input_.Clear();
    if (sound_) {
        if (running)
            sound_->ResumeAll();
        else
            sound_->PauseAll();
    }
    running_ = value;
}

// Computes the target interval from the frame limit, focus, skip, no-wait and debugger state, then
// waits for it. It stores the measured interval in lastInterval_ and returns the target.
uint32_t TZanSystem::PaceFrame()
{
    const auto& settings = env_.Settings;
    TPacingState state;
    state.FPSLimit = settings.User.FPSLimit;
    state.FPSDeactiveDecay = settings.User.FPSDeactiveDecay;
    state.Active = env_.Platform.window->IsActive();
    state.Skip = settings.SkipFlag != 0;
    state.NoWait = settings.NoWaitFlag != 0;
    state.DebugState = debugState_;
    const uint32_t target = FrameInterval(state);
    const uint32_t elapsed = WaitForFrame(clock_, lastFrameTime_, target);
    lastInterval_ = elapsed;
    return target;
}

// One frame: reports focus changes, keeps the presenter's vsync in step with the settings and
// paces the frame. It then runs the mode handler and the debugger overlay, and returns the mode
// that ran, or 0 when none did.
uint8_t TZanSystem::Tick()
{
    auto& platform = env_.Platform;
    const auto& settings = env_.Settings;
    const bool active = platform.window->IsActive();
    if ((active ? 1 : 0) != activeFlag_) {
        activeFlag_ = active ? 1 : 0;
        if (ActiveCallback)
            ActiveCallback(active);
    }
    // VSync is used only when it is asked for and neither skipping nor no-wait is on, and SetVSync
    // is called only when that changes.
    const bool vsync = settings.User.VSyncMode == 1 && settings.SkipFlag == 0 && settings.NoWaitFlag == 0;
    if (vsync != vsync_) {
        vsync_ = vsync;
        platform.presenter->SetVSync(vsync);
    }
    const uint32_t target = PaceFrame();
    const uint32_t interval = lastInterval_;
    const uint64_t frameStart = lastFrameTime_;
    // A script error puts the debugger into its error state before anything runs this frame.
    if (scriptErrorFlag_)
        debugState_ = 3;

    uint8_t result = 0;
    if (!active && running_ && (debugState_ == 1 || debugState_ == 3)) {
        // A stopped engine shows why in a window without focus too, rather
        // than keeping the last frame of the game.
        DebuggerOverlay(interval);
    }
    // Without focus the handlers still run unless the engine is in Config or the debugger is
    // stopped; with focus they always run.
    if ((mode_ != static_cast<uint8_t>(TEngineMode::Config) && debugState_ == 0) || active) {
        if (running_) {
            RunModeHandler(interval);
            DebuggerOverlay(interval);
            result = mode_;
        }
        modeTicks_ = modeTicks_ >= 0xFFFFFFFu ? 0xFFFFu : modeTicks_ + 1;
        const uint64_t now = Now();
        const uint32_t work = static_cast<uint32_t>(std::min<uint64_t>(now - frameStart, 0xFFFFFFFFu));
        // averageWork_ halves toward each frame's work: 10 followed by a frame of 6 gives 8. After
        // each title update it restarts from the last frame's work.
        averageWork_ = static_cast<uint32_t>((uint64_t{averageWork_} + work) / 2);
        titleAccumulator_ += interval;
        // The title is refreshed once more than 1000 interval units have gathered, about once a
        // second on the scale the fps read-out uses.
        if (titleAccumulator_ > 1000) {
            UpdateTitle(interval, target);
            titleAccumulator_ = 0;
            averageWork_ = work;
        }
    }
    return result;
}

void TZanSystem::UpdateTitle(uint32_t interval, uint32_t target)
{
    const auto& settings = env_.Settings;
    const int limit = settings.User.FPSLimit;
    std::string caption = settings.Game.FormCaption;
    std::string title = settings.Game.GameTitle;
    const std::string& override_ = settings.User.MinimizeOverrideTitle;
    // A minimised window shows the override text as both caption and title, unless the override
    // reads "none" in any letter case.
    if (LowerText(override_, LowerMode::Ascii) != "none" && env_.Platform.window->IsMinimised())
        caption = title = override_;
    // fps is the rate the last interval gives, capped at the limit: an interval of 20 with a limit
    // of 60 shows 50, and one of 16 shows 60 rather than 62. The cpu figure, with averageWork_ 8
    // against a target of 16, shows 50.
    const int64_t fps = std::min<int64_t>(limit, 1000 / std::max<uint32_t>(interval, 1));
    // The work share is measured against the pacing interval actually in
    // force, so any frame limit (0, negative, above 1000) is safe here.
    const int64_t cpu =
        std::clamp<int64_t>(static_cast<int64_t>(averageWork_) * 100 / std::max<uint32_t>(target, 1), 0, 100);
    caption = ReplaceAllIgnoreCase(caption, "%%%fps", std::to_string(fps));
    caption = ReplaceAllIgnoreCase(caption, "%%%limit", std::to_string(limit));
    caption = ReplaceAllIgnoreCase(caption, "%%%cpu", std::to_string(cpu));
    // Without a caption template the window keeps showing the title.
    if (caption.empty()) caption = title;
    caption_ = caption;
    env_.Platform.window->SetCaption(caption);
}

void TZanSystem::RunModeHandler(uint32_t interval)
{
    // Idle, None3 and any unlisted mode run nothing.
    switch (static_cast<TEngineMode>(mode_)) {
    case TEngineMode::ExitConfirm: ConfirmHandler(true); break;
    case TEngineMode::ResetConfirm: ConfirmHandler(false); break;
    case TEngineMode::Quitting: QuittingHandler(); break;
    case TEngineMode::GameRunning:
    case TEngineMode::SystemRunning: RunningHandler(interval, false); break;
    case TEngineMode::Menu:
    case TEngineMode::Backlog:
    case TEngineMode::SaveScreen:
    case TEngineMode::LoadScreen: ScreenHandler(static_cast<TEngineMode>(mode_), interval); break;
    case TEngineMode::Config: ConfigHandler(); break;
    default: break;
    }
}

// Steps the current thread once and renders it, then either presents the frame or handles the
// request it raised. With the debugger stopped it runs only as a single step.
void TZanSystem::RunningHandler(uint32_t interval, bool singleStep)
{
    lastStepRaisedRequest_ = false;
    if (debugState_ != 0 && !singleStep)
        return;
    TZanScriptInterface* script = Current();
    // When the script claims the frame, it only resets its drawing transform and runs its
    // after-frame hooks; nothing is stepped, rendered or presented.
    if (script->FrameOverrideClaims()) {
        script->ResetDrawingTransform();
        script->AfterFrameHooks();
        return;
    }
    const auto& settings = env_.Settings;
    const int n = settings.User.ScriptFrameSkip;
    // With ScriptFrameSkip n (capped at 9), only one frame in n + 1 polls input and steps fully.
    // With n = 2, frames 0, 3 and 6 go through, while frames 1, 2, 4 and 5 step without the two
    // flags. Skip mode turns this off.
    const bool skipped =
        n > 0 && frameCounter_ % static_cast<uint32_t>(std::min(n, 9) + 1) > 0;
    if (skipped && settings.SkipFlag == 0) {
        script->Step(interval, false, false);
    } else {
        // A game frame hides the cursor after the player's idle time again,
        // and the controller stands for keys unless the game binds it.
        input_.SetMouseHideTime(settings.User.MouseHideTime);
        input_.SetPadMirror(!script->BindsPadKeys());
        input_.Poll();
        script->Step(interval, true, true);
    }
    // The counter wraps below 16777215 and restarts at each mode change, which sets the rhythm of
    // the skip.
    frameCounter_ = (frameCounter_ + 1) % 16777215u;
    TRenderOptions options;
    options.Interlace = settings.User.Interlace == 1;
    options.Overlays = true;
    options.MaximumZ = kOverlayMaximumZ;
    script->Render(options);
    // A frame with no request is presented at once. A request is handled first, and then the
    // thread current after it is told to refresh its graphic.
    TSystemRequest request = script->TakeRequest();
    if (request.Code == 0) {
        Present(script, false);
        return;
    }
    lastStepRaisedRequest_ = true;
    HandleRequest(request);
    Current()->RefreshGraphic();
    // A play mode switched on or off (a system button, a key) changes no
    // screen, the backlog and the save and load screens open over this very
    // frame, and a quick save or load comes after it: the frame just
    // rendered is shown rather than dropped.
    const uint8_t code = request.Code & 0x7F;
    const bool keepsFrame =
        (code >= 12 && code <= 17) || code == 5 || code == 9 || code == 10;
    // The frame is kept only when the same thread is still current and the request named no label.
    if (keepsFrame && script == Current() && request.Label.empty()) Present(script, false);
}

// Shows the yes/no dialog after a forced present. For exit, a yes (1) goes to Quitting and
// anything else back to GameRunning. For reset, a yes resets the game first, and both answers end
// in GameRunning.
void TZanSystem::ConfirmHandler(bool exit)
{
    input_.SetMouseHideTime(0);
    Present(nullptr, true);
    const char* text = exit ? "EXIT_Text" : "RESET_Text";
    const char* yes = exit ? "EXIT_Yes" : "RESET_Yes";
    const char* no = exit ? "EXIT_no" : "RESET_no";
    const int answer = env_.Dialogs.ShowDialog2("", Message(text), Message(yes), Message(no));
    if (exit) {
        SetMode(answer == 1 ? 2 : 5);
        return;
    }
    if (answer == 1)
        ResetGame();
    SetMode(5);
}

// Cancels the game thread's play mode and parks the engine in Idle, where no handler runs.
void TZanSystem::QuittingHandler()
{
    input_.SetMouseHideTime(0);
    gameScript_->CancelPlayMode(true);
    SetMode(0);
}

void TZanSystem::ScreenHandler(TEngineMode mode, uint32_t interval)
{
    input_.SetMouseHideTime(0);
    input_.SetPadMirror(true);
    input_.Poll();
    TSystemScreen* screen = mode == TEngineMode::Menu      ? menu_.get()
                            : mode == TEngineMode::Backlog ? log_.get()
                                                           : fileSelect_.get();
    const bool isLoad = mode == TEngineMode::LoadScreen;
    // A mode whose screen is unavailable hands over to a system-thread label: Menu runs @@MENU,
    // Backlog @@LOG, SaveScreen @@SAVE and LoadScreen @@LOAD. The indexing needs these four modes
    // to stay consecutive from Menu.
    if (!screen->AvailableFor(isLoad)) {
        static const char* const kLabels[] = {"@@MENU", "@@LOG", "@@SAVE", "@@LOAD"};
        CallSystemLabel(kLabels[static_cast<int>(mode) - static_cast<int>(TEngineMode::Menu)]);
        return;
    }
    // The screen opens when modeTicks_ is 1. That is the first handler call after a SetMode made
    // inside a tick, since Tick adds one after the handler. The frame clock then restarts from
    // after the opening.
    if (modeTicks_ == 1) {
        gameScript_->CancelPlayMode(false);
        screen->Open(isLoad);
        lastFrameTime_ = Now();
    }
    // A result of 0 keeps the screen up and draws it; any other value is acted on per screen.
    const int result = screen->Step(interval);
    switch (mode) {
    case TEngineMode::Menu:
        if (result == 0) {
            screen->Draw();
            Present(nullptr, false);
        } else {
            MenuChoice(result & 0x7F);
        }
        // The menu closes whenever its choice left Menu mode, including choices that open another
        // screen or dialog.
        if (mode_ != static_cast<uint8_t>(TEngineMode::Menu))
            screen->Close();
        break;
    case TEngineMode::Backlog:
        if (result == 0) {
            screen->Draw();
            Present(nullptr, false);
        } else {
            SetMode(5);
            Present(nullptr, true);
            screen->Close();
            gameScript_->RequestRedraw();
        }
        break;
    default:
        if (result == 0) {
            screen->Draw();
            Present(nullptr, false);
        } else if (result == -1) {
            SetMode(5);
            Present(nullptr, true);
            screen->Close();
            gameScript_->RequestRedraw();
        } else if (result == 1) {
            Present(nullptr, true);
            FinishFileselect(*screen);
        }
        break;
    }
}

// Maps a menu choice to a mode: 2 load, 3 save, 4 backlog, 11 the settings with param -1, 12 exit
// confirmation and 13 reset confirmation. Choices 6 to 9 turn on play modes 1, 3, 2 and 4 where
// the game allows them. Any choice without its own case returns to the game and asks it to redraw.
void TZanSystem::MenuChoice(int choice)
{
    auto playMode = [this](int m) {
        if (gameScript_->AllowsPlayMode(m))
            gameScript_->SetPlayMode(m);
        SetMode(5);
    };
    switch (choice) {
    case 1: SetMode(5); break;
    case 2: SetMode(10); break;
    case 3: SetMode(9); break;
    case 4: SetMode(8); break;
    case 6: playMode(1); break;
    case 7: playMode(3); break;
    case 8: playMode(2); break;
    case 9: playMode(4); break;
    case 10:
        if (pack_)
            pack_->ToggleFullScreen();
        SetMode(5);
        break;
    case 11: SetMode(11, -1); break;
    case 12: SetMode(1); break;
    case 13: SetMode(4); break;
    case 14: QuickSave(); SetMode(5); break;
    case 15: QuickLoad(); SetMode(5); break;
    case 16: SelectLoad(); SetMode(5); break;
    case 17: SceneReturn(); SetMode(5); break;
    default:
        SetMode(5);
        gameScript_->RequestRedraw();
        break;
    }
}

// Blocks in the modal settings dialog between two forced presents, passing the mode parameter (-1
// when opened from the menu), then returns to the game.
void TZanSystem::ConfigHandler()
{
    input_.SetMouseHideTime(0);
    Present(nullptr, true);
    gameScript_->CancelPlayMode(false);
    config_->Prepare();
    config_->ShowModal(modeParam_);
    SetMode(5);
    Present(nullptr, true);
}

} // namespace tsukimi

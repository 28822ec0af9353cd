// The debugger overlay: a stopped engine or a script error freezes the game
// and shows where the script stands; single steps run one frame at a time.
#include "shell/ZanSystem.h"

#include "shell/EngineTexts.h"
#include "shell/SystemData.h"

#include <algorithm>

namespace tsukimi {
namespace {

constexpr uint32_t kOverlayText = 0xFFFFFF88u; // light yellow
constexpr uint32_t kOverlayBack = 0xFF000000u;

// Replaces each "%s" in order with the next argument. Surplus "%s" become nothing and surplus
// arguments go unused, so ("%s:%s", {"a"}) gives "a:".
std::string Format(const char* format, std::initializer_list<std::string_view> args)
{
    std::string out;
    auto arg = args.begin();
    for (const char* p = format; *p; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            if (arg != args.end()) out += *arg++;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

} // namespace

// States 1 (stopped) and 3 (script error) freeze the script: input is polled, the frame clock is
// moved on, and the current thread is drawn up to kOverlayMaximumZ with the text on top. State 2
// runs one step and falls back to 1 unless that step raised a request.
void TZanSystem::DebuggerOverlay(uint32_t interval)
{
    switch (debugState_) {
    case 1:
    case 3: {
        const bool error = debugState_ == 3;
        input_.Poll();
        lastFrameTime_ = Now();
        if (error) ClearScriptErrorFlag();
        TRenderOptions options;
        options.Interlace = env_.Settings.User.Interlace == 1;
        options.MaximumZ = kOverlayMaximumZ;
        Current()->Render(options);
        DrawOverlay(error);
        Present(Current(), false);
        break;
    }
    case 2:
        input_.Poll();
        ClearScriptErrorFlag();
        RunningHandler(interval, true);
        if (!lastStepRaisedRequest_) debugState_ = 1;
        break;
    default:
        break;
    }
}

// Clears the engine's flag and both interpreters' flags together, so that Tick does not put the
// debugger into state 3 on the next frame.
void TZanSystem::ClearScriptErrorFlag()
{
    scriptErrorFlag_ = false;
    gameScript_->ClearErrorFlag();
    systemScript_->ClearErrorFlag();
}

// Draws into the current thread's frame, and draws nothing when that frame has no pixels. Lines
// sit 16 apart from y 130. On an error, up to 21 errors follow from y 200, 12 apart, the last at y
// 440.
void TZanSystem::DrawOverlay(bool error)
{
    auto& text = *env_.Platform.overlayText;
    const platform::MutableFrame frame = Current()->MutableGraphic();
    if (!frame.pixels) return;
    auto line = [&](int x, int y, const std::string& s) {
        text.Draw(frame, x, y, s, 12, kOverlayText, kOverlayBack);
    };
    line(20, 100, error ? texts::kScriptError : texts::kStopped);
    // The camera and transition line is for the author who stopped the
    // engine; a script error shows only where the script stands.
    if (!error)
        if (const std::string scene = Current()->SceneDebugText(); !scene.empty())
            line(20, 114, scene);
    const TScriptPosition pos = Current()->Position();
    line(20, 130, Current() == systemScript_.get() ? texts::kThreadSystem : texts::kThreadGame);
    line(20, 146, Format(texts::kCallerFormat, {pos.CallerFile, pos.CallerLine, pos.CallerText}));
    // On an error, the recorded error place replaces the script's own current file and line, while
    // the script's current text is kept.
    if (error && !errorPlace_.File.empty())
        line(20, 162,
             Format(texts::kCurrentFormat,
                    {errorPlace_.File, std::to_string(errorPlace_.Line), pos.CurrentText}));
    else
        line(20, 162,
             Format(texts::kCurrentFormat, {pos.CurrentFile, pos.CurrentLine, pos.CurrentText}));
    line(20, 178, Format(texts::kCodeFormat, {pos.CommandText}));
    if (!error) return;
    const size_t count = std::min<size_t>(errors_.size(), 21);
    for (size_t i = 0; i < count; ++i)
        line(20, 200 + 12 * static_cast<int>(i), errors_[i]);
}

} // namespace tsukimi

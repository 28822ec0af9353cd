// The numbered requests a script raises (close, menu, full screen, reset, the
// play modes, quick save and load ...): a request with a label calls the
// system thread's label, else the engine's own action runs.
#include "shell/ZanSystem.h"

#include "shell/DirectXPack.h"
#include "shell/SystemData.h"

namespace tsukimi {
namespace {

// Splits at every comma and keeps empty parts: "a,b" gives {"a","b"}, "a," gives {"a",""}, and an
// empty text gives one empty part, never an empty vector.
std::vector<std::string> SplitComma(std::string_view text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        parts.emplace_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

} // namespace

void TZanSystem::HandleRequest(const TSystemRequest& request)
{
    // The top bit is masked off, so codes 0x81 and 0x01 both reach case 1.
    const uint8_t code = request.Code & 0x7F;
    // Codes 8, 23 and 25 take the engine's action even when a label is set.
    const bool labelFirst = code != 8 && code != 22 && code != 23 && code != 25;
    // Code 22 always calls the label, even an empty one, because it has no engine action.
    if ((labelFirst && !request.Label.empty()) || code == 22) {
        CallSystemLabel(request.Label);
        return;
    }
    DefaultRequestAction(code, request.Label);
}

// Returns false only for codes without a case (0, 22 and 26 to 127); every listed code returns
// true.
bool TZanSystem::DefaultRequestAction(uint8_t code, const std::string& label)
{
    switch (code) {
    case 1:
        if (CloseWindow)
            CloseWindow();
        break;
    case 2: SetMode(2); break;
    case 3: SetMode(1); break;
    case 4: SetMode(7); break;
    case 5: SetMode(8); break;
    case 6:
        if (pack_)
            pack_->ToggleFullScreen();
        break;
    case 7: SetMode(4); break;
    case 8: {
        // Only a label of exactly two comma parts, such as "a,b", passes arguments; an empty label
        // splits into one empty part and resets with none.
        const auto parts = SplitComma(label);
        if (parts.size() == 2)
            ResetGame(parts[0], parts[1]);
        else
            ResetGame();
        break;
    }
    case 9: SetMode(9); break;
    case 10: SetMode(10); break;
    case 11: SetMode(11, -1); break;
    case 12: TogglePlayMode(1); break;
    case 13: TogglePlayMode(2); break;
    case 14: TogglePlayMode(3); break;
    case 15: TogglePlayMode(4); break;
    case 16: QuickSave(); break;
    case 17: QuickLoad(); break;
    case 18: SelectLoad(); break;
    case 19: SetMode(11, 1); break;
    case 20: SetMode(11, 2); break;
    case 21: SceneReturn(); break;
    case 23: ReturnToGame(); break;
    case 24:
        // Full screen is left first when in it.
        if (env_.Settings.User.FullScreen != 0 && pack_)
            pack_->ToggleFullScreen();
        env_.Platform.window->Minimise();
        break;
    case 25: debugState_ = 1; break;
    default: return false;
    }
    return true;
}

// Calling it twice with the same mode sets that play mode and then cancels it; SetMode(5) always
// runs first.
void TZanSystem::TogglePlayMode(int mode)
{
    SetMode(5);
    if (gameScript_->PlayMode() == mode)
        gameScript_->CancelPlayMode(true);
    else
        gameScript_->SetPlayMode(mode);
}

} // namespace tsukimi

/*
 * Shows a question either in the engine's own dialog window or, when RunDialogWindow answers -2
 * because no window could be made, in SDL's system message box. Both paths return -1 without
 * showing anything once a shutdown has been requested. Both parent the dialog to the game window
 * only while that window is showing, so a hidden game window leaves the dialog on its own.
 */
#include "platform/dialogs/SdlDialogs.h"

#include "platform/dialogs/DialogText.h"
#include "platform/dialogs/SdlDialogWindow.h"
#include "platform/fonts/FreeTypeOverlayText.h"
#include "platform/process/ShutdownSignal.h"
#include "platform/window/SdlWindow.h"

#include <SDL.h>
#include <cstdio>

namespace tsukimi::platform {

SdlDialogs::SdlDialogs(SdlWindow* owner) : owner_(owner)
{
    // Loaded once here and reused by every dialog this object shows.
    text_ = CreateFreeTypeOverlayText("IPAGothic");
}

SdlDialogs::~SdlDialogs() = default;

int SdlDialogs::Show(const DialogRequest& request)
{
    if (ShutdownRequested()) return -1;
    SDL_Window* owner = owner_ && owner_->IsShowing() ? owner_->Handle() : nullptr;
    const int result = RunDialogWindow(request, owner, *text_);
    // Only -2 falls through to the message box; -1 (closed) and button indexes are already the
    // caller's answer.
    if (result != -2) return result;
    return Show(request.caption, request.text, request.buttons);
}

int SdlDialogs::Show(std::string_view caption, std::string_view text,
                     const std::vector<std::string>& buttons)
{
    // The desktop's message box cannot be closed from here: while the engine
    // is shutting down it is not shown at all.
    if (ShutdownRequested()) return -1;
    const std::string title = DialogTextToUtf8(caption);
    const std::string message = DialogTextToUtf8(text);
    std::vector<std::string> labels;
    for (const std::string& button : buttons)
        labels.push_back(DialogTextToUtf8(button));
    // A call with no buttons still gets one, so the answer is then 0 or -1.
    if (labels.empty()) labels.emplace_back("OK");

    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < labels.size(); ++i) {
        SDL_MessageBoxButtonData button{};
        button.flags = i == 0 ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
        // The id is the button's index, so a chosen id indexes the caller's own buttons.
        button.buttonid = static_cast<int>(i);
        // Points into labels, which is not changed again before the box is shown, so the pointer
        // stays valid.
        button.text = labels[i].c_str();
        data.push_back(button);
    }
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = owner_ && owner_->IsShowing() ? owner_->Handle() : nullptr;
    box.title = title.c_str();
    box.message = message.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();

    int chosen = -1;
    if (SDL_ShowMessageBox(&box, &chosen) != 0) {
        // No way to ask: say what it was about and count it as closed.
        const std::string line = title + ": " + message + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
        return -1;
    }
    // Any id outside the labels, such as one SDL reports when the box is closed without a button,
    // comes back as -1.
    return chosen >= 0 && chosen < static_cast<int>(labels.size()) ? chosen : -1;
}

} // namespace tsukimi::platform

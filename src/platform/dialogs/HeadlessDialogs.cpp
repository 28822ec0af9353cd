/*
 * Implements the headless Dialogs, which answer without a window, together with the accelerator
 * lookup. The request form first tries a queued key through AcceleratorAnswer. Otherwise it falls
 * back to the plain form, which records the dialog, honours a pending shutdown, takes a queued
 * answer or 0, and prints the text unless quiet.
 */
#include "platform/dialogs/Dialogs.h"

#include "platform/dialogs/DialogText.h"
#include "platform/process/ShutdownSignal.h"

#include <cstdio>

namespace tsukimi::platform {

int HeadlessDialogs::Show(std::string_view caption, std::string_view text,
                          const std::vector<std::string>& buttons)
{
    shown_.push_back(Shown{std::string(caption), std::string(text), buttons});
    // The dialog is recorded before this check, so History also holds dialogs cut short by a
    // shutdown.
    if (ShutdownRequested())
        return -1; // closed unanswered: the engine is shutting down
    int answer = 0;
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.erase(answers_.begin());
    }
    if (!quiet_) {
        const std::string line = DialogTextToUtf8(caption) + ": " + DialogTextToUtf8(text) + "\n";
        std::fwrite(line.data(), 1, line.size(), stderr);
    }
    return answer;
}

int HeadlessDialogs::Show(const DialogRequest& request)
{
    requests_.push_back(request);
    // A queued key is used up even when it matches nothing. During a shutdown it stays queued, and
    // the dialog answers -1.
    if (!keys_.empty() && !ShutdownRequested()) {
        const char key = keys_.front();
        keys_.erase(keys_.begin());
        const int chosen = AcceleratorAnswer(request, key);
        if (chosen >= 0) {
            shown_.push_back(Shown{request.caption, request.text, request.buttons});
            return chosen;
        }
    }
    return Show(request.caption, request.text, request.buttons);
}

char AcceleratorOf(std::string_view caption)
{
    const size_t open = caption.find('(');
    if (open == std::string_view::npos || open + 1 >= caption.size())
        return 0;
    const unsigned char c = static_cast<unsigned char>(caption[open + 1]);
    // A lead byte of a Shift-JIS two-byte character gives no accelerator.
    if ((c >= 0x81 && c <= 0x9F) || c >= 0xE0)
        return 0;
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
}

int AcceleratorAnswer(const DialogRequest& request, char key)
{
    if (key >= 'A' && key <= 'Z')
        key = static_cast<char>(key - 'A' + 'a');
    int chosen = -1;
    for (int index : request.acceleratorOrder) {
        if (index < 0 || index >= static_cast<int>(request.buttons.size()))
            continue;
        const char accelerator = AcceleratorOf(request.buttons[static_cast<size_t>(index)]);
        // A later match overwrites an earlier one. With order {2, 0} and both captions holding
        // "(Y)", the key 'y' chooses 0.
        if (accelerator != 0 && accelerator == key)
            chosen = index;
    }
    return chosen;
}

} // namespace tsukimi::platform

/*
 * Sends each modal dialog or message box either to the first fitting answer in the script queue or
 * to the host's Show. Scripted and headless answers are reported as one line on standard error.
 * Answers the player gives in a window are passed to the observer in the same ModalAnswer shape
 * that QueueAnswer accepts.
 */
#include "platform/dialogs/ModalDialog.h"

#include "platform/dialogs/DialogText.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/process/ShutdownSignal.h"

#include <cstdio>

namespace tsukimi::platform {

namespace {

void Report(std::string_view line)
{
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

// A refusal the player would have read: said on standard error, and the
// dialog ends as cancelled.
void EndRefused(ModalDialog& dialog)
{
    // A dialog the answer already finished is left alone. Otherwise its pending message is printed
    // and the dialog is closed as cancelled.
    if (dialog.Done()) return;
    if (!dialog.Message().empty()) Report(dialog.Message());
    dialog.DismissMessage();
    dialog.Close();
}

std::string AnswerLine(const ModalDialog& dialog)
{
    std::string line = dialog.Caption();
    const std::string prompt = dialog.Prompt();
    if (!prompt.empty()) line += ": " + prompt;
    const int button = dialog.AnsweredButton();
    const std::vector<std::string> buttons = dialog.AnswerButtons();
    line += " -> ";
    if (button >= 0 && button < static_cast<int>(buttons.size()))
        line += buttons[static_cast<size_t>(button)];
    else
        line += "(closed)";
    if (dialog.TakesText() && button == 0) line += " \"" + dialog.AnsweredText() + "\"";
    if (dialog.TakesPick() && button == 0)
        line += " (line " + std::to_string(dialog.AnsweredPick() + 1) + ")";
    return line;
}

} // namespace

void ModalUI::Run(ModalDialog& dialog)
{
    // A shutdown closes the dialog before any scripted answer is taken, so the queue keeps its
    // answers.
    if (ShutdownRequested()) {
        dialog.Close();
        return;
    }
    if (ApplyScripted(dialog)) {
        Report(AnswerLine(dialog));
        return;
    }
    Show(dialog);
    // Show may return with the dialog unfinished; closing it makes it end as cancelled.
    if (!dialog.Done()) dialog.Close();
    if (!Interactive() || !observer_) return;
    const int button = dialog.AnsweredButton();
    if (button < 0) return;
    ModalAnswer answer;
    answer.button = button;
    if (dialog.TakesText() && button == 0) {
        answer.isText = true;
        answer.text = dialog.AnsweredText();
    }
    // A pick is recorded with the line in button, which is how ApplyScripted reads a scripted pick
    // back.
    if (dialog.TakesPick() && button == 0 && dialog.AnsweredPick() >= 0) {
        answer.isPick = true;
        answer.button = dialog.AnsweredPick();
    }
    observer_(answer);
}

bool ModalUI::ApplyScripted(ModalDialog& dialog)
{
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        // Text and pick answers wait in the queue for a dialog that takes them, while a button
        // answer fits any dialog. With [text "abc", button 1] queued, a plain dialog uses button 1
        // and the text stays at the front.
        if ((it->isText && !dialog.TakesText()) || (it->isPick && !dialog.TakesPick())) continue;
        // Copied before the erase, which invalidates the iterator.
        const ModalAnswer answer = *it;
        answers_.erase(it);
        if (answer.isText)
            dialog.AnswerText(answer.text);
        else if (answer.isPick)
            dialog.AnswerPick(answer.button);
        else
            dialog.Answer(answer.button);
        EndRefused(dialog);
        return true;
    }
    return false;
}

int ModalUI::TakeButtonAnswer()
{
    for (auto it = answers_.begin(); it != answers_.end(); ++it) {
        if (it->isText || it->isPick) continue;
        const int button = it->button;
        answers_.erase(it);
        return button;
    }
    // -2 because -1 already means closed without a choice.
    return -2;
}

int ModalUI::ShowMessage(Dialogs& dialogs, const DialogRequest& request)
{
    if (ShutdownRequested()) return -1;
    const int scripted = TakeButtonAnswer();
    if (scripted != -2) {
        const bool known = scripted >= 0 && scripted < static_cast<int>(request.buttons.size());
        Report(DialogTextToUtf8(request.caption) + ": " + DialogTextToUtf8(request.text) + " -> " +
               (known ? DialogTextToUtf8(request.buttons[static_cast<size_t>(scripted)])
                      : std::string("(closed)")));
        // A scripted index outside the buttons counts as closed. With two buttons, 2 returns -1
        // and the report says (closed).
        return known ? scripted : -1;
    }
    const int button = dialogs.Show(request);
    if (Interactive() && observer_ && button >= 0) {
        ModalAnswer answer;
        answer.button = button;
        observer_(answer);
    }
    return button;
}

void HeadlessModalUI::Show(ModalDialog& dialog)
{
    ++shown_;
    // Button 0 is the first closing button. If it leaves the dialog unfinished, EndRefused prints
    // the message and cancels.
    dialog.Answer(0);
    const std::string refusal = dialog.Message();
    EndRefused(dialog);
    if (!quiet_) Report(AnswerLine(dialog));
}

} // namespace tsukimi::platform

/*
 * Runs the text input dialog modally, copies its text back into the settings even on cancel, and
 * reports success only for result 1.
 */
#include "shell/ZanTextDialog.h"

#include "platform/dialogs/ModalDialog.h"
#include "shell/TextInputDlg.h"

namespace tsukimi {

bool TZanTextDialog::Execute(platform::ModalUI& ui)
{
    TTextInputDlg dialog(settings_.Caption, settings_.Prompt, settings_.Text, settings_.Limit);
    ui.Run(dialog);
    settings_.Text = dialog.TextSjis();
    return dialog.Result() == 1;
}

} // namespace tsukimi

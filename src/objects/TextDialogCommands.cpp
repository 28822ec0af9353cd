/*
 * Carries out the "dlg" commands on the owner interpreter's text input settings. Four commands
 * fill in the caption, prompt, preset text and limit, "i" resets them, and "e" shows the dialog
 * and answers with the outcome. The settings stay in the interpreter between commands, so they are
 * set one command at a time before "e" runs the dialog with them.
 */
#include "objects/TextDialogCommands.h"

#include "script/CommandCodes.h"
#include "script/ZanScript.h"

namespace tsukimi {

bool RunTextDialogCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                          const TCommandTokens& tokens)
{
    TTextInputSettings& dialog = owner.TextInput();
    switch (code) {
    case PackCommand("t"):
        dialog.Caption = context.Argument(tokens, 1).Text;
        return true;
    case PackCommand("c"):
        dialog.Prompt = context.Argument(tokens, 1).Text;
        return true;
    case PackCommand("p"):
        dialog.Text = context.Argument(tokens, 1).Text;
        return true;
    case PackCommand("l"):
        dialog.Limit = context.Argument(tokens, 1).Number;
        return true;
    case PackCommand("i"):
        dialog.Reset();
        return true;
    case PackCommand("e"): {
        const bool confirmed = owner.RunTextDialog();
        // ClearResults runs with its third flag off, so that part of the previous answer is kept.
        // A cancelled dialog answers 0 and an empty string, not the preset text.
        context.ClearResults(true, true, false);
        context.SetResultInt(0, confirmed ? 1 : 0);
        context.SetResultStr(0, confirmed ? std::string_view(dialog.Text) : std::string_view());
        // The game window was covered: present the next frame whole.
        owner.RequestRedraw();
        return true;
    }
    default:
        return false;
    }
}

} // namespace tsukimi

/*
 * Carries out the message-window commands "\t", "\ts", "\cc", "\mc", "\?mc" and "\tlt" on one
 * TMessageLib. Integer arguments are read through a TVisualCommandCall built over the window, and
 * an unknown code returns false with nothing done.
 */
#include "objects/MessageCommands.h"

#include "objects/CommonVisualCommandsCall.h"
#include "scene/MessageLib.h"

namespace tsukimi {
namespace {

// "\ts": w, h or x1, y1, x2, y2 (the four-argument form when argument 3 is
// given).
void SetTextArea(TVisualCommandCall& call, TMessageLib& window)
{
    // Argument 3 alone picks the form: "\ts,640,480" sets the area (0, 0, 640, 480), while
    // "\ts,10,20,630,460" passes all four values.
    if (!call.Empty(3)) {
        const auto a = call.Ints<4>();
        window.SetTextArea(a[0], a[1], a[2], a[3]);
        return;
    }
    const auto a = call.Ints<2>();
    window.SetTextArea(0, 0, a[0], a[1]);
}

} // namespace

bool RunMessageCommand(TObjectCommandContext& context, TMessageLib& window, uint32_t code,
                       const TCommandTokens& tokens)
{
    TVisualCommandCall call(context, window, {}, 0, 0, tokens);
    switch (code) {
    case VisualCode("t"):
        // The text is taken as written through LiteralText, not evaluated as an expression.
        window.AppendText(context.LiteralText(tokens.size() > 1 ? tokens[1] : std::string{}));
        return true;
    case VisualCode("ts"):
        SetTextArea(call, window);
        return true;
    case VisualCode("cc"):
        window.Clear();
        return true;
    case VisualCode("mc"):
        window.Click(context.InputMask(), true);
        return true;
    case VisualCode("?mc"):
        call.BeginQuery();
        call.AnswerInt(0, window.State());
        return true;
    case VisualCode("tlt"):
        window.SetVertical(call.Int(1) != 0);
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

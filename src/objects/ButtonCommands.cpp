/*
 * Carries out the button-only commands on a TButtonLib, reading arguments and answering queries
 * through a TVisualCommandCall. Any other code returns false without effect, so the caller can
 * pass it to another handler.
 */
#include "objects/ButtonCommands.h"

#include "objects/CommonVisualCommandsCall.h"
#include "scene/ButtonLib.h"

#include <algorithm>
#include <climits>

namespace tsukimi {

bool RunButtonCommand(TObjectCommandContext& context, TButtonLib& button, uint32_t code,
                      const TCommandTokens& tokens)
{
    TVisualCommandCall call(context, button, {}, 0, 0, tokens);
    switch (code) {
    case VisualCode("bc"): {
        const TImagePoint offset = button.NavigationOffset();
        // The click lands at the button's position plus its navigation offset. The sum is widened
        // to 64 bits so it cannot overflow, then clamped back to the int range.
        const int64_t x = int64_t{button.X()} + offset.x, y = int64_t{button.Y()} + offset.y;
        button.ClickQuery(context.InputMask(), static_cast<int>(std::clamp<int64_t>(x, INT32_MIN, INT32_MAX)),
                          static_cast<int>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX)));
        return true;
    }
    case VisualCode("?bc"): {
        const bool clicked = button.ClickCountdown() > 0;
        call.BeginQuery();
        call.AnswerFlag(0, clicked);
        // Seen once, the click expires with the next update; a button that
        // was not clicked is left as it is.
        if (clicked) button.SetClickCountdown(1);
        return true;
    }
    case VisualCode("ck"):
        // Any nonzero first argument sets the flag and 0 clears it; "lk" below follows the same
        // rule.
        button.SetChecked(call.Int(1) != 0);
        return true;
    case VisualCode("?ck"):
        call.BeginQuery();
        call.AnswerFlag(0, button.Checked());
        return true;
    case VisualCode("lk"):
        button.SetLocked(call.Int(1) != 0);
        return true;
    case VisualCode("?lk"):
        call.BeginQuery();
        call.AnswerFlag(0, button.Locked());
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

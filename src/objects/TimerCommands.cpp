/*
 * Dispatches the timer commands. RunSetting handles the commands that change the timer and
 * RunQuery the ones that answer questions, and each returns false for a code it does not know.
 * RunTimerCommand tries them in that order. Answers go out through the command context's result
 * slots.
 */
#include "objects/TimerCommands.h"

#include "objects/CommandArguments.h"
#include "objects/ZanTimer.h"
#include "script/CommandCodes.h"

namespace tsukimi {

namespace {

uint32_t MaskArgument(TObjectCommandContext& context, const TCommandTokens& tokens)
{
    // The integer is reinterpreted as unsigned bits, so -1 gives a mask with every bit set.
    return static_cast<uint32_t>(ArgumentInt(context, tokens, 1));
}

bool RunSetting(TObjectCommandContext& context, TZanTimer& timer, uint32_t code,
                const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("l"): {
        // The label argument is read first and moved in; the option is the second argument taken
        // as text.
        std::string label = LabelArgument(context, tokens, 1);
        timer.SetLabel(std::move(label), ArgumentText(context, tokens, 2));
        return true;
    }
    case PackCommand("t"):
        timer.SetInterval(ArgumentInt(context, tokens, 1));
        return true;
    case PackCommand("e"):
        timer.SetEnabled(true);
        return true;
    // The time counted so far is cleared by the next update.
    case PackCommand("d"):
        timer.SetEnabled(false);
        return true;
    case PackCommand("in"):
        timer.SetInputMask(MaskArgument(context, tokens));
        return true;
    case PackCommand("out"):
        timer.SetOutputMask(MaskArgument(context, tokens));
        return true;
    case PackCommand("tt"):
        timer.SetMode(ArgumentInt(context, tokens, 1));
        return true;
    case PackCommand("i"):
        timer.Reset();
        return true;
    default:
        return false;
    }
}

bool RunQuery(TObjectCommandContext& context, const TZanTimer& timer, uint32_t code)
{
    switch (code) {
    case PackCommand("?l"):
        // All three clear flags are on, so nothing from an earlier answer survives next to the
        // label and option.
        context.ClearResults(true, true, true);
        context.SetResultStr(0, timer.Label());
        context.SetResultStr(1, timer.Option());
        return true;
    case PackCommand("?t"):
        AnswerInt(context, timer.Interval());
        return true;
    case PackCommand("?e"):
        AnswerInt(context, timer.Enabled() ? 1 : 0);
        return true;
    case PackCommand("?in"):
        AnswerInt(context, static_cast<int32_t>(timer.InputMask()));
        return true;
    case PackCommand("?out"):
        AnswerInt(context, static_cast<int32_t>(timer.OutputMask()));
        return true;
    case PackCommand("?tt"):
        AnswerInt(context, timer.Mode());
        return true;
    default:
        return false;
    }
}

} // namespace

bool RunTimerCommand(TObjectCommandContext& context, TZanTimer& timer, uint32_t code,
                     const TCommandTokens& tokens)
{
    // The || short-circuits, so a code the settings know never reaches the queries; false means
    // neither half knew the code.
    return RunSetting(context, timer, code, tokens) || RunQuery(context, timer, code);
}

} // namespace tsukimi

/*
 * Carries out the message windows' text commands in three groups. RunAppender turns values and tag
 * commands into text or bracketed tags appended to the window. RunLayoutSetting pairs each layout
 * setter with its "?" query, and RunVoiceSetting sets the speaker, the voice fields and the
 * backlog commit. RunMessageTextCommand builds one TVisualCommandCall and tries the groups in that
 * order, stopping at the first that knows the code. Queries call BeginQuery before writing any
 * answer.
 */
#include "objects/MessageTextCommands.h"

#include "objects/CommonVisualCommandsCall.h"
#include "scene/MessageLib.h"
#include "script/ScriptFormat.h"

#include <string>

namespace tsukimi {

namespace {

// A colour as the tags take it: hexadecimal, a negative value as its
// 32-bit two's complement.
std::string Hex(int32_t value)
{
    // FormatScriptValue applies the script's "%x" formatting to the value's integer text, and a
    // "$" is put in front.
    return "$" + FormatScriptValue("%x", TReturnValue::IntegerText(value));
}

// A window that lays its text out at once (buttons) takes no waits.
bool LaysOutAtOnce(const TMessageLib& window)
{
    const TMessageOptions& options = window.Options();
    // All three must hold: the window does not follow the text speed, its default interval is
    // zero, and it has no speed override (a negative one). If any one fails, waits are kept.
    return !options.followTextSpeed && options.defaultInterval == 0 && window.SpeedOverride() < 0;
}

bool RunAppender(TVisualCommandCall& call, TMessageLib& window, uint32_t code,
                 const TCommandTokens& tokens)
{
    const auto number = [&](size_t i) { return std::to_string(call.Int(i)); };
    switch (code) {
    case VisualCode("o"): {
        const TReturnValue value = call.Value(1);
        // An invalid value reports the error with the raw argument text appended, and adds nothing
        // to the window.
        if (value.IsInvalid()) {
            call.Report(std::string(BadOutputValue) + (tokens.size() > 1 ? tokens[1] : ""));
            return true;
        }
        // Integers are written in decimal; any other value appends its text.
        window.AppendText(value.IsInteger() ? std::to_string(value.Number) : value.Text);
        return true;
    }
    case VisualCode("tp"):
        // Tags carry evaluated numbers: "\tp,10,20" appends "[p,10,20]".
        window.AppendText("[p," + number(1) + "," + number(2) + "]");
        return true;
    case VisualCode("n"):
        window.AppendText("[n," + number(1) + "]");
        return true;
    case VisualCode("oc"):
        window.AppendText("[c," + Hex(call.Int(1)) + "]");
        return true;
    case VisualCode("orc"):
        window.AppendText("[rc," + Hex(call.Int(1)) + "]");
        return true;
    case VisualCode("orb"):
        window.AppendText("[rb," + call.Text(1) + "," + call.Text(2) + "]");
        return true;
    case VisualCode("opc"):
        window.AppendText("[pc," + call.Text(1) + "]");
        return true;
    case VisualCode("opr"):
        window.AppendText("[pr," + call.Text(1) + "]");
        return true;
    case VisualCode("w"):
        // A window that lays out at once drops the wait entirely, so a button's text gets no wait
        // tag. Other windows get, for example, "[w,500]" for "\w,500".
        if (!LaysOutAtOnce(window)) window.AppendText("[w," + number(1) + "]");
        return true;
    default:
        return false;
    }
}

bool RunLayoutSetting(TVisualCommandCall& call, TMessageLib& window, uint32_t code)
{
    switch (code) {
    case VisualCode("?tp"):
        call.BeginQuery();
        call.AnswerInt(0, window.PenX());
        call.AnswerInt(1, window.PenY());
        return true;
    case VisualCode("?tlt"):
        call.BeginQuery();
        call.AnswerFlag(0, window.Vertical());
        return true;
    case VisualCode("ns"):
        window.SetIndent(call.Int(1));
        return true;
    case VisualCode("?ns"):
        call.BeginQuery();
        call.AnswerInt(0, window.Indent());
        return true;
    case VisualCode("nsw"):
        window.SetIndentExempt(call.Text(1));
        return true;
    case VisualCode("?nsw"):
        call.BeginQuery();
        call.AnswerStr(0, window.IndentExempt());
        return true;
    case VisualCode("kwb"):
        window.SetLineStartForbidden(call.Text(1));
        return true;
    case VisualCode("?kwb"):
        call.BeginQuery();
        call.AnswerStr(0, window.LineStartForbidden());
        return true;
    case VisualCode("kwe"):
        window.SetLineEndForbidden(call.Text(1));
        return true;
    case VisualCode("?kwe"):
        call.BeginQuery();
        call.AnswerStr(0, window.LineEndForbidden());
        return true;
    case VisualCode("kwd"):
        // Flag settings treat any non-zero argument as on.
        window.SetRulesOff(call.Int(1) != 0);
        return true;
    case VisualCode("?kwd"):
        call.BeginQuery();
        call.AnswerFlag(0, window.RulesOff());
        return true;
    case VisualCode("kwl"):
        window.SetReservedColumns(call.Int(1));
        return true;
    case VisualCode("?kwl"):
        call.BeginQuery();
        call.AnswerInt(0, window.ReservedColumns());
        return true;
    case VisualCode("as"):
        window.SetAutoScroll(call.Int(1) != 0);
        return true;
    case VisualCode("?as"):
        call.BeginQuery();
        call.AnswerFlag(0, window.AutoScroll());
        return true;
    case VisualCode("ap"):
        window.SetCountsForAutoMode(call.Int(1) != 0);
        return true;
    case VisualCode("?ap"):
        call.BeginQuery();
        call.AnswerFlag(0, window.CountsForAutoMode());
        return true;
    default:
        return false;
    }
}

bool RunVoiceSetting(TVisualCommandCall& call, TMessageLib& window, uint32_t code)
{
    switch (code) {
    case VisualCode("ac"):
        window.SetSpeaker(call.Text(1));
        return true;
    case VisualCode("wf"): {
        // The name goes through the path resolver first, with its notification and reporting.
        const std::string file = call.context.ResolveFile(call.Text(1));
        // The voice plays when argument 2 is empty or exactly 1. "\wf,a,0" and "\wf,a,2" both set
        // the file without playing it.
        const bool play = call.Empty(2) || call.Int(2) == 1;
        window.SetVoice(file, play);
        // Dropping the loading time from the next frame is a setting no
        // configuration names yet: it stays off, as after "\l".
        return true;
    }
    case VisualCode("wv"):
        window.SetVoiceVolume(call.Int(1));
        return true;
    case VisualCode("sk"):
        window.SetVoiceStartOffset(call.Int(1));
        return true;
    case VisualCode("sv"):
        window.SetVoiceQuietLevel(call.Int(1));
        return true;
    case VisualCode("agc"):
        window.SetVoiceGain(call.Int(1));
        return true;
    case VisualCode("lg"):
        window.CommitToBacklog();
        return true;
    case VisualCode("gt"):
        call.BeginQuery();
        call.AnswerFlag(0, window.HasPendingCharacters());
        return true;
    default:
        return false;
    }
}

} // namespace

bool RunMessageTextCommand(TObjectCommandContext& context, TMessageLib& window, uint32_t code,
                           const TCommandTokens& tokens)
{
    TVisualCommandCall call(context, window, {}, 0, 0, tokens);
    // The order of the groups matters only if a code appeared in two of them. A code found in none
    // leaves the window untouched and returns false.
    return RunAppender(call, window, code, tokens) || RunLayoutSetting(call, window, code) ||
           RunVoiceSetting(call, window, code);
}

} // namespace tsukimi

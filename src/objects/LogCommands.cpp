/*
 * Carries out the "log" object's commands against one backlog. "\o" and "\t" build a TBacklogEntry
 * from the arguments and append it, and "\i" empties the backlog. "\?c" answers its size and "\?o"
 * answers one entry's fields through the interpreter's result arrays. Each query clears all three
 * result arrays before writing.
 */
#include "objects/LogCommands.h"

#include "scene/ZanLogData.h"
#include "script/CommandCodes.h"

namespace tsukimi {

namespace {

constexpr int FullVoiceVolume = 255;

// "\o" and "\t": name, text, voice file, volume, gain. "\t" takes the
// first three as written. An empty volume is full volume.
void AddEntry(TObjectCommandContext& context, TZanLogData& backlog, const TCommandTokens& tokens,
              bool literal)
{
    // Reads token i for a text field: "\t" passes the raw token through LiteralText, while "\o"
    // evaluates it. A token past the end counts as empty.
    auto text = [&](size_t i) {
        const std::string& token = i < tokens.size() ? tokens[i] : std::string{};
        return literal ? context.LiteralText(token) : context.Argument(tokens, i).Text;
    };
    TBacklogEntry entry;
    entry.name = text(1);
    entry.text = text(2);
    entry.voiceFile = text(3);
    // Only a missing or empty token means full volume, and an explicit "0" evaluates to 0:
    // "\o,a,b,c," gives 255, but "\o,a,b,c,0" gives 0.
    const bool noVolume = tokens.size() <= 4 || tokens[4].empty();
    entry.volume = noVolume ? FullVoiceVolume : context.Argument(tokens, 4).Number;
    entry.gain = context.Argument(tokens, 5).Number;
    backlog.AddEntry(entry);
}

void AnswerEntry(TObjectCommandContext& context, const TZanLogData& backlog, int age)
{
    context.ClearResults(true, true, true);
    context.SetResultStr(0, backlog.EntryName(age));
    context.SetResultStr(1, backlog.EntryText(age));
    context.SetResultStr(2, backlog.EntryVoice(age));
    context.SetResultInt(0, backlog.EntryVolume(age));
    context.SetResultInt(1, backlog.EntryGain(age));
}

} // namespace

bool RunLogCommand(TObjectCommandContext& context, TZanLogData& backlog, uint32_t code,
                   const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("o"):
        AddEntry(context, backlog, tokens, false);
        return true;
    case PackCommand("t"):
        AddEntry(context, backlog, tokens, true);
        return true;
    case PackCommand("i"):
        backlog.Clear();
        return true;
    case PackCommand("?c"):
        context.ClearResults(true, true, true);
        context.SetResultInt(0, backlog.Count());
        return true;
    case PackCommand("?o"):
        AnswerEntry(context, backlog, context.Argument(tokens, 1).Number);
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

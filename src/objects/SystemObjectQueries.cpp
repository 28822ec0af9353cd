// The "sys" questions about the engine and the script position, the stream
// limiter's settings and the cache flush.
#include "objects/ObjectDispatch.h"
#include "objects/ObjectEnvironment.h"
#include "objects/SystemObjectCommands.h"
#include "objects/ZanObjectManager.h"
#include "data/GameData.h"
#include "data/TextHelpers.h"
#include "graphics/ARGB8888Manager.h"
#include "script/CommandCodes.h"
#include "script/ScriptText.h"
#include "script/ZanScript.h"
#include "sound/Sound.h"

#include <array>
#include <string>

namespace tsukimi {

namespace {

struct TPlace
{
    std::string file, label;
    int32_t line = 0;
};

// Where a label and a line offset stand. The line is counted in the
// label's file when the label belongs to the script loaded now; a routine
// left in another script counts from its label.
TPlace PlaceOf(const TZanReader& reader, const std::string& file, const std::string& label, int32_t offset)
{
    const bool loaded = file.empty() || SameTextLower(file, reader.CurrentFileName()) == 0;
    const int first = loaded ? reader.LabelFileLine(label) : -1;
    if (first < 0) return {file, label, offset + 1};
    return {reader.LabelFile(label), label, first + offset + 1};
}

// Depth 0: the running line; depth d: the call d routines up, while there
// is one.
std::optional<TPlace> RoutinePlace(TZanScript& script, int32_t depth)
{
    TZanReader& reader = script.Reader();
    if (depth == 0)
        return PlaceOf(reader, reader.CurrentFileName(), reader.CurrentLabelName(), reader.LineOffsetFromLabel());
    const int index = script.Thread().Count() - depth;
    if (depth < 0 || index < 1) return std::nullopt;
    const TScriptBlock* call = script.Thread().Item(index)->Item(0);
    if (!call) return std::nullopt;
    return PlaceOf(reader, call->File, call->Label, call->LineOffset);
}

void AnswerPlace(TObjectCommandContext& context, const TPlace& place)
{
    context.ClearResults(true, true, true);
    context.SetResultStr(0, place.file);
    context.SetResultStr(1, place.label);
    context.SetResultInt(0, place.line);
}

// "\?mpd": the position as the debugger shows it; flag 1 takes the scene
// (the place in the script file loaded) instead of an included file's.
TPlace ScriptPosition(TZanScript& script, bool scene)
{
    const TScriptPosition position = script.Position();
    const std::string& line = scene ? position.CallerLine : position.CurrentLine;
    return {scene ? position.CallerFile : position.CurrentFile, scene ? position.CallerText : position.CurrentText,
            ScriptTextToInt(line)};
}

// "\hdr" a, b, c, d, e: each value after its substitution, kept in the
// block's music settings in the order their load defaults fit (a, e, b,
// c, d) and put on the limiter as a load does.
void SetStreamLimiter(TObjectCommandContext& context, TZanScript& owner, const TCommandTokens& tokens)
{
    const auto value = [&](size_t i) { return context.Argument(tokens, i).Number; };
    const int32_t a = value(1) > 255 ? value(1) : 32767;
    const int32_t b = value(2) > 255 ? value(2) : 98301;
    const int32_t c = value(3) == 0 ? 500 : value(3);
    const int32_t d = value(4) == 0 ? 44100 : value(4);
    const int32_t e = value(5) == 0 ? -1 : value(5);
    owner.Block().MusicSettings = {a, e, b, c, d};
    owner.ApplyMusicSettings();
}

void AnswerStreamLimiter(TObjectCommandContext& context, TZanScript& owner)
{
    const TLimiterState state = owner.Sound() ? owner.Sound()->Limiter() : TLimiterState{};
    context.ClearResults(true, true, true);
    context.SetResultInt(0, state.running ? 1 : 0);
    context.SetResultInt(1, state.minimum);
    context.SetResultInt(2, state.maximum);
    context.SetResultInt(3, state.level);
}

// Idle images, waves and cached file bytes are let go.
void ClearCaches(TObjectEnvironment& env)
{
    if (env.images.images) env.images.images->Flush();
    if (env.images.data) env.images.data->Cache().Flush();
    if (env.sound) env.sound->Waves().Flush();
}

void AnswerInts(TObjectCommandContext& context, std::initializer_list<int32_t> values)
{
    context.ClearResults(true, true, true);
    int i = 0;
    for (const int32_t v : values) context.SetResultInt(i++, v);
}

} // namespace

bool RunSystemQueryCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    TZanScript& owner = site.owner;
    switch (code) {
    case PackCommand("skp"):
    case PackCommand("?skp"): AnswerInts(context, {owner.Skipping() || owner.SceneSkipActive ? 1 : 0}); return true;
    // There is no debug skip mode.
    case PackCommand("dskp"): AnswerInts(context, {0}); return true;
    case PackCommand("?gs"): AnswerInts(context, {site.screen.width, site.screen.height}); return true;
    case PackCommand("?mt"): AnswerInts(context, {static_cast<int32_t>(owner.LastFrameMs)}); return true;
    case PackCommand("?mrd"): {
        const auto place = RoutinePlace(CommandCaller(site), context.Argument(tokens, 1).Number);
        AnswerPlace(context, place ? *place : TPlace{});
        return true;
    }
    case PackCommand("?mpd"):
        AnswerPlace(context, ScriptPosition(CommandCaller(site), context.Argument(tokens, 1).Number == 1));
        return true;
    case PackCommand("hdr"): SetStreamLimiter(context, owner, tokens); return true;
    case PackCommand("?hdr"): AnswerStreamLimiter(context, owner); return true;
    case PackCommand("?ver"):
        AnswerInts(context, {1});
        context.SetResultStr(0, "Release");
        return true;
    case PackCommand("cr"): ClearCaches(site.objects.Environment()); return true;
    default: return false;
    }
}

} // namespace tsukimi

/*
 * Runs the commands of a sound channel on one slot of the stream bank or the effect bank, the slot
 * being the site's channel. The sole exception is "\sw", which names two slots of its own. For the
 * stream bank, RunStreamSoundCommand tries the actions first and then the queries. For the effect
 * bank, RunEffectSoundCommand uses a single switch. Each switch compares packed command codes and
 * returns false for a code it does not know. Queries written with "?" clear all results before
 * storing their answer, while "\gv", "\gp", "\gt", "\tt" and the stream's "\gf" overwrite their
 * result slots and leave the others as they are. Both load paths report a failure through the
 * context and then call the site's afterLoad hook, whether or not the load worked.
 */
#include "objects/SoundCommands.h"

#include "script/CommandCodes.h"
#include "sound/DSound.h"
#include "sound/OggData.h"
#include "sound/SSound.h"
#include "sound/SoundEnvironment.h"

#include <algorithm>
#include <array>
#include <string>

namespace tsukimi {

namespace {

// Wraps PackCommand so that case labels can be written as command text; it has to be constexpr to
// be usable in a case label.
constexpr uint32_t C(std::string_view name)
{
    return PackCommand(name);
}

// \l：サウンドデータのロードに失敗： (a full-width colon after "\l")
constexpr std::string_view StreamLoadFailed =
    "\\l\x81" "F\x83T\x83" "E\x83\x93\x83h\x83" "f\x81[\x83^\x82\xcc\x83\x8d\x81[\x83h\x82\xc9\x8e\xb8\x94s\x81" "F";
// \l:サウンドデータのロードに失敗：
constexpr std::string_view EffectLoadFailed =
    "\\l:\x83T\x83" "E\x83\x93\x83h\x83" "f\x81[\x83^\x82\xcc\x83\x8d\x81[\x83h\x82\xc9\x8e\xb8\x94s\x81" "F";
// ファイルの読み込みに失敗: what the decoder says of data it cannot read.
constexpr std::string_view UnreadableData =
    "\x83t\x83@\x83" "C\x83\x8b\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94s";

// Reads argument `i` as a number through the context; every caller here counts arguments from 1.
int32_t Int(const TSoundCommandSite& site, const TCommandTokens& tokens, size_t i)
{
    return site.context.Argument(tokens, i).Number;
}

// A query: the results are cleared first.
void Answer(TObjectCommandContext& context, int32_t value)
{
    context.ClearResults(true, true, true);
    context.SetResultInt(0, value);
}

void AnswerText(TObjectCommandContext& context, std::string_view text)
{
    context.ClearResults(true, true, true);
    context.SetResultStr(0, text);
}

// "\gp": number and name, the results left as they are.
void AnswerPlayState(TObjectCommandContext& context, int state)
{
    // A state outside 0..3 is answered as 0. The name is looked up from the number after this
    // clamp, so the number and the name always agree: a state of 7 gives 0 and the name that
    // PlayStateName returns for 0.
    const int answer = state >= 0 && state <= 3 ? state : 0;
    context.SetResultInt(0, answer);
    context.SetResultStr(0, PlayStateName(answer));
}

// The file argument of "\l" as written, and the name found for it through
// the path resolver (the name as written when nothing was found).
struct TLoadName
{
    // `written` is kept for the failure message, so the script sees its own argument; `resolved`
    // is what the bank actually loads.
    std::string written, resolved;
};

TLoadName LoadName(const TSoundCommandSite& site, const TCommandTokens& tokens)
{
    TLoadName name;
    name.written = site.context.Argument(tokens, 1).Text;
    name.resolved = site.context.ResolveFile(name.written);
    return name;
}

void ReportLoadFailure(const TSoundCommandSite& site, std::string_view text, const TLoadName& name,
                       bool unreadable)
{
    site.context.Report(std::string(text) + name.written);
    // The second report is added only when the decoder threw, not when Load simply returned false.
    if (unreadable) site.context.Report(UnreadableData);
}

void LoadStream(const TSoundCommandSite& site, TSSound& streams, const TCommandTokens& tokens)
{
    const TLoadName name = LoadName(site, tokens);
    const int slot = site.channel;
    bool loaded = false, unreadable = false;
    // A TOggError raised for data the decoder cannot read is caught here, so it becomes a reported
    // failure with `loaded` left false instead of leaving the command.
    try {
        // The slot's current category is passed in, so a category set by "\t" before the load
        // applies to the loaded sound.
        loaded = streams.Load(slot, name.resolved, 0, false, streams.GetCategory(slot));
    } catch (const TOggError&) {
        unreadable = true;
    }
    if (!loaded) {
        // Nothing half-loaded stays behind; the category set by "\t" does.
        const int category = streams.GetCategory(slot);
        // Only a decoder error resets the slot; a plain false return from Load leaves the slot as
        // Load left it.
        if (unreadable) {
            streams.Reset(slot);
            streams.SetCategory(slot, category);
        }
        ReportLoadFailure(site, StreamLoadFailed, name, unreadable);
    }
    // The hook runs on both success and failure, once per "\l".
    if (site.afterLoad) site.afterLoad();
}

bool StreamQuery(const TSoundCommandSite& site, TSSound& streams, uint32_t code, const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    const int slot = site.channel;
    switch (code) {
    case C("?l"):
        AnswerText(context, streams.GetName(slot));
        return true;
    case C("gf"): {
        // "\gf" treats any state other than psNONE as loaded, and answers 1 with the name or 0
        // with empty text.
        const bool loaded = streams.GetState(slot) != psNONE;
        context.SetResultInt(0, loaded ? 1 : 0);
        context.SetResultStr(0, loaded ? streams.GetName(slot) : std::string());
        return true;
    }
    case C("?p"):
        // "\?p" answers 0, 1 or 2 through PlayStateAnswer, while "\gp" answers the four-way state
        // with its name.
        Answer(context, PlayStateAnswer(streams.GetState(slot)));
        return true;
    case C("gp"):
        AnswerPlayState(context, streams.GetState(slot));
        return true;
    case C("?t"):
    case C("?vtn"):
        Answer(context, streams.GetCategory(slot));
        return true;
    case C("?v"):
        // "\?v" answers the target volume and clears the results; "\gv" gives the current volume
        // in result 0 only.
        Answer(context, streams.GetTargetVolume(slot));
        return true;
    case C("gv"):
        context.SetResultInt(0, streams.GetVolume(slot));
        return true;
    case C("?tt"):
        Answer(context, streams.GetLength(slot));
        return true;
    case C("tt"):
    case C("gt"):
        context.SetResultInt(0, streams.GetLength(slot));
        return true;
    case C("?nt"):
        Answer(context, streams.GetPlayPosition(slot));
        return true;
    case C("?sk"):
        // "\?sk" answers the decode position, unlike "\?nt", which answers the play position.
        Answer(context, streams.GetDecodePosition(slot));
        return true;
    case C("?nv"): {
        const int32_t kind = Int(site, tokens, 1);
        // The level is scaled by 256 and rounded with RoundEven; for example, a level of 0.5
        // answers 128.
        Answer(context, static_cast<int32_t>(RoundEven(streams.GetLevel(slot, kind) * 256.0)));
        return true;
    }
    case C("?pan"):
        Answer(context, streams.GetPan(slot));
        return true;
    case C("?agc"): {
        // The four gain values go to results 0..3 after the results are cleared.
        const std::array<int, 4> gain = streams.GetGainControl(slot);
        context.ClearResults(true, true, true);
        for (int i = 0; i < 4; ++i) context.SetResultInt(i, gain[static_cast<size_t>(i)]);
        return true;
    }
    default:
        return false;
    }
}

// "\eq,count,p1..pN,ms": four or eight points of the band curve.
void BandCurve(const TSoundCommandSite& site, TSSound& streams, const TCommandTokens& tokens)
{
    // A count other than 4 or 8 does nothing. With 4, the points are arguments 2..5 and the time
    // is argument 6; with 8, the points are 2..9 and the time is 10.
    const int32_t count = Int(site, tokens, 1);
    if (count == 4) {
        std::array<int, 4> points{};
        for (size_t i = 0; i < points.size(); ++i) points[i] = Int(site, tokens, 2 + i);
        streams.SetBandCurve4(site.channel, points, Int(site, tokens, 6));
    } else if (count == 8) {
        std::array<int, 8> points{};
        for (size_t i = 0; i < points.size(); ++i) points[i] = Int(site, tokens, 2 + i);
        streams.SetBandCurve8(site.channel, points, Int(site, tokens, 10));
    }
}

void GainControl(const TSoundCommandSite& site, TSSound& streams, const TCommandTokens& tokens)
{
    const int32_t a = Int(site, tokens, 1);
    // With fewer than five tokens, or an empty fifth token, argument 1 is taken as a preset number
    // ("\agc,2" sets preset 2). Otherwise arguments 1..4 are the four gain values.
    if (tokens.size() <= 4 || tokens[4].empty()) {
        streams.SetGainPreset(site.channel, a);
        return;
    }
    const int32_t b = Int(site, tokens, 2), c = Int(site, tokens, 3), d = Int(site, tokens, 4);
    streams.SetGainControl(site.channel, a, b, c, d);
}

bool StreamAction(const TSoundCommandSite& site, TSSound& streams, uint32_t code, const TCommandTokens& tokens)
{
    const int slot = site.channel;
    switch (code) {
    case C("i"):
        streams.Reset(slot);
        return true;
    case C("l"):
        LoadStream(site, streams, tokens);
        return true;
    case C("p"):
        // Only an argument of exactly 1 passes true; 0, 2 or a missing argument pass false.
        streams.Play(slot, Int(site, tokens, 1) == 1);
        return true;
    case C("s"):
        // A nonzero argument pauses the slot; 0 stops it.
        if (Int(site, tokens, 1) != 0)
            streams.Pause(slot);
        else
            streams.Stop(slot);
        return true;
    case C("t"):
    case C("vtn"):
        streams.SetCategory(slot, Int(site, tokens, 1));
        return true;
    case C("v"): {
        const int32_t volume = Int(site, tokens, 1);
        // Argument 2 is passed along with the volume as the second value of SetVolume; "\pan" has
        // the same layout.
        streams.SetVolume(slot, volume, Int(site, tokens, 2));
        return true;
    }
    case C("pan"): {
        const int32_t pan = Int(site, tokens, 1);
        streams.SetPan(slot, pan, Int(site, tokens, 2));
        return true;
    }
    case C("sk"):
        streams.Seek(slot, Int(site, tokens, 1));
        return true;
    case C("sv"):
        streams.SkipSilence(slot, Int(site, tokens, 1));
        return true;
    case C("agc"):
        GainControl(site, streams, tokens);
        return true;
    case C("sw"): {
        // Both slot numbers are clamped to the bank. With 8 slots, "\sw,-1,20" swaps slots 0 and
        // 7, whatever the site's channel is.
        const int last = streams.SlotCount() - 1;
        const int a = std::clamp(Int(site, tokens, 1), 0, last);
        const int b = std::clamp(Int(site, tokens, 2), 0, last);
        streams.Swap(a, b);
        return true;
    }
    case C("eq"):
        BandCurve(site, streams, tokens);
        return true;
    default:
        return false;
    }
}

void LoadEffect(const TSoundCommandSite& site, TDSound& effects, const TCommandTokens& tokens)
{
    const TLoadName name = LoadName(site, tokens);
    const int slot = site.channel;
    // There is no decoder catch here, so an effect failure never adds the second report.
    if (!effects.Load(slot, name.resolved, 0, false, effects.GetCategory(slot)))
        ReportLoadFailure(site, EffectLoadFailed, name, false);
    if (site.afterLoad) site.afterLoad();
}

bool EffectCommand(const TSoundCommandSite& site, TDSound& effects, uint32_t code, const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    const int slot = site.channel;
    switch (code) {
    case C("i"):
        effects.Reset(slot);
        return true;
    case C("l"):
        LoadEffect(site, effects, tokens);
        return true;
    case C("p"):
        // The effect bank's Play takes a third value, which is always 0 here.
        effects.Play(slot, Int(site, tokens, 1) == 1, 0);
        return true;
    case C("s"):
        effects.Stop(slot);
        return true;
    case C("t"):
    case C("vtn"):
        effects.SetCategory(slot, Int(site, tokens, 1));
        return true;
    case C("v"):
    // "\mv" is another name for "\v" on the effect bank, and takes no time argument.
    case C("mv"):
        effects.SetVolume(slot, Int(site, tokens, 1));
        return true;
    // The effect bank's "\gf" clears the results and answers only the name, unlike the stream
    // bank's, which sets a number and a name without clearing.
    case C("gf"):
    case C("?l"):
        AnswerText(context, effects.GetName(slot));
        return true;
    case C("gp"):
        AnswerPlayState(context, effects.GetState(slot));
        return true;
    case C("?p"):
        Answer(context, PlayStateAnswer(effects.GetState(slot)));
        return true;
    case C("?t"):
    case C("?vtn"):
        Answer(context, effects.GetCategory(slot));
        return true;
    case C("?v"):
        Answer(context, effects.GetVolume(slot));
        return true;
    case C("gv"):
        context.SetResultInt(0, effects.GetVolume(slot));
        return true;
    default:
        return false;
    }
}

} // namespace

// Any state other than the three named ones, psNONE among them, is named "NoFile".
const char* PlayStateName(int state)
{
    switch (state) {
    case psSTOP:
        return "Stop";
    case psPLAY:
        return "Play";
    case psLOOP:
        return "LoopPlay";
    default:
        return "NoFile";
    }
}

int PlayStateAnswer(int state)
{
    // psPLAY answers 1 and psLOOP answers 2; stopped, empty and any other state answer 0.
    return state == psPLAY ? 1 : state == psLOOP ? 2 : 0;
}

bool RunStreamSoundCommand(const TSoundCommandSite& site, TSSound* streams, uint32_t code,
                           const TCommandTokens& tokens)
{
    // Without a bank, every code counts as unknown to the caller.
    if (!streams) return false;
    // Actions are tried before queries; a code that neither switch knows returns false.
    return StreamAction(site, *streams, code, tokens) || StreamQuery(site, *streams, code, tokens);
}

bool RunEffectSoundCommand(const TSoundCommandSite& site, TDSound* effects, uint32_t code,
                           const TCommandTokens& tokens)
{
    if (!effects) return false;
    return EffectCommand(site, *effects, code, tokens);
}

} // namespace tsukimi

/*
 * Runs the system object's commands. RunSystemObjectCommand tries the groups in order: requests,
 * locks and masks, kept texts, window texts, frame settings, and finally RunSystemQueryCommand. It
 * stops at the first group that handles the code. Requests are posted to the interpreter that
 * issued the command, found by CommandCaller, while the other groups change the site's owner
 * interpreter. Most settings are plain field writes on that interpreter or its block, read back by
 * the matching "?" query.
 */
#include "objects/SystemObjectCommands.h"

#include "data/TextHelpers.h"
#include "objects/CommandArguments.h"
#include "objects/ObjectDispatch.h"
#include "objects/ObjectEnvironment.h"
#include "objects/ScriptCommandContext.h"
#include "objects/SystemObjectHost.h"
#include "objects/ZanObjectManager.h"
#include "script/CommandCodes.h"
#include "script/ScriptText.h"
#include "script/ZanInterpreterBlock.h"
#include "script/ZanScript.h"

#include <optional>
#include <string>

namespace tsukimi {

namespace {

// 24 bits are set; an empty argument to "\in" or "\out" stores this value.
constexpr uint32_t AllInputs = 0xFFFFFF;
constexpr size_t HeaderTexts = 7;
// The version text sits at index 7, just after the seven header texts at 0..6.
constexpr size_t VersionText = 7;

void Answer(TObjectCommandContext& context, uint32_t value)
{
    context.ClearResults(true, true, true);
    context.SetResultInt(0, static_cast<int32_t>(value));
}

uint32_t Mask(TObjectCommandContext& context, const TCommandTokens& tokens)
{
    return static_cast<uint32_t>(context.Argument(tokens, 1).Number);
}

std::string Clamped(std::string text, size_t capacity = TZanInterpreterBlock::LabelCapacity)
{
    return ClampText(std::move(text), capacity);
}

// The request a command raises, with whether it takes a label.
std::optional<uint8_t> RequestCode(uint32_t code)
{
    // Codes without an entry return nothing, which leaves "\e" and "\r" to the separate checks in
    // RunRequest.
    switch (code) {
    case PackCommand("c"): return 11;
    case PackCommand("ee"): return 3;
    case PackCommand("h"): return 5;
    case PackCommand("l"): return 10;
    case PackCommand("m"): return 4;
    case PackCommand("s"): return 9;
    case PackCommand("rr"): return 7;
    case PackCommand("qs"): return 16;
    case PackCommand("ql"): return 17;
    case PackCommand("rsr"): return 21;
    case PackCommand("fm"): return 24;
    default: return std::nullopt;
    }
}

void Request(TZanScript& script, uint8_t code, std::string text)
{
    script.PendingEvent = code;
    script.EventText = std::move(text);
}

bool RunRequest(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    if (const auto request = RequestCode(code)) {
        // "\fm" posts 24, the same code a "minimize" button posts, with empty text; the others
        // post their label argument.
        Request(CommandCaller(site), *request, code == PackCommand("fm") ? std::string() : LabelArgument(context, tokens));
        return true;
    }
    if (code == PackCommand("e")) {
        // "\e,0" posts 2, and any other argument posts 1.
        Request(CommandCaller(site), context.Argument(tokens, 1).Number == 0 ? 2 : 1, {});
        return true;
    }
    if (code == PackCommand("r")) {
        // "\r" joins the label and argument 2 with a comma: label "A" and "x" post "A,x".
        Request(CommandCaller(site), 8, LabelArgument(context, tokens) + "," + ArgumentText(context, tokens, 2));
        return true;
    }
    return false;
}

// Lock bits, play mode and the masks.
bool RunLockCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                    const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("lk"):
        // An empty argument sets every lock bit.
        owner.LockFlags = ArgumentEmpty(tokens, 1) ? TZanScript::AllLocks : Mask(context, tokens);
        return true;
    case PackCommand("?lk"): Answer(context, owner.LockFlags); return true;
    case PackCommand("p"): {
        const int32_t mode = context.Argument(tokens, 1).Number;
        // Modes 1..4 are set, 0 cancels the current mode, and any other value is ignored.
        if (mode >= 1 && mode <= 4)
            owner.SetPlayMode(mode);
        else if (mode == 0)
            owner.CancelPlayMode(true);
        return true;
    }
    case PackCommand("?p"): Answer(context, owner.PlayModeValue); return true;
    case PackCommand("in"):
        owner.InputMask = ArgumentEmpty(tokens, 1) ? AllInputs : Mask(context, tokens);
        return true;
    case PackCommand("?in"): Answer(context, owner.InputMask); return true;
    case PackCommand("out"):
        owner.DrawMask = ArgumentEmpty(tokens, 1) ? AllInputs : Mask(context, tokens);
        return true;
    case PackCommand("?out"): Answer(context, owner.DrawMask); return true;
    case PackCommand("lkc"): owner.CustomMask = Mask(context, tokens); return true;
    case PackCommand("?lkc"): Answer(context, owner.CustomMask); return true;
    case PackCommand("ckc"): owner.CustomCheckMask = Mask(context, tokens); return true;
    case PackCommand("?ckc"): Answer(context, owner.CustomCheckMask); return true;
    default: return false;
    }
}

std::optional<TScreenLayoutName> LayoutIndex(uint32_t code)
{
    switch (code) {
    case PackCommand("hf"): return TScreenLayoutName::Backlog;
    case PackCommand("lf"): return TScreenLayoutName::Load;
    case PackCommand("sf"): return TScreenLayoutName::Save;
    case PackCommand("mf"): return TScreenLayoutName::Menu;
    default: return std::nullopt;
    }
}

// The texts kept for the interpreter: layout names, the scene-return
// label, the save-header texts and the version text.
bool RunTextCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                    const TCommandTokens& tokens)
{
    TZanInterpreterBlock& block = owner.Block();
    TSaveDescriptions& texts = owner.SaveDescriptions();
    if (const auto layout = LayoutIndex(code)) {
        // Each layout command writes its own slot of the block's label array, cut by ClampText to
        // the label capacity.
        block.Labels[static_cast<size_t>(*layout)] = Clamped(ArgumentText(context, tokens));
        return true;
    }
    switch (code) {
    case PackCommand("sr"):
    case PackCommand("sret"): block.SceneReturnLabel() = Clamped(LabelArgument(context, tokens)); return true;
    case PackCommand("?sr"): AnswerText(context, block.SceneReturnLabel()); return true;
    case PackCommand("n"):
        // All seven header texts are rewritten, so a missing argument empties its text.
        for (size_t i = 0; i < HeaderTexts; ++i) texts[i] = ArgumentEmpty(tokens, i + 1) ? "" : ArgumentText(context, tokens, i + 1);
        return true;
    case PackCommand("n2"): {
        const int32_t index = context.Argument(tokens, 1).Number;
        // An index outside 0..6 is ignored, so "\n2" cannot reach the version text.
        if (index >= 0 && index < static_cast<int32_t>(HeaderTexts))
            texts[static_cast<size_t>(index)] = ArgumentText(context, tokens, 2);
        return true;
    }
    case PackCommand("?n"):
        context.ClearResults(true, true, true);
        for (size_t i = 0; i < HeaderTexts; ++i) context.SetResultStr(static_cast<int>(i), texts[i]);
        return true;
    case PackCommand("v"): texts[VersionText] = ArgumentText(context, tokens); return true;
    case PackCommand("?v"): AnswerText(context, texts[VersionText]); return true;
    default: return false;
    }
}

// The window's title and caption, kept by the engine.
bool RunWindowCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    // Without a host, the setters do nothing and the queries answer empty text; the command is
    // still handled.
    TSystemObjectHost* host = site.objects.Environment().system;
    switch (code) {
    case PackCommand("tc"):
        if (host) host->SetWindowTitle(ArgumentText(context, tokens));
        return true;
    case PackCommand("?tc"): AnswerText(context, host ? host->WindowTitle() : std::string()); return true;
    case PackCommand("fc"):
        if (host) host->SetCaptionText(ArgumentText(context, tokens));
        return true;
    case PackCommand("?fc"): AnswerText(context, host ? host->CaptionText() : std::string()); return true;
    default: return false;
    }
}

// The per-frame label must name the one event there is.
bool OnFrameEvent(TObjectCommandContext& context, const TCommandTokens& tokens)
{
    // Lower-casing is ASCII-only, so "OnFrame" and "ONFRAME" both match.
    if (LowerText(ArgumentText(context, tokens), LowerMode::Ascii) == "onframe") return true;
    // The caller still returns true after this report, so a wrong event name counts as handled.
    context.Report(NoSuchEvent);
    return false;
}

// The frame: the per-frame label, the command limit, the thumbnail, the
// auto-mode delay and the scene-skip flag.
bool RunFrameCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                     const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("eve"):
        // Argument 1 names the event and argument 2 is the label.
        if (OnFrameEvent(context, tokens)) owner.FrameEventLabel = LabelArgument(context, tokens, 2);
        return true;
    case PackCommand("?eve"):
        if (OnFrameEvent(context, tokens)) AnswerText(context, owner.FrameEventLabel);
        return true;
    case PackCommand("run"): {
        const int32_t limit = context.Argument(tokens, 1).Number;
        // A limit below 1, such as 0 or -5, becomes 65536.
        owner.CommandsPerFrame = limit < 1 ? 65536 : limit;
        return true;
    }
    case PackCommand("?run"): Answer(context, static_cast<uint32_t>(owner.CommandsPerFrame)); return true;
    case PackCommand("tz"): owner.Block().ThumbnailGroupMask = Mask(context, tokens); return true;
    case PackCommand("?tz"): Answer(context, owner.Block().ThumbnailGroupMask); return true;
    case PackCommand("ap"): owner.AutoCountdown = context.Argument(tokens, 1).Number; return true;
    // The value is cast to unsigned here and back to signed in Answer, so a negative countdown is
    // answered unchanged.
    case PackCommand("?ap"): Answer(context, static_cast<uint32_t>(owner.AutoCountdown)); return true;
    case PackCommand("ss"): owner.SceneSkipAvailable = context.Argument(tokens, 1).Number != 0; return true;
    case PackCommand("?ss"): Answer(context, owner.SceneSkipAvailable ? 1 : 0); return true;
    default: return false;
    }
}

} // namespace

TZanScript& CommandCaller(const TObjectCommandSite& site)
{
    // When the context is a script context, the command's own script is used; otherwise the site's
    // owner is.
    auto* context = dynamic_cast<TScriptCommandContext*>(&site.context);
    return context ? context->Script() : site.owner;
}

bool RunSystemObjectCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens)
{
    // The first group that knows a code handles it, so a code claimed by an earlier group never
    // reaches a later one.
    return RunRequest(site, code, tokens) || RunLockCommand(site.context, site.owner, code, tokens) ||
           RunTextCommand(site.context, site.owner, code, tokens) || RunWindowCommand(site, code, tokens) ||
           RunFrameCommand(site.context, site.owner, code, tokens) || RunSystemQueryCommand(site, code, tokens);
}

} // namespace tsukimi

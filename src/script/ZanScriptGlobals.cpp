// The global commands of TZanScript: declarations, waits, string functions
// and the engine controls that need no target object.
#include "script/ZanScript.h"

#include "data/TextHelpers.h"
#include "script/CommandCodes.h"
#include "script/InterpreterMessages.h"
#include "script/ScriptFormat.h"
#include "script/ScriptText.h"

#include <algorithm>

namespace tsukimi {

namespace msg = interpreter_messages;

namespace {

// Runs the interpreter's global script commands, those that need no target object. GlobalCommand
// offers each packed four-letter code to the wait, variable, string and control groups in turn;
// each group answers false for codes it does not own. Whatever is left is a few debug no-ops,
// fexs, or commands reported as not available. Arguments are read through Int, Text, LabelArgument
// and FileArgument, which evaluate at this interpreter's Level(). Query commands clear ResultStr,
// ResultInt and ResultObj in the game store with ResetResults and then write their answers there.
// Wait commands only set fields of the current routine, which later steps such as StopStep act on,
// and Scoped() sends variable and some control commands to the partner interpreter while
// ActOnPartner is set.
constexpr uint32_t C(std::string_view name)
{
    return PackCommand(name);
}

bool IsLabelLiteral(std::string_view text)
{
    // Needs at least one character after "@@", so "@@" alone is not a literal; LabelArgument
    // passes literals through unevaluated.
    return text.size() > 2 && text[0] == '@' && text[1] == '@';
}

// `text` with every occurrence of `search` (without regard to case) replaced.
std::string ReplaceIgnoringCase(std::string_view text, std::string_view search,
                                std::string_view replacement)
{
    // An empty search would match at every index without advancing i, so the text comes back
    // unchanged instead.
    if (search.empty()) return std::string(text);
    std::string lowerText = LowerText(text), lowerSearch = LowerText(search);
    // Match positions taken from the original text are used to index the lowered copies, so both
    // must keep the original byte lengths; when full lowering changes a length, ASCII-only
    // lowering is used instead.
    if (lowerText.size() != text.size() || lowerSearch.size() != search.size()) {
        lowerText = LowerText(text, LowerMode::Ascii);
        lowerSearch = LowerText(search, LowerMode::Ascii);
    }
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // Near the end, compare only sees the shorter tail, so a partial match there fails and the
        // bytes are copied.
        if (lowerText.compare(i, lowerSearch.size(), lowerSearch) == 0) {
            out += replacement;
            i += search.size();
            continue;
        }
        // A lead byte is copied together with its trail byte, so a match can never start inside a
        // two-byte character; a lead byte in the last position is copied alone.
        const size_t step = IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
        out.append(text.substr(i, step));
        i += step;
    }
    return out;
}

// 1-based byte position of `sub` in `text`; 0 when absent or empty.
int BytePos(std::string_view sub, std::string_view text)
{
    if (sub.empty()) return 0;
    const size_t at = text.find(sub);
    // Example: BytePos("lo", "hello") finds index 3 and answers 4.
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

// Copies `count` bytes from the 1-based position `first`, cut to the text's end.
std::string CopyBytes(std::string_view text, int32_t first, int32_t count)
{
    // A `first` below 1 starts the copy at byte 0, but the end is still counted from the given
    // `first`. For example, first -1 and count 4 on "abcdef" give from 0 and end 2, so the result
    // is "ab". The 64-bit sums keep first - 1 + count from overflowing.
    const int64_t from = std::max<int64_t>(first, 1) - 1;
    const int64_t end = std::min<int64_t>(static_cast<int64_t>(first) - 1 + count,
                                          static_cast<int64_t>(text.size()));
    // A zero or negative count, or a start past the end, gives an empty string.
    if (from >= end) return {};
    return std::string(text.substr(static_cast<size_t>(from), static_cast<size_t>(end - from)));
}

} // namespace

// --- Argument conventions ---------------------------------------------------

TZanScript& TZanScript::Scoped()
{
    // With ActOnPartner set but no partner, commands fall back to this interpreter.
    return ActOnPartner != 0 && partner_ ? *partner_ : *this;
}

int32_t TZanScript::Int(std::string_view argument)
{
    // Evaluation goes through this interpreter's calculator at its own Level(), even when the
    // command then acts on Scoped().
    return calc_.IntegerArgument(argument, Level());
}

std::string TZanScript::Text(std::string_view argument, bool braceForm)
{
    return calc_.TextArgument(argument, Level(), braceForm);
}

std::string TZanScript::LabelArgument(std::string_view argument)
{
    // An "@@" label is kept verbatim; anything else is evaluated as text.
    return IsLabelLiteral(argument) ? std::string(argument) : Text(argument);
}

std::string TZanScript::FileArgument(std::string_view argument)
{
    // An empty argument, the word "self" (SameTextLower answers 0 on a match), or a name that
    // evaluates to empty all stand for the current file.
    if (argument.empty() || SameTextLower(argument, "self") == 0) return "self";
    const std::string name = Text(argument);
    if (name.empty()) return "self";
    // An unresolved name goes to the reader as given, which then fails and
    // the command reports its own error.
    std::string resolved = path_.Resolve(name, true, true);
    return resolved.empty() ? name : resolved;
}

void TZanScript::FileExists(const TArguments& a)
{
    ResetResults();
    const std::string name = Text(a[1]);
    // Resolves through the scoped interpreter's path_, with both flags false, unlike the lookup in
    // FileArgument.
    std::string found = Scoped().path_.Resolve(name, false, false);
    // Falls back to a native check under "GameData\Movie\"; a hit there reports the bare name, not
    // a resolved path.
    if (found.empty() && !name.empty() && services_.NativeFileExists &&
        services_.NativeFileExists("GameData\\Movie\\" + name))
        found = name;
    // When the file is not found, the results are left as ResetResults set them.
    if (found.empty()) return;
    SetResultInt(0, 1);
    SetResultStr(0, found);
}

void TZanScript::ResetResults()
{
    // Always this interpreter's game store, so the results of scoped queries land here too.
    TValue& store = calc_.GameStore();
    store.ResetVariable("ResultStr", 0, true);
    store.ResetVariable("ResultInt", 0, true);
    store.ResetVariable("ResultObj", 0, true);
}

void TZanScript::SetResultInt(int element, int32_t value)
{
    calc_.GameStore().SetInteger("ResultInt", element, value);
}

void TZanScript::SetResultStr(int element, std::string_view value)
{
    calc_.GameStore().SetString("ResultStr", element, value);
}

// --- Dispatch ---------------------------------------------------------------

bool TZanScript::GlobalCommand(uint32_t code, const TArguments& a)
{
    // A false answer tells the caller that the code is not a global command.
    if (WaitCommand(code, a) || VariableCommand(code, a) || StringCommand(code, a) ||
        ControlCommand(code, a))
        return true;
    switch (code) {
    // These four debug commands are accepted and do nothing.
    case C("ddlg"):
    case C("dbrk"):
    case C("dmon"):
    case C("dout"):
        return true;
    case C("fexs"):
        FileExists(a);
        return true;
    case C("btra"):
    case C("bsub"):
    case C("bmat"):
    case C("bspl"):
        // The message names the command by its text in a[0].
        Report(std::string(msg::NotAvailable) + a[0]);
        return true;
    default:
        return false;
    }
}

// --- Waits --------------------------------------------------------------------

bool TZanScript::WaitCommand(uint32_t code, const TArguments& a)
{
    TScriptRoutine& routine = CurrentRoutine();
    TValue& store = calc_.GameStore();
    switch (code) {
    case C("wait"):
        // ResultClkInt is set to 0 at the start of each timed wait.
        store.SetInteger("ResultClkInt", 0, 0);
        routine.WaitTime = Int(a[1]);
        // A time of zero or less still stores WaitTime, but it leaves WaitState unchanged, so no
        // wait begins.
        if (routine.WaitTime > 0) routine.WaitState = 3;
        return true;
    case C("clk"):
        store.SetInteger("ResultClkInt", 0, 0);
        routine.WaitState = 4;
        if (!a[1].empty()) {
            // A given time is held at -1 or more. Without one, the wait is -1 and the auto-play
            // countdown gains AutoPlayClickTime; the sum is taken in 64 bits and capped at
            // 0x7FFFFFFF.
            routine.WaitTime = std::max(Int(a[1]), -1);
        } else {
            routine.WaitTime = -1;
            AutoCountdown = static_cast<int32_t>(std::min<int64_t>(
                static_cast<int64_t>(AutoCountdown) + config_.AutoPlayClickTime, 0x7FFFFFFF));
        }
        // WaitTime2 defaults to the WaitTime just chosen, including the -1 case.
        routine.WaitTime2 = a[2].empty() ? routine.WaitTime : Int(a[2]);
        routine.JumpLabel = a[3].empty() ? std::string() : LabelArgument(a[3]);
        return true;
    case C("time"):
        // "time" with no arguments only resets Clock and starts no wait.
        if (a[1].empty() && a[2].empty() && a[3].empty()) {
            Clock = 0;
            return true;
        }
        store.SetInteger("ResultClkInt", 0, 0);
        routine.WaitTime = Int(a[1]);
        routine.WaitState = 5;
        routine.JumpLabel = a[3].empty() ? std::string() : LabelArgument(a[3]);
        return true;
    case C("sndt"): {
        store.SetInteger("ResultClkInt", 0, 0);
        // The channel is clamped to 0..count-1. With no objects_, or with no channels (last is
        // -1), the channel becomes 0.
        const int32_t last = objects_ ? objects_->SoundChannelCount() - 1 : 0;
        routine.WaitChannel = std::max(std::min(Int(a[1]), last), 0);
        routine.WaitTime = Int(a[2]);
        routine.JumpLabel = a[3].empty() ? std::string() : LabelArgument(a[3]);
        routine.WaitState = 6;
        return true;
    }
    case C("wav"):
        // Unlike sndt, the channel here is stored unclamped.
        routine.WaitChannel = Int(a[1]);
        routine.WaitState = 10;
        return true;
    case C("msg"):
        routine.WaitState = 7;
        return true;
    case C("btn"): {
        const int32_t ms = Int(a[1]);
        // A zero time is stored as -1, the same value clk uses when no time is given.
        routine.WaitTime = ms == 0 ? -1 : ms;
        routine.WaitState = 9;
        if (objects_) objects_->ButtonWaitStarted();
        return true;
    }
    case C("stop"):
        Stop(a);
        return true;
    case C("play"):
        Play();
        return true;
    case C("draw"):
        // The pause is always at least one frame.
        PauseFrames = std::max(Int(a[1]), 1);
        return true;
    case C("skip"):
        // A negative argument lowers ExtraTime, but never below 0; the 64-bit sum keeps large
        // additions capped at 0x7FFFFFFF.
        ExtraTime = static_cast<int32_t>(
            std::clamp<int64_t>(static_cast<int64_t>(ExtraTime) + Int(a[1]), 0, 0x7FFFFFFF));
        return true;
    case C("zero"):
        DropNextTime = 1;
        return true;
    default:
        return false;
    }
}

void TZanScript::Stop(const TArguments& a)
{
    // With a label, the current routine enters state 2, running that label through StopStep for
    // the given time.
    if (!a[1].empty()) {
        TScriptRoutine& routine = CurrentRoutine();
        routine.StopLabel = LabelArgument(a[1]);
        const int32_t ms = Int(a[2]);
        routine.WaitTime = ms == 0 ? -1 : ms;
        routine.WaitTime2 = a[3].empty() ? routine.WaitTime : Int(a[3]);
        routine.WaitState = 2;
        return;
    }
    // Without a label, only the newest routine in state 1 or 2 is set to 2; if there is none,
    // nothing changes.
    for (int i = thread_.Count() - 1; i >= 0; --i) {
        TScriptRoutine& routine = *thread_.Item(i);
        if (routine.WaitState == 1 || routine.WaitState == 2) {
            routine.WaitState = 2;
            return;
        }
    }
}

void TZanScript::Play()
{
    // The counterpart of an unlabelled stop: the newest routine in state 1 or 2 goes back to state
    // 1.
    for (int i = thread_.Count() - 1; i >= 0; --i) {
        TScriptRoutine& routine = *thread_.Item(i);
        if (routine.WaitState == 1 || routine.WaitState == 2) {
            routine.WaitState = 1;
            return;
        }
    }
}

// The once-per-frame step of a stopped routine: its stop label runs as a
// subroutine until the stop time has run out.
void TZanScript::StopStep()
{
    TScriptRoutine& routine = CurrentRoutine();
    // A WaitTime of 0 ends the stop and releases the routine.
    if (routine.WaitTime == 0) {
        routine.WaitState = 0;
        return;
    }
    // Lets the stop label read the remaining time.
    calc_.GameStore().SetInteger("ResultStopInt", 0, routine.WaitTime);
    // A missing label is reported every frame, since the state stays unchanged.
    if (reader_.FindLabel(routine.StopLabel) < 0) {
        Report(std::string(msg::StopLabelMissing) + routine.StopLabel);
        return;
    }
    // Copied by value, because CurrentRoutine() names the new routine once the \sub call has
    // pushed one.
    const std::string stopText = routine.StopText;
    const int before = thread_.Count();
    ExecuteLine("\\sub," + routine.StopLabel + ",self");
    // Only a routine actually pushed by the call inherits the stop text.
    if (thread_.Count() > before) CurrentRoutine().StopText = stopText;
}

// --- Variables and evaluation --------------------------------------------------

void TZanScript::Calculate(const TArguments& a)
{
    // When `a` belongs to the command being executed, its compiled forms are used instead of
    // parsing the text again.
    if (current_ && &current_->Args == &a) {
        Calculate(*current_);
        return;
    }
    for (const std::string& argument : a) {
        // a[0] (the command name) is skipped by address, so a later argument with the same text is
        // still evaluated.
        if (&argument != &a[0] && !argument.empty() && Evaluate(argument).IsInvalid())
            Report(std::string(msg::CalcFailed) + argument);
    }
}

void TZanScript::Calculate(TParsedCommand& command)
{
    const int level = Level();
    const std::vector<std::string>& a = command.Args;
    int32_t number = 0;
    // Only arguments before ArgEnd are evaluated. Those with a compiled form use it, the rest are
    // evaluated as text, and the integer result in `number` is discarded.
    for (size_t i = 1; i < command.ArgEnd; ++i) {
        if (a[i].empty()) continue;
        const TValueKind kind = i < command.Compiled.size()
                                    ? calc_.EvaluateInteger(a[i], level, command.Compiled[i], number)
                                    : Evaluate(a[i]).Kind;
        if (kind == TValueKind::Invalid) Report(std::string(msg::CalcFailed) + a[i]);
    }
}

bool TZanScript::VariableCommand(uint32_t code, const TArguments& a)
{
    if (code == C("cal")) {
        Calculate(a);
        return true;
    }
    // Every variable command except cal works on the scoped interpreter's variables and level.
    TZanScript& scoped = Scoped();
    TZanCalculation& calc = scoped.calc_;
    const int level = scoped.Level();
    switch (code) {
    case C("var"):
    case C("gvar"):
    case C("svar"): {
        const int store = code == C("var")    ? StoreLocal
                          : code == C("gvar") ? StoreGame
                                              : StoreSystem;
        const std::string type = LowerText(a[1]);
        const bool plain = type == "int" || type == "str" || type == "obj";
        // System-store variables may only use the plain int, str and obj types.
        if (!plain && store == StoreSystem) {
            Report(std::string(msg::SystemObject) + a[1]);
            return true;
        }
        // Any type other than int or str, including user type names, is stored as an object
        // element.
        const uint8_t element = type == "int"   ? ElementInteger
                                : type == "str" ? ElementString
                                                : ElementObject;
        for (size_t i = 2; i < a.size(); ++i) {
            if (a[i].empty()) continue;
            calc.DeclareVariable(a[i], plain ? (type == "obj" ? "obj" : "") : type, type == "obj",
                                 plain ? 255 : 253, store, element, level);
        }
        return true;
    }
    case C("init"):
    case C("del"):
    case C("sarr"):
        // Each non-empty name from a[1] onward is processed independently.
        for (size_t i = 1; i < a.size(); ++i) {
            if (a[i].empty()) continue;
            if (code == C("init"))
                calc.ResetVariable(a[i], level);
            else if (code == C("del"))
                calc.DeleteVariable(a[i], level);
            else
                calc.ResizeVariable(a[i], level);
        }
        return true;
    case C("garr"): {
        ResetResults();
        const auto sizes = calc.GetSizes(a[1], level);
        // An unknown variable gives four zero sizes.
        SetResultInt(0, sizes ? sizes->D1 : 0);
        SetResultInt(1, sizes ? sizes->D2 : 0);
        SetResultInt(2, sizes ? sizes->D3 : 0);
        SetResultInt(3, sizes ? sizes->D4 : 0);
        return true;
    }
    case C("vexs"): {
        ResetResults();
        const TValueAdr adr = calc.ParseReference(a[1], true, level);
        // ResultInt[0] holds the store that the name resolves to.
        SetResultInt(0, calc.FindReference(adr.Name, level).Store);
        return true;
    }
    case C("swap"): {
        // Unlike the other variable commands, swap uses this interpreter's calculator rather than
        // Scoped().
        const TReturnValue first = calc_.ResolveToken(a[1], Level());
        const TReturnValue second = calc_.ResolveToken(a[2], Level());
        if (first.Kind != second.Kind) {
            Report(std::string(msg::KindDiffers) + a[1]);
        } else if (first.Kind == TValueKind::Integer || first.Kind == TValueKind::String) {
            // If the first Assign fails, the second is not tried.
            if (!calc_.Assign(a[1], Level(), second) || !calc_.Assign(a[2], Level(), first))
                Report(std::string(msg::SwapFailed) + a[1] + "/" + a[2]);
        } else if (first.Kind == TValueKind::Object) {
            const TSwapResult result =
                objects_ ? objects_->SwapObjects(first.Text, second.Text) : TSwapResult::NotAvailable;
            if (result == TSwapResult::KindsDiffer)
                Report(std::string(msg::KindDiffers) + a[1]);
            else if (result == TSwapResult::Failed)
                Report(std::string(msg::SwapFailed) + a[1] + "/" + a[2]);
            else if (result == TSwapResult::NotAvailable)
                Report(std::string(msg::NotAvailable) + a[0]);
        } else {
            Report(std::string(msg::SwapFailed) + a[1] + "/" + a[2]);
        }
        return true;
    }
    case C("vget"): {
        // The partner is used whenever one exists, whether or not ActOnPartner is set; vset below
        // does the same.
        TZanScript& other = partner_ ? *partner_ : *this;
        calc_.Assign(a[1], Level(), other.calc_.Evaluate(a[2], other.Level()));
        return true;
    }
    case C("vset"): {
        TZanScript& other = partner_ ? *partner_ : *this;
        other.calc_.Assign(a[1], other.Level(), calc_.Evaluate(a[2], Level()));
        return true;
    }
    case C("fobj"): {
        // The argument is evaluated before ResetResults, so a reference to a Result variable still
        // reads its previous value; the string commands below keep the same order.
        const std::string text = Text(a[1]);
        ResetResults();
        const TReturnValue value = calc.ResolveToken(text, level);
        if (value.Kind == TValueKind::Object)
            calc_.GameStore().SetObject("ResultObj", 0, value.Text);
        return true;
    }
    default:
        return false;
    }
}

// --- Strings ------------------------------------------------------------------

bool TZanScript::StringCommand(uint32_t code, const TArguments& a)
{
    switch (code) {
    case C("fmt"): {
        std::string out;
        // Arguments are read as (format, value) pairs from a[1]. A trailing unpaired argument is
        // ignored, and a pair with an empty format is skipped.
        for (size_t i = 1; i + 1 < a.size(); i += 2) {
            if (a[i].empty()) continue;
            const std::string format = Text(a[i]);
            out += FormatScriptValue(format, calc_.Evaluate(a[i + 1], Level()));
        }
        ResetResults();
        SetResultStr(0, out);
        return true;
    }
    case C("rep"): {
        const std::string text = Text(a[1]), search = Text(a[2]), replacement = Text(a[3]);
        ResetResults();
        SetResultStr(0, ReplaceIgnoringCase(text, search, replacement));
        return true;
    }
    case C("div"): {
        const std::string delimiter = Text(a[1]), text = Text(a[2]);
        // Only the value 1 turns on skipping of blank pieces.
        const bool skipBlanks = Int(a[3]) == 1;
        ResetResults();
        std::vector<std::string> pieces;
        // An empty delimiter gives the whole text as one piece, or no piece when the text is
        // empty.
        if (delimiter.empty()) {
            if (!text.empty()) pieces.push_back(text);
        } else {
            pieces = SplitText(delimiter, text, skipBlanks, 0, true);
        }
        // ResultInt[0] holds the full piece count, but only the first 16 pieces are stored in
        // ResultStr.
        SetResultInt(0, static_cast<int32_t>(std::min<size_t>(pieces.size(), 0x7FFFFFFF)));
        for (size_t i = 0; i < pieces.size() && i < 16; ++i)
            SetResultStr(static_cast<int>(i), pieces[i]);
        return true;
    }
    case C("len"):
    case C("hlen"): {
        const std::string text = Text(a[1]);
        ResetResults();
        // len counts characters, while hlen counts bytes.
        SetResultInt(0, code == C("len") ? CharCount(text) : static_cast<int32_t>(text.size()));
        return true;
    }
    case C("pos"):
    case C("hpos"): {
        // Both strings are lowered first, so the search ignores case. pos answers a character
        // position, and hpos a 1-based byte position.
        const std::string sub = LowerText(Text(a[1])), text = LowerText(Text(a[2]));
        ResetResults();
        SetResultInt(0, code == C("pos") ? CharPos(sub, text) : BytePos(sub, text));
        return true;
    }
    case C("cpy"):
    case C("copy"):
    case C("hcpy"): {
        const std::string text = Text(a[1]);
        const int32_t first = Int(a[2]), count = Int(a[3]);
        ResetResults();
        // hcpy counts in bytes; cpy and copy count in characters.
        SetResultStr(0, code == C("hcpy") ? CopyBytes(text, first, count)
                                          : CopyChars(text, first, count));
        return true;
    }
    case C("lowc"):
    case C("upc"):
    case C("trim"):
    case C("zenc"):
    case C("hanc"): {
        const std::string text = Text(a[1]);
        std::string result;
        if (code == C("lowc"))
            result = LowerText(text);
        else if (code == C("upc"))
            result = UpperText(text);
        else if (code == C("zenc"))
            result = ToFullWidth(text);
        else if (code == C("hanc"))
            result = ToHalfWidth(text);
        else {
            std::string_view t = text;
            // Trimming removes spaces and control bytes (0x20 and below) from both ends only;
            // bytes inside are kept.
            while (!t.empty() && static_cast<uint8_t>(t.front()) <= 0x20)
                t.remove_prefix(1);
            while (!t.empty() && static_cast<uint8_t>(t.back()) <= 0x20)
                t.remove_suffix(1);
            result = t;
        }
        ResetResults();
        SetResultStr(0, result);
        return true;
    }
    default:
        return false;
    }
}

// --- Engine controls ------------------------------------------------------------

bool TZanScript::ControlCommand(uint32_t code, const TArguments& a)
{
    switch (code) {
    case C("scp"): {
        // a[i] fills slot i-1, up to 16 slots. The whole array replaces the routine's targets, so
        // scp with no arguments clears them all.
        std::array<std::string, 16> targets;
        for (size_t i = 1; i < a.size() && i <= 16; ++i) {
            if (a[i].empty()) continue;
            const TReturnValue value = calc_.Evaluate(a[i], Level());
            // A value that is not a string or object is reported, and its slot stays empty.
            if (value.Kind == TValueKind::String || value.Kind == TValueKind::Object)
                targets[i - 1] = LowerText(value.Text);
            else
                Report(std::string(msg::ScopeNotObject) + a[i]);
        }
        CurrentRoutine().Targets = targets;
        return true;
    }
    case C("srct"):
        ActOnPartner = static_cast<uint32_t>(Int(a[1]));
        return true;
    case C("exop"): {
        const std::string text = Text(a[1]);
        // When the guard refuses entry, the text is dropped without a report.
        TNestingGuard guard(*this);
        if (guard.Entered()) Scoped().ExecuteText(text);
        return true;
    }
    case C("thrd"):
        PendingEvent = Int(a[1]) == 0 ? 23 : 22;
        // Without a label, EventText is cleared.
        EventText = a[2].empty() ? std::string() : LabelArgument(a[2]);
        return true;
    case C("lexs"): {
        const std::string label = LabelArgument(a[1]);
        ResetResults();
        // The label is looked up in the scoped interpreter's reader.
        SetResultInt(0, Scoped().reader_.FindLabel(label) >= 0 ? 1 : 0);
        return true;
    }
    default:
        return false;
    }
}

} // namespace tsukimi

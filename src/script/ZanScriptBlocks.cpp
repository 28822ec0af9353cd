// The block commands (\if, \then, \else, \for, \case, \ans, \end) and the
// jump and call commands (\go, \jmp, \sub, \subr, \ret, \brk, \cnt).
#include "script/ZanScript.h"

#include "data/TextHelpers.h"
#include "script/CommandCodes.h"
#include "script/InterpreterMessages.h"
#include "script/PredefinedVariables.h"
#include "script/ScriptText.h"

namespace tsukimi {

namespace msg = interpreter_messages;

namespace {

// Turns a block state into the byte form that TScriptBlock::BlockState holds, so the two can be
// compared and assigned.
constexpr uint8_t S(TBlockState state)
{
    return static_cast<uint8_t>(state);
}

// True only for an integer result equal to 1; a string, even "1", or any other number gives false.
bool IsExactlyOne(const TReturnValue& value)
{
    return value.IsInteger() && value.Number == 1;
}

// A loop's condition or step: its kind and number only.
[[gnu::always_inline]] inline bool IsExactlyOne(TZanCalculation& calc, const std::string& text, int level,
                  std::shared_ptr<void>& compiled)
{
    // The block's compiled slot is passed by reference with the text; a non-integer kind or any
    // number but 1 gives false, so a loop runs only while its condition evaluates to exactly 1.
    int32_t number = 0;
    return calc.EvaluateInteger(text, level, compiled, number) == TValueKind::Integer && number == 1;
}

} // namespace

// Saves where the reader stands (file, label, offset from that label and column) so End or Return
// can jump back there; zeroing LabelStamp makes End compare it with the reader's stamp before
// trusting LabelIndex.
void TZanScript::RecordPosition(TScriptBlockBase& block)
{
    block.File = reader_.CurrentFileName();
    block.Label = reader_.CurrentLabelName();
    block.LineOffset = reader_.LineOffsetFromLabel();
    block.Column = reader_.CurrentColumn();
    block.LabelStamp = 0;
}

// Returns true for the seven block commands; for any other code it returns whether a block skips,
// so a skipped command counts as handled and Dispatch asks no further handler.
bool TZanScript::BlockCommand(uint32_t code, const TArguments& a)
{
    TScriptRoutine& routine = CurrentRoutine();
    // Read before If, For or Case push their block, so it tells whether an enclosing block skips.
    const bool skipping = routine.AnySkipping();
    TScriptBlock& top = *routine.Top();
    const uint8_t state = top.BlockState;
    switch (code) {
    case command::If:
        If(a, skipping);
        return true;
    case command::For:
        For(a, skipping);
        return true;
    case command::Case:
        Case(a, skipping);
        return true;
    case command::Ans:
        Answer(a);
        return true;
    case command::End:
        End();
        return true;
    case command::Then:
        // Texts[0] is the condition's number as text from If: "1" runs the then-part, anything
        // else skips it; an if nested in a skipped block stays silent.
        if (state == S(TBlockState::If) || state == S(TBlockState::IfSkipped))
            top.BlockState = top.Texts[0] == "1" ? S(TBlockState::If) : S(TBlockState::IfSkipped);
        else if (state != S(TBlockState::IfInSkipped))
            Report(msg::ThenOutside);
        return true;
    case command::Else:
        if (state == S(TBlockState::If) || state == S(TBlockState::IfSkipped)) {
            // Only "0" runs the else-part. A condition of 2 stores "2", which matches neither "1"
            // nor "0", so both the then-part and the else-part skip.
            top.BlockState = top.Texts[0] == "0" ? S(TBlockState::If) : S(TBlockState::IfSkipped);
        } else if (state == S(TBlockState::Case) || state == S(TBlockState::CaseSearching)) {
            // Texts[1] becomes "1" once an \ans matched; the else-part runs only while it is still
            // "0".
            top.BlockState =
                top.Texts[1] == "0" ? S(TBlockState::Case) : S(TBlockState::CaseSearching);
        } else if (state != S(TBlockState::IfInSkipped) && state != S(TBlockState::CaseInSkipped)) {
            Report(msg::ElseUnpaired);
        }
        return true;
    default:
        return skipping;
    }
}

void TZanScript::If(const TArguments& a, bool skipping)
{
    // The block is pushed even while skipping, so the matching \end still has a block to pop.
    TScriptBlock& block = CurrentRoutine().AddNew();
    if (skipping) {
        block.BlockState = S(TBlockState::IfInSkipped);
        return;
    }
    const TReturnValue value = EvaluateArgument(a, 1, false);
    // The condition is still used after this report.
    if (calc_.Assigned()) Report(msg::IfAssigned);
    // Returns before Texts[0], the state and the position are set.
    if (!value.IsInteger()) {
        Report(std::string(msg::IfWrong) + a[1]);
        return;
    }
    // Kept as text for \then and \else to compare with "1" and "0".
    block.Texts[0] = IntToText(value.Number);
    block.BlockState = value.Number == 1 ? S(TBlockState::If) : S(TBlockState::IfSkipped);
    RecordPosition(block);
}

void TZanScript::For(const TArguments& a, bool skipping)
{
    TScriptBlock& block = CurrentRoutine().AddNew();
    if (skipping) {
        block.BlockState = S(TBlockState::ForInSkipped);
        return;
    }
    // End jumps back to this spot on each repeat.
    RecordPosition(block);
    std::string condition, step;
    // Three forms. With a[4] empty, a[1] runs once as a start step, a[2] is the condition and a[3]
    // the step. With a[2] empty, a[1] is the condition with no step; it has also already run once
    // in the first branch. With a[1] empty, the condition is "1" and the loop repeats until \brk
    // or a jump.
    if (a[4].empty()) {
        if (!a[1].empty()) calc_.Evaluate(a[1], Level());
        condition = a[2];
        step = a[3];
    }
    if (a[2].empty()) {
        condition = a[1];
        step.clear();
    }
    if (a[1].empty()) {
        condition = "1";
        step.clear();
    }
    block.Texts[0] = condition;
    block.Texts[1] = step;
    // Indexes 0 and 1 of Compiled belong to the condition and the step.
    block.Compiled = {};
    // The condition is checked before the first pass; if it fails, ForSkipToEnd skips the body and
    // the \end pops the block.
    const bool loop = IsExactlyOne(calc_, condition, Level(), block.Compiled[0]);
    if (calc_.Assigned()) Report(msg::ForAssigned);
    block.BlockState = loop ? S(TBlockState::For) : S(TBlockState::ForSkipToEnd);
}

void TZanScript::Case(const TArguments& a, bool skipping)
{
    TScriptBlock& block = CurrentRoutine().AddNew();
    if (skipping) {
        block.BlockState = S(TBlockState::CaseInSkipped);
        return;
    }
    const TReturnValue value = EvaluateArgument(a, 1, false);
    // The value is stored as an expression: 5 becomes "5" and abc becomes "\"abc\"", so Answer can
    // build "5==3" or "\"abc\"==x".
    block.Texts[0] = value.IsInteger() ? IntToText(value.Number) : "\"" + value.Text + "\"";
    // "0" means no answer matched yet; CaseSearching skips lines until an \ans matches.
    block.Texts[1] = "0";
    block.BlockState = S(TBlockState::CaseSearching);
    RecordPosition(block);
}

void TZanScript::Answer(const TArguments& a)
{
    TScriptBlock& top = *CurrentRoutine().Top();
    if (top.BlockState == S(TBlockState::CaseInSkipped)) return;
    if (top.BlockState != S(TBlockState::Case) && top.BlockState != S(TBlockState::CaseSearching)) {
        Report(msg::AnsUnpaired);
        return;
    }
    // Every \ans first returns to searching, so a branch that was running ends here; this \ans's
    // own answers are still compared.
    top.BlockState = S(TBlockState::CaseSearching);
    // Answers start at a[1]; empty ones are passed over and the first comparison that gives
    // integer 1 selects the branch.
    for (size_t i = 1; i < a.size(); ++i) {
        if (a[i].empty()) continue;
        if (IsExactlyOne(calc_.Evaluate(top.Texts[0] + "==" + a[i], Level()))) {
            top.BlockState = S(TBlockState::Case);
            top.Texts[1] = "1";
            return;
        }
    }
}

void TZanScript::End()
{
    TScriptRoutine& routine = CurrentRoutine();
    TScriptBlock& top = *routine.Top();
    const uint8_t state = top.BlockState;
    // The bottom block and a Call record can't be closed, and a routine needs at least two blocks
    // before one can be popped.
    if (state == S(TBlockState::None) || state == S(TBlockState::Call) || routine.Count() < 2) {
        Report(msg::EndUnpaired);
        return;
    }
    // If, Case and a loop stopped by \brk (ForSkipToEnd) are simply popped.
    if (state != S(TBlockState::For) && state != S(TBlockState::ForContinue)) {
        routine.Pop();
        return;
    }
    int32_t stepped = 0;
    // The step runs only for its effect; its number is ignored.
    if (!top.Texts[1].empty()) calc_.EvaluateInteger(top.Texts[1], Level(), top.Compiled[1], stepped);
    // The label's index is cached and looked up again only when the reader's labels stamp has
    // changed.
    if (top.LabelStamp != reader_.LabelsStamp()) {
        top.LabelIndex = reader_.FindLabel(top.Label);
        top.LabelStamp = reader_.LabelsStamp();
    }
    // A loop repeats only if the condition gives exactly 1 and the jump back succeeds; a
    // ForContinue state returns to For here.
    if (IsExactlyOne(calc_, top.Texts[0], Level(), top.Compiled[0]) &&
        reader_.JumpToLabelIndex(top.LabelIndex, top.LineOffset, top.Column)) {
        top.BlockState = S(TBlockState::For);
        return;
    }
    routine.Pop();
}

bool TZanScript::JumpCommand(uint32_t code, const TArguments& a)
{
    // A change in the routine count after the command means a call or a \go, and the locals of the
    // dropped or new levels are cleared.
    const int before = thread_.Count();
    switch (code) {
    case command::Go:
        Go(a, false);
        break;
    case command::Jmp:
        Go(a, true);
        break;
    case command::Sub:
        Call(a, false);
        break;
    case command::Subr:
        Call(a, true);
        break;
    case command::Ret:
        Return(a);
        break;
    case command::Brk:
    case command::Cnt: {
        TScriptRoutine& routine = CurrentRoutine();
        // \brk and \cnt act on the block that FindBlock returns for the For state, which End then
        // pops or repeats.
        const int index = routine.FindBlock(S(TBlockState::For));
        if (index < 0) {
            Report(code == command::Brk ? msg::BrkOutside : msg::CntOutside);
        } else {
            routine.Item(index)->BlockState =
                code == command::Brk ? S(TBlockState::ForSkipToEnd) : S(TBlockState::ForContinue);
        }
        // These return before LabelPassed, as they move no reader position.
        return true;
    }
    default:
        return false;
    }
    if (thread_.Count() != before) DropLocalsAbove(thread_.Count());
    LabelPassed();
    return true;
}

void TZanScript::DropLocalsAbove(int routineCount)
{
    // With 3 routines, locals of levels above 2 are cleared.
    calc_.LocalStore().ClearAboveLevel(routineCount - 1);
}

bool TZanScript::Go(const TArguments& a, bool keepRoutines)
{
    const std::string label = LabelArgument(a[1]);
    const std::string file = FileArgument(a[2]);
    // On failure the routines and blocks are left as they were.
    if (!reader_.LoadAndJump(file, label)) {
        Report(std::string(keepRoutines ? msg::JmpFailed : msg::GoFailed) + a[1] + ":" + a[2]);
        return false;
    }
    // \go truncates the routine list to 0; \jmp keeps it. Both truncate the current routine's
    // blocks to 0.
    if (!keepRoutines) thread_.TruncateTo(0);
    CurrentRoutine().TruncateTo(0);
    return true;
}

bool TZanScript::Call(const TArguments& a, bool keepResults)
{
    TScriptBlockBase caller;
    // Taken before the jump, so the Call record points back to the caller.
    RecordPosition(caller);
    const std::string label = LabelArgument(a[1]);
    const std::string file = FileArgument(a[2]);
    if (!reader_.LoadAndJump(file, label)) {
        Report(std::string(msg::SubFailed) + a[1] + ":" + a[2]);
        return false;
    }
    // The count before the new routine is added: the callee's locals live at this level, while
    // arguments are evaluated at level - 1, the caller's.
    const int level = thread_.Count();
    TValue& locals = calc_.LocalStore();
    locals.ClearAboveLevel(level - 1);
    DeclareParameterVariables(locals, level);
    const int countIndex = locals.FindVariable("ParamCount", level);
    const int intIndex = locals.FindVariable("ParamInt", level);
    const int strIndex = locals.FindVariable("ParamStr", level);
    int32_t count = 0;
    const bool reporting = calc_.ReportErrors();
    calc_.SetReportErrors(false);
    // Up to 16 arguments, a[3] to a[18], fill elements 0 to 15 of ParamInt and ParamStr. With "5",
    // "" and "x", elements 0 and 2 are written and ParamCount is 3.
    for (int i = 1; i <= 16 && i + 2 < static_cast<int>(a.size()); ++i) {
        const std::string text(TrimSpaces(a[static_cast<size_t>(i + 2)]));
        if (text.empty()) continue;
        TReturnValue value = calc_.Evaluate(text, level - 1);
        // An argument that doesn't evaluate is kept as its raw text, with its number from
        // ScriptTextToInt.
        if (value.IsInvalid()) value = TReturnValue::String(text, ScriptTextToInt(text));
        TSubscripts at;
        at.I1 = i - 1;
        locals.WriteElement(intIndex, at, true, TReturnValue::IntegerText(value.Number));
        locals.WriteElement(strIndex, at, true, TReturnValue::String(value.Text));
        count = i;
    }
    calc_.SetReportErrors(reporting);
    locals.WriteElement(countIndex, {}, true, TReturnValue::IntegerText(count));
    TScriptRoutine& routine = thread_.AddNew();
    // Block 0 of the new routine is the Call record that ReturnTo reads and that End refuses to
    // close.
    TScriptBlock& record = routine.AddNew();
    record.File = caller.File;
    record.Label = caller.Label;
    record.LineOffset = caller.LineOffset;
    record.Column = caller.Column;
    record.BlockState = S(TBlockState::Call);
    // \subr saves the Result variables in the routine so ReturnTo can restore them.
    if (keepResults) {
        routine.TakeResultSnapshot();
        TakeResults(*routine.SavedResults);
    }
    return true;
}

void TZanScript::Return(const TArguments& a)
{
    const std::string label = a[1].empty() ? std::string() : LabelArgument(a[1]);
    // With no label the innermost routine returns; index 0 is the routine that holds no call, so
    // below 1 there is nothing to return from.
    const int index = label.empty() ? thread_.Count() - 1 : thread_.FindRoutineByCallLabel(label);
    if (index < 1) {
        Report(std::string(msg::RetUnpaired) + label);
        return;
    }
    ReturnTo(index);
}

void TZanScript::ReturnTo(int routineIndex)
{
    TScriptRoutine* routine = thread_.Item(routineIndex);
    if (!routine || routineIndex < 1) return;
    if (const TScriptBlock* record = routine->Item(0)) {
        // The caller's file is reloaded only if a file name was recorded.
        if (!record->File.empty()) reader_.LoadScript(record->File, false);
        reader_.JumpToLabel(record->Label, record->LineOffset, record->Column);
    }
    if (routine->HasSavedResults && routine->SavedResults) RestoreResults(*routine->SavedResults);
    thread_.TruncateTo(routineIndex - 1);
    DropLocalsAbove(thread_.Count());
}

void TZanScript::TakeResults(TScriptBlockBaseResult& r)
{
    TValue& store = calc_.GameStore();
    const auto read = [&](std::string_view name, int element) {
        TReturnValue value;
        // Level 0 is read; a missing variable leaves the default value.
        const int index = store.FindVariable(name, 0);
        TSubscripts at;
        at.I1 = element;
        if (index >= 0) store.ReadElement(index, at, true, value);
        return value;
    };
    for (int i = 0; i < 16; ++i) {
        r.ResultInt[static_cast<size_t>(i)] = read("ResultInt", i).Number;
        r.ResultStr[static_cast<size_t>(i)] = read("ResultStr", i).Text;
        r.ResultObj[static_cast<size_t>(i)] = read("ResultObj", i).Text;
    }
    r.ResultBtnObj = read("ResultBtnObj", 0).Text;
    for (int i = 0; i < 4; ++i) {
        r.ResultBtnInt[static_cast<size_t>(i)] = read("ResultBtnInt", i).Number;
        r.ResultBtnStr[static_cast<size_t>(i)] = read("ResultBtnStr", i).Text;
    }
    r.ResultClkInt = read("ResultClkInt", 0).Number;
    r.ResultStopInt = read("ResultStopInt", 0).Number;
}

void TZanScript::RestoreResults(const TScriptBlockBaseResult& r)
{
    TValue& store = calc_.GameStore();
    for (int i = 0; i < 16; ++i) {
        store.SetInteger("ResultInt", i, r.ResultInt[static_cast<size_t>(i)]);
        store.SetString("ResultStr", i, r.ResultStr[static_cast<size_t>(i)]);
        store.SetObject("ResultObj", i, r.ResultObj[static_cast<size_t>(i)]);
    }
    // ResultBtnObj is written only if the variable exists; the other Result variables are written
    // without that check.
    if (store.FindVariable("ResultBtnObj", 0) >= 0)
        store.SetObject("ResultBtnObj", 0, r.ResultBtnObj);
    for (int i = 0; i < 4; ++i) {
        store.SetInteger("ResultBtnInt", i, r.ResultBtnInt[static_cast<size_t>(i)]);
        store.SetString("ResultBtnStr", i, r.ResultBtnStr[static_cast<size_t>(i)]);
    }
    store.SetInteger("ResultClkInt", 0, r.ResultClkInt);
    store.SetInteger("ResultStopInt", 0, r.ResultStopInt);
}

} // namespace tsukimi

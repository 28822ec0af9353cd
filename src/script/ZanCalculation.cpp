/*
 * Evaluates script expressions and reads, writes and declares variables across three stores,
 * searched local, then game, then system, so a local name shadows the others. Text is parsed once
 * into cached Operands and compiled into cached Programs of postfix Steps. Programs made only of
 * integer literals and plain variables also get integer steps that run without building texts.
 * Operand look-ups are memoized per bind epoch, which Rebind bumps when the stores, their
 * generations or the context change. Nested evaluations, such as subscript expressions, raise
 * nesting_; this picks a separate operand stack and keeps programs in use from being evicted.
 */
#include "script/ZanCalculation.h"

#include "data/TextHelpers.h"
#include "script/IntegerOperators.h"
#include "script/PredefinedVariables.h"
#include "script/ScriptMessages.h"
#include "script/ScriptText.h"

#include <algorithm>

namespace tsukimi {

using namespace integer_ops;

namespace {

// When a cache reaches its cap it is emptied whole rather than trimmed; holders of shared pointers
// keep their entries alive.
constexpr size_t MaxCachedOperands = 8192;
constexpr size_t MaxCachedPrograms = 4096;
// A reference is cut to this many bytes after its sign, before its name and brackets are split.
constexpr size_t MaxReferenceBytes = 255;

} // namespace

TZanCalculation::TZanCalculation(TObjectCallbacks* callbacks, TScriptErrorReport report,
                                 TScriptSettings settings)
    : system_(callbacks, report), game_(callbacks, report), local_(callbacks, report),
      report_(std::move(report)), settings_(settings)
{}

TZanCalculation::~TZanCalculation()
{
    // Local variables belong to the newest call levels: freed first.
    local_.ClearStore();
    game_.ClearStore();
    system_.ClearStore();
}

// Any number other than StoreSystem or StoreGame selects the local store.
TValue& TZanCalculation::Store(int number)
{
    switch (number) {
    case StoreSystem:
        return SystemStore();
    case StoreGame:
        return GameStore();
    default:
        return LocalStore();
    }
}

// Replaces the store used for system variables; ClearCaches runs so that no bound look-up keeps
// pointing into the previous store.
void TZanCalculation::SetSystemStoreOverride(TValue* store)
{
    systemOverride_ = store;
    ClearCaches();
}

void TZanCalculation::SetGameStoreOverride(TValue* store)
{
    gameOverride_ = store;
    ClearCaches();
}

void TZanCalculation::SetLocalStoreOverride(TValue* store)
{
    localOverride_ = store;
    ClearCaches();
}

// Each owned store gets a copy before report_ takes the moved original, so the move must stay
// last.
void TZanCalculation::SetErrorReport(TScriptErrorReport report)
{
    system_.SetErrorReport(report);
    game_.SetErrorReport(report);
    local_.SetErrorReport(report);
    report_ = std::move(report);
}

// Goes through SystemStore, GameStore and LocalStore, while SetErrorReport sets the owned members
// directly.
void TZanCalculation::SetReportErrors(bool on)
{
    reportErrors_ = on;
    SystemStore().SetReportErrors(on);
    GameStore().SetReportErrors(on);
    LocalStore().SetReportErrors(on);
}

// The system store is left as is; the game store is emptied and then refilled, so the predefined
// variables exist again after every reset.
void TZanCalculation::ResetVariables()
{
    LocalStore().ClearStore();
    GameStore().ClearStore();
    DeclarePredefinedVariables(GameStore());
}

void TZanCalculation::ClearCaches()
{
    bindKey_ = {}; // the stores in use may have changed
    // Programs keep shared pointers to their operands, so clearing this map frees no operand that
    // a program still uses.
    operands_.clear();
    if (nesting_ == 0) programs_.clear(); // programs in use stay
}

void TZanCalculation::Report(std::string_view head, std::string_view tail) const
{
    // Messages are dropped when reporting is off or no callback was given; otherwise head and tail
    // are joined into one string.
    if (!reportErrors_ || !report_) return;
    std::string message(head);
    message += tail;
    report_(message);
}

// --- Parsing and caches

std::shared_ptr<TZanCalculation::Operand> TZanCalculation::OperandFor(std::string_view text)
{
    // Parses a reference once and caches it by its full text. The result holds the sign, the
    // lower-cased name used for look-ups, and the bracket content, classified as a short number, a
    // single token or a comma list of up to four expressions. Literal detection looks at the whole
    // text.
    if (const auto it = operands_.find(text); it != operands_.end()) return it->second;
    // Hitting the cap empties the whole map; the new operand then starts a fresh cache.
    if (operands_.size() >= MaxCachedOperands) operands_.clear();
    auto operand = std::make_shared<Operand>();
    operand->text = text;
    if (!text.empty() && text[0] == '"') {
        operand->literal = Literal::String;
        operand->stringText = InnerGroup(text);
        // A string literal also carries the number its text converts to, so it can serve where a
        // number is read.
        operand->number = ScriptTextToInt(operand->stringText);
    } else if (const auto number = IntegerLiteral(text)) {
        operand->literal = Literal::Integer;
        operand->number = *number;
    }
    std::string_view rest = text;
    // The sign is stripped from the name but kept in sign; ResolveInto applies '-' and '^' to
    // integer values only.
    if (!rest.empty() && (rest[0] == '+' || rest[0] == '-' || rest[0] == '^')) {
        operand->sign = rest[0];
        rest.remove_prefix(1);
    }
    rest = rest.substr(0, MaxReferenceBytes);
    if (!rest.empty() && rest.back() == ']') {
        operand->name = HeadBeforeGroup(rest, settings_.OldStringWordEnable);
        const std::string_view content = InnerGroup(rest);
        // Content of three or more bytes becomes pieces even without a comma: "a[100]" gives one
        // piece "100", while "a[12]" is a Number and "a[i]" a Token. Only pieces are evaluated as
        // full expressions.
        if (content.size() > 2) {
            operand->subscripts = Subscripts::Pieces;
            operand->pieces = SplitArguments(content, ',', 0, settings_.OldStringWordEnable);
            // Pieces beyond the fourth are dropped, since there are four subscript slots.
            if (operand->pieces.size() > 4) operand->pieces.resize(4);
        } else if (!content.empty() &&
                   ((content[0] >= '0' && content[0] <= '9') || content[0] == '$')) {
            operand->subscripts = Subscripts::Number;
            operand->shortToken = content;
        } else {
            operand->subscripts = Subscripts::Token;
            operand->shortToken = content;
        }
    } else {
        // Without a closing bracket, the whole rest after the sign is the name.
        operand->name = rest;
    }
    operand->lowerName = LowerText(operand->name);
    operands_.emplace(operand->text, operand);
    return operand;
}

TZanCalculation::Program& TZanCalculation::ProgramFor(std::string_view expression)
{
    // The reference points into the cache; SharedProgramFor evicts only at the outermost level, so
    // it stays valid while nested evaluations run.
    return *SharedProgramFor(expression);
}

std::shared_ptr<TZanCalculation::Program> TZanCalculation::SharedProgramFor(std::string_view expression)
{
    // EvaluateWith has already raised nesting_ through its Nest guard, so the outermost evaluation
    // arrives here with nesting_ equal to 1, which the eviction test below allows.
    if (const auto it = programs_.find(expression); it != programs_.end()) return it->second;
    // Only the outermost evaluation may drop programs: nested ones run while
    // their callers' programs are in use.
    if (programs_.size() >= MaxCachedPrograms && nesting_ <= 1) programs_.clear();
    auto program = std::make_shared<Program>();
    program->compiled = TExpressionCompiler::Compile(expression);
    // keep stores each operand's shared pointer in the program, so the raw pointers in steps,
    // single and actionOperands stay valid after the operand cache is cleared.
    const auto keep = [&](std::string_view text) {
        program->operands.push_back(OperandFor(text));
        return program->operands.back().get();
    };
    // A single operand needs no postfix steps or actions; EvaluateWith resolves it directly.
    if (program->compiled.Single) {
        program->single = keep(program->compiled.Operand);
    } else {
        const TCompiledExpression& compiled = program->compiled;
        for (size_t i = 0; i < compiled.PostfixCount(); ++i) {
            const std::string_view token = compiled.Postfix(i);
            // An empty postfix token becomes op 1, which Run skips. An operator token's second
            // character is its op code. Anything else is an operand step with op 0.
            if (token.empty()) {
                program->steps.push_back({1, nullptr});
            } else if (TExpressionCompiler::IsOperatorToken(token)) {
                program->steps.push_back({token[1], nullptr});
            } else {
                program->steps.push_back({0, keep(token)});
            }
        }
        // actionOperands stays index-aligned with compiled.Actions: actions that are not
        // increments get a null entry.
        for (const TExpressionAction& action : program->compiled.Actions) {
            const bool increment = action.What == TExpressionAction::Kind::Increment;
            program->actionOperands.push_back(increment ? keep(action.Reference) : nullptr);
        }
        PrepareIntegers(*program);
        program->hasActions = !program->compiled.Actions.empty();
        // True only when there is at least one action and every action is an increment. Two
        // increments give two entries in increments; a single other action leaves increments
        // empty.
        program->plainIncrements =
            program->hasActions &&
            std::all_of(program->actionOperands.begin(), program->actionOperands.end(),
                        [](const Operand* operand) { return operand != nullptr; });
        for (size_t i = 0; program->plainIncrements && i < program->actionOperands.size(); ++i)
            program->increments.push_back(
                {program->actionOperands[i], program->compiled.Actions[i].Delta});
    }
    programs_.emplace(std::string(expression), program);
    return program;
}

// Records which stores are in use, their generations and the context, then bumps the epoch so
// every operand's bound look-up becomes stale at once.
void TZanCalculation::Rebind(int context)
{
    const TValue* stores[3] = {&LocalStore(), &GameStore(), &SystemStore()};
    BindKey& key = bindKey_;
    for (int i = 0; i < 3; ++i) {
        key.stores[i] = stores[i];
        key.generations[i] = stores[i]->Generation();
    }
    key.context = context;
    ++bindEpoch_;
}

// Returns the operand's bound result when it was filled in the current epoch for the bound
// context; otherwise it searches the stores. A result for another context is returned but not
// stored, since the bound fields describe only bindKey_.context.
[[gnu::noinline]] TZanCalculation::Found TZanCalculation::Lookup(Operand& operand, int context)
{
    const bool bound = bindKey_.context == context;
    if (operand.boundEpoch == bindEpoch_ && bound)
        return {operand.boundStore, operand.boundIndex, operand.boundLevel};
    const Found found = LookupStores(operand, context);
    // Only a look-up for the bound context is kept: Bound trusts it.
    if (!bound) return found;
    operand.boundEpoch = bindEpoch_;
    operand.boundStore = found.store;
    operand.boundIndex = found.index;
    operand.boundLevel = found.level;
    // Direct integer slots are cached only for unsubscripted variables; IncrementOperand uses them
    // only when both are non-null.
    const bool plain = found.store && operand.subscripts == Subscripts::None;
    operand.readSlot = plain ? found.store->IntegerSlot(found.index, VariableReadable) : nullptr;
    operand.writeSlot = plain ? found.store->IntegerSlot(found.index, VariableWritable) : nullptr;
    return found;
}

// Local is searched at the context level, game and system at level 0, and the first hit wins. Each
// store has its own slot memo, redone only when the store pointer, its generation or the level
// changes. A miss, a negative index, is memoized too.
TZanCalculation::Found TZanCalculation::LookupStores(Operand& operand, int context)
{
    TValue* stores[3] = {&LocalStore(), &GameStore(), &SystemStore()};
    for (int i = 0; i < 3; ++i) {
        const int level = i == 0 ? context : 0;
        LookupSlot& slot = operand.slots[i];
        if (slot.store != stores[i] || slot.generation != stores[i]->Generation() ||
            slot.level != level) {
            slot.store = stores[i];
            slot.generation = stores[i]->Generation();
            slot.level = level;
            slot.index = stores[i]->FindVariableLower(operand.lowerName, level);
        }
        if (slot.index >= 0) return {stores[i], slot.index, level};
    }
    // An empty Found; its null store is what callers report as undefined.
    return {};
}

// Turns an operand's bracket content into up to four indexes; slots that are not set keep
// TSubscripts' defaults.
TSubscripts TZanCalculation::EvaluateSubscripts(const Operand& operand, int context)
{
    TSubscripts at;
    switch (operand.subscripts) {
    case Subscripts::None:
        break;
    case Subscripts::Number:
        // A number that fails to parse becomes index 0.
        at.I1 = ParseScriptInt32(operand.shortToken).value_or(0);
        break;
    case Subscripts::Token: {
        const TReturnValue value = ResolveToken(operand.shortToken, context);
        if (value.IsInteger()) {
            at.I1 = value.Number;
        } else {
            // A token that does not resolve to an integer leaves I1 at its default and reports a
            // syntax error.
            Report(script_messages::SyntaxError, operand.shortToken);
        }
        break;
    }
    case Subscripts::Pieces: {
        int32_t* targets[4] = {&at.I1, &at.I2, &at.I3, &at.I4};
        const size_t count = operand.pieces.size();
        // Pieces fill the slots in reverse and are each evaluated as a nested expression. For
        // a[1,2], "1" goes to I2 and "2" to I1; a single piece lands in I1.
        for (size_t i = 0; i < count; ++i) {
            *targets[count - 1 - i] = Evaluate(operand.pieces[i], context).Number;
        }
        break;
    }
    }
    return at;
}

// --- Operands

TReturnValue TZanCalculation::ResolveOperand(Operand& operand, int context)
{
    TReturnValue value;
    ResolveInto(operand, context, value);
    return value;
}

// Literals ignore the sign and any subscripts. An integer literal keeps its text as written, a
// string literal its inner text. When ReadElement fails, value is left as ReadElement left it.
void TZanCalculation::ResolveInto(Operand& operand, int context, TReturnValue& value, bool withText)
{
    ++resolutions_;
    if (operand.literal != Literal::None) {
        const bool text = operand.literal == Literal::String;
        value.Kind = text ? TValueKind::String : TValueKind::Integer;
        value.Number = operand.number;
        value.Text.assign(text ? operand.stringText : operand.text);
        return;
    }
    const Found found = Lookup(operand, context);
    if (!found.store) {
        Report(script_messages::UndefinedVariable, operand.text);
        value.MakeInvalid();
        return;
    }
    const TSubscripts at = SubscriptsOf(operand, context);
    if (!found.store->ReadElement(found.index, at, false, value, withText)) return;
    // '-' negates and '^' complements on the unsigned bits, where wrap-around is defined, and Wrap
    // converts back. String values are returned unchanged whatever the sign.
    if (value.IsInteger() && (operand.sign == '-' || operand.sign == '^')) {
        value.Number = Wrap(operand.sign == '-' ? 0u - Bits(value.Number) : ~Bits(value.Number));
        if (withText) AssignIntText(value.Text, value.Number);
    }
}

// assignments_ counts only successful writes.
bool TZanCalculation::AssignOperand(Operand& operand, int context, const TReturnValue& value)
{
    const Found found = Lookup(operand, context);
    if (!found.store) {
        Report(script_messages::UndefinedVariable, operand.text);
        return false;
    }
    const TSubscripts at = SubscriptsOf(operand, context);
    if (!found.store->WriteElement(found.index, at, false, value)) return false;
    ++assignments_;
    return true;
}

// Works like AssignOperand, but takes a stack entry whose integer text may still be pending.
bool TZanCalculation::AssignEntry(Operand& operand, int context, StackEntry& entry)
{
    const Found found = Lookup(operand, context);
    if (!found.store) {
        Report(script_messages::UndefinedVariable, operand.text);
        return false;
    }
    // Only an integer element can take an integer without its text.
    if (found.store->Variable(found.index).Array->ElementType() != ElementInteger) MakeText(entry);
    const TSubscripts at = SubscriptsOf(operand, context);
    if (!found.store->WriteElement(found.index, at, false, entry.value)) return false;
    ++assignments_;
    return true;
}

bool TZanCalculation::IncrementOperand(Operand& operand, int delta, int context)
{
    // Fast path: with the context bound and both integer slots cached, the increment is done in
    // place, with no look-up or element read.
    if (bindKey_.context == context && Bound(operand).readSlot && operand.writeSlot) {
        *operand.writeSlot = Wrap(Bits(*operand.writeSlot) + static_cast<uint32_t>(delta));
        return true;
    }
    const Found found = Lookup(operand, context);
    if (!found.store) {
        Report(script_messages::UndefinedVariable, operand.text);
        return false;
    }
    const TSubscripts at = SubscriptsOf(operand, context);
    TReturnValue value;
    // An integer element takes the number only; a string keeps its text.
    if (!found.store->ReadElement(found.index, at, false, value, false)) return false;
    // The delta is cast to unsigned, so a negative one subtracts: delta -1 adds 0xFFFFFFFF, the
    // same as subtracting 1 modulo 2^32.
    value.Number = Wrap(Bits(value.Number) + static_cast<uint32_t>(delta));
    return found.store->WriteElement(found.index, at, false, value);
}

// Bind comes first so Lookup can use the binding for this context. The local shared pointer keeps
// the operand alive if a nested subscript evaluation clears the operand cache.
TReturnValue TZanCalculation::ResolveToken(std::string_view text, int context)
{
    Bind(context);
    const auto operand = OperandFor(text);
    return ResolveOperand(*operand, context);
}

TReturnValue TZanCalculation::ResolveValue(TReturnValue value, int context)
{
    // Only Token values name a variable; every other kind is returned as it is.
    if (value.Kind != TValueKind::Token) return value;
    return ResolveToken(value.Text, context);
}

bool TZanCalculation::Assign(std::string_view reference, int context, const TReturnValue& value)
{
    Bind(context);
    const auto operand = OperandFor(reference);
    return AssignOperand(*operand, context, value);
}

bool TZanCalculation::AssignInteger(std::string_view reference, int context, int32_t number)
{
    return Assign(reference, context, TReturnValue::IntegerText(number));
}

bool TZanCalculation::IncrementVariable(std::string_view reference, int delta, int context)
{
    Bind(context);
    const auto operand = OperandFor(reference);
    return IncrementOperand(*operand, delta, context);
}

// namesOnly skips subscript evaluation, which can run expressions and report errors; the name and
// sign come from the cached operand.
TValueAdr TZanCalculation::ParseReference(std::string_view text, bool namesOnly, int context)
{
    const auto operand = OperandFor(text);
    TValueAdr adr;
    adr.Name = operand->name;
    adr.Sign = operand->sign;
    if (!namesOnly) adr.Index = EvaluateSubscripts(*operand, context);
    return adr;
}

// Uses the same search order as LookupStores, but uncached and returning a store number; local
// names are searched at the context level.
TReferenceHit TZanCalculation::FindReference(std::string_view name, int context)
{
    const std::string lower = LowerText(name);
    if (const int i = LocalStore().FindVariableLower(lower, context); i >= 0)
        return {StoreLocal, i};
    if (const int i = GameStore().FindVariableLower(lower, 0); i >= 0) return {StoreGame, i};
    if (const int i = SystemStore().FindVariableLower(lower, 0); i >= 0) return {StoreSystem, i};
    return {};
}

// --- Programs on integers

namespace {

} // namespace

// Checks whether a program can run on bare integers. A symbolic stack tracks which entries are
// still variables; operands must be integer literals or unsubscripted variables, and operators
// must be integer operators or a final assignment 'h'. On success, integerSteps holds the steps
// without the assignment target and the 'h'.
void TZanCalculation::PrepareIntegers(Program& program)
{
    program.integersOnly = false;
    const std::vector<Step>& steps = program.steps;
    // The 64-step cap bounds the stack depth, which never exceeds the step count; RunIntegerSteps'
    // 64-entry array relies on it.
    if (steps.empty() || steps.size() > 64) return;
    // The operands on the stack; null for operator results.
    std::vector<Operand*> stack;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        if (step.op == 0) {
            const Operand& operand = *step.operand;
            const bool number = operand.literal == Literal::Integer;
            const bool plain = operand.literal == Literal::None &&
                               operand.subscripts == Subscripts::None;
            if (!number && !plain) return;
            stack.push_back(step.operand);
            continue;
        }
        // Any other operator, or one with fewer than two stack entries, leaves integersOnly false.
        if ((!IsIntegerOperator(step.op) && step.op != 'h') || stack.size() < 2) return;
        if (step.op == 'h') {
            // The only assignment, last, to a variable written as its left
            // operand, which is then the first step.
            Operand* target = stack[stack.size() - 2];
            // For "x = a + 1" the postfix is x a 1 + h. At h the stack holds x and a computed
            // result, and x is the first step, so x becomes integerTarget.
            if (i + 1 != steps.size() || stack.size() != 2 || !target ||
                target->literal != Literal::None || steps[0].operand != target)
                return;
            program.integerTarget = target;
        }
        // The right entry is popped and the left slot is marked as a computed result, so a later
        // assignment cannot target it.
        stack.pop_back();
        stack.back() = nullptr;
    }
    if (stack.size() != 1) return;
    // A lone operand: a variable only (a literal keeps its text as written).
    if (steps.size() == 1 && steps[0].operand->literal != Literal::None) return;
    if (steps.size() > 1 && steps.back().op == 0) return;
    // With a target, the first step (the target) and the last ('h') are left out, so integerSteps
    // computes only the right-hand side.
    const size_t first = program.integerTarget ? 1 : 0;
    const size_t last = program.integerTarget ? steps.size() - 1 : steps.size();
    for (size_t i = first; i < last; ++i) {
        IntegerStep step;
        step.op = steps[i].op;
        step.operand = steps[i].operand;
        if (step.operand && step.operand->literal == Literal::Integer) {
            step.literal = true;
            step.number = step.operand->number;
        }
        program.integerSteps.push_back(step);
    }
    const std::vector<IntegerStep>& kept = program.integerSteps;
    // Two shapes get shortcuts. One step, as in "a" or "x = a", gives integerOperands 1. Operand,
    // operand, operator, as in "a + 1", gives 2, with integerOp taken from the third step.
    if (kept.size() == 1) {
        program.integerOperands = 1;
    } else if (kept.size() == 3 && kept[0].op == 0 && kept[1].op == 0) {
        program.integerOperands = 2;
        program.integerOp = kept[2].op;
    }
    program.integersOnly = true;
}

// Runs integerSteps on a fixed stack: an operand is pushed through IntegerOperand, and an operator
// combines the top two entries into the lower slot. Returns false as soon as an operand cannot be
// read, leaving value untouched.
[[gnu::noinline]] bool TZanCalculation::RunIntegerSteps(const Program& program, int32_t& value)
{
    int32_t stack[64];
    size_t top = 0;
    for (const IntegerStep& step : program.integerSteps) {
        if (step.op != 0) {
            --top;
            stack[top - 1] = Result(step.op, stack[top - 1], stack[top]);
        } else if (!IntegerOperand(step, stack[top++])) {
            return false;
        }
    }
    // PrepareIntegers ensured that exactly one entry remains, so the result is at the bottom.
    value = stack[0];
    return true;
}

// --- Evaluation

TReturnValue TZanCalculation::Evaluate(std::string_view expression, int context)
{
    return EvaluateWith(expression, context, nullptr);
}

TReturnValue TZanCalculation::Evaluate(std::string_view expression, int context,
                                       std::shared_ptr<void>& compiled)
{
    return EvaluateWith(expression, context, &compiled);
}

// Works like Evaluate with a handle, but integer results get no text.
TReturnValue TZanCalculation::EvaluateNumber(std::string_view expression, int context,
                                             std::shared_ptr<void>& compiled)
{
    return EvaluateWith(expression, context, &compiled, false);
}

// Only the kind and number reach the caller; the text is never built.
[[gnu::noinline]] TValueKind TZanCalculation::EvaluateKind(std::string_view expression, int context,
                                         std::shared_ptr<void>& compiled, int32_t& number)
{
    const TReturnValue value = EvaluateWith(expression, context, &compiled, false);
    number = value.Number;
    return value.Kind;
}

// Raises nesting_ itself because Run picks its stack by depth. The run gets a stack one level
// deeper instead of the current level's, which Run clears. At nesting zero this also gives Run the
// depth of at least 1 it needs.
[[gnu::noinline]] TValueKind TZanCalculation::RunKind(const Program& program, int context, int32_t& number)
{
    ++nesting_;
    const TReturnValue value = Run(program, context, false);
    --nesting_;
    number = value.Number;
    return value.Kind;
}

// Raises nesting_ so that evaluations the actions trigger, such as subscripts, count as nested and
// cannot evict programs in use.
[[gnu::noinline]] void TZanCalculation::RunActionsNested(const Program& program, int context)
{
    ++nesting_;
    RunActions(program, context);
    --nesting_;
}

// Increments run in their compiled order; any other action kind is reported as an unclosed bracket
// and skipped.
void TZanCalculation::RunActions(const Program& program, int context)
{
    for (size_t i = 0; i < program.compiled.Actions.size(); ++i) {
        const TExpressionAction& action = program.compiled.Actions[i];
        if (action.What == TExpressionAction::Kind::Increment) {
            IncrementOperand(*program.actionOperands[i], action.Delta, context);
        } else {
            Report(script_messages::UnclosedBracket);
        }
    }
}

TReturnValue TZanCalculation::EvaluateWith(std::string_view expression, int context,
                                           std::shared_ptr<void>* compiled, bool withText)
{
    // An empty expression gives 0 without any report, before nesting is checked.
    if (expression.empty()) return TReturnValue::Integer(0);
    // assigned_ records whether any assignment happened during one outermost evaluation, so only
    // the outermost call resets it.
    if (nesting_ == 0) assigned_ = false;
    // The depth check comes before Nest, so a refused call leaves nesting_ unchanged.
    if (nesting_ >= MaxNesting) {
        Report(script_messages::WrongExpression);
        return TReturnValue::Invalid();
    }
    // Nest keeps nesting_ raised for the whole call and lowers it on every return path.
    struct Nest
    {
        int& depth;
        explicit Nest(int& d) : depth(d) { ++depth; }
        ~Nest() { --depth; }
    } nest(nesting_);
    Bind(context);

    Program* found = nullptr;
    // A caller's handle keeps its program alive and skips the map search on later calls, even
    // after the cache evicts it; the void pointer is taken to hold a Program.
    if (compiled) {
        if (!*compiled) *compiled = SharedProgramFor(expression);
        found = static_cast<Program*>(compiled->get());
    } else {
        found = &ProgramFor(expression);
    }
    const Program& program = *found;
    // A lone operand is resolved directly, so its sign applies and no actions run. An invalid
    // value is also reported with the whole expression text.
    if (program.single) {
        TReturnValue value;
        ResolveInto(*program.single, context, value, withText);
        if (value.IsInvalid()) Report(script_messages::UndefinedVariable, expression);
        return value;
    }
    // Actions run before the value is computed and before the TooDeep check, so they take effect
    // even when the expression is then refused.
    RunActions(program, context);
    if (program.compiled.TooDeep) {
        Report(script_messages::WrongExpression);
        return TReturnValue::Invalid();
    }
    // When RunIntegers fails, the general Run below evaluates the same program.
    if (program.integersOnly) {
        int32_t number = 0;
        if (RunIntegers(program, number)) {
            TReturnValue result;
            result.Kind = TValueKind::Integer;
            result.Number = number;
            if (withText) AssignIntText(result.Text, number);
            return result;
        }
    }
    return Run(program, context, withText);
}

TReturnValue TZanCalculation::Run(const Program& program, int context, bool withText)
{
    // Each nesting level has its own stack, so a nested evaluation cannot clobber its caller's
    // entries. Stacks are held by unique_ptr, so growing stacks_ leaves the outer levels' vectors,
    // and the reference an outer Run holds, in place. Every caller here raises nesting_ first, so
    // depth is at least 1.
    const auto depth = static_cast<size_t>(nesting_);
    while (stacks_.size() < depth)
        stacks_.push_back(std::make_unique<std::vector<StackEntry>>());
    std::vector<StackEntry>& stack = *stacks_[depth - 1];
    stack.clear();
    // Operators work in place: the left operand's slot takes the result.
    bool failed = false;
    for (const Step& step : program.steps) {
        // Op 1 steps come from empty postfix tokens and do nothing.
        if (step.op == 1) continue;
        if (step.op == 0) {
            StackEntry& entry = stack.emplace_back();
            // Operands are pushed unresolved, as Tokens, so Apply can treat the left side of an
            // assignment as a variable rather than as its value.
            entry.value.Kind = TValueKind::Token;
            entry.operand = step.operand;
            continue;
        }
        if (stack.size() < 2) {
            // The missing left operand is invalid; the right one is still
            // resolved first, as an operator always does.
            if (!stack.empty()) Resolve(stack.back(), context);
            failed = true;
            break;
        }
        StackEntry& right = stack.back();
        StackEntry& left = stack[stack.size() - 2];
        if (!Apply(step.op, left, right, context)) {
            failed = true;
            break;
        }
        stack.pop_back();
    }
    // Leftover entries mean missing operators; both cases give one report and an invalid result.
    if (failed || stack.size() != 1) {
        stack.clear();
        Report(script_messages::WrongExpression);
        return TReturnValue::Invalid();
    }
    StackEntry& last = stack.back();
    Resolve(last, context);
    // Integers get texts only on request; any other kind always has its text made.
    if (withText || !last.value.IsInteger()) MakeText(last);
    TReturnValue value = std::move(last.value);
    stack.clear();
    if (value.IsInvalid()) Report(script_messages::CalculationError);
    return value;
}

// Operands of the stack are read without their integer texts: most are only
// numbers to an operator. MakeText fills the text where it is used.
void TZanCalculation::Resolve(StackEntry& entry, int context)
{
    // Resolves at most once: after the first call the entry is no longer a Token.
    if (entry.value.Kind != TValueKind::Token || !entry.operand) return;
    const Operand& operand = *entry.operand;
    if (operand.literal == Literal::Integer) {
        // An integer literal's text is as written ("$FF"), taken when used.
        ++resolutions_;
        entry.value.Kind = TValueKind::Integer;
        entry.value.Number = operand.number;
        entry.textStale = true;
        // pendingText points into the operand, which the program keeps alive while its entries are
        // in use.
        entry.pendingText = &operand.text;
        return;
    }
    const bool variable = operand.literal == Literal::None;
    // Variables are read without their integer text, which is marked stale so MakeText can fill it
    // when an operator or the result needs it.
    ResolveInto(*entry.operand, context, entry.value, !variable);
    entry.textStale = variable && entry.value.IsInteger();
}

void TZanCalculation::MakeText(StackEntry& entry)
{
    // A pending spelling is used in preference to formatting Number.
    if (!entry.textStale) return;
    if (entry.pendingText)
        entry.value.Text.assign(*entry.pendingText);
    else if (entry.value.IsInteger())
        AssignIntText(entry.value.Text, entry.value.Number);
    entry.textStale = false;
    entry.pendingText = nullptr;
}

bool TZanCalculation::Apply(char code, StackEntry& left, StackEntry& right, int context)
{
    // The left side of 'h' stays a Token so the assignment can find the variable.
    if (code != 'h') Resolve(left, context);
    Resolve(right, context);
    TReturnValue& a = left.value;
    const TReturnValue& b = right.value;
    if (a.IsInvalid() || b.IsInvalid()) {
        a.MakeInvalid();
        return false;
    }
    const bool integers = a.IsInteger() && b.IsInteger();
    // Texts take part in every operation with a string, and in assignment.
    if (!integers && code != 'h') {
        MakeText(left);
        MakeText(right);
    }
    // arithmetic always sets the kind to Integer, even for a string left operand, whose text is
    // kept.
    const auto arithmetic = [&](uint32_t result) {
        a.Number = Wrap(result);
        // An integer result gets its text when it is used; a string keeps
        // the text it has.
        if (integers) {
            left.textStale = true;
            left.pendingText = nullptr;
        }
        a.Kind = TValueKind::Integer;
        return true;
    };
    // truth sets the number and the text together, so the result needs no later text.
    const auto truth = [&](bool result) {
        a.Kind = TValueKind::Integer;
        a.Number = result ? 1 : 0;
        a.Text.assign(result ? "1" : "0");
        left.textStale = false;
        left.pendingText = nullptr;
        return true;
    };
    // joined keeps the left operand's kind: with one string operand the number is the combined
    // value and the texts are concatenated.
    const auto joined = [&](uint32_t result) {
        a.Number = Wrap(result);
        if (integers) {
            left.textStale = true;
            left.pendingText = nullptr;
        } else {
            a.Text += b.Text; // the left operand's kind stays
        }
        return true;
    };
    // Arithmetic works on the unsigned bits so overflow wraps: 0x7FFFFFFF plus 1 gives the bits
    // 0x80000000.
    const uint32_t x = Bits(a.Number), y = Bits(b.Number);
    switch (code) {
    // Two operands of the same non-integer kind have their texts concatenated and their numbers
    // left alone; mixed kinds go through joined.
    case '8':
        if (!integers && a.Kind == b.Kind) {
            a.Text += b.Text;
            return true;
        }
        return joined(x + y);
    case 'e':
        if (!integers && a.Kind == b.Kind) {
            a.Text += b.Text;
            return true;
        }
        return joined(x & y);
    case '9':
        return arithmetic(x - y);
    case 'a':
        return arithmetic(x * y);
    case 'd':
        return arithmetic(x | y);
    case 'f':
        return arithmetic(x ^ y);
    case 'b':
        return arithmetic(Bits(Quotient(a.Number, b.Number)));
    case 'c':
        return arithmetic(Bits(Remainder(a.Number, b.Number)));
    // Shift counts use their low five bits, so a shift by 33 acts as a shift by 1.
    case '2':
        return arithmetic(x << (y & 31));
    case '3':
        return arithmetic(x >> (y & 31));
    case '0':
    // Compares numbers when the left value is an integer and lower-cased texts otherwise, so "ABC"
    // equals "abc".
    case '1': {
        const bool equal =
            a.IsInteger() ? a.Number == b.Number : LowerText(a.Text) == LowerText(b.Text);
        return truth(code == '0' ? equal : !equal);
    }
    case '4':
    case '5':
    case 'i':
    case 'j': {
        // Ordering also follows the left value's kind; texts are ordered by SameTextLower's result
        // compared with zero.
        const int order = a.IsInteger() ? (a.Number < b.Number   ? -1
                                           : a.Number > b.Number ? 1
                                                                 : 0)
                                        : SameTextLower(a.Text, b.Text);
        const bool result = code == '4'   ? order <= 0
                            : code == '5' ? order >= 0
                            : code == 'i' ? order > 0
                                          : order < 0;
        return truth(result);
    }
    case '6':
    case '7':
        // Both sides must be integers, and only exactly 1 counts as true, so 2 combined with 1 by
        // '6' gives 0.
        if (!integers) {
            a.MakeInvalid();
            return false;
        }
        return truth(code == '6' ? (a.Number == 1 && b.Number == 1)
                                 : (a.Number == 1 || b.Number == 1));
    case 'h':
        // The left entry must still be an unresolved variable Token. A literal, an operator result
        // or a failed write makes the expression invalid.
        if (a.Kind != TValueKind::Token || !left.operand ||
            left.operand->literal != Literal::None || !AssignEntry(*left.operand, context, right)) {
            a.MakeInvalid();
            return false;
        }
        assigned_ = true;
        // Clearing operand stops the left entry being treated as a variable again; it now holds
        // the value 1.
        left.operand = nullptr;
        return truth(true);
    default:
        // Unknown op codes invalidate the left value and stop the run.
        a.MakeInvalid();
        return false;
    }
}

// --- Commands' helpers

TZanCalculation::Found TZanCalculation::FindForCommand(std::string_view reference, int context,
                                                       TValueAdr& adr, bool namesOnly)
{
    // Store and index come from an uncached search by name. The level is the context for local
    // variables and 0 otherwise, as the store calls below expect.
    adr = ParseReference(reference, namesOnly, context);
    const TReferenceHit hit = FindReference(adr.Name, context);
    if (hit.Store == StoreNone) return {};
    return {&Store(hit.Store), hit.Index, hit.Store == StoreLocal ? context : 0};
}

namespace {

// Sizes that are zero or negative become 1, so subscripts 0 and 5 give sizes 1 and 5.
TArraySizes SizesFrom(const TSubscripts& at)
{
    const auto size = [](int32_t v) { return v <= 0 ? 1 : v; };
    return {size(at.I1), size(at.I2), size(at.I3), size(at.I4)};
}

} // namespace

bool TZanCalculation::DeclareVariable(std::string_view reference, std::string_view kindName,
                                      bool isReference, uint16_t flags, int storeNumber,
                                      uint8_t elementType, int context)
{
    // Store numbers outside the range from StoreSystem to StoreLocal are refused.
    if (storeNumber < StoreSystem || storeNumber > StoreLocal) return false;
    // The brackets give the sizes: a[3,2] yields sizes 2, 3, 1, 1, because pieces fill the indexes
    // in reverse.
    const TValueAdr adr = ParseReference(reference, false, context);
    return Store(storeNumber)
        .Declare(adr.Name, kindName, isReference, flags, elementType,
                 storeNumber == StoreLocal ? context : 0, SizesFrom(adr.Index));
}

// Deletion needs only the name, so subscripts are not evaluated.
bool TZanCalculation::DeleteVariable(std::string_view reference, int context)
{
    TValueAdr adr;
    const Found found = FindForCommand(reference, context, adr, true);
    return found.store && found.store->DeleteVariable(adr.Name, found.level, false);
}

bool TZanCalculation::ResizeVariable(std::string_view reference, int context)
{
    TValueAdr adr;
    // Resize evaluates the subscripts, which become the new sizes through SizesFrom.
    const Found found = FindForCommand(reference, context, adr, false);
    return found.store &&
           found.store->ResizeVariable(adr.Name, SizesFrom(adr.Index), false, found.level);
}

bool TZanCalculation::ResetVariable(std::string_view reference, int context)
{
    TValueAdr adr;
    const Found found = FindForCommand(reference, context, adr, true);
    if (!found.store) {
        // Only reset reports an undeclared name; delete, resize and GetSizes fail without a
        // report.
        Report(script_messages::NotDeclared, adr.Name);
        return false;
    }
    return found.store->ResetVariable(adr.Name, found.level, false);
}

std::optional<TArraySizes> TZanCalculation::GetSizes(std::string_view reference, int context)
{
    TValueAdr adr;
    const Found found = FindForCommand(reference, context, adr, true);
    if (!found.store) return std::nullopt;
    return found.store->GetSizes(adr.Name, found.level);
}

int32_t TZanCalculation::IntegerArgument(std::string_view argument, int context)
{
    // Only Number is used, so integer texts are never built.
    return EvaluateWith(argument, context, nullptr, false).Number;
}

std::string TZanCalculation::TextArgument(std::string_view argument, int context, bool braceForm)
{
    // In brace form with OldStringWordEnable, an argument starting with '{' is taken by
    // TakeBraceText instead of being evaluated.
    if (braceForm && settings_.OldStringWordEnable && !argument.empty() && argument[0] == '{') {
        return TakeBraceText(argument);
    }
    // Evaluate returns by value, so the text is moved out of the temporary.
    return std::move(Evaluate(argument, context).Text);
}

} // namespace tsukimi

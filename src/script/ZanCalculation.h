#pragma once
// The expression evaluator and its three variable stores (system, game and
// local). Expressions are integer and string literals, variable references
// with up to four subscripts, unary signs, eighteen binary operators on
// seven levels, parentheses, assignment and the "++"/"--" post-operators.
// `context` is the call level whose local variables are visible.
//
// Compiled expressions and parsed operands are cached by their text, and
// variable look-ups are remembered per operand (bound to their variable)
// until a store, a store's variables or the call level change.
#include "script/ExpressionCompiler.h"
#include "script/IntegerOperators.h"
#include "script/ReturnValue.h"
#include "script/ScriptSettings.h"
#include "script/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tsukimi {

enum : int { StoreNone = 0, StoreSystem = 1, StoreGame = 2, StoreLocal = 3 };

struct TReferenceHit
{
    int Store = StoreNone; // StoreNone when not found
    int Index = -1;
};

class TZanCalculation
{
public:
    // Nested evaluations (subscripts within subscripts) deeper than this fail.
    static constexpr int MaxNesting = 256;

    explicit TZanCalculation(TObjectCallbacks* callbacks = nullptr, TScriptErrorReport report = {},
                             TScriptSettings settings = {});
    ~TZanCalculation();
    TZanCalculation(const TZanCalculation&) = delete;
    TZanCalculation& operator=(const TZanCalculation&) = delete;

    // The stores in use: the override when one is set, else the own store.
    TValue& SystemStore() { return systemOverride_ ? *systemOverride_ : system_; }
    TValue& GameStore() { return gameOverride_ ? *gameOverride_ : game_; }
    TValue& LocalStore() { return localOverride_ ? *localOverride_ : local_; }
    TValue& Store(int number); // StoreSystem .. StoreLocal
    // Null returns to the own store. The system thread points its system
    // store at the game thread's.
    void SetSystemStoreOverride(TValue* store);
    void SetGameStoreOverride(TValue* store);
    void SetLocalStoreOverride(TValue* store);

    void SetErrorReport(TScriptErrorReport report);
    // On this evaluator and the three stores in use.
    void SetReportErrors(bool on);
    bool ReportErrors() const { return reportErrors_; }
    const TScriptSettings& Settings() const { return settings_; }

    // Clears the game and local stores and declares the predefined variables.
    void ResetVariables();

    TReturnValue Evaluate(std::string_view expression, int context);
    // The same; `compiled` keeps the compiled form of `expression` between
    // calls. It must only ever be used with that one text.
    TReturnValue Evaluate(std::string_view expression, int context, std::shared_ptr<void>& compiled);
    // The same for callers that use an integer result's number only: its
    // text is left unspecified (a string result has its text).
    TReturnValue EvaluateNumber(std::string_view expression, int context,
                                std::shared_ptr<void>& compiled);
    // The kind of the result and its number, without making a value: an
    // expression on integer variables and literals runs on numbers alone.
    [[gnu::always_inline]] TValueKind EvaluateInteger(std::string_view expression, int context,
                               std::shared_ptr<void>& compiled, int32_t& number)
    {
        // The common case here: a compiled program on integers, at the outer
        // level. Anything else, or a run that meets something else, takes
        // the general way.
        const auto* program = static_cast<const Program*>(compiled.get());
        if (!program || !program->integersOnly || nesting_ != 0) [[unlikely]]
            return EvaluateKind(expression, context, compiled, number);
        assigned_ = false;
        Bind(context);
        if (program->hasActions && !RunIncrements(*program)) [[unlikely]]
            RunActionsNested(*program, context);
        if (RunIntegers(*program, number)) [[likely]]
            return TValueKind::Integer;
        return RunKind(*program, context, number);
    }
    // One operand text made a value (literal or variable).
    TReturnValue ResolveToken(std::string_view text, int context);
    // A kind-3 value resolved; other values unchanged.
    TReturnValue ResolveValue(TReturnValue value, int context);
    bool Assign(std::string_view reference, int context, const TReturnValue& value);
    bool AssignInteger(std::string_view reference, int context, int32_t number);
    bool IncrementVariable(std::string_view reference, int delta, int context);
    // With `namesOnly` the subscripts are not evaluated (all 0).
    TValueAdr ParseReference(std::string_view text, bool namesOnly, int context);
    // Local store at `context`, then game and system stores at level 0.
    TReferenceHit FindReference(std::string_view name, int context);

    // Declaration and array helpers for the variable commands. Sizes come
    // from the subscripts (0 or less counts as 1).
    bool DeclareVariable(std::string_view reference, std::string_view kindName, bool isReference,
                         uint16_t flags, int storeNumber, uint8_t elementType, int context);
    bool DeleteVariable(std::string_view reference, int context);
    bool ResizeVariable(std::string_view reference, int context);
    bool ResetVariable(std::string_view reference, int context);
    std::optional<TArraySizes> GetSizes(std::string_view reference, int context);

    // Argument conventions of the command handlers.
    int32_t IntegerArgument(std::string_view argument, int context);
    // With `braceForm` and OldStringWordEnable, an argument starting with
    // "{" is taken literally (TakeBraceText).
    std::string TextArgument(std::string_view argument, int context, bool braceForm = true);

    bool Assigned() const { return assigned_; }
    uint16_t Resolutions() const { return resolutions_; }
    uint16_t Assignments() const { return assignments_; }
    void ClearCaches();

private:
    struct LookupSlot
    {
        const TValue* store = nullptr;
        uint64_t generation = 0;
        int level = 0;
        int index = -1;
    };
    enum class Literal : uint8_t { None, String, Integer };
    enum class Subscripts : uint8_t { None, Pieces, Number, Token };
    // One operand text, parsed once.
    struct Operand
    {
        std::string text;
        Literal literal = Literal::None;
        int32_t number = 0;
        std::string stringText;
        char sign = 0;
        std::string name, lowerName;
        Subscripts subscripts = Subscripts::None;
        std::vector<std::string> pieces; // as written (at most four)
        std::string shortToken;
        LookupSlot slots[3]; // local, game, system
        // The last look-up, good while bindEpoch_ is `boundEpoch`.
        uint64_t boundEpoch = 0;
        TValue* boundStore = nullptr; // null: not found
        int boundIndex = -1;
        int boundLevel = 0;
        // Element 0 of a plain integer variable that may be read or
        // written; null otherwise. Storage moves only with a change of the
        // store's generation.
        int32_t* readSlot = nullptr;
        int32_t* writeSlot = nullptr;
    };
    struct Step
    {
        char op = 0; // operator code; 0: operand; 1: empty piece
        Operand* operand = nullptr;
    };
    // A step of a program on integers: an operator, a literal or a variable.
    struct IntegerStep
    {
        char op = 0; // operator code; 0: operand
        bool literal = false;
        int32_t number = 0; // the literal
        Operand* operand = nullptr;
    };
    struct Program
    {
        TCompiledExpression compiled;
        std::vector<std::shared_ptr<Operand>> operands;
        std::vector<Step> steps;
        Operand* single = nullptr;
        // The operands of the increment actions, in order (null for others).
        std::vector<Operand*> actionOperands;
        bool hasActions = false;
        // Every action an increment: they are also kept here.
        bool plainIncrements = false;
        std::vector<std::pair<Operand*, int>> increments;
        // Every step an integer literal, a plain variable or an integer
        // operator, with at most one assignment, as the last step, to a
        // variable written as its left operand: such a program can run on
        // numbers alone when its variables are integers. `integerSteps` are
        // the steps without the assignment and its target.
        bool integersOnly = false;
        std::vector<IntegerStep> integerSteps;
        Operand* integerTarget = nullptr;
        // Integer steps of one operand, or two and an operator, kept apart
        // (the usual forms: "x", "i<10", "x=x+1").
        uint8_t integerOperands = 0; // 1 or 2; 0 for other forms
        char integerOp = 0;
    };
    struct StackEntry
    {
        TReturnValue value;
        Operand* operand = nullptr;
        // An integer whose text has not been made yet: the literal's text
        // as written when `pendingText` is set, else the number's.
        bool textStale = false;
        const std::string* pendingText = nullptr;
    };
    struct TextHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view text) const
        {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct Found
    {
        TValue* store = nullptr;
        int index = -1;
        int level = 0;
    };
    template <class T>
    using TextMap = std::unordered_map<std::string, std::shared_ptr<T>, TextHash, std::equal_to<>>;

    void Report(std::string_view head, std::string_view tail = {}) const;
    std::shared_ptr<Operand> OperandFor(std::string_view text);
    Program& ProgramFor(std::string_view expression);
    std::shared_ptr<Program> SharedProgramFor(std::string_view expression);
    TReturnValue EvaluateWith(std::string_view expression, int context, std::shared_ptr<void>* compiled,
                              bool withText = true);
    // The increments and the unclosed-group message of the program, in order.
    void RunActions(const Program& program, int context);
    void RunActionsNested(const Program& program, int context);
    // The program's increments when they are all of plain integer variables
    // that can be read and written; false (nothing done) otherwise.
    [[gnu::always_inline]] bool RunIncrements(const Program& program)
    {
        if (!program.plainIncrements) return false;
        for (const auto& [operand, delta] : program.increments) {
            const Operand& bound = Bound(*operand);
            if (!bound.readSlot || !bound.writeSlot) return false;
        }
        for (const auto& [operand, delta] : program.increments)
            *operand->writeSlot = integer_ops::Wrap(integer_ops::Bits(*operand->writeSlot) +
                                                    static_cast<uint32_t>(delta));
        return true;
    }
    // EvaluateInteger's general ways: a whole evaluation, and a program
    // whose actions have run.
    TValueKind EvaluateKind(std::string_view expression, int context, std::shared_ptr<void>& compiled,
                            int32_t& number);
    TValueKind RunKind(const Program& program, int context, int32_t& number);
    TReturnValue Run(const Program& program, int context, bool withText);
    // The program on numbers alone; false (nothing changed) when an operand
    // is not a readable integer or the target not a writable one.
    [[gnu::always_inline]] bool RunIntegers(const Program& program, int32_t& result)
    {
        int32_t value = 0;
        const IntegerStep* steps = program.integerSteps.data();
        if (program.integerOperands == 1) {
            if (!IntegerOperand(steps[0], value)) return false;
        } else if (program.integerOperands == 2) {
            int32_t right = 0;
            if (!IntegerOperand(steps[0], value) || !IntegerOperand(steps[1], right))
                return false;
            value = integer_ops::Result(program.integerOp, value, right);
        } else if (!RunIntegerSteps(program, value)) {
            return false;
        }
        resolutions_ = static_cast<uint16_t>(resolutions_ + program.integerSteps.size());
        if (!program.integerTarget) {
            result = value;
            return true;
        }
        // Only a writable integer variable takes the value.
        int32_t* slot = Bound(*program.integerTarget).writeSlot;
        if (!slot) return false;
        *slot = value;
        assigned_ = true;
        ++assignments_;
        result = 1;
        return true;
    }
    bool RunIntegerSteps(const Program& program, int32_t& value);
    bool IntegerOperand(const IntegerStep& step, int32_t& value)
    {
        if (step.literal) {
            value = step.number;
            return true;
        }
        // Element 0 of a readable integer variable.
        Operand& operand = *step.operand;
        const int32_t* slot = Bound(operand).readSlot;
        if (!slot) return false;
        value = operand.sign == 0 ? *slot : integer_ops::Signed(operand.sign, *slot);
        return true;
    }
    static void PrepareIntegers(Program& program);
    // Starts a new binding epoch when the stores, their variables or the
    // level differ from the last call's. Every entry that looks variables
    // up calls it first.
    void Bind(int context)
    {
        const BindKey& key = bindKey_;
        if (key.context != context || !key.stores[0] ||
            key.stores[0]->Generation() != key.generations[0] ||
            key.stores[1]->Generation() != key.generations[1] ||
            key.stores[2]->Generation() != key.generations[2])
            Rebind(context);
    }
    void Rebind(int context);
    Found Lookup(Operand& operand, int context);
    // The operand bound for this epoch (its slots filled); Bind has been
    // called for the context of the evaluation (a change of context starts a
    // new epoch).
    Operand& Bound(Operand& operand)
    {
        if (operand.boundEpoch != bindEpoch_) [[unlikely]]
            Lookup(operand, bindKey_.context);
        return operand;
    }
    Found LookupStores(Operand& operand, int context);
    TSubscripts EvaluateSubscripts(const Operand& operand, int context);
    TSubscripts SubscriptsOf(const Operand& operand, int context)
    {
        return operand.subscripts == Subscripts::None ? TSubscripts{} : EvaluateSubscripts(operand, context);
    }
    TReturnValue ResolveOperand(Operand& operand, int context);
    void ResolveInto(Operand& operand, int context, TReturnValue& value, bool withText = true);
    void Resolve(StackEntry& entry, int context);
    static void MakeText(StackEntry& entry);
    // Assignment from the stack: the text is made only where it is stored.
    bool AssignEntry(Operand& operand, int context, StackEntry& entry);
    bool AssignOperand(Operand& operand, int context, const TReturnValue& value);
    bool IncrementOperand(Operand& operand, int delta, int context);
    bool Apply(char code, StackEntry& left, StackEntry& right, int context);
    Found FindForCommand(std::string_view reference, int context, TValueAdr& adr, bool namesOnly);

    TValue system_, game_, local_;
    TValue* systemOverride_ = nullptr;
    TValue* gameOverride_ = nullptr;
    TValue* localOverride_ = nullptr;
    TScriptErrorReport report_;
    TScriptSettings settings_;
    bool reportErrors_ = true;
    bool assigned_ = false;
    uint16_t resolutions_ = 0, assignments_ = 0;
    int nesting_ = 0;
    struct BindKey
    {
        const TValue* stores[3] = {};
        uint64_t generations[3] = {};
        int context = 0;
    };
    BindKey bindKey_;
    uint64_t bindEpoch_ = 1;
    TextMap<Operand> operands_;
    TextMap<Program> programs_;
    std::vector<std::unique_ptr<std::vector<StackEntry>>> stacks_; // one per nesting depth
};

} // namespace tsukimi

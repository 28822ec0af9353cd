/*
 * Tests TZanCalculation, the evaluator for script expressions and variables. The fixture declares
 * game variables x=5, y=2, s="Abc", the array a[3,2] and x1F, and routes every diagnostic into a
 * MessageLog. Tests run text through Evaluate, EvaluateInteger, ResolveToken and the argument
 * helpers. They check the result's kind, number and text, the changes made to variables, and the
 * exact messages logged. Cases run in sequence on shared variables, so an assignment in one case
 * changes what later cases read.
 */
#include "ExpectedMessages.h"
#include "ScriptFakes.h"
#include "script/ScriptText.h"
#include "script/ZanCalculation.h"

#include <gtest/gtest.h>

namespace tsukimi::testing {
namespace {

class EvaluatorTest : public ::testing::Test
{
protected:
    // Variables are reset before anything is declared, so every test starts from the same game
    // store.
    EvaluatorTest() : calc(&objects, log.Sink())
    {
        calc.ResetVariables();
        Declare("x", ElementInteger);
        Declare("y", ElementInteger);
        Declare("s", ElementString);
        Declare("a[3,2]", ElementInteger); // 6 elements, D1 = 2
        // Declaring x1F makes "x1F" read as this variable, 0, while "0x1F" and "$1F" still read as
        // hex 31.
        Declare("x1F", ElementInteger);
        calc.AssignInteger("x", 0, 5);
        calc.AssignInteger("y", 0, 2);
        calc.Assign("s", 0, TReturnValue::String("Abc"));
    }
    // Declares with access 255 in the game store at level 0 unless told otherwise, and fails the
    // test on a refused declaration.
    void Declare(std::string_view reference, uint8_t type, int store = StoreGame, int context = 0)
    {
        ASSERT_TRUE(calc.DeclareVariable(reference, "", false, 255, store, type, context))
            << reference;
    }
    int32_t Int(std::string_view reference, int context = 0)
    {
        return calc.ResolveToken(reference, context).Number;
    }

    RecordingCallbacks objects;
    MessageLog log;
    TZanCalculation calc;
};

struct Case
{
    const char* expression;
    TValueKind kind;
    int32_t number;
    const char* text; // null: not checked
};

TEST_F(EvaluatorTest, OperatorsPrecedenceAndKinds)
{
    // Where two operand kinds meet, the left operand sets the kind: "abc"+1 is a string, 1+"abc"
    // an integer with joined text. String comparisons ignore case. Division by zero gives 0, and
    // division truncates toward zero. Arithmetic wraps at 32 bits, a shift count is taken modulo
    // 32 (1<<33 is 2), and >> fills with zeros (-1>>28 is 15).
    const Case cases[] = {
        {"1+2*3", TValueKind::Integer, 7, "7"},
        {"1<2==1", TValueKind::Integer, 1, nullptr},
        {"1|2==3", TValueKind::Integer, 1, nullptr},
        {"10-3-2", TValueKind::Integer, 5, nullptr},
        {"(1+2)*3", TValueKind::Integer, 9, "9"},
        {"((((7))))", TValueKind::Integer, 7, nullptr},
        {"2&&1", TValueKind::Integer, 0, nullptr},
        {"1&&1", TValueKind::Integer, 1, nullptr},
        {"0||1", TValueKind::Integer, 1, nullptr},
        {"2||3", TValueKind::Integer, 0, nullptr},
        {"\"abc\"+1", TValueKind::String, 1, "abc1"},
        {"1+\"abc\"", TValueKind::Integer, 1, "1abc"},
        {"\"ab\"+\"cd\"", TValueKind::String, 0, "abcd"},
        {"\"AB\"==\"ab\"", TValueKind::Integer, 1, "1"},
        {"\"AB\"!=\"ab\"", TValueKind::Integer, 0, "0"},
        {"\"b\">\"A\"", TValueKind::Integer, 1, nullptr},
        {"\"abc\"<\"ABD\"", TValueKind::Integer, 1, nullptr},
        {"-1<0", TValueKind::Integer, 1, nullptr},
        {"7/0", TValueKind::Integer, 0, nullptr},
        {"7%0", TValueKind::Integer, 0, nullptr},
        {"-7/2", TValueKind::Integer, -3, "-3"},
        {"-7%2", TValueKind::Integer, -1, nullptr},
        {"-2147483648/-1", TValueKind::Integer, INT32_MIN, "-2147483648"},
        {"-2147483648%-1", TValueKind::Integer, 0, nullptr},
        {"2147483647+1", TValueKind::Integer, INT32_MIN, nullptr},
        {"65536*65536", TValueKind::Integer, 0, nullptr},
        {"1<<33", TValueKind::Integer, 2, nullptr},
        {"-1>>28", TValueKind::Integer, 15, nullptr},
        {"-1<<31", TValueKind::Integer, INT32_MIN, nullptr},
        {"6&3", TValueKind::Integer, 2, nullptr},
        {"6^3", TValueKind::Integer, 5, nullptr},
        {"$1F", TValueKind::Integer, 31, "$1F"},
        {"0x1F+0", TValueKind::Integer, 31, "31"},
        {"4294967297", TValueKind::Integer, 1, nullptr},
        {"-4294967295", TValueKind::Integer, 1, nullptr},
        {"x1F", TValueKind::Integer, 0, nullptr},
        {"x*y+1", TValueKind::Integer, 11, "11"},
        {"-x", TValueKind::Integer, -5, "-5"},
        {"^x", TValueKind::Integer, -6, "-6"},
        {"+x", TValueKind::Integer, 5, nullptr},
        {"-s", TValueKind::String, 0, "Abc"},
        {"s==\"ABC\"", TValueKind::Integer, 1, nullptr},
        {"1 - -2", TValueKind::Integer, 3, nullptr},
        {"x=3", TValueKind::Integer, 1, "1"},
    };
    for (const Case& c : cases) {
        // Cleared per case so the final check blames the expression that logged a message.
        log.messages.clear();
        const TReturnValue v = calc.Evaluate(c.expression, 0);
        EXPECT_EQ(v.Kind, c.kind) << c.expression;
        EXPECT_EQ(v.Number, c.number) << c.expression;
        if (c.text) {
            EXPECT_EQ(v.Text, c.text) << c.expression;
        }
        EXPECT_TRUE(log.messages.empty()) << c.expression << ": " << log.messages.front();
    }
}

TEST_F(EvaluatorTest, FailuresGiveInvalidValuesAndTheirMessages)
{
    struct Failure
    {
        const char* expression;
        std::string message;
    };
    // The unary minus takes a name or a number but not a group, so "-(1+2)" is undefined. An
    // unknown name reports only its own token, "nope".
    const Failure failures[] = {
        {"\"a\"&&1", kWrongExpression},
        {"5=x", kWrongExpression},
        {"1+", kUndefined + "1+"},
        {"4294967296", kUndefined + "4294967296"},
        {"12ab", kUndefined + "12ab"},
        {"-(1+2)", kUndefined + "-(1+2)"},
        {"nope*2", kUndefined + "nope"},
        {"*3", kWrongExpression},
        {"(1+2", kUnclosed},
    };
    for (const Failure& f : failures) {
        log.messages.clear();
        EXPECT_TRUE(calc.Evaluate(f.expression, 0).IsInvalid()) << f.expression;
        EXPECT_TRUE(log.Has(f.message)) << f.expression;
    }
    // x is still 5, which shows that the failed "5=x" wrote nothing. The next line then sets x to
    // 2 before failing.
    EXPECT_EQ(Int("x"), 5); // "5=x" assigned nothing
    // (x=y)=1: the first assignment happens, the second fails.
    EXPECT_TRUE(calc.Evaluate("x=y=1", 0).IsInvalid());
    EXPECT_EQ(Int("x"), 2);

    log.messages.clear();
    // Turning reports off keeps the invalid result and only silences the messages. An out-of-range
    // subscript is silenced too.
    calc.SetReportErrors(false);
    EXPECT_TRUE(calc.Evaluate("nope+1", 0).IsInvalid());
    EXPECT_TRUE(calc.Evaluate("a[9]", 0).IsInvalid());
    EXPECT_TRUE(log.messages.empty());
}

TEST_F(EvaluatorTest, AssignmentStoresKindsAndSetsAssigned)
{
    // Assigned() describes the last Evaluate only: "x+1" clears it, and an assignment nested
    // inside a larger expression sets it. "x=\"12\"" converts the text to 12.
    EXPECT_EQ(calc.Evaluate("s=1+2", 0).Number, 1);
    EXPECT_TRUE(calc.Assigned());
    EXPECT_EQ(calc.ResolveToken("s", 0).Text, "3"); // the sum's text, not "1"
    calc.Evaluate("x=\"12\"", 0);
    EXPECT_EQ(Int("x"), 12);
    calc.Evaluate("x+1", 0);
    EXPECT_FALSE(calc.Assigned());
    calc.Evaluate("(y=4)+a[1,1]", 0);
    EXPECT_TRUE(calc.Assigned());
    EXPECT_EQ(Int("y"), 4);
}

// Integers read from variables get their texts only where a text is used:
// in a string operation, an assignment to a string, or the result.
TEST_F(EvaluatorTest, IntegerTextsOfVariablesWhereTheyAreUsed)
{
    EXPECT_EQ(calc.Evaluate("s=x*y+x", 0).Number, 1);
    EXPECT_EQ(calc.ResolveToken("s", 0).Text, "15");
    EXPECT_EQ(calc.Evaluate("x*y", 0).Text, "10");
    EXPECT_EQ(calc.Evaluate("x", 0).Text, "5");
    // s holds "15" here, so s+x joins to "155", y+s gives "215", and s==x*3 compares "15" with 15
    // as equal.
    EXPECT_EQ(calc.Evaluate("s+x", 0).Text, "155");
    EXPECT_EQ(calc.Evaluate("y+s", 0).Text, "215");
    EXPECT_EQ(calc.Evaluate("s==x*3", 0).Number, 1);
    calc.Evaluate("s=-x", 0);
    EXPECT_EQ(calc.ResolveToken("s", 0).Text, "-5");
    calc.Evaluate("s=\"t\"", 0);
    calc.Evaluate("s++", 0);
    EXPECT_EQ(calc.ResolveToken("s", 0).Text, "t") << "a string keeps its text through ++";
    calc.Evaluate("x++", 0);
    EXPECT_EQ(calc.Evaluate("x", 0).Text, "6");
}

// Integer-only expressions run on numbers alone; whatever that cannot do
// (a string or locked variable, a computed assignment target) goes the
// checked way, with its conversions and messages, and changes nothing first.
TEST_F(EvaluatorTest, IntegerExpressionsMeetStringsLocksAndBadTargets)
{
    // wo can only be written and fixed can only be read. Each failure below leaves x at 6 and
    // fixed at 0.
    Declare("ro", ElementInteger);
    ASSERT_TRUE(calc.DeclareVariable("wo", "", false, VariableWritable, StoreGame, ElementInteger, 0));
    ASSERT_TRUE(calc.DeclareVariable("fixed", "", false, VariableReadable, StoreGame,
                                     ElementInteger, 0));
    calc.Assign("s", 0, TReturnValue::String("7"));
    EXPECT_EQ(calc.Evaluate("s+1", 0).Text, "71") << "a string operand joins";
    EXPECT_EQ(calc.Evaluate("x=s-1", 0).Number, 1);
    EXPECT_EQ(Int("x"), 6);
    EXPECT_EQ(calc.Evaluate("s=x*2", 0).Number, 1);
    EXPECT_EQ(calc.ResolveToken("s", 0).Text, "12");

    log.messages.clear();
    EXPECT_TRUE(calc.Evaluate("wo+1", 0).IsInvalid());
    EXPECT_TRUE(log.Has(kReadLocked + "wo")) << "a write-only variable is not read";
    log.messages.clear();
    EXPECT_TRUE(calc.Evaluate("fixed=x+1", 0).IsInvalid());
    EXPECT_TRUE(log.Has(kWriteLocked + "fixed"));
    EXPECT_EQ(Int("fixed"), 0);
    log.messages.clear();
    EXPECT_TRUE(calc.Evaluate("(x+1)=3", 0).IsInvalid());
    EXPECT_TRUE(log.Has(kWrongExpression));
    EXPECT_EQ(Int("x"), 6);

    // The cases run in order on x. x is set to INT_MIN first, so x/-1 wraps back to INT_MIN. With
    // y at 2, y<<33 is 4 and y>=2&&x<0 is 1.
    const Case cases[] = {
        {"x=-2147483647-1", TValueKind::Integer, 1, "1"},
        {"x/-1", TValueKind::Integer, -2147483647 - 1, "-2147483648"},
        {"x%0", TValueKind::Integer, 0, "0"},
        {"y<<33", TValueKind::Integer, 4, "4"},
        {"-y*y", TValueKind::Integer, -4, "-4"},
        {"y>=2&&x<0", TValueKind::Integer, 1, "1"},
        {"x1F", TValueKind::Integer, 0, "0"},
    };
    for (const Case& c : cases) {
        const TReturnValue v = calc.Evaluate(c.expression, 0);
        EXPECT_EQ(v.Kind, c.kind) << c.expression;
        EXPECT_EQ(v.Number, c.number) << c.expression;
        EXPECT_EQ(v.Text, c.text) << c.expression;
    }
}

// The interpreter's loops and "\\cal" take only a result's kind and number;
// a kept compiled form runs on numbers once it has been made, and anything
// that is not an integer goes the general way.
TEST_F(EvaluatorTest, KindAndNumberEvaluationsAgreeWithFullOnes)
{
    ASSERT_TRUE(calc.DeclareVariable("wo", "", false, VariableWritable, StoreGame, ElementInteger, 0));
    struct Number
    {
        const char* expression;
        TValueKind kind;
        int32_t number;
        int32_t x; // afterwards
    };
    const Number cases[] = {
        {"x+1", TValueKind::Integer, 6, 5},
        {"x=x*y+1", TValueKind::Integer, 1, 11},
        {"x++", TValueKind::Integer, 6, 6},
        {"-x<y", TValueKind::Integer, 1, 5},
        {"s+1", TValueKind::String, 1, 5},
        {"x=s", TValueKind::Integer, 1, 0},
        {"s=x", TValueKind::Integer, 1, 5},
        {"wo+1", TValueKind::Invalid, 0, 5},
        {"nope=1", TValueKind::Invalid, 0, 5},
        {"(x+1)=3", TValueKind::Invalid, 0, 5},
    };
    // The compiled form starts empty and is kept across both runs, so run 0 builds it and run 1
    // reuses it. x and s are reset each run, so both runs must give the same kind, number and x.
    for (const Number& c : cases) {
        std::shared_ptr<void> compiled;
        for (int run = 0; run < 2; ++run) {
            calc.AssignInteger("x", 0, 5);
            calc.Assign("s", 0, TReturnValue::String("Abc"));
            // Starts at -1 so the test sees that a failed evaluation still sets the number to 0.
            int32_t number = -1;
            EXPECT_EQ(calc.EvaluateInteger(c.expression, 0, compiled, number), c.kind)
                << c.expression << " run " << run;
            EXPECT_EQ(number, c.number) << c.expression << " run " << run;
            EXPECT_EQ(Int("x"), c.x) << c.expression << " run " << run;
        }
    }
    EXPECT_TRUE(log.Has(kReadLocked + "wo"));
}

TEST_F(EvaluatorTest, IncrementsApplyWhileTokenising)
{
    // Each ++ or -- takes effect where it is read. "x++ + x" is 7 + 7 = 14, and "y--*10"
    // multiplies the new y, 1.
    EXPECT_EQ(calc.Evaluate("x++", 0).Number, 6);
    EXPECT_EQ(Int("x"), 6);
    EXPECT_EQ(calc.Evaluate("x++ + x", 0).Number, 14); // both read the new value
    EXPECT_EQ(calc.Evaluate("y--*10", 0).Number, 10);
    EXPECT_EQ(Int("y"), 1);
    // The same text again increments again (cached forms replay their actions).
    EXPECT_EQ(calc.Evaluate("x++", 0).Number, 8);
    calc.Evaluate("a[0,1]++", 0);
    EXPECT_EQ(Int("a[0,1]"), 1);
}

TEST_F(EvaluatorTest, SubscriptsShortFormsAndFlatIndexes)
{
    // a[0,3], a[$3], a[x] with x=3 and a[y-1,y-1] all name the same flat slot, 3, as a[1,1].
    calc.Evaluate("a[1,1]=11", 0); // flat 1 + 2 * 1 = 3
    EXPECT_EQ(Int("a[0,3]"), 11);  // only the flat index is checked
    EXPECT_EQ(Int("a[$3]"), 11);
    calc.AssignInteger("x", 0, 3);
    EXPECT_EQ(Int("a[x]"), 11);
    EXPECT_EQ(Int("a[y-1,y-1]"), 11);
    EXPECT_EQ(Int("-a[3]"), -11);

    log.messages.clear();
    EXPECT_TRUE(calc.ResolveToken("a[3,0]", 0).IsInvalid()); // flat 6
    EXPECT_TRUE(log.Has(kReadRange + "a"));
    log.messages.clear();
    // s holds "Abc", which is not a number, so the subscript logs a syntax error and the read
    // gives 0.
    EXPECT_EQ(Int("a[s]"), 0);
    EXPECT_TRUE(log.Has(kSyntax + "s"));

    const TValueAdr adr = calc.ParseReference("-b[1,2,3,4,5]", false, 0);
    EXPECT_EQ(adr.Name, "b");
    EXPECT_EQ(adr.Sign, '-');
    EXPECT_EQ(adr.Index.I1, 4);
    EXPECT_EQ(adr.Index.I4, 1);
    // With the second argument true, a trailing ] is dropped from the name.
    EXPECT_EQ(calc.ParseReference("name]", true, 0).Name, "name");
}

TEST_F(EvaluatorTest, DeclarationsFollowLevelsAndStores)
{
    // Sizes below 1, such as [0] and [-3], become 1. A local declared at level 2 is not found from
    // level 1. The 50000 x 50000 array is refused without a message.
    Declare("v[0]", ElementInteger, StoreLocal, 2);
    Declare("w[-3]", ElementInteger, StoreSystem);
    EXPECT_EQ(calc.GetSizes("v", 2)->D1, 1);
    EXPECT_EQ(calc.GetSizes("w", 0)->D1, 1);
    EXPECT_FALSE(calc.GetSizes("v", 1));
    EXPECT_FALSE(calc.DeclareVariable("big[50000,50000]", "", false, 255, StoreGame, 0, 0));
    EXPECT_TRUE(log.messages.empty());

    // A local x at level 2 hides the game x there only.
    Declare("x", ElementInteger, StoreLocal, 2);
    calc.AssignInteger("x", 2, 99);
    EXPECT_EQ(Int("x", 2), 99);
    EXPECT_EQ(Int("x", 1), 5);
    // Clearing the levels above 1 removes the local x, so level 2 sees the game x, 5, again.
    calc.LocalStore().ClearAboveLevel(1);
    EXPECT_EQ(Int("x", 2), 5);
    EXPECT_TRUE(calc.ResizeVariable("a[4,4]", 0));
    EXPECT_EQ(calc.GetSizes("a", 0)->D2, 4);
    EXPECT_TRUE(calc.DeleteVariable("x1F", 0));
    // Lookups ignore case, so "X1f" would have found x1F had it not been deleted. _lkLog is found
    // in the game store although the fixture never declares it.
    EXPECT_EQ(calc.FindReference("X1f", 0).Store, StoreNone);
    EXPECT_EQ(calc.FindReference("w", 0).Store, StoreSystem);
    EXPECT_EQ(calc.FindReference("_lkLog", 0).Store, StoreGame);
}

TEST_F(EvaluatorTest, NestingIsBounded)
{
    // 200 levels of nesting are accepted and 300 are refused with kWrongExpression.
    std::string deep(200, '(');
    deep += "1";
    deep += std::string(200, ')');
    EXPECT_EQ(calc.Evaluate(deep + "+1", 0).Number, 2);

    std::string tooDeep(300, '(');
    tooDeep += "1";
    tooDeep += std::string(300, ')');
    log.messages.clear();
    EXPECT_TRUE(calc.Evaluate(tooDeep + "+1", 0).IsInvalid());
    EXPECT_TRUE(log.Has(kWrongExpression));

    std::string subscripts = "0";
    for (int i = 0; i < 400; ++i)
        subscripts = "a[" + subscripts + "+0]";
    // References are cut to 255 bytes, which also bounds nested subscripts.
    EXPECT_TRUE(calc.Evaluate(subscripts, 0).IsInvalid());
}

// Long sums used to take time growing with the square of their length.
TEST_F(EvaluatorTest, LongExpressionsCompileWhole)
{
    // sum(n) gives n ones joined by +, so sum(300000) evaluates to 300000. The string sum is 1 + 2
    // * 99999 = 199999 characters.
    const auto sum = [](int terms) {
        std::string text = "1";
        for (int i = 1; i < terms; ++i)
            text += "+1";
        return text;
    };
    EXPECT_EQ(calc.Evaluate("x=" + sum(300000), 0).Number, 1);
    EXPECT_EQ(Int("x"), 300000);

    std::string strings = "s=\"a\"";
    for (int i = 1; i < 100000; ++i)
        strings += "+\"ab\"";
    calc.Evaluate(strings, 0);
    EXPECT_EQ(calc.ResolveToken("s", 0).Text.size(), 199999u);

    // A group is read again for every level it is nested in; more than
    // eight times the expression's length (and at least 4 MiB) is refused.
    const auto nested = [](int depth, const std::string& inner) {
        return std::string(static_cast<size_t>(depth), '(') + inner +
               std::string(static_cast<size_t>(depth), ')') + "+0";
    };
    // 200 levels over sum(1000), about 2000 characters each, read roughly 0.4 MB, which is under 4
    // MiB. 255 levels over sum(10000), about 20000 characters, read about 5.1 MB. That is more
    // than 4 MiB and more than eight times the 20511-byte text, so it is refused.
    EXPECT_EQ(calc.Evaluate(nested(200, sum(1000)), 0).Number, 1000);
    log.messages.clear();
    EXPECT_TRUE(calc.Evaluate(nested(255, sum(10000)), 0).IsInvalid());
    EXPECT_TRUE(log.Has(kWrongExpression));
}

TEST_F(EvaluatorTest, ArgumentConventions)
{
    EXPECT_EQ(calc.IntegerArgument("x*2", 0), 10);
    // An unknown name gives 0 as an integer argument. A braced text argument is taken as written,
    // quotes and backslash included.
    EXPECT_EQ(calc.IntegerArgument("nope", 0), 0);
    EXPECT_EQ(calc.TextArgument("s+\"d\"", 0), "Abcd");
    EXPECT_EQ(calc.TextArgument("{a, \"b\\c}", 0), "a, \"b\\c");
    EXPECT_EQ(calc.TextArgument("", 0), "");

    struct Brace
    {
        const char* argument;
        const char* text;
    };
    // Leading spaces are skipped, and inner brackets of the same kind nest. Spaces inside
    // parentheses are dropped. Text with no opening bracket or quote gives an empty string, and a
    // quoted "(" does not count toward closing.
    const Brace braces[] = {
        {"{a{b}c}", "a{b}c"},
        {"  (x y)", "xy"},
        {"[a[1]]", "a[1]"},
        {"\"q r\"", "q r"},
        {"abc", ""},
        {"   ", ""},
        {"{\x95\x5c}", "\x95\x5c"},
        {"(a\"(\"b)", "a\"(\"b"},
    };
    for (const Brace& b : braces)
        EXPECT_EQ(TakeBraceText(b.argument), b.text) << b.argument;
}

TEST_F(EvaluatorTest, CachedLookupsFollowStoreChanges)
{
    // A lookup made before z exists must not stick. After z is redeclared as a system string,
    // "z+1" joins to "q1".
    EXPECT_EQ(calc.Evaluate("z+1", 0).Kind, TValueKind::Invalid);
    Declare("z", ElementInteger);
    calc.AssignInteger("z", 0, 41);
    EXPECT_EQ(calc.Evaluate("z+1", 0).Number, 42);
    calc.GameStore().DeleteVariable("z", 0, true);
    Declare("z", ElementString, StoreSystem);
    calc.Assign("z", 0, TReturnValue::String("q"));
    EXPECT_EQ(calc.Evaluate("z+1", 0).Text, "q1");

    // Growing a variable moves its elements: bound reads follow.
    EXPECT_EQ(calc.Evaluate("y=y+1", 0).Number, 1);
    // Resizing y to 100000 elements keeps its value, 3, and a read bound before the resize still
    // finds it, giving 4.
    ASSERT_TRUE(calc.ResizeVariable("y[100000]", 0));
    EXPECT_EQ(calc.Evaluate("y=y+1", 0).Number, 1);
    EXPECT_EQ(Int("y"), 4);

    TValue other;
    other.Declare("z", "", false, 7, ElementInteger, 0, {1, 1, 1, 1});
    other.SetInteger("z", 0, 7);
    // The override supplies a separate system store whose z is 7. Resetting it to nullptr
    // afterwards returns the calculation to its own system store.
    calc.SetSystemStoreOverride(&other);
    EXPECT_EQ(calc.Evaluate("z+1", 0).Number, 8);
    calc.SetSystemStoreOverride(nullptr);
}

} // namespace
} // namespace tsukimi::testing

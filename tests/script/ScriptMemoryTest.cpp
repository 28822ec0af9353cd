// The scripts' memory budget and allocation failures in commands: what
// would grow past the budget is refused with a report and has no effect,
// what is freed is given back, and the game goes on.
#include "script/ZanScript.h"
#include "ScriptFakes.h"
#include "script/InterpreterMessages.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>

namespace tsukimi::testing {
namespace {

namespace msg = interpreter_messages;

// Owning object arrays over recording callbacks; creation can be made to
// run out of memory at a given call.
class CallbackObjects : public TScriptObjects
{
public:
    class Callbacks : public RecordingCallbacks
    {
    public:
        int throwAt = -1; // the n-th creation (0-based) throws std::bad_alloc
        int created = 0;
        bool CreateObject(std::string_view kind, std::string_view array,
                          std::string_view element) override
        {
            if (created++ == throwAt) throw std::bad_alloc();
            return RecordingCallbacks::CreateObject(kind, array, element);
        }
        uint64_t ObjectBytes(std::string_view) const override { return 1000; }
    } callbacks;
    TObjectCallbacks* Callbacks() override { return &callbacks; }
    // The command "\oom" to a target runs out of memory.
    TDispatchResult Dispatch(std::string_view, uint32_t code, const std::vector<std::string>&,
                             std::string&) override
    {
        if (code == TZanScript::CommandCode("\\oom")) throw std::bad_alloc();
        return TDispatchResult::NotFound;
    }
};

class ScriptMemoryTest : public ::testing::Test
{
protected:
    static constexpr uint64_t Limit = 1 << 20;

    void Start(const std::string& text = "@@main\n")
    {
        source.Put("test.s", text);
        TZanScriptConfig config;
        config.MemoryBudget = budget;
        script = std::make_unique<TZanScript>("GameThread", &source, &host, &objects, config);
        ASSERT_TRUE(script->Initialize(nullptr, {}));
        script->ExecuteLine(R"(\go,@@main,"test.s")");
        baseline = budget->Used();
    }
    // Runs `line` with the error flag cleared; the errors it reported.
    std::vector<std::string> Run(const std::string& line)
    {
        host.errors.clear();
        script->ClearErrorFlag();
        script->ExecuteLine(line);
        return host.errors;
    }
    // Refused for want of memory: the one report names the line.
    bool Refused(const std::string& line)
    {
        return Run(line) == std::vector<std::string>{std::string(msg::OutOfMemory) + line};
    }
    int32_t Int(std::string_view expression) { return script->Evaluate(expression).Number; }
    int32_t Exists(const std::string& name)
    {
        script->ExecuteLine("\\vexs," + name);
        return Int("ResultInt[0]");
    }

    std::shared_ptr<TScriptMemoryBudget> budget = std::make_shared<TScriptMemoryBudget>(Limit);
    MapSource source;
    RecordingHost host;
    CallbackObjects objects;
    std::unique_ptr<TZanScript> script;
    uint64_t baseline = 0;
};

TEST_F(ScriptMemoryTest, GrowthPastTheBudgetIsRefusedAndChangesNothing)
{
    Start();
    script->ExecuteText("\\gvar,int,small[10]\\gvar,str,s\\cal,s=\"0123456789abcdef\"");
    const uint64_t before = budget->Used();
    for (const char* line : {"\\gvar,int,big[300000]", "\\gvar,str,names[40000]",
                             "\\gvar,thing,things[1100]", "\\sarr,small[300000]",
                             "\\var,int,local[1000,300]"}) {
        EXPECT_TRUE(Refused(line)) << line << ": " << ::testing::PrintToString(host.errors);
        EXPECT_EQ(budget->Used(), before) << line;
    }
    EXPECT_EQ(Exists("big") + Exists("names") + Exists("things") + Exists("local"), 0);
    script->ExecuteLine("\\garr,small");
    EXPECT_EQ(Int("ResultInt[0]"), 10);
    EXPECT_TRUE(objects.callbacks.calls.empty()) << "no object of a refused array is made";

    // A string doubling in a loop stops at the budget with its last value.
    int doublings = 0;
    while (!Refused("\\cal,s=s+s") && doublings < 40) ++doublings;
    EXPECT_LT(doublings, 40);
    EXPECT_EQ(static_cast<uint64_t>(script->Evaluate("s").Text.size()), uint64_t{16} << doublings);
    EXPECT_LE(budget->Used(), Limit);

    // The game goes on.
    script->ClearErrorFlag();
    host.errors.clear();
    script->ExecuteLine("\\cal,small[3]=7");
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(Int("small[3]"), 7);
}

TEST_F(ScriptMemoryTest, FreedVariablesGiveTheirMemoryBack)
{
    Start("@@main\n\\clk\n@@big\n\\var,int,x[150000]\n\\ret\n");
    // Each round ends where it started, and most of them only fit when what
    // they freed on the way was given back.
    const std::vector<std::string> rounds[] = {
        {"\\gvar,int,a[150000]", "\\del,a", "\\gvar,int,a[150000]", "\\del,a"},
        {"\\gvar,str,t[20000]", "\\sarr,t[1]", "\\gvar,int,a[150000]", "\\del,a", "\\del,t"},
        {"\\gvar,str,t", "\\cal,t=\"0123456789abcdefghij\"", "\\cal,t=\"\"", "\\del,t"},
        {"\\gvar,thing,o[600]", "\\sarr,o[1]", "\\gvar,thing,p[600]", "\\del,o", "\\del,p"},
        {"\\sub,@@big"},
    };
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& round : rounds) {
            for (const std::string& line : round) EXPECT_TRUE(Run(line).empty()) << line;
            script->Tick(16, true, true);
            EXPECT_TRUE(host.errors.empty()) << round.front();
            EXPECT_EQ(budget->Used(), baseline) << round.front();
        }
    }
    // Clearing a string array gives its texts back, however often.
    script->ExecuteLine("\\gvar,str,u[2]");
    const uint64_t declared = budget->Used();
    for (int i = 0; i < 1000; ++i)
        script->ExecuteText("\\cal,u[1]=\"0123456789abcdefghij\"\\init,u");
    EXPECT_EQ(budget->Used(), declared);
}

TEST_F(ScriptMemoryTest, ASubroutineThatDeclaresAndCallsItselfIsStoppedAtTheBudget)
{
    Start("@@main\n\\sub,@@deep\n@@deep\n\\var,int,x[40000]\n\\wait,16\n\\sub,@@deep\n");
    const std::string refusal = std::string(msg::OutOfMemory) + "\\var,int,x[40000]";
    for (int frame = 0; frame < 40 && host.errors.empty(); ++frame) script->Tick(16, true, true);
    ASSERT_EQ(host.errors, std::vector<std::string>{refusal});
    EXPECT_LE(budget->Used(), Limit);
    EXPECT_GT(budget->Used(), Limit - 160000);
    // Ticking on (with the error flag cleared as the engine does) refuses
    // again and again, and nothing grows.
    for (int frame = 0; frame < 10; ++frame) {
        script->ClearErrorFlag();
        script->Tick(16, true, true);
    }
    EXPECT_LE(budget->Used(), Limit);
}

TEST_F(ScriptMemoryTest, AnAllocationFailureInACommandIsReportedAndUndone)
{
    Start();
    // Inside an object's command.
    script->ExecuteLine(R"(\scp,"target")");
    EXPECT_TRUE(Refused("\\oom,1"));
    // Half-way through making an array's objects: those made, and the one
    // whose making failed, are freed.
    objects.callbacks.throwAt = 2;
    EXPECT_TRUE(Refused("\\gvar,thing,row[4]"));
    EXPECT_EQ(objects.callbacks.calls,
              (std::vector<std::string>{"create thing 0_row,0", "create thing 0_row,1",
                                        "delete thing 0_row,2", "delete thing 0_row,1",
                                        "delete thing 0_row,0"}));
    EXPECT_EQ(Exists("row"), 0);
    EXPECT_EQ(budget->Used(), baseline);
    // Inside a command of an event label: the report names that command.
    objects.callbacks.throwAt = -1;
    source.Put("test.s", "@@main\n@@inner\n\\scp,\"target\"\n\\oom,2\n\\ret\n");
    script->ExecuteLine(R"(\go,@@main,"test.s")");
    host.errors.clear();
    script->ClearErrorFlag();
    script->RunEventLabel("", "@@inner", true, "");
    EXPECT_EQ(host.errors, std::vector<std::string>{std::string(msg::OutOfMemory) + "\\oom,2"});
}

TEST(ScriptMemoryStore, AStreamHoldingMoreThanTheBudgetDoesNotLoad)
{
    TValue unlimited;
    ASSERT_TRUE(unlimited.Declare("big", "", false, 7, ElementString, 0, {40000, 1, 1, 1}));
    TMemoryStream saved;
    unlimited.SaveToStream(saved);

    TScriptMemoryBudget budget(1 << 20);
    TValue store;
    store.SetMemoryBudget(&budget);
    ASSERT_TRUE(store.Declare("kept", "", false, 7, ElementInteger, 0, {1000, 1, 1, 1}));
    const uint64_t used = budget.Used();
    saved.Seek(0);
    EXPECT_FALSE(store.LoadFromStream(saved));
    EXPECT_EQ(store.Count(), 1);
    EXPECT_EQ(budget.Used(), used);
}

} // namespace
} // namespace tsukimi::testing

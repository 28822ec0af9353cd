/*
 * Tests the script interpreter one behaviour at a time. Each fixture test loads a small script as
 * test.s with a fixed set of global variables, jumps to @@main, drives it frame by frame with Tick
 * while queuing clicks, then reads variables back through Evaluate and checks the errors the host
 * recorded. RecordingObjects stands in for script objects: it answers sound and message waits from
 * settable fields and accepts a command only when the object's name and the command code are
 * listed. BlockTest adds a one-frame runner that returns r, used for the control-flow blocks. A
 * few plain tests cover command-code packing and the value formatter without a script.
 */
#include "script/ZanScript.h"
#include "ScriptFakes.h"
#include "script/InterpreterMessages.h"
#include "script/ScriptFormat.h"

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>

namespace tsukimi::testing {
namespace {

namespace msg = interpreter_messages;

// Objects by name; each knows the commands listed for it.
class RecordingObjects : public TScriptObjects
{
public:
    // Maps each object name to the command codes it accepts; a name with an empty list is an
    // object that knows no command.
    std::map<std::string, std::vector<uint32_t>> known;
    std::vector<std::string> received;
    int channels = 0; // every channel of the bank plays
    int messageState = 0;
    int SoundChannelCount() const override { return channels; }
    bool SoundPlaying(int) const override { return true; }
    int MessageWaitState() const override { return messageState; }
    // The lookup matches exact names, yet the scope test's "A" reaches "a", so names arrive here
    // in lower case. kind is set to "img" as soon as the object is found, before its command is
    // checked, which is why the missing-command report names img.
    TDispatchResult Dispatch(std::string_view target, uint32_t code,
                             const std::vector<std::string>&, std::string& kind) override
    {
        const auto it = known.find(std::string(target));
        if (it == known.end()) return TDispatchResult::NotFound;
        kind = "img";
        const auto& codes = it->second;
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            return TDispatchResult::UnknownCommand;
        received.emplace_back(target);
        return TDispatchResult::Handled;
    }
};

class ZanScriptTest : public ::testing::Test
{
protected:
    // Loads `text` as "test.s" (after `prelude` lines run) and jumps to @@main.
    void Load(const std::string& text, const std::string& prelude = {})
    {
        // Each call builds a new script with new stores, but the host's errors, the objects and
        // the input queue carry over between calls, so tests clear host.errors themselves. readLog
        // is read at this point and must be set before Load.
        source.Put("test.s", text);
        script = std::make_unique<TZanScript>("GameThread", &source, &host, &objects);
        TZanScriptServices services;
        services.Input = &input;
        services.ReadLog = readLog;
        ASSERT_TRUE(script->Initialize(nullptr, services));
        script->KeyMap().AddKey(ClickCode, "click", "", "", "");
        script->ExecuteText("\\gvar,int,n,i,k,d,f\\gvar,str,r,t" + prelude);
        script->ExecuteLine(R"(\go,@@main,"test.s")");
        ASSERT_TRUE(host.errors.empty()) << host.errors.front();
    }
    void Tick(uint32_t ms = 16, int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
            script->Tick(ms, true, true);
    }
    void Click() { input.codes.push_back(ClickCode); }
    int32_t Int(std::string_view expression) { return script->Evaluate(expression).Number; }
    std::string Str(std::string_view expression) { return script->Evaluate(expression).Text; }
    // Wait states seen in these tests: 3 for \wait, 4 for \clk, 5 for \time, 8 for \msg, 9 for
    // \btn and 10 for \wav.
    uint8_t Waiting() { return script->CurrentRoutine().WaitState; }

    MapSource source;
    RecordingHost host;
    RecordingObjects objects;
    QueuedInput input;
    TLabelLog* readLog = nullptr;
    std::unique_ptr<TZanScript> script;
};

// Up to four characters after the backslash are lower-cased and packed with the first byte lowest:
// "\if" gives 'i' 0x69 then 'f' 0x66, so 0x6669, and "\subroutine" keeps only "subr". Text that
// does not start with a backslash, or has nothing after it, gives 0.
TEST(ZanScriptCode, PacksUpToFourLowerCaseBytes)
{
    EXPECT_EQ(TZanScript::CommandCode("\\if"), 0x6669u);
    EXPECT_EQ(TZanScript::CommandCode("\\IF"), 0x6669u);
    EXPECT_EQ(TZanScript::CommandCode("\\sub"), 0x627573u);
    EXPECT_EQ(TZanScript::CommandCode("\\subr"), 0x72627573u);
    EXPECT_EQ(TZanScript::CommandCode("\\subroutine"), 0x72627573u);
    EXPECT_EQ(TZanScript::CommandCode("if"), 0u);
    EXPECT_EQ(TZanScript::CommandCode("@@main"), 0u);
    EXPECT_EQ(TZanScript::CommandCode("\\"), 0u);
}

// \wait,0 ends in the frame it starts, so n is 1 after a frame of no time. The 500 ms wait ignores
// the click and ends once 200 + 300 ms have passed.
TEST_F(ZanScriptTest, WaitRunsOutInGameTimeAndIgnoresClicks)
{
    Load("@@main\n\\wait,0\n\\cal,n=1\n\\wait,500\n\\cal,n=2\n\\clk");
    Tick(0);
    EXPECT_EQ(Int("n"), 1);
    EXPECT_EQ(Waiting(), 3);
    Click();
    Tick(200);
    EXPECT_EQ(Int("n"), 1);
    Tick(300);
    EXPECT_EQ(Int("n"), 2);
}

// Traced: after two frames of \draw, n is 1. The next 100 ms plus the 400 from \skip finish
// \wait,500. \zero makes the following 100 ms count for nothing, and the 100 ms after that end
// \wait,100. The 200 ms of the script-less frame are added to the next 100 to end \wait,300. The
// clock counts every frame: 100 + 100 + 100 + 200 + 100 = 600.
TEST_F(ZanScriptTest, FrameControlsAndHeldTime)
{
    Load("@@main\n\\draw,2\n\\cal,n=1\n\\skip,400\n\\wait,500\n\\cal,n=2\n"
         "\\zero\n\\wait,100\n\\cal,n=3\n\\wait,300\n\\cal,n=4\n\\clk");
    Tick(0, 2);
    EXPECT_EQ(Int("n"), 0) << "\\draw pauses two frames";
    Tick(0);
    EXPECT_EQ(Int("n"), 1);
    Tick(100);
    EXPECT_EQ(Int("n"), 2) << "\\skip adds its time to the next frame";
    Tick(100);
    EXPECT_EQ(Int("n"), 2) << "\\zero drops the next frame's time";
    Tick(100);
    EXPECT_EQ(Int("n"), 3);
    script->Tick(200, true, false);
    EXPECT_EQ(Int("n"), 3);
    Tick(100);
    EXPECT_EQ(Int("n"), 4) << "time of a frame without script is held for the next";
    EXPECT_EQ(script->Clock, 600) << "\\zero keeps the clock running";

    // Reset leaves one routine holding one block entry in state 1, the clock at 0, the lock flags
    // at 0x0FFFFFFF, and the game store without the test's variables.
    script->Reset();
    EXPECT_EQ(script->Thread().Count(), 1);
    EXPECT_EQ(script->CurrentRoutine().Count(), 1);
    EXPECT_EQ(script->CurrentRoutine().Item(0)->BlockState, 1);
    EXPECT_EQ(script->Clock, 0);
    EXPECT_EQ(script->LockFlags, 0x0FFFFFFFu);
    EXPECT_EQ(script->Evaluate("n").Kind, TValueKind::Invalid) << "the game store is refilled";
}

// ResultClkInt is set to 9 before each wait, so a 0 afterwards shows the wait wrote it rather than
// left it.
TEST_F(ZanScriptTest, ClickWaits)
{
    struct Case
    {
        std::string command;
        uint32_t before; // ms that pass before the click (no click when 0)
        uint32_t after;  // ms of the frame with the click
        bool ended;
        int32_t clk;
    };
    const Case cases[] = {
        {"\\clk,1000", 0, 1000, true, 0},  // runs out without a click
        {"\\clk,1000", 300, 0, true, 700}, // the click gives the remaining time
        {"\\clk", 0, 100000, false, 0},    // no limit: waits for ever
        {"\\clk", 50000, 0, true, -1},     // ... until a click
        {"\\clk,-5", 0, 100000, false, 0}, // below -1 counts as -1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host.errors.clear();
        Load("@@main\n\\cal,ResultClkInt=9\n" + c.command + "\n\\cal,n=1,k=ResultClkInt\n\\clk");
        Tick(0);
        ASSERT_EQ(Waiting(), 4);
        if (c.before > 0) {
            Tick(c.before);
            Click();
        }
        Tick(c.after);
        EXPECT_EQ(Int("n"), c.ended ? 1 : 0);
        EXPECT_EQ(Int("k"), c.clk);
    }
}

// \time restarts the clock after the first 5000 ms frame, and \time,3000 then waits until 3000 ms
// past that restart. The click is taken with 2000 ms gone, before its frame's 500 are added, and
// the wait ends at 3000 on the following frame.
TEST_F(ZanScriptTest, TimeRestartsTheClockAndWaitsForAPointInTime)
{
    Load("@@main\n\\time\n\\time,3000\n\\cal,n=1\n\\clk");
    Tick(5000); // the clock ran before the restart
    EXPECT_EQ(Waiting(), 5);
    Tick(1000, 2);
    EXPECT_EQ(Int("n"), 0);
    Click();
    Tick(500);
    EXPECT_EQ(Int("ResultClkInt"), 2000) << "input comes before the frame's time";
    EXPECT_EQ(Int("n"), 0) << "a click without jump label does not end the wait";
    Tick(500);
    EXPECT_EQ(Int("n"), 1);
}

// The click at clock 200 ends the wait long before 3000 by jumping to @@away.
TEST_F(ZanScriptTest, TimeWithLabelJumpsOnClick)
{
    Load("@@main\n\\time,3000,,@@away\n\\cal,n=1\n@@away\n\\cal,n=2\n\\clk");
    Tick(100);
    Click();
    Tick(100);
    EXPECT_EQ(Int("n"), 2);
}

// SoundPlaying always answers true, so \wav on a channel below channels waits until channels drops
// to 0 and the channel falls outside the bank. A messageState of 2 holds \msg in wait state 8, and
// 0 releases it.
TEST_F(ZanScriptTest, SoundAndMessageWaits)
{
    objects.channels = 4;
    Load("@@main\n\\wav,99\n\\cal,n=1\n\\wav,2\n\\cal,n=2\n\\clk");
    Tick();
    EXPECT_EQ(Waiting(), 10);
    Tick();
    EXPECT_EQ(Int("n"), 1) << "a channel outside the bank counts as stopped";
    Tick(16, 3);
    EXPECT_EQ(Int("n"), 1);
    objects.channels = 0;
    Tick();
    EXPECT_EQ(Int("n"), 2);

    objects.messageState = 2;
    Load("@@main\n\\msg\n\\cal,n=1\n\\clk");
    Tick(16, 2);
    EXPECT_EQ(Waiting(), 8);
    objects.messageState = 0;
    Tick();
    EXPECT_EQ(Int("n"), 1);
}

// Locks are cleared so both modes may run. Auto passes the plain \clk but waits out \clk,5000;
// skip then passes that \clk yet leaves \wait,5000 running. Setting LockSkip sends the mode back
// to 0 on the next frame.
TEST_F(ZanScriptTest, AutoAndSkipModesAdvanceClickWaits)
{
    Load("@@main\n\\clk\n\\cal,n=1\n\\clk,5000\n\\cal,n=2\n\\wait,5000\n\\cal,n=3\n\\clk");
    script->LockFlags = 0;
    Tick();
    script->SetPlayMode(2);
    Tick();
    EXPECT_EQ(Int("n"), 1);
    Tick();
    EXPECT_EQ(Int("n"), 1) << "auto mode waits out a timed click wait";
    script->SetPlayMode(3);
    Tick();
    EXPECT_EQ(Int("n"), 2);
    Tick(16, 3);
    EXPECT_EQ(Int("n"), 2) << "skip does not cut a \\wait short";
    script->LockFlags = TZanScript::LockSkip;
    Tick();
    EXPECT_EQ(script->PlayMode(), 0);
}

// From the second frame on, @@s runs once a frame, so n counts 1, 2, 3. At 3, \play ends the stop,
// main's \cal adds 100 in that same frame for 103, and ResultStopInt reads -1.
TEST_F(ZanScriptTest, StopCallsItsLabelOncePerFrameUntilPlay)
{
    Load("@@main\n\\stop,@@s,0\n\\cal,n=n+100\n\\clk\n"
         "@@s\n\\cal,n=n+1\n\\if,n>=3\n\\play\n\\end\n\\ret");
    Tick();
    EXPECT_EQ(Int("n"), 0);
    Tick();
    EXPECT_EQ(Int("n"), 1);
    Tick();
    EXPECT_EQ(Int("n"), 2);
    Tick();
    EXPECT_EQ(Int("n"), 103);
    EXPECT_EQ(Int("ResultStopInt"), -1);
}

// The label runs in the 50 ms frame. The next frame reaches 100 ms, ends the stop without calling
// the label again, and lets main add 100.
TEST_F(ZanScriptTest, StopWithTimeEndsByItself)
{
    Load("@@main\n\\stop,@@s,100\n\\cal,n=n+100\n\\clk\n@@s\n\\cal,n=n+1\n\\ret");
    Tick(0);
    Tick(50);
    EXPECT_EQ(Int("n"), 1);
    Tick(50);
    EXPECT_EQ(Int("n"), 101);
}

TEST_F(ZanScriptTest, StopWithUnknownLabelReports)
{
    Load("@@main\n\\stop,@@nowhere,0");
    Tick();
    Tick();
    EXPECT_TRUE(host.Has(std::string(msg::StopLabelMissing) + "@@nowhere"));
}

// With a limit of 0 or 1 each frame runs one command, and the label line comes first, so three
// frames run the label and two \cal lines. Without a limit, all three run in one frame.
TEST_F(ZanScriptTest, CommandsPerFrameBelowTwoRunOneCommand)
{
    for (const int32_t limit : {0, 1}) {
        Load("@@main\n\\cal,n=n+1\n\\cal,n=n+1\n\\cal,n=n+1");
        script->CommandsPerFrame = limit;
        Tick(16, 3); // the label line is the first command
        EXPECT_EQ(Int("n"), 2) << limit;
    }
    Load("@@main\n\\cal,n=n+1\n\\cal,n=n+1\n\\cal,n=n+1");
    Tick();
    EXPECT_EQ(Int("n"), 3);
}

// \bogus reports two errors and stops the frame. Later frames run nothing while the error flag is
// set, and clearing the flag resumes at the line after \bogus.
TEST_F(ZanScriptTest, ErrorStopsTheFrameUntilTheFlagIsCleared)
{
    Load("@@main\n\\cal,n=n+1\n\\bogus\n\\cal,n=n+1");
    Tick();
    EXPECT_EQ(Int("n"), 1);
    EXPECT_TRUE(host.Has(std::string(msg::UndefinedCommand) + "\\bogus"));
    EXPECT_TRUE(host.Has("\x83\x49\x83\x75\x83\x57\x83\x46\x83\x4e\x83\x67\x82\xaa\x8e\x77\x92\xe8"
                         "\x82\xb3\x82\xea\x82\xc4\x82\xa2\x82\xdc\x82\xb9\x82\xf1\x81\x42"));
    Tick();
    EXPECT_EQ(Int("n"), 1);
    script->ClearErrorFlag();
    Tick();
    EXPECT_EQ(Int("n"), 2);
}

// Runs `body` after @@main and gives r.
class BlockTest : public ZanScriptTest
{
protected:
    // Errors are cleared before each load. The body is followed by \clk, so one frame runs it to
    // the end unless it waits or fails.
    std::string Run(const std::string& body)
    {
        host.errors.clear();
        Load("@@main\n" + body + "\n\\clk");
        Tick();
        return Str("r");
    }
};

// \if,1 runs its own part and the \then part but not \else, giving "ac"; \if,0 runs only \else. An
// \if inside a skipped branch is skipped whole, and commands may share one line.
TEST_F(BlockTest, IfThenElse)
{
    const std::string tail =
        "\n\\cal,r=r+\"a\"\n\\else\n\\cal,r=r+\"b\"\n\\then\n\\cal,r=r+\"c\"\n\\end";
    EXPECT_EQ(Run("\\if,1" + tail), "ac");
    EXPECT_EQ(Run("\\if,0" + tail), "b");
    EXPECT_EQ(Run("\\if,2" + tail), "") << "neither branch";
    EXPECT_EQ(Run("\\if,0\n\\if,1\n\\cal,r=\"x\"\n\\else\n\\cal,r=\"y\"\n\\end\n\\else\n"
                  "\\cal,r=r+\"z\"\n\\end"),
              "z");
    EXPECT_EQ(Run("\\if,1\\cal,r=\"one line\"\\end"), "one line");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(BlockTest, BlockErrors)
{
    // An unpaired \end reports an error and leaves the routine with only its base block.
    Run("\\end");
    EXPECT_TRUE(host.Has(msg::EndUnpaired));
    EXPECT_EQ(script->CurrentRoutine().Count(), 1);
    Run("\\else");
    EXPECT_TRUE(host.Has(msg::ElseUnpaired));
    Run("\\ans,1");
    EXPECT_TRUE(host.Has(msg::AnsUnpaired));
    Run("\\brk");
    EXPECT_TRUE(host.Has(msg::BrkOutside));
    Run("\\if,n=1\n\\end");
    EXPECT_TRUE(host.Has(msg::IfAssigned));
}

TEST_F(BlockTest, LabelInsideABlockWarnsButPasses)
{
    // The label inside the open \if raises a warning that stops the frame before the \cal. After
    // the flag is cleared, the next frame resumes past the label and sets r.
    EXPECT_EQ(Run("\\if,1\n@@inner\n\\cal,r=\"in\"\n\\end"), "");
    EXPECT_TRUE(host.Has(msg::LabelInBlock));
    EXPECT_EQ(Str("SelfFileName"), "test.s");
    script->ClearErrorFlag();
    Tick();
    EXPECT_EQ(Str("r"), "in") << "the next frame goes on after the label";
}

TEST_F(BlockTest, ForLoops)
{
    EXPECT_EQ(Run("\\for,i=0,i<3,i++\n\\cal,r=r+\"x\"\n\\end"), "xxx");
    // With an empty condition the loop runs until \brk: i counts 1, 2, 3 with an x each, and at 4
    // \brk leaves the loop so "!" is appended.
    EXPECT_EQ(Run("\\for,,\n\\cal,i=i+1\n\\if,i==4\n\\brk\n\\end\n\\cal,r=r+\"x\"\n\\end\n"
                  "\\cal,r=r+\"!\""),
              "xxx!");
    EXPECT_EQ(Int("i"), 4);
    // \cnt at i 1 skips that x, but the step still runs, so x is appended for i 0, 2 and 3.
    EXPECT_EQ(Run("\\for,i=0,i<4,i++\n\\if,i==1\n\\cnt\n\\end\n\\cal,r=r+\"x\"\n\\end"), "xxx");
    EXPECT_EQ(Int("i"), 4) << "the step still runs after \\cnt";
    EXPECT_EQ(Run("\\for,i=5,i<3,i++,1\n\\cal,r=r+\"x\"\n\\end"), "");
    EXPECT_EQ(Int("i"), 0) << "four arguments evaluate nothing";
    EXPECT_EQ(Run("\\for,i=0,i<2,i++\n\\for,k=0,k<2,k++\n\\cal,r=r+\"x\"\n\\end\n\\end"), "xxxx");
    EXPECT_EQ(Run("\\for,i=0,i<3,i++\n\\if,i>0\n\\cal,r=r+\"x\"\n\\end\n\\end"), "xx")
        << "a command first met in a skipped block runs later";
    source.Put("loop.s", "@@s\n\\cal,r=r+\"s\"\n\\ret");
    // Each \sub loads loop.s, and its \ret loads test.s again, yet the loop still finds its start.
    EXPECT_EQ(Run("\\for,i=0,i<3,i++\n\\sub,@@s,\"loop.s\"\n\\end"), "sss")
        << "the loop's label is found again in the script loaded back";
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(BlockTest, CaseRetestsEveryAnswer)
{
    // Every \ans is tested, not only up to the first match: "b" matches the first two answers,
    // giving "12", and \else runs only when no answer matched.
    EXPECT_EQ(Run("\\case,\"b\"\n\\ans,\"a\",\"b\"\n\\cal,r=r+\"1\"\n\\ans,\"b\"\n\\cal,r=r+\"2\"\n"
                  "\\ans,\"c\"\n\\cal,r=r+\"3\"\n\\else\n\\cal,r=r+\"e\"\n\\end"),
              "12");
    const std::string numbers = "\n\\ans,1\n\\cal,r=\"a\"\n\\ans,2,3\n\\cal,r=\"b\"\n\\else\n"
                                "\\cal,r=\"c\"\n\\end";
    EXPECT_EQ(Run("\\case,3" + numbers), "b");
    EXPECT_EQ(Run("\\case,9" + numbers), "c");
    // A \case inside a skipped \if is skipped together with its \ans and \end, and nothing is
    // reported.
    EXPECT_EQ(Run("\\if,0\n\\case,1\n\\ans,1\n\\cal,r=\"x\"\n\\end\n\\end"), "");
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ZanScriptTest, SubPassesParameters)
{
    // The call passes self as its file and four values, the third one empty. ParamInt reads "x"
    // and the empty value as 0, so d is 5*1000 + 0 + 0 + 42 = 5042.
    Load("@@main\n\\cal,k=41\n\\sub,@@l,self,5,\"x\",,k+1\n\\cal,r=r+\"|back\"\n\\clk\n"
         "@@l\n\\cal,n=ParamCount\n"
         "\\cal,r=ParamStr[0]+\",\"+ParamStr[1]+\",\"+ParamStr[2]+\",\"+ParamStr[3]\n"
         "\\cal,d=ParamInt[0]*1000+ParamInt[1]*100+ParamInt[2]*10+ParamInt[3]\n\\ret");
    Tick();
    EXPECT_EQ(Int("n"), 4);
    EXPECT_EQ(Str("r"), "5,x,,42|back");
    EXPECT_EQ(Int("d"), 5042);
    EXPECT_EQ(script->Thread().Count(), 1);
    // After \ret, the parameters are gone from the local store.
    EXPECT_EQ(script->Calculation().LocalStore().FindVariable("ParamCount", 1), -1);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ZanScriptTest, SubrRestoresTheResultVariables)
{
    for (const std::string call : {"\\sub", "\\subr"}) {
        Load("@@main\n\\cal,ResultInt[0]=7\n\\cal,ResultClkInt=3\n" + call +
             ",@@l\n\\cal,k=ResultInt[0]+ResultClkInt\n\\clk\n"
             "@@l\n\\cal,ResultInt[0]=99\n\\cal,ResultClkInt=1\n\\ret");
        Tick();
        // \sub lets the callee's 99 and 1 stand, giving 100; \subr puts back 7 and 3, giving 10.
        EXPECT_EQ(Int("k"), call == "\\subr" ? 10 : 100) << call;
    }
}

TEST_F(ZanScriptTest, RetWithLabelLeavesEveryRoutineAboveTheCallMadeThere)
{
    // \ret,@@main leaves @@c, @@b and @@a and returns after the \sub written at @@main, so only
    // "m" is appended. A further \ret in main has no call to return to.
    Load("@@main\n\\sub,@@a\n\\cal,r=r+\"m\"\n\\clk\n"
         "@@a\n\\sub,@@b\n\\cal,r=r+\"A\"\n@@b\n\\sub,@@c\n\\cal,r=r+\"B\"\n"
         "@@c\n\\cal,n=ParamCount\n\\ret,@@main\n\\cal,r=r+\"C\"");
    Tick();
    EXPECT_EQ(Str("r"), "m");
    EXPECT_EQ(script->Thread().Count(), 1);
    script->ExecuteLine("\\ret");
    EXPECT_TRUE(host.Has(msg::RetUnpaired));
}

TEST_F(ZanScriptTest, GoAndJmpAcrossFiles)
{
    source.Put("b.s", "@@b1\n\\cal,r=SelfFileName\n\\cal,n=n+1\n\\jmp,@@back,\"test.s\"\n"
                      "@@b2\n\\cal,k=99\n\\go,@@back,\"test.s\"");
    // Traced: \jmp to b.s sets r and n and jumps back. At d 1, the \sub to @@s runs \go into b.s,
    // which sets k and uses \go to return to @@back. So d reaches 2, and the \sub and its open \if
    // are gone.
    Load("@@main\n\\jmp,@@b1,\"b.s\"\n@@back\n\\cal,d=d+1\n\\if,d==1\n\\sub,@@s\n\\end\n\\clk\n"
         "@@s\n\\go,@@b2,\"b.s\"");
    Tick();
    EXPECT_EQ(Str("r"), "b.s");
    EXPECT_EQ(Int("n"), 1);
    EXPECT_EQ(Int("k"), 99);
    EXPECT_EQ(Int("d"), 2);
    EXPECT_EQ(script->Thread().Count(), 1) << "\\go drops the routines";
    EXPECT_EQ(script->CurrentRoutine().Count(), 1) << "\\go drops the open \\if";
    EXPECT_TRUE(host.errors.empty());
    script->ExecuteLine("\\go,@@nowhere");
    EXPECT_TRUE(host.Has(std::string(msg::GoFailed) + "@@nowhere:"));
}

// Commands are kept parsed with the loaded lines: a file read again runs
// what it holds now, and a command that loads a script ends its line.
TEST_F(ZanScriptTest, AScriptLoadedAgainRunsItsNewLines)
{
    const std::string tail = "\\cal,k=k+1\n\\clk\n\\go,@@b,\"b.s\"\\cal,n=n+100";
    source.Put("b.s", "@@b\n\\cal,n=n+1" + tail);
    // The \cal after \go on the same line never runs, so n never gains 100. Each click reruns \go,
    // which reads b.s afresh: 1 on the first load, then 10 twice after b.s changes, for 21, while
    // k counts the three loads.
    Load("@@main\n\\go,@@b,\"b.s\"\\cal,n=n+100");
    Tick();
    EXPECT_EQ(Int("n"), 1);
    source.Put("b.s", "@@b\n\\cal,n=n+10" + tail);
    for (int i = 0; i < 2; ++i) {
        Click();
        Tick();
    }
    EXPECT_EQ(Int("n"), 21);
    EXPECT_EQ(Int("k"), 3);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ZanScriptTest, JmpKeepsTheRoutines)
{
    // \jmp moves within the called routine and leaves both routines in place.
    Load("@@main\n\\sub,@@s\n\\clk\n@@s\n\\jmp,@@t\n@@t\n\\cal,n=1\n\\clk");
    Tick();
    EXPECT_EQ(Int("n"), 1);
    EXPECT_EQ(script->Thread().Count(), 2);
}

TEST_F(ZanScriptTest, DeclarationsGoToTheirStores)
{
    // \vexs reports where a name lives: 3 for the local lv, 2 for the global gs, 1 for the system
    // sv, and 0 once lv is gone after \ret. \garr gives lv's size, 3.
    Load("@@main\n\\sub,@@s\n\\vexs,lv\n\\cal,d=ResultInt[0]\n\\clk\n"
         "@@s\n\\var,int,lv[3]\n\\gvar,str,gs\n\\svar,int,sv\n\\cal,lv[2]=5\n"
         "\\vexs,lv\n\\cal,n=ResultInt[0]\n\\garr,lv\n\\cal,k=ResultInt[0]\n"
         "\\vexs,gs\n\\cal,i=ResultInt[0]*10\n\\vexs,sv\n\\cal,i=i+ResultInt[0]\n\\ret");
    Tick();
    EXPECT_EQ(Int("n"), 3);
    EXPECT_EQ(Int("k"), 3);
    EXPECT_EQ(Int("i"), 21);
    EXPECT_EQ(Int("d"), 0) << "the local variable is gone after \\ret";
    script->ExecuteLine("\\svar,img,picture");
    EXPECT_TRUE(host.Has(std::string(msg::SystemObject) + "img"));

    // A second script initialized with the game script as its parent shares the system store with
    // it. \vset writes the game's k, here 5, and \vget writes the second script's own mine, here
    // 10.
    TZanScript system("SystemThread", &source, &host, &objects);
    ASSERT_TRUE(system.Initialize(script.get(), {}));
    script->ExecuteLine("\\cal,sv=12");
    EXPECT_EQ(system.Evaluate("sv").Number, 12);
    system.ExecuteLine("\\gvar,int,mine");
    system.ExecuteLine("\\vset,k,mine+5");
    EXPECT_EQ(Int("k"), 5);
    system.ExecuteLine("\\vget,mine,k*2");
    EXPECT_EQ(system.Evaluate("mine").Number, 10);
}

TEST_F(ZanScriptTest, VariableCommands)
{
    Load("@@main");
    const auto result = [&](const std::string& line) {
        script->ExecuteLine(line);
        return Int("ResultInt[0]");
    };
    // \swap exchanges values of the same kind and reports an error when the kinds differ; \lexs
    // answers 1 or 0 for a label.
    script->ExecuteText("\\cal,n=1,k=2,r=\"x\"\\swap,n,k");
    EXPECT_EQ(Int("n"), 2);
    EXPECT_EQ(Int("k"), 1);
    script->ExecuteLine("\\swap,n,r");
    EXPECT_TRUE(host.Has(std::string(msg::KindDiffers) + "n"));
    EXPECT_EQ(result("\\lexs,@@main"), 1);
    EXPECT_EQ(result("\\lexs,@@none"), 0);
    // \sarr resizes arr to 5 and keeps arr[1]; \init then zeroes it, and \del removes it.
    script->ExecuteText("\\gvar,int,arr[2]\\cal,arr[1]=4\\sarr,arr[5]");
    EXPECT_EQ(result("\\garr,arr"), 5);
    EXPECT_EQ(Int("arr[1]"), 4);
    script->ExecuteLine("\\init,arr");
    EXPECT_EQ(Int("arr[1]"), 0);
    script->ExecuteLine("\\del,arr");
    EXPECT_EQ(result("\\vexs,arr"), 0);
    EXPECT_EQ(result("\\vexs,ResultInt"), 2);
}

TEST_F(ZanScriptTest, CalReportsAFailedExpression)
{
    Load("@@main");
    // The empty expression between commas is passed over, and k sees the n that was just set.
    script->ExecuteLine("\\cal,n=2,,k=n*3");
    EXPECT_EQ(Int("k"), 6);
    host.errors.clear();
    script->ExecuteLine("\\cal,(1+");
    EXPECT_TRUE(host.Has(std::string(msg::CalcFailed) + "(1+"));
}

TEST_F(ZanScriptTest, StringCommands)
{
    struct Case
    {
        std::string line, result; // ResultStr[0]
        int32_t number;           // ResultInt[0]
    };
    const std::string aiu = "\x82\xa0\x82\xa2\x82\xa4";
    // \rep and \pos match without regard to case, \div leaves the first piece and the count, and
    // positions and \cpy starts count from 1. For the double-byte text, \len and \pos count
    // characters, while \hlen, \hpos and \hcpy count bytes.
    const Case cases[] = {
        {R"(\rep,"aBcab","AB","x")", "xcx", 0},
        {R"(\div,",","a,b,c")", "a", 3},
        {"\\len,\"" + aiu + "\"", "", 3},
        {"\\hlen,\"" + aiu + "\"", "", 6},
        {"\\pos,\"\x82\xa2\",\"" + aiu + "\"", "", 2},
        {"\\hpos,\"\x82\xa2\",\"" + aiu + "\"", "", 3},
        {R"(\pos,"B","abc")", "", 2},
        {R"(\cpy,"abcdef",2,3)", "bcd", 0},
        {"\\copy,\"" + aiu + "\",2,1", "\x82\xa2", 0},
        {"\\hcpy,\"" + aiu + "\",3,2", "\x82\xa2", 0},
        {R"(\lowc,"ABC")", "abc", 0},
        {R"(\upc,"abc")", "ABC", 0},
        {R"(\trim," a b ")", "a b", 0},
        {R"(\zenc,"A")", "\x82\x60", 0},
        {"\\hanc,\"\x82\x60\"", "A", 0},
        {R"(\fmt,"%05d",42,"[%s]","ab")", "00042[ab]", 0},
        {R"(\fmt,"%s",5,"%d%d",1,"abc",1)", "abc", 0},
    };
    Load("@@main");
    // Both result variables are reset before each case, so an expected 0 or empty string shows the
    // command cleared a result it does not use.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        script->ExecuteLine("\\cal,ResultInt[0]=77,ResultStr[0]=\"old\"");
        script->ExecuteLine(c.line);
        EXPECT_EQ(Str("ResultStr[0]"), c.result);
        EXPECT_EQ(Int("ResultInt[0]"), c.number);
    }
    script->ExecuteLine(R"(\div,",","a,b,c")");
    EXPECT_EQ(Str("ResultStr[2]"), "c");
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
}

// Formats one value with a format that holds at most one conversion, which must fit the value's
// kind: d, u, x, o and c for integers, s for strings. A conversion of the other kind, a second
// conversion, %n, a * width, a length modifier, an oversized width or an unfinished % gives an
// empty string. Flags, width and precision act as in printf, so %.0d of 0 is empty and the
// precision drops the 0 flag in %08.3d.
TEST(ScriptFormat, OwnFormatterTakesOneConversionOfTheValuesKind)
{
    struct Case
    {
        const char* format;
        TReturnValue value;
        const char* expected;
    };
    const auto i = [](int32_t n) { return TReturnValue::IntegerText(n); };
    const auto s = [](const char* t) { return TReturnValue::String(t); };
    const Case cases[] = {
        {"%05d", i(42), "00042"},
        {"[%s]", s("ab"), "[ab]"},
        {"%s", i(5), ""},
        {"%d%d", i(1), ""},
        {"abc", i(1), "abc"},
        {"%d", s("7"), ""},
        {"%n", i(1), ""},
        {"%*d", i(1), ""},
        {"%ld", i(1), ""},
        {"%-4d|", i(7), "7   |"},
        {"%x", i(255), "ff"},
        {"%#X", i(255), "0XFF"},
        {"%#o", i(8), "010"},
        {"%+d", i(5), "+5"},
        {"% d", i(5), " 5"},
        {"%.2s", s("abc"), "ab"},
        {"%5s", s("ab"), "   ab"},
        {"%%%d%%", i(3), "%3%"},
        {"%c", i(65), "A"},
        {"%u", i(-1), "4294967295"},
        {"%d", i(INT32_MIN), "-2147483648"},
        {"%.3d", i(-7), "-007"},
        {"%.0d", i(0), ""},
        {"%08.3d", i(5), "     005"},
        {"%99999d", i(1), ""},
        {"%", i(1), ""},
        {"%5", i(1), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatScriptValue(c.format, c.value), c.expected) << c.format;
}

TEST_F(ZanScriptTest, ScopeSendsCommandsToTargetsUpToTheFirstGap)
{
    const uint32_t code = TZanScript::CommandCode("\\show");
    objects.known = {{"a", {code}}, {"b", {code}}, {"c", {code}}, {"other", {}}};
    Load("@@main");
    // Targets are taken up to the first empty argument and arrive in lower case, so only a
    // receives the command.
    script->ExecuteLine(R"(\scp,"A",,"b")");
    script->ExecuteLine("\\show,1");
    EXPECT_EQ(objects.received, std::vector<std::string>{"a"});
    objects.received.clear();
    // Each target is tried in turn: a and c take \show, other is found but lacks the command, and
    // nobody is reported as undefined.
    script->ExecuteLine(R"(\scp,"a","other","nobody","c")");
    script->ExecuteLine("\\show");
    EXPECT_EQ(objects.received, (std::vector<std::string>{"a", "c"}));
    EXPECT_TRUE(host.Has(std::string(msg::ObjectLacksCommandHead) + "img" +
                         std::string(msg::ObjectLacksCommandTail)));
    EXPECT_TRUE(host.Has(std::string(msg::UndefinedObject) + "nobody"));
    host.errors.clear();
    script->ExecuteLine("\\scp,5");
    EXPECT_TRUE(host.Has(std::string(msg::ScopeNotObject) + "5"));
}

TEST_F(ZanScriptTest, EventLabelAbandonsAWaitingRoutine)
{
    // @@OnFrameEvent runs every frame, adds 1 to f and waits at its own \clk. The next frame
    // starts it again instead of resuming it, so f=100 never runs, and main moves on only when
    // clicked.
    Load("@@main\n\\cal,n=1\n\\clk\n\\cal,n=2\n\\clk\n"
         "@@OnFrameEvent\n\\cal,f=f+1\n\\clk\n\\cal,f=100\n\\ret");
    Tick();
    EXPECT_EQ(Int("f"), 1);
    EXPECT_EQ(Int("n"), 1);
    Tick();
    EXPECT_EQ(Int("f"), 2);
    EXPECT_EQ(Int("n"), 1);
    Click();
    Tick();
    EXPECT_EQ(Int("f"), 3);
    EXPECT_EQ(Int("n"), 2);
    EXPECT_EQ(script->Thread().Count(), 1);
    EXPECT_TRUE(host.errors.empty());
}

TEST_F(ZanScriptTest, NestedTextExecutionIsBounded)
{
    Load("@@main");
    // t holds text that runs itself again through \exop; the chain stops after NestingLimit runs
    // and reports an error.
    script->Calculation().GameStore().SetString("t", 0, "\\cal,d=d+1\\exop,t");
    script->ExecuteLine("\\exop,t");
    EXPECT_EQ(Int("d"), TZanScript::NestingLimit);
    EXPECT_TRUE(host.Has("\x83\x54\x83\x75\x83\x8b\x81\x5b\x83\x60\x83\x93\x83\x58\x83\x5e\x83\x62"
                         "\x83\x4e\x82\xaa\x8c\xc0\x8a\x45\x92\x6c\x82\xf0\x92\xb4\x82\xa6\x82\xdc"
                         "\x82\xb5\x82\xbd\x81\x42"));
}

TEST_F(ZanScriptTest, ExecuteTextDropsSpacesEvenInQuotes)
{
    Load("@@main");
    // Spaces inside the quotes are dropped as well, so r is "ab".
    script->ExecuteText(R"(\cal,r="a b"\cal,n = 3)");
    EXPECT_EQ(Str("r"), "ab");
    EXPECT_EQ(Int("n"), 3);
}

TEST_F(ZanScriptTest, InputActionsPostEventsUnlessLocked)
{
    Load("@@main\n\\clk");
    struct Case
    {
        const char* action;
        uint16_t locks;
        uint8_t event;
    };
    // Event codes seen: 4 for menu, 3 for exit, 9 for save, and 1 for formclose even with every
    // lock set. sceneskipload and unknown actions post nothing, and LockMenu or LockReset blocks
    // menu or exit.
    const Case cases[] = {
        {"menu", 0, 4},          {"MENU", TZanScript::LockMenu, 0},
        {"exit", 0, 3},          {"exit", TZanScript::LockReset, 0},
        {"save", 0, 9},          {"formclose", 0xFFFF, 1},
        {"sceneskipload", 0, 0}, {"nosuchaction", 0, 0},
    };
    for (const Case& c : cases) {
        script->LockFlags = c.locks;
        script->KeyMap().ClearKeys();
        script->KeyMap().AddKey(65, c.action, "@@lbl", "", "");
        input.codes.push_back(65);
        Tick();
        const TSystemRequest request = script->TakeRequest();
        EXPECT_EQ(request.Code, c.event) << c.action << " " << c.locks;
        if (c.event != 0) {
            EXPECT_EQ(request.Label, "@@lbl");
        }
    }
    script->ExecuteLine("\\thrd,1,@@sys");
    EXPECT_EQ(script->PendingEvent, 22);
    EXPECT_EQ(script->EventText, "@@sys");
}

TEST_F(ZanScriptTest, PlayModesFollowTheLocks)
{
    Load("@@main\n\\btn,0");
    script->LockFlags = 0;
    // With no locks, modes 1 to 3 are allowed; mode 4 also needs a read-text log, which this
    // fixture leaves null.
    EXPECT_TRUE(script->AllowsPlayMode(1));
    EXPECT_TRUE(script->AllowsPlayMode(2));
    EXPECT_TRUE(script->AllowsPlayMode(3));
    EXPECT_FALSE(script->AllowsPlayMode(4)) << "no read-text log: the line is not read";
    Tick();
    EXPECT_EQ(Waiting(), 9);
    EXPECT_FALSE(script->AllowsPlayMode(3)) << "waiting for a button";
    script->LockFlags = TZanScript::LockView | TZanScript::LockAuto;
    EXPECT_FALSE(script->AllowsPlayMode(1));
    EXPECT_FALSE(script->AllowsPlayMode(2));
    // The locked auto mode is accepted here and dropped to 0 on the next frame.
    script->SetPlayMode(2);
    Tick();
    EXPECT_EQ(script->PlayMode(), 0) << "a locked mode is left";
}

TEST_F(ZanScriptTest, SkipOfReadTextStopsAtUnreadText)
{
    TLabelLog log;
    readLog = &log;
    const std::string text = "@@main\n\\clk\n\\cal,n=1\n\\clk\n\\cal,n=2\n\\clk\n\\cal,n=3\n\\clk";
    // On the first pass nothing is logged yet, so mode 4 stops at once; a click and two frames
    // then move past the first \clk.
    Load(text);
    script->LockFlags = 0;
    script->SetPlayMode(4);
    Tick();
    EXPECT_EQ(script->PlayMode(), 0) << "an unread line leaves the mode";
    EXPECT_EQ(Int("n"), 0);
    EXPECT_FALSE(script->AllowsPlayMode(4)) << "the line waited at is not read past yet";
    Click();
    Tick(16, 2);
    EXPECT_EQ(Int("n"), 1);

    Load(text); // now every line up to the second \clk is read
    script->LockFlags = 0;
    Tick();
    EXPECT_TRUE(script->AllowsPlayMode(4));
    script->SetPlayMode(4);
    Tick(16, 2); // one automatic advance a frame
    EXPECT_EQ(Int("n"), 2) << "the first unread line still runs";
    EXPECT_EQ(script->PlayMode(), 0) << "and stops again where the text was not read";
    EXPECT_EQ(Waiting(), 4);
}

TEST_F(ZanScriptTest, LaterCommandsReportThatTheyAreNotAvailable)
{
    // Each of these commands reports exactly one error.
    Load("@@main");
    for (const char* line :
         {R"(\btra,"a","a")", R"(\bsub,"a","a")", R"(\bmat,"a","a")", R"(\bspl,"a","a")"}) {
        host.errors.clear();
        script->ExecuteLine(line);
        EXPECT_EQ(host.errors.size(), 1u) << line;
    }
}

} // namespace
} // namespace tsukimi::testing

namespace tsukimi::testing {
namespace {

TEST_F(ZanScriptTest, FileArgumentsResolveThroughThePath)
{
    // Both scripts sit in scenes, so the "two.s" named in one.s is found beside it. \fexs finds
    // moon.png only once pics is on the path, and ResultStr[0] then holds the path it was found
    // under.
    source.Put("scenes\\one.s", "@@one\n\\cal,r=\"one\"\n\\go,@@two,\"two.s\"\n");
    source.Put("scenes\\two.s", "@@two\n\\cal,r=r+\" two\"\n\\clk\n");
    source.Put("pics\\moon.png", "");
    Load("@@main\n\\go,@@one,\"scenes\\one.s\"\n");
    Tick();
    EXPECT_EQ(Str("r"), "one two") << "two.s is found in the folder of the running script";
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();

    script->ExecuteLine(R"(\fexs,"moon.png")");
    EXPECT_EQ(Int("ResultInt[0]"), 0);
    script->Path().Add("pics");
    script->ExecuteLine(R"(\fexs,"moon.png")");
    EXPECT_EQ(Int("ResultInt[0]"), 1);
    EXPECT_EQ(Str("ResultStr[0]"), "pics\\moon.png");
    EXPECT_TRUE(host.errors.empty()) << "the existence query reports nothing";
}

} // namespace
} // namespace tsukimi::testing

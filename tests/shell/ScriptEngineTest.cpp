// The engine with its real interpreters: scripts packed into the game data
// run on the game thread frame by frame, wait for input, report errors to
// the debugger overlay, and share the system store with the system thread.
#include "platform/files/FileSystem.h"
#include "script/InterpreterMessages.h"
#include "script/ZanScript.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace tsukimi {
namespace {

using testing::EngineFixture;

// A 64 by 48 screen. Each key line ends in CRLF, so tests can append keys such as QuickSaveCount
// by plain concatenation.
const char kGameDat[] = "GameTitle=Scripts\r\nScreenWidth=64\r\nScreenHeight=48\r\n";
// The key map a game declares: a left click (on release) advances.
const char kKeys[] = "\\scp,skey\r\n\\a,65537,\"click\"\r\n";

// Each test owns one EngineFixture. Boot must run first, because Game and System cast the engine's
// scripts to TZanScript by reference, and that dynamic_cast throws if the script is another type.
class ScriptEngineTest : public ::testing::Test
{
protected:
    // Packs the scripts together with a quick-save layout and the save-failure text read back by
    // AFailedQuickSaveTellsThePlayer. It then rebuilds the form and runs one idle step, after
    // which boot state must be 1. The fatal assertion only returns from Boot, so the calling test
    // goes on.
    void Boot(const std::string& startup, const std::string& sysStartup = "@@none\r\n",
              const std::string& gameDat = kGameDat)
    {
        f.WritePack({{"system\\etc\\game.dat", gameDat},
                     {"startup.s", startup},
                     {"sysstartup.s", sysStartup},
                     {"system\\quicksaveload\\layout.dat", ""},
                     {"system\\etc\\message.txt", "WriteSaveFileError=The game could not be saved.\r\n"}});
        f.RecreateForm();
        f.form->AppIdle();
        ASSERT_EQ(f.form->BootState(), 1u);
    }
    TZanScript& Game() { return dynamic_cast<TZanScript&>(f.Engine().GameScript()); }
    TZanScript& System() { return dynamic_cast<TZanScript&>(f.Engine().SystemScript()); }
    int32_t Int(std::string_view expression) { return Game().Evaluate(expression).Number; }
    // Queues a press and a release at the same point. Nothing reaches the engine until Frames
    // polls the window and dispatches them.
    void Click(int x = 10, int y = 10)
    {
        platform::Event down;
        down.kind = platform::EventKind::MouseDown;
        down.x = x;
        down.y = y;
        platform::Event up = down;
        up.kind = platform::EventKind::MouseUp;
        f.Window().Inject(down);
        f.Window().Inject(up);
    }
    // A frame of the message loop: window events, then the idle handler.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i) {
            // Events are dispatched before the idle step, so input queued by Click is handled
            // within the same frame.
            for (const auto& event : f.Window().PollEvents()) f.form->Dispatch(event);
            f.form->AppIdle();
        }
    }

    EngineFixture f;
};

TEST_F(ScriptEngineTest, StartUpRunsFromTopAndWaitsForClicks)
{
    // Each pass waits on \clk, adds one to n and stores ResultClkInt in at, then jumps back; n
    // therefore counts the clicks taken.
    Boot("@@reset\r\n\\go,@@top\r\n@@top\r\n" + std::string(kKeys) + "\\gvar,int,n,at\r\n@@loop\r\n\\clk\r\n"
         "\\cal,n=n+1,at=ResultClkInt\r\n\\jmp,@@loop\r\n");
    Frames(12); // past the input's first 150 ms, which report nothing
    EXPECT_EQ(Int("n"), 0) << "the click wait holds";
    // front() is streamed only when the expectation fails, that is, only when the error list is
    // not empty.
    EXPECT_TRUE(f.Engine().ScriptErrors().empty()) << f.Engine().ScriptErrors().front();
    Click();
    Frames(4); // a click counts on the release's frame, and input comes every other frame
    EXPECT_EQ(Int("n"), 1);
    Click();
    Frames(4);
    EXPECT_EQ(Int("n"), 2);
    // State 0 means no debugger is shown; the error tests below expect 3.
    EXPECT_EQ(f.Engine().DebugState(), 0);
}

TEST_F(ScriptEngineTest, AnErrorStopsTheFrameAndShowsTheDebugger)
{
    // The third command, \cal,(1+, leaves its bracket open. n=1 has already run, and n=2 must not
    // run.
    Boot("@@reset\r\n@@top\r\n\\gvar,int,n\r\n\\cal,n=1\r\n\\cal,(1+\r\n\\cal,n=2\r\n\\clk\r\n");
    Frames(3);
    EXPECT_EQ(f.Engine().DebugState(), 3);
    ASSERT_FALSE(f.Engine().ScriptErrors().empty());
    const auto& errors = f.Engine().ScriptErrors();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::string& line) {
        return line.find(interpreter_messages::CalcFailed) != std::string::npos;
    })) << errors.front();
    EXPECT_EQ(Int("n"), 1) << "nothing after the failing command ran";
}

TEST_F(ScriptEngineTest, AMissingResetLabelIsReportedAtStart)
{
    // No @@reset label in startup.s, so the start itself fails.
    Boot("@@top\r\n\\clk\r\n");
    Frames(2);
    EXPECT_EQ(f.Engine().DebugState(), 3);
}

TEST_F(ScriptEngineTest, SystemThreadSharesTheSystemStore)
{
    // The game declares shared in the system store and sets it to 7. The system script's @@menu
    // multiplies it by 6, so both threads must then see 42.
    Boot("@@reset\r\n@@top\r\n" + std::string(kKeys) + "\\svar,int,shared\r\n\\gvar,int,seen\r\n\\cal,shared=7\r\n"
         "@@wait\r\n\\clk\r\n\\cal,seen=shared\r\n\\jmp,@@wait\r\n",
         "@@menu\r\n\\cal,shared=shared*6\r\n\\clk\r\n");
    Frames(2);
    // While @@menu waits at its \clk the engine is in mode 6. After ReturnToGame, mode 5, the
    // game's click wait ends and copies shared into seen.
    f.Engine().CallSystemLabel("@@menu");
    Frames(2);
    EXPECT_EQ(System().Evaluate("shared").Number, 42);
    EXPECT_EQ(f.Engine().Mode(), 6);
    f.Engine().ReturnToGame();
    Click();
    Frames(4);
    EXPECT_EQ(Int("seen"), 42);
    EXPECT_EQ(f.Engine().Mode(), 5);
}

TEST_F(ScriptEngineTest, QuickSavesFillTheSlotsThenReuseTheOldest)
{
    // QuickSaveCount=2 limits quick saves to slots 0 and 1.
    Boot("@@reset\r\n@@top\r\n" + std::string(kKeys) + "\\gvar,int,n\r\n@@loop\r\n\\clk\r\n\\cal,n=n+1\r\n\\jmp,@@loop\r\n", "@@none\r\n",
         std::string(kGameDat) + "QuickSaveCount=2\r\n");
    Frames(12);
    // The first save goes to slot 0 with n at 0, and the save after one click goes to slot 1 with
    // n at 1.
    f.Engine().QuickSave();
    Click();
    Frames(4);
    f.Engine().QuickSave();
    EXPECT_TRUE(std::filesystem::exists(f.dir.Path() / "SaveData/QuickSaveData0.svd"));
    EXPECT_TRUE(std::filesystem::exists(f.dir.Path() / "SaveData/QuickSaveData1.svd"));
    const std::string first = f.dir.Read("SaveData/QuickSaveData0.svd");
    Click();
    Frames(4);
    // With both slots taken, this third save overwrites slot 0 and creates no slot 2.
    f.Engine().QuickSave();
    EXPECT_NE(f.dir.Read("SaveData/QuickSaveData0.svd"), first) << "all slots taken: the oldest is reused";
    EXPECT_FALSE(std::filesystem::exists(f.dir.Path() / "SaveData/QuickSaveData2.svd"));
    // A successful save shows no dialog.
    EXPECT_TRUE(f.Dialogs().History().empty());

    // Slot 1 was saved after one click, so n reads 1 once it is loaded.
    ASSERT_TRUE(Game().LoadGame("QuickSaveData1.svd"));
    EXPECT_EQ(Int("n"), 1);
}

TEST_F(ScriptEngineTest, TheNameDialogAnswersTheScriptAndItsSettingsComeBackWithASave)
{
    // The first answer is refused (17 bytes against 16) and ends as cancel.
    f.platform->modal->QueueAnswer({true, "ああああああああa", 0});
    // The second answer is accepted; it becomes name2 and also the preset for the next dialog.
    f.platform->modal->QueueAnswer({true, "翠", 0});
    // \l,16 sets the limit. Each \e opens the dialog and takes the next queued answer, and
    // ResultInt[0] and ResultStr[0] are read right after each one.
    Boot("@@reset\r\n@@top\r\n" + std::string(kKeys) +
             "\\gvar,int,ok,ok2\r\n\\gvar,str,name,name2\r\n\\scp,dlg\r\n\\t,\"T\"\r\n\\p,\"preset\"\r\n"
             "\\l,16\r\n\\e\r\n\\cal,ok=ResultInt[0],name=ResultStr[0]\r\n\\e\r\n"
             "\\cal,ok2=ResultInt[0],name2=ResultStr[0]\r\n\\clk\r\n",
         "@@none\r\n", std::string(kGameDat) + "QuickSaveCount=1\r\n");
    Frames(4);
    EXPECT_EQ(Int("ok"), 0);
    EXPECT_EQ(Game().Evaluate("name").Text, "");
    EXPECT_EQ(Int("ok2"), 1);
    EXPECT_EQ(Game().Evaluate("name2").Text, "\x90\x89");
    TTextInputSettings& settings = Game().TextInput();
    EXPECT_EQ(settings.Caption, "T");
    EXPECT_EQ(settings.Text, "\x90\x89") << "the entered text is the next preset";
    EXPECT_EQ(settings.Limit, 16);

    // Save, wipe the settings in place, then load. The loaded settings must equal the copy taken
    // before Reset.
    f.Engine().QuickSave();
    const TTextInputSettings saved = settings;
    settings.Reset();
    ASSERT_TRUE(Game().LoadGame("QuickSaveData0.svd"));
    EXPECT_EQ(Game().TextInput(), saved);
}

TEST_F(ScriptEngineTest, AFailedQuickSaveTellsThePlayer)
{
    // An old save already sits in slot 0, and the file system is created with
    // ReplaceFault::Rename. The test expects the save to fail, the old bytes to survive and the
    // text from message.txt to be shown once.
    f.dir.Write("SaveData/QuickSaveData0.svd", "old");
    f.platform->files = platform::CreateNativeFileSystem(f.dir.Str(), platform::ReplaceFault::Rename);
    Boot("@@reset\r\n@@top\r\n\\clk\r\n", "@@none\r\n", std::string(kGameDat) + "QuickSaveCount=1\r\n");
    Frames(2);
    f.Engine().QuickSave();
    ASSERT_EQ(f.Dialogs().History().size(), 1u);
    EXPECT_EQ(f.Dialogs().History()[0].text, "The game could not be saved.");
    EXPECT_EQ(f.dir.Read("SaveData/QuickSaveData0.svd"), "old");
}

} // namespace
} // namespace tsukimi

namespace tsukimi {
namespace {

// "sys": a menu request with a label runs that label on the system thread
// instead of the built-in menu; the title shows at once and stays while
// there is no caption template; a template set by "\fc" takes over at the
// next refresh.
TEST_F(ScriptEngineTest, SysRequestsCallTheirLabelAndSetTheWindowTitle)
{
    // \tc sets the title from a concatenated expression and \?tc reads it back. \m,@@mine names
    // the label for menu requests, and \fc sets a caption template.
    Boot("@@reset\r\n@@top\r\n" + std::string(kKeys) + "\\svar,int,menus\r\n\\gvar,str,title\r\n"
         "\\scp,sys\r\n\\tc,\"Moon \"+\"Garden\"\r\n\\?tc\r\n\\cal,title=ResultStr[0]\r\n\\clk\r\n"
         "\\scp,sys\r\n\\m,@@mine\r\n\\clk\r\n\\scp,sys\r\n\\fc,\"Moon caption\"\r\n\\clk\r\n",
         "@@mine\r\n\\cal,menus=menus+1\r\n\\clk\r\n");
    Frames(12);
    EXPECT_EQ(Game().Evaluate("title").Text, "Moon Garden");
    EXPECT_EQ(f.Window().Caption(), "Moon Garden");
    Frames(80); // more than a second of frames
    EXPECT_EQ(f.Window().Caption(), "Moon Garden") << "no template: the title stays";
    Click();
    Frames(8);
    // After the click, the menu request has run @@mine on the system thread, which puts the engine
    // in mode 6 and counts one menu.
    EXPECT_EQ(f.Engine().Mode(), 6);
    EXPECT_EQ(System().Evaluate("menus").Number, 1);
    f.Engine().ReturnToGame();
    Click();
    // The second click lets the game reach \fc; more than a second of frames then lets the caption
    // refresh from the template.
    Frames(80);
    EXPECT_EQ(f.Engine().Caption(), "Moon caption");
    EXPECT_EQ(f.Window().Caption(), f.Engine().Caption());
    EXPECT_TRUE(f.Engine().ScriptErrors().empty()) << f.Engine().ScriptErrors().front();
}

} // namespace
} // namespace tsukimi

/*
 * Drives TForm1 through EngineFixture. Hooks on the form replace opening game data, the processor
 * check, loading the game definition, the message text and writing user settings, so a test can
 * force a failure or supply a message table before Run or Boot. Boot tests check the exit status,
 * the dialog shown and that no system is left. Close tests check what Close returns under the exit
 * dialog and the two event labels, and run tests use TRunOptions for a frame count and scripted
 * input. Activity tests advance Ticks around focus and minimise changes, while TTaskTray and
 * FilterWindowKey are checked on their own.
 */
#include "shell/Form1.h"

#include "shell/TaskTray.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using testing::EngineFixture;

// "起動に必要なパッケージデータがみつかりません。" begins with these bytes.
constexpr char kPackageTextStart[] = "\x8b\x4e\x93\xae\x82\xc9\x95\x4b\x97\x76";

// Each case uses a fresh fixture, makes one boot step fail, and expects status 1, one dialog with
// a lone OK button, and no system. rfind at position 0 only matches at the start, so the text
// check is a prefix test.
TEST(Form1Boot, FailuresShowTheirDialogAndEndWithStatus1)
{
    struct Case
    {
        const char* name;
        std::function<void(EngineFixture&)> inject;
        std::string expectedText; // empty: no dialog
    } cases[] = {
        {"no packs", [](EngineFixture& f) { f.form->Hooks().OpenGameData = [] { return false; }; },
         kPackageTextStart},
        {"no MMX", [](EngineFixture& f) { f.form->Hooks().ProcessorCheck = [] { return false; }; },
         "\x82\xb1\x82\xcc"},
        {"no game definition", [](EngineFixture& f) { f.form->Hooks().LoadGameDefinition = [] { return false; }; },
         "\x83\x47\x83\x93"},
    };
    for (const auto& c : cases) {
        EngineFixture f;
        c.inject(f);
        EXPECT_EQ(f.form->Run(), 1) << c.name;
        ASSERT_EQ(f.Dialogs().History().size(), 1u) << c.name;
        const auto& shown = f.Dialogs().History().front();
        EXPECT_EQ(shown.text.rfind(c.expectedText, 0), 0u) << c.name;
        EXPECT_EQ(shown.buttons, std::vector<std::string>{"OK"}) << c.name;
        EXPECT_EQ(f.form->System(), nullptr) << c.name;
    }
}

TEST(Form1Boot, PackageTextBreaksItsLineAndTheCaptionNamesTheEngine)
{
    EngineFixture f;
    f.form->Hooks().OpenGameData = [] { return false; };
    f.form->Run();
    const auto& shown = f.Dialogs().History().front();
    // The %%%n marker becomes a CRLF line break, as the keyed test shows with its own table.
    EXPECT_NE(shown.text.find("\r\n"), std::string::npos);
    EXPECT_EQ(shown.text.find("%%%n"), std::string::npos);
    EXPECT_EQ(shown.caption, "Tsukimi");
}

TEST(Form1Boot, KeyedFailureUsesTheMessageTableAndIsSilentWithoutTheKey)
{
    // Rebuilds the form with a script factory that returns an empty pointer while game data and
    // the definition load, so setup fails after those steps.
    auto failingSetup = [](EngineFixture& f) {
        TZanSystemParts parts;
        parts.Scripts = [](const std::string&, TZanScriptInterface*, TZanScriptHost&) {
            return std::unique_ptr<TZanScriptInterface>();
        };
        f.form = std::make_unique<TForm1>(*f.platform, parts);
        f.form->Hooks().OpenGameData = [] { return true; };
        f.form->Hooks().LoadGameDefinition = [] { return true; };
    };
    {
        EngineFixture f;
        failingSetup(f);
        // With the key present, the text comes from EngineSetupERROR with %%%n turned into CRLF,
        // and the button label comes from the ok key.
        f.form->Hooks().MessageText = [] { return std::string("ok=Close\nEngineSetupERROR=Setup failed%%%nSorry"); };
        EXPECT_EQ(f.form->Run(), 1);
        ASSERT_EQ(f.Dialogs().History().size(), 1u);
        EXPECT_EQ(f.Dialogs().History()[0].text, "Setup failed\r\nSorry");
        EXPECT_EQ(f.Dialogs().History()[0].buttons, std::vector<std::string>{"Close"});
    }
    {
        EngineFixture f;
        failingSetup(f);
        // Without the key the run still ends with status 1 but shows nothing.
        EXPECT_EQ(f.form->Run(), 1);
        EXPECT_TRUE(f.Dialogs().History().empty());
    }
}

TEST(Form1Boot, SizesAndCentresTheWindowAndStartsTheGame)
{
    EngineFixture f;
    f.Boot([](TSystemData& s) { s.Game.GameTitle = "Moon"; });
    EXPECT_EQ(f.form->BootState(), 1u);
    EXPECT_EQ(f.Window().ClientSize(), (platform::Size{64, 48}));
    // The fixture's desktop is 1920 x 1080, so the 64 x 48 client is centred at 928, 516.
    EXPECT_EQ(f.Window().Left(), (1920 - 64) / 2);
    EXPECT_EQ(f.Window().Top(), (1080 - 48) / 2);
    EXPECT_TRUE(f.Window().IsShowing());
    EXPECT_EQ(f.Window().Caption(), "Moon");
    EXPECT_EQ(f.Engine().Mode(), 5);
}

TEST(Form1Close, ExitDialogAnswersQuitTitleAndCancel)
{
    const char* table = "APPCLOSE_Text=Leave?\nAPPCLOSE_Exit=Quit\nAPPCLOSE_Reset=Title\nAPPCLOSE_Cancel=Stay\n";
    EngineFixture f;
    f.form->Hooks().MessageText = [table] { return std::string(table); };
    f.Boot();
    const int resets = f.game->Resets();
    // Answers index the buttons Quit, Title, Stay: 2 cancels, and 1 resets the game once.
    f.Dialogs().QueueAnswer(2); // cancel
    EXPECT_FALSE(f.form->Close());
    f.Dialogs().QueueAnswer(1); // back to the title
    EXPECT_FALSE(f.form->Close());
    EXPECT_EQ(f.game->Resets(), resets + 1);
    EXPECT_EQ(f.Dialogs().History().back().buttons, (std::vector<std::string>{"Quit", "Title", "Stay"}));
    EXPECT_TRUE(f.form->Close()); // the first button quits
}

TEST(Form1Close, WithoutTheTextQuittingNeedsNoConfirmation)
{
    EngineFixture f;
    f.Boot();
    // With no APPCLOSE_Text key, Close returns true at once.
    EXPECT_TRUE(f.form->Close());
    EXPECT_TRUE(f.Dialogs().History().empty());
}

TEST(Form1Close, CloseLabelRunsOnTheSystemThreadInstead)
{
    EngineFixture f;
    f.Boot([](TSystemData& s) { s.Game.FormCloseEventLabel = "@@closing"; });
    // Close refuses, the label is sent to the system script, and the mode becomes 6.
    EXPECT_FALSE(f.form->Close());
    EXPECT_EQ(f.Engine().Mode(), 6);
    EXPECT_EQ(f.system->Commands().back(), "\\go,\"@@closing\",\"SysStartUp.s\"");
}

TEST(Form1Close, FreeLabelJumpsThereFirstThenCloses)
{
    EngineFixture f;
    f.Boot([](TSystemData& s) { s.Game.FormFreeEventLabel = "@@bye"; });
    // The first Close sends the game script to the label and refuses; the second is allowed.
    EXPECT_FALSE(f.form->Close());
    EXPECT_EQ(f.game->Commands().back(), "\\go,\"@@bye\",\"Startup.s\"");
    EXPECT_TRUE(f.form->Close());
}

TEST(Form1Run, FramesOptionClosesWithoutAskingAndShutsDown)
{
    EngineFixture f;
    f.form->Hooks().MessageText = [] { return std::string("APPCLOSE_Text=Leave?\n"); };
    bool wrote = false;
    f.form->Hooks().WriteUserSettings = [&] { wrote = true; };
    f.form->Hooks().LoadGameDefinition = [&] {
        f.form->Settings().Game.ScreenWidth = 64;
        f.form->Settings().Game.ScreenHeight = 48;
        return true;
    };
    // Five frames, then shutdown. Even with an APPCLOSE_Text entry no exit dialog appears, user
    // settings are written, the system is released, and the last size is the 64 x 48 the
    // definition hook set.
    TRunOptions options;
    options.Frames = 5;
    options.KeepFrames = true;
    EXPECT_EQ(f.form->Run(options), 0);
    EXPECT_TRUE(f.Dialogs().History().empty());
    EXPECT_TRUE(wrote);
    EXPECT_EQ(f.form->System(), nullptr);
    EXPECT_EQ(f.form->LastSize(), (platform::Size{64, 48}));
}

TEST(Form1Run, ScriptedInputReachesTheEngineAtItsFrame)
{
    EngineFixture f;
    f.form->Hooks().LoadGameDefinition = [&] {
        f.form->Settings().Game.ScreenWidth = 64;
        f.form->Settings().Game.ScreenHeight = 48;
        f.form->Settings().User.ScriptFrameSkip = 0;
        return true;
    };
    TRunOptions options;
    std::string error;
    // After the input's first 150 ms, which report nothing.
    ASSERT_TRUE(options.Input.Parse("20 click 10 20\n26 close\n", &error)) << error;
    int clicksSeen = 0;
    uint64_t frameOfClick = 0, steps = 0;
    options.Frames = 100;
    // Watch the input from the script's step.
    f.Boot([](TSystemData& s) { s.User.ScriptFrameSkip = 0; });
    // Runs in each game step: records the step count and counts steps whose input reports the
    // click.
    f.game->OnStep = [&] {
        steps = f.game->Steps();
        if (f.Engine().Input().Test(0x10001)) { // the left button clicked
            ++clicksSeen;
            frameOfClick = f.game->Steps();
        }
    };
    EXPECT_EQ(f.form->Run(options), 0);
    EXPECT_EQ(clicksSeen, 1);
    EXPECT_GT(frameOfClick, 0u);
    EXPECT_LT(steps, 40u); // the "close" at frame 26 ended the run (the scripts are gone now)
}

TEST(Form1Activity, DeactiveSystemStopPausesWhileInactive)
{
    EngineFixture f;
    // Losing focus stops the engine within one tick. The two further ticks add no game steps, and
    // getting focus back restarts it.
    f.Boot([](TSystemData& s) { s.User.DeactiveSystemStop = 1; });
    f.Ticks(1);
    f.Window().SetFocused(false);
    f.Ticks(1);
    EXPECT_FALSE(f.Engine().Running());
    const uint64_t steps = f.game->Steps();
    f.Ticks(2);
    EXPECT_EQ(f.game->Steps(), steps);
    f.Window().SetFocused(true);
    f.Ticks(1);
    EXPECT_TRUE(f.Engine().Running());
}

TEST(Form1Activity, MinimiseStopAndMinimiseLabels)
{
    EngineFixture f;
    f.Boot([](TSystemData& s) {
        s.Game.MinimizeSystemStop = 1;
        s.Game.FormMinimizeEnableEventLabel = "@@min";
    });
    f.Window().Minimise();
    // Thirty ticks pass before the check, so the test does not pin down the tick on which the stop
    // happens.
    for (int i = 0; i < 30; ++i)
        f.Ticks(1);
    EXPECT_FALSE(f.Engine().Running());
    EXPECT_EQ(f.system->Commands().back(), "\\go,\"@@min\",\"SysStartUp.s\"");
}

// Appends each backend call's name and a space to the caller's string, so a test compares call
// sequences as text. The string is held by reference and must outlive the tray, which the loop
// below ensures by declaring log first.
class RecordingTray final : public TTrayBackend
{
public:
    explicit RecordingTray(std::string& log) : log_(log) {}
    void AddIcon() override { log_ += "add "; }
    void RemoveIcon() override { log_ += "remove "; }
    void HideAppWindow() override { log_ += "hide "; }
    void ShowAppWindow() override { log_ += "show "; }

private:
    std::string& log_;
};

// For each mode the table gives the calls SetMode makes, then those on minimise and on restore.
// Mode 3 adds the icon and hides only on minimise, and removes it on restore; mode 4 makes no call
// at all.
TEST(TaskTray, ModeTable)
{
    struct Case
    {
        uint8_t mode;
        const char *setMode, *minimise, *restore;
    } cases[] = {
        {0, "", "", "show "},
        {1, "show add ", "", "show "},
        {2, "show add ", "hide ", "show "},
        {3, "show ", "add hide ", "show remove "},
        {4, "", "", ""},
    };
    for (const auto& c : cases) {
        std::string log;
        TTaskTray tray(std::make_unique<RecordingTray>(log));
        tray.Poll(false); // the first report settles the state
        log.clear();
        tray.SetMode(c.mode);
        EXPECT_EQ(log, c.setMode) << "mode " << int(c.mode);
        log.clear();
        tray.Poll(true);
        EXPECT_EQ(log, c.minimise) << "mode " << int(c.mode);
        log.clear();
        tray.Poll(false);
        EXPECT_EQ(log, c.restore) << "mode " << int(c.mode);
        log.clear();
        tray.SetMode(c.mode);
        EXPECT_EQ(log, "") << "an unchanged mode does nothing";
    }
}

// FilterWindowKey maps each listed code to 0 and passes any other code through unchanged, as 13
// shows.
TEST(Form1Keys, TheWindowNeverActsOnF10AltOrTheWindowsKeys)
{
    for (int key : {121, 18, 91, 92, 93})
        EXPECT_EQ(FilterWindowKey(key), 0);
    EXPECT_EQ(FilterWindowKey(13), 13);
}

} // namespace
} // namespace tsukimi

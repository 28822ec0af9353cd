/*
 * Drives the engine shell through EngineFixture. The fixture boots the engine with optional edits
 * to its settings and advances it one tick at a time on a virtual clock. It also exposes the fake
 * window, dialogs, presenter and directory, and the game and system script threads. Every test
 * builds its own fixture, so no state carries from one case to the next. The request tests tick
 * once after Boot before raising a request, then tick again so the request is handled.
 */
#include "shell/ZanSystem.h"

#include "SettingRanges.h"
#include "shell/SystemConfig.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace tsukimi {
namespace {

using testing::EngineFixture;

// Measures one tick as the virtual clock's advance across a single Ticks(1). The unsigned
// subtraction still gives the length if Now wraps between the two reads.
uint32_t TickLength(EngineFixture& f)
{
    const uint32_t before = f.Clock().Now();
    f.Ticks(1);
    return f.Clock().Now() - before;
}

// Each case boots with an FPS limit and an unfocused decay, lets two ticks pass, then measures a
// third. Limits 0 and 1 both give 200, and a limit of 500 gives 10. An unfocused window at limit
// 60 with decay 50 gives 33.
TEST(ZanSystemTick, PacesOnTheVirtualClock)
{
    struct Case
    {
        int limit, decay;
        bool focused;
        uint32_t expected;
    } cases[] = {{0, 100, true, 200}, {1, 100, true, 200}, {500, 100, true, 10}, {60, 50, false, 33}};
    for (const auto& c : cases) {
        EngineFixture f;
        f.Boot([&](TSystemData& s) {
            s.User.FPSLimit = c.limit;
            s.User.FPSDeactiveDecay = c.decay;
        });
        f.Window().SetFocused(c.focused);
        f.Ticks(2);
        EXPECT_EQ(TickLength(f), c.expected) << "limit " << c.limit;
    }
}

// The settings pile up on one fixture, so each measurement includes the earlier changes. SkipFlag
// alone gives ticks of 10, and SkipFlag plus NoWaitFlag gives 1. Debug state 1 on top of both
// stretches the tick to 100.
TEST(ZanSystemTick, SkipAndNoWaitFlagsAndTheDebuggerShortenOrStretchFrames)
{
    EngineFixture f;
    f.Boot();
    f.Ticks(2);
    f.form->Settings().SkipFlag = 1;
    f.Ticks(1);
    EXPECT_EQ(TickLength(f), 10u);
    f.form->Settings().NoWaitFlag = 1;
    f.Ticks(1);
    EXPECT_EQ(TickLength(f), 1u);
    f.Engine().SetDebugState(1);
    f.Ticks(1);
    EXPECT_EQ(TickLength(f), 100u);
}

// Each tuple holds frame skip n, the frames ticked and the expected steps that took input. Every
// tick steps the script once whatever n is. With n 1, 10 of 20 steps take input. With n 20, only 3
// of 30 do, because the interval is capped at ten. With n 0, all 7 take input.
TEST(ZanSystemTick, ScriptFrameSkipGivesInputOnEveryNPlusOnethFrameAtMostTenth)
{
    for (auto [n, frames, withInput] : {std::tuple{1, 20, 10}, {20, 30, 3}, {0, 7, 7}}) {
        EngineFixture f;
        f.Boot([n](TSystemData& s) { s.User.ScriptFrameSkip = n; });
        const uint64_t steps0 = f.game->Steps(), input0 = f.game->StepsWithInput();
        f.Ticks(frames);
        EXPECT_EQ(f.game->Steps() - steps0, static_cast<uint64_t>(frames)) << "n=" << n;
        EXPECT_EQ(f.game->StepsWithInput() - input0, static_cast<uint64_t>(withInput)) << "n=" << n;
    }
}

// Every setting at an end of the 32-bit range, read from the player's file:
// the engine runs (under the sanitizers: without overflow), and a frame
// skip of 2147483647 is one of 10.
TEST(ZanSystemTick, SettingsAtTheEndsOfTheIntegerRangeRunTheEngine)
{
    // Each string is read through ReadUserSettings as the value of every setting. At 2147483647
    // the skip is capped, so 30 ticks give 3 input steps, as a skip of 20 does. At -2147483648 all
    // 30 ticks take input.
    for (auto [value, withInput] : {std::pair{"2147483647", 3}, {"-2147483648", 30}}) {
        EngineFixture f;
        f.Boot([value](TSystemData& s) { ReadUserSettings(TSettingsText(testing::UserSettingsText(value)), s.User); });
        const uint64_t input0 = f.game->StepsWithInput();
        f.Ticks(30);
        EXPECT_EQ(f.game->StepsWithInput() - input0, static_cast<uint64_t>(withInput)) << value;
    }
}

// While SkipFlag is set, a ScriptFrameSkip of 3 withholds no input, so all 8 ticks count as steps
// with input.
TEST(ZanSystemTick, SkippedFramesStillTakeInputWhileSkipping)
{
    EngineFixture f;
    f.Boot([](TSystemData& s) { s.User.ScriptFrameSkip = 3; });
    f.form->Settings().SkipFlag = 1;
    const uint64_t input0 = f.game->StepsWithInput();
    f.Ticks(8);
    EXPECT_EQ(f.game->StepsWithInput() - input0, 8u);
}

// Each case sets the FPS limit and a caption of three placeholders. It then ticks at most 300
// times until the engine first reports a caption, so a caption that never appears fails the ASSERT
// instead of looping forever.
TEST(ZanSystemTitle, ReadOutNeverTrapsAndKeepsCpuWithin0To100)
{
    struct Case
    {
        int limit;
        uint32_t workMs;
        std::string expected; // "" = only the range checks
    } cases[] = {
        {-3, 0, "-3 -3 0"},    {0, 0, "0 0 0"},         {1, 0, "1 1 0"},       {60, 0, "60 60 0"},
        {1000, 0, "100 1000 0"}, {2000, 0, "100 2000 0"}, {2000, 50, "20 2000 100"}, {0, 50, ""},
    };
    // Expected captions read as rate, limit, cpu. Limits up to 60 show the same number for rate
    // and limit. Limits 1000 and 2000 show a rate of 100. Work of 50 per step at limit 2000 brings
    // the rate to 20 and cpu to 100.
    for (const auto& c : cases) {
        EngineFixture f;
        f.Boot([&](TSystemData& s) {
            s.User.FPSLimit = c.limit;
            s.Game.FormCaption = "%%%fps %%%LIMIT %%%cpu";
        });
        // Every script step advances the virtual clock by workMs, which is what raises the cpu
        // figure in the cases with work.
        f.game->OnStep = [&] { f.Clock().Advance(c.workMs); };
        for (int i = 0; i < 300 && f.Engine().Caption().empty(); ++i)
            f.Ticks(1);
        const std::string caption = f.Engine().Caption();
        ASSERT_FALSE(caption.empty()) << "limit " << c.limit;
        // The window must show the same text the engine read out.
        EXPECT_EQ(f.Window().Caption(), caption);
        if (!c.expected.empty()) {
            EXPECT_EQ(caption, c.expected) << "limit " << c.limit;
        } else {
            // The cpu figure is the last space-separated field. For limit 0 with work, its exact
            // value is not fixed, so only the range 0 to 100 is checked.
            const int cpu = std::stoi(caption.substr(caption.rfind(' ') + 1));
            EXPECT_GE(cpu, 0);
            EXPECT_LE(cpu, 100);
        }
    }
}

// With MinimizeOverrideTitle set, a minimised window's caption is the override text alone, not the
// expanded FormCaption.
TEST(ZanSystemTitle, MinimisedOverrideReplacesTheCaption)
{
    EngineFixture f;
    f.Boot([](TSystemData& s) {
        s.Game.FormCaption = "game %%%fps";
        s.User.MinimizeOverrideTitle = "resting";
    });
    f.Window().Minimise();
    for (int i = 0; i < 20 && f.Engine().Caption().empty(); ++i)
        f.Ticks(1);
    EXPECT_EQ(f.Engine().Caption(), "resting");
}

// Codes 1 to 25 are tried on fresh fixtures. Odd codes also get bit 0x80 set and must behave the
// same as even ones. A label request becomes a \go to the label in SysStartUp.s on the system
// thread and puts the engine in mode 6. Codes 8, 23 and 25 are the exceptions: they ignore the
// label.
TEST(ZanSystemRequests, ALabelRunsOnTheSystemThreadExceptForCodes8_23_25)
{
    const std::set<int> defaultOnly = {8, 23, 25};
    for (int code = 1; code <= 25; ++code) {
        EngineFixture f;
        f.Boot();
        f.Ticks(1);
        const size_t before = f.system->Commands().size();
        f.game->RaiseRequest(static_cast<uint8_t>(code | 0x80 * (code % 2)), "@@label");
        f.Ticks(1);
        // The label counts as run only if a new system command appeared and the last one is that
        // \go.
        const bool ranLabel = f.system->Commands().size() > before &&
                              f.system->Commands().back() == "\\go,\"@@label\",\"SysStartUp.s\"";
        EXPECT_EQ(ranLabel, !defaultOnly.count(code)) << "code " << code;
        if (ranLabel) {
            EXPECT_EQ(f.Engine().Mode(), 6) << "code " << code;
        }
    }
}

TEST(ZanSystemRequests, DefaultActionsWithoutLabel)
{
    EngineFixture f;
    f.Boot();
    f.Ticks(1);

    // Menu without a layout falls back to the game's "@@MENU" label.
    f.game->RaiseRequest(4, "");
    f.Ticks(1);
    // Request 4 holds mode 7 for one tick before the system thread runs @@MENU in mode 6.
    EXPECT_EQ(f.Engine().Mode(), 7);
    f.Ticks(1);
    EXPECT_EQ(f.Engine().Mode(), 6);
    EXPECT_EQ(f.system->Commands().back(), "\\go,\"@@MENU\",\"SysStartUp.s\"");

    // Back to the game, then a reset into a label of a file.
    f.system->RaiseRequest(23, "ignored");
    f.Ticks(1);
    EXPECT_EQ(f.Engine().Mode(), 5);
    // Request 8 splits its text at the comma into a label and a file.
    f.game->RaiseRequest(8, "@@chapter2,chapter2.s");
    f.Ticks(1);
    EXPECT_EQ(f.game->Commands().back(), "\\go,\"@@chapter2\",\"chapter2.s\"");
    // Text with three fields is not used; the reset goes to @@reset in startup.s instead.
    f.game->RaiseRequest(8, "a,b,c");
    f.Ticks(1);
    EXPECT_EQ(f.game->Commands().back(), "\\go,\"@@reset\",\"startup.s\"");

    // Play mode toggles.
    f.game->RaiseRequest(13, "");
    f.Ticks(1);
    // Request 13 alternates the play mode between 0 and 2.
    EXPECT_EQ(f.game->PlayMode(), 2);
    f.game->RaiseRequest(13, "");
    f.Ticks(1);
    EXPECT_EQ(f.game->PlayMode(), 0);

    // Stop.
    f.game->RaiseRequest(25, "@@ignored");
    f.Ticks(1);
    EXPECT_EQ(f.Engine().DebugState(), 1);
}

// A save or load screen that chooses slot 1 with a label at once.
class ChoosingScreen final : public TSystemScreen
{
public:
    // Keeps a reference to the caller's vector, which must outlive the screen. Each Open appends
    // whether the screen was opened for loading.
    explicit ChoosingScreen(std::string label, std::vector<bool>& opened)
        : label_(std::move(label)), opened_(opened)
    {}
    bool Available() const override { return true; }
    void Open(bool isLoad) override { opened_.push_back(isLoad); }
    void Close() override {}
    // Returns 1 on every call, whatever time it is given.
    int Step(uint32_t) override { return 1; }
    std::string ChosenFile() const override { return "SaveData1.svd"; }
    std::string ChosenLabel() const override { return label_; }

private:
    std::string label_;
    std::vector<bool>& opened_;
};

// The chosen label decides the action, not the request. *OnLoad and *OnQuickLoad load, and *OnSave
// and *OnQuickSave save, whichever of screens 9 or 10 was opened. Each save here ends in the "Not
// saved" dialog taken from the hooked message text; loads show no dialog. Every case returns to
// mode 5.
TEST(ZanSystemScreens, TheFileScreensChoiceSavesOrLoadsByItsLabelWhetherOrNotTheFileExists)
{
    struct Case
    {
        uint8_t request; // 9 save screen, 10 load screen
        std::string label, done;
        bool writeError;
    };
    const Case cases[] = {
        {10, "*OnLoad", "load SaveData1.svd", false},
        {9, "*OnSave", "save SaveData1.svd", true},
        {9, "*OnQuickLoad", "load SaveData1.svd", false},
        {10, "*OnQuickSave", "save SaveData1.svd", true},
    };
    for (const Case& c : cases) {
        EngineFixture f;
        std::vector<bool> opened;
        // Only the save-screen mode gets the choosing screen; every other mode gets nullptr.
        f.screens = [&](TEngineMode which) -> std::unique_ptr<TSystemScreen> {
            if (which != TEngineMode::SaveScreen) return nullptr;
            return std::make_unique<ChoosingScreen>(c.label, opened);
        };
        f.form->Hooks().MessageText = [] {
            return std::string("WriteSaveFileError=Not saved\r\nOK=OK\r\n");
        };
        f.Boot();
        f.Ticks(1);
        f.game->RaiseRequest(c.request, "");
        f.Ticks(2);
        // Exactly one Open happens, with true only for request 10.
        EXPECT_EQ(opened, std::vector<bool>{c.request == 10}) << c.label;
        EXPECT_EQ(f.game->SavesAndLoads(), std::vector<std::string>{c.done}) << c.label;
        EXPECT_EQ(f.Engine().Mode(), 5);
        const bool shown =
            !f.Dialogs().History().empty() && f.Dialogs().History().back().text == "Not saved";
        EXPECT_EQ(shown, c.writeError) << c.label;
    }
}

TEST(ZanSystemRequests, QuitRequestClosesTheWindow)
{
    EngineFixture f;
    f.Boot();
    f.Ticks(1);
    // Request 2 closes the form within one tick.
    f.game->RaiseRequest(2, "");
    f.Ticks(1);
    EXPECT_TRUE(f.form->Closed());
}

TEST(ZanSystemRequests, ExitConfirmationAsksAndAnswersNoStaysInTheGame)
{
    EngineFixture f;
    f.form->Hooks().MessageText = [] { return std::string("EXIT_Text=Quit?\r\nEXIT_Yes=Yes\r\nEXIT_no=No\r\n"); };
    f.Boot();
    f.Ticks(1);
    f.Dialogs().QueueAnswer(1); // "No"
    // Request 3 shows EXIT_Text. The queued answer 1 picks the second button and keeps the engine
    // in mode 5. With no queued answer, the next request takes the first button and the form
    // closes.
    f.game->RaiseRequest(3, "");
    f.Ticks(2);
    EXPECT_EQ(f.Engine().Mode(), 5);
    ASSERT_FALSE(f.Dialogs().History().empty());
    EXPECT_EQ(f.Dialogs().History().back().text, "Quit?");
    f.game->RaiseRequest(3, "");
    f.Ticks(2); // "Yes" is the first button
    EXPECT_TRUE(f.form->Closed());
}

// Each report appends an [ERROR] line ending in CRLF to ERRORLOG.txt at once. The next tick moves
// the engine to debug state 3 and clears the error flag; after that, ticks no longer step the
// script. ResetGame empties the list and sets state 0, so the next report rewrites the log from
// scratch.
TEST(ZanSystemErrors, ReportFeedsTheOverlayAndRewritesThenAppendsTheLog)
{
    EngineFixture f;
    f.Boot();
    f.Ticks(1);
    f.Engine().ReportScriptError("first");
    f.Engine().ReportScriptError("second");
    EXPECT_EQ(f.dir.Read("ERRORLOG.txt"), "[ERROR]:first\r\n[ERROR]:second\r\n");
    f.Ticks(1);
    EXPECT_EQ(f.Engine().DebugState(), 3);
    EXPECT_FALSE(f.Engine().ScriptErrorFlag());
    // The stopped engine does not step the script.
    const uint64_t steps = f.game->Steps();
    f.Ticks(3);
    EXPECT_EQ(f.game->Steps(), steps);

    // A reset clears the list; the next first error starts a new log.
    f.Engine().ResetGame();
    EXPECT_EQ(f.Engine().DebugState(), 0);
    EXPECT_TRUE(f.Engine().ScriptErrors().empty());
    f.Engine().ReportScriptError("third");
    EXPECT_EQ(f.dir.Read("ERRORLOG.txt"), "[ERROR]:third\r\n");
}

// Debug state 2 lets exactly one script step through, then drops to state 1.
TEST(ZanSystemErrors, SingleStepRunsOneFrameThenStops)
{
    EngineFixture f;
    f.Boot();
    f.Ticks(1);
    f.Engine().SetDebugState(2);
    const uint64_t steps = f.game->Steps();
    f.Ticks(1);
    EXPECT_EQ(f.game->Steps(), steps + 1);
    EXPECT_EQ(f.Engine().DebugState(), 1);
}

// Starting from a count far above 16 bits, one tick leaves the mode ticks at 0xFFFF.
TEST(ZanSystemModes, ModeTicksWrapTo0xFFFF)
{
    EngineFixture f;
    f.Boot();
    f.Engine().SetModeTicks(0xFFFFFFFu);
    f.Ticks(1);
    EXPECT_EQ(f.Engine().ModeTicks(), 0xFFFFu);
}

// Boot alone issues two game commands: a \go to @@reset in startup.s, then @@top in StartUp.s. The
// engine ends in mode 5.
TEST(ZanSystemModes, StartRunsTopOfStartUpAfterAReset)
{
    EngineFixture f;
    f.Boot();
    const auto& commands = f.game->Commands();
    ASSERT_GE(commands.size(), 2u);
    EXPECT_EQ(commands[commands.size() - 2], "\\go,\"@@reset\",\"startup.s\"");
    EXPECT_EQ(commands.back(), "\\go,\"@@top\",\"StartUp.s\"");
    EXPECT_EQ(f.Engine().Mode(), 5);
}

// The game's fill colour reaches the presenter unchanged as the first pixel of a 64-wide frame
// drawn into the rectangle 0,0,64,48.
TEST(ZanSystemPresent, FramesReachThePresenterInTheGameRectangle)
{
    EngineFixture f;
    f.Boot();
    f.game->SetFill(0xFF336699u);
    f.Ticks(1);
    EXPECT_EQ(f.Presenter().Width(), 64);
    EXPECT_EQ(f.Presenter().Pixels().front(), 0xFF336699u);
    EXPECT_EQ(f.Presenter().Destination(), (platform::Rect{0, 0, 64, 48}));
}

// The files are written after Boot, so existence is checked when asked. Game thread images exist
// by name alone. Save images exist only when the named .svd is in SaveData. fileimport names use
// backslashes for the directory's subfolders. A name without the $$$ prefix is not virtual.
TEST(ZanSystemVirtualFiles, ImportReadsDiskFilesAndRendersAlwaysExist)
{
    EngineFixture f;
    f.Boot();
    f.dir.Write("extra/notes.txt", "hello");
    f.dir.Write("SaveData/SaveData1.svd", "x");
    auto& engine = f.Engine();
    EXPECT_TRUE(engine.VirtualFileExists("$$$GameThreadImage,0.bmp"));
    EXPECT_TRUE(engine.VirtualFileExists("$$$saveimage,SaveData1.svd.bmp"));
    EXPECT_FALSE(engine.VirtualFileExists("$$$saveimage,SaveData2.svd.bmp"));
    EXPECT_TRUE(engine.VirtualFileExists("$$$fileimport,extra\\notes.txt"));
    EXPECT_FALSE(engine.VirtualFileExists("$$$fileimport,extra\\missing.txt"));
    const auto bytes = engine.VirtualFileLoad("$$$fileimport,extra\\notes.txt");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "hello");
    EXPECT_FALSE(engine.VirtualFileExists("plain.txt"));
}

} // namespace
} // namespace tsukimi

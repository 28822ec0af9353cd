// The system menu over a real game thread on the headless clock: the lock
// table by bits and by save files, the action words and their codes,
// "script" and "value" buttons, the cancel inputs, the mute times and
// hostile layouts.
#include "screens/ZanMenu.h"

#include "data/FakeFileSystem.h"
#include "graphics/FontTable.h"
#include "platform/fonts/Fonts.h"
#include "scene/ImageLibTestKit.h"
#include "script/LabelLog.h"
#include "script/ScriptFakes.h"
#include "script/ScriptInput.h"
#include "script/ZanSaveData.h"
#include "script/ZanScript.h"

#include "screens/FrameInput.h"

#include <gtest/gtest.h>

#include <set>

namespace tsukimi {
namespace {

using namespace input_codes;

constexpr uint32_t kCodeKey = 4321;

using test::FrameInput;

// Buttons of 40 x 20 in rows of ten, 50 pixels apart.
const std::vector<std::string> kActions = {
    "cancel",
    "load",
    "save",
    "log",
    "text",
    "view",
    "skip",
    "auto",
    "logskip",
    "screen",
    "config",
    "exit",
    "reset",
    "quicksave",
    "quickload",
    "selectload",
    "scenereturn",
    "sceneskipload",
    "sceneskipnoload",
    "script:\\cal,A=1\\cal,B=A+1",
    "Script:cal,A=7\\cal,B=A+1",
    "script",
    "script:",
    "value:n",
    "VALUE:Flags[3]",
    "value:s",
    "value:Missing",
    "value",
    "script:\\del,Flags\\gvar,int,Flags[9]\\cal,Flags[3]=4",
    "script:\\del,Flags\\gvar,str,Flags[4]",
};

// Builds layout text: ButtonCount from the list, one image, then the extra text, then each
// button's action, file and position. The position's third value is the button's index. Example:
// index 13 sits in column 3 and row 1, so it gets Position=150,30,13.
std::string Layout(const std::vector<std::string>& actions, const std::string& extra = {})
{
    std::string text = "ButtonCount=" + std::to_string(actions.size()) +
                       "\r\nImageCount=1\r\nimg[0].Filename=button.b\r\n" + extra;
    for (size_t i = 0; i < actions.size(); ++i) {
        const std::string b = "btn[" + std::to_string(i) + "].";
        // Rows are 30 pixels apart and buttons are 20 tall, so no two buttons overlap. Click()
        // aims at X()+20, Y()+10, which always lands inside exactly one button.
        text += b + "Action=" + actions[i] + "\r\n" + b + "Filename=button.b\r\n" + b +
                "Position=" + std::to_string(i % 10 * 50) + "," + std::to_string(i / 10 * 30) +
                "," + std::to_string(i) + "\r\n";
    }
    return text;
}

// Gives the 40 x 20 button every motion label the menu and the tests look for: "0" and the five
// starred states, each with two keys. On() compares against these labels.
std::vector<uint8_t> ButtonFile()
{
    test::TTreeBuilder tree(40, 20);
    for (const char* label : {"0", "*Enable", "*Disable", "*OnClick", "*OnCheck", "*OnLock"})
        tree.Motion(label, {{test::RectKey(1, 0, 0, 40, 20)}, {test::RectKey(6, 0, 0, 40, 20)}});
    return tree.File();
}

// Builds a save stamped with codeKey around a three-byte body. The lock table writes one made with
// kCodeKey + 1 to stand for a file from another game.
std::vector<uint8_t> SaveFile(uint32_t codeKey)
{
    TZanSaveData save(codeKey);
    save.SetBody(std::vector<uint8_t>{1, 2, 3});
    return save.FileBytes(true, false);
}

// The menu is built on first use, not in the constructor. That lets a test replace the layout file
// first, as the mute test does, or drop the menu with menu.reset() so it reads another layout.
class MenuScreen : public ::testing::Test
{
protected:
    // The game must be initialised before ExecuteText declares n, A, B, Flags[4] and s. After the
    // jump into @@main and one tick, the lock flags are cleared, so each test starts with no
    // locks.
    MenuScreen()
    {
        world.files.Put("System\\Menu\\Layout.dat", Layout(kActions));
        world.files.Put("System\\Menu\\button.b", ButtonFile());
        TFontBuildInput fontInput;
        fontInput.defaultFont = "Box";
        fonts.BuildFonts(fontInput);
        source.Put("test.s", "@@main\n\\clk\n\\clk\n");
        TZanScriptConfig config;
        config.CodeKey = kCodeKey;
        game = std::make_unique<TZanScript>("GameThread", &source, &host, nullptr, config);
        TZanScriptServices services;
        services.Input = &scriptInput;
        services.ReadLog = &readLog;
        services.Files = &saves;
        EXPECT_TRUE(game->Initialize(nullptr, services));
        // n starts at 5 so "value:n" opens checked. A and B are written by the script buttons.
        // Flags[4] has the slot that "VALUE:Flags[3]" toggles, and s is the string that locks
        // "value:s".
        game->ExecuteText("\\gvar,int,n,A,B,Flags[4]\\gvar,str,s\\cal,n=5");
        game->ExecuteLine(R"(\go,@@main,"test.s")");
        game->Tick(16, true, true);
        game->LockFlags = 0;
    }

    TZanMenu& Menu()
    {
        if (!menu) {
            TMenuServices services;
            services.game = game.get();
            services.images = world.Context();
            services.message.fonts = &fonts;
            services.input = &input;
            // Both lambdas capture this. The menu reads keyAction at the moment of each call, and
            // every text line it reports is appended to log.
            services.keyAction = [this] { return keyAction; };
            services.textLog = [this](std::string_view line) { log.emplace_back(line); };
            menu = std::make_unique<TZanMenu>(services);
        }
        return *menu;
    }
    // Sets the codes for exactly one Update, then clears them and keyAction. A press therefore
    // lasts one frame. The result is Update's code, where 0 means nothing was chosen.
    int Frame(std::set<uint32_t> codes = {}, uint32_t ms = 16)
    {
        input.codes = std::move(codes);
        const int result = Menu().Update(ms);
        input.codes.clear();
        keyAction = 0;
        return result;
    }
    // Runs one 16 ms frame after opening, so checks and clicks come after a first update of the
    // opened menu.
    void Open()
    {
        Menu().Open();
        Frame();
    }
    // Buttons come in kActions order because Layout writes them that way. An unknown word throws,
    // so a typo in a test fails rather than picking the wrong button.
    size_t Index(const std::string& action) const
    {
        for (size_t i = 0; i < kActions.size(); ++i)
            if (kActions[i] == action) return i;
        throw std::out_of_range(action);
    }
    TButtonLib& Button(const std::string& action) { return *Menu().Buttons()[Index(action)]; }
    // A left click in the middle of the button.
    int Click(const std::string& action, uint32_t ms = 16)
    {
        // Presses and holds button 1 in the same frame. The ms value is passed on so the mute test
        // can advance time by the click itself.
        const TButtonLib& button = Button(action);
        input.x = button.X() + 20;
        input.y = button.Y() + 10;
        return Frame({Clicked | 1, Held | 1}, ms);
    }
    // A CurrentMotion() of -1 never counts as showing a label, even if FindMotion also returns -1
    // for a missing label.
    static bool On(const TImageLib& element, std::string_view label)
    {
        return element.CurrentMotion() >= 0 &&
               element.CurrentMotion() == element.Animation().FindMotion(label);
    }
    int32_t Int(std::string_view expression) { return game->Evaluate(expression).Number; }

    test::TElementWorld world;
    std::unique_ptr<platform::Fonts> faces = platform::CreateBoxFonts();
    TFontTable fonts{*faces};
    tsukimi::testing::MapSource source;
    tsukimi::testing::RecordingHost host;
    tsukimi::testing::QueuedInput scriptInput;
    TLabelLog readLog;
    tsukimi::testing::FakeFileSystem saves;
    std::unique_ptr<TZanScript> game;
    FrameInput input;
    // A mapped key action seen by the menu on the next frame only, since Frame() resets it to 0
    // afterwards.
    int keyAction = 0;
    std::vector<std::string> log;
    std::unique_ptr<TZanMenu> menu;
};

// In rows that use ~bit, every other lock is set, to show that only the named bit locks that
// button. For example, load stays open under all other locks even with no save files. Exit follows
// LockReset. The three scene words, bare "script", "script:", "value", a missing variable and a
// string variable are locked even with no bits.
TEST_F(MenuScreen, EveryLockRowByBitsAndBySaveFiles)
{
    enum Files { NoFiles, Good, Foreign };
    struct Case
    {
        std::string action;
        uint32_t locks;
        Files files;
        bool locked;
    };
    const Case cases[] = {
        {"load", TZanScript::LockLoad, Good, true},
        {"load", ~uint32_t{TZanScript::LockLoad}, NoFiles, false},
        {"quickload", 0, Good, false},
        {"quickload", 0, NoFiles, true},
        {"quickload", 0, Foreign, true},
        {"quickload", TZanScript::LockLoad, Good, true},
        {"selectload", 0, Good, false},
        {"selectload", 0, Foreign, true},
        {"save", TZanScript::LockSave, NoFiles, true},
        {"quicksave", TZanScript::LockSave, NoFiles, true},
        {"save", ~uint32_t{TZanScript::LockSave}, NoFiles, false},
        {"log", TZanScript::LockLog, NoFiles, true},
        {"view", TZanScript::LockView, NoFiles, true},
        {"screen", TZanScript::LockScreen, NoFiles, true},
        {"config", TZanScript::LockConfig, NoFiles, true},
        {"reset", TZanScript::LockReset, NoFiles, true},
        {"exit", TZanScript::LockReset, NoFiles, true},
        {"exit", ~uint32_t{TZanScript::LockReset}, NoFiles, false},
        {"skip", TZanScript::LockSkip, NoFiles, true},
        {"skip", 0, NoFiles, false},
        {"auto", TZanScript::LockAuto, NoFiles, true},
        {"logskip", TZanScript::LockSkip, NoFiles, true},
        {"sceneskipload", 0, NoFiles, true},
        {"sceneskipnoload", 0, NoFiles, true},
        {"scenereturn", 0, NoFiles, true},
        {"cancel", TZanScript::AllLocks, NoFiles, false},
        {"text", TZanScript::AllLocks, NoFiles, false},
        {"script", 0, NoFiles, true},
        {"script:", 0, NoFiles, true},
        {"script:\\cal,A=1\\cal,B=A+1", TZanScript::AllLocks, NoFiles, false},
        {"value", 0, NoFiles, true},
        {"value:Missing", 0, NoFiles, true},
        {"value:s", 0, NoFiles, true},
        {"value:n", TZanScript::AllLocks, NoFiles, false},
    };
    // Both save files are removed first so one row's files never reach the next. A Foreign row
    // writes files stamped with kCodeKey + 1.
    for (const Case& c : cases) {
        saves.Remove("SaveData\\QuickSaveData.svd");
        saves.Remove("SaveData\\SelectSaveData.svd");
        if (c.files != NoFiles) {
            const auto bytes = SaveFile(c.files == Good ? kCodeKey : kCodeKey + 1);
            saves.Put("SaveData\\QuickSaveData.svd", bytes);
            saves.Put("SaveData\\SelectSaveData.svd", bytes);
        }
        // Locks are set before Open() because the buttons are checked only after the reopen and
        // its first frame.
        game->LockFlags = c.locks;
        Open();
        EXPECT_EQ(Button(c.action).Locked(), c.locked) << c.action << " " << c.locks;
        if (c.locked) EXPECT_TRUE(On(Button(c.action), "*OnLock")) << c.action;
    }
}

// Log skip is open only while the position stored as read, test.s@@main with 9, is in the read
// log. Plain skip ignores the read log.
TEST_F(MenuScreen, LogSkipNeedsTheLineReadBefore)
{
    readLog.Store("test.s@@main", 9, true);
    Open();
    EXPECT_FALSE(Button("logskip").Locked()) << "a read line";
    readLog.Clear();
    Open();
    EXPECT_TRUE(Button("logskip").Locked()) << "an unread line";
    EXPECT_FALSE(Button("skip").Locked()) << "skipping unread text is still allowed";
}

// A locked button returns 0, leaves the menu open and keeps showing *OnLock. The load click at the
// end gives 2, which shows that clicks are still being taken.
TEST_F(MenuScreen, SaveLockedButtonsShowTheirLockAndIgnoreClicks)
{
    game->LockFlags = TZanScript::LockSave;
    Open();
    for (const std::string action : {"save", "quicksave"}) {
        EXPECT_EQ(Click(action), 0) << action;
        EXPECT_TRUE(Menu().IsOpen());
        EXPECT_TRUE(On(Button(action), "*OnLock")) << action;
    }
    EXPECT_EQ(Click("load"), 2);
}

TEST_F(MenuScreen, EachActionWordDecidesItsCode)
{
    game->LockFlags = 0;
    saves.Put("SaveData\\QuickSaveData.svd", SaveFile(kCodeKey));
    saves.Put("SaveData\\SelectSaveData.svd", SaveFile(kCodeKey));
    readLog.Store("test.s@@main", 9, true);
    // Every word maps to 1 through 16, and a click returns the same code as ResultCode for that
    // word.
    const std::pair<const char*, int> cases[] = {
        {"cancel", 1},  {"load", 2},       {"save", 3},       {"log", 4},
        {"text", 5},    {"view", 6},       {"skip", 7},       {"auto", 8},
        {"logskip", 9}, {"screen", 10},    {"config", 11},    {"exit", 12},
        {"reset", 13},  {"quicksave", 14}, {"quickload", 15}, {"selectload", 16},
    };
    for (const auto& [word, code] : cases) {
        // Reopens for each word so that each click lands on a freshly opened menu.
        Open();
        EXPECT_EQ(Click(word), code) << word;
        EXPECT_EQ(TZanMenu::ResultCode(word), code);
    }
    // The three no game state offers here still have their codes.
    EXPECT_EQ(TZanMenu::ResultCode("scenereturn"), 17);
    EXPECT_EQ(TZanMenu::ResultCode("sceneskipload"), 18);
    EXPECT_EQ(TZanMenu::ResultCode("sceneskipnoload"), 19);
    EXPECT_EQ(TZanMenu::ResultCode("script"), 0);
    EXPECT_EQ(TZanMenu::ResultCode("Cancel"), 0) << "words are lower-cased when read";
}

TEST_F(MenuScreen, ScriptButtonsRunEveryLineInOrderWithTheMenuOpen)
{
    // The leading backslash is optional and the word "Script" is matched in any case. A and B are
    // reset each pass, so the checks see only this button's lines.
    for (const std::string action : {"script:\\cal,A=1\\cal,B=A+1", "Script:cal,A=7\\cal,B=A+1"}) {
        game->ExecuteText("\\cal,A=0\\cal,B=0");
        Open();
        EXPECT_EQ(Click(action), 0) << action;
        EXPECT_EQ(Frame(), 0);
        EXPECT_TRUE(Menu().IsOpen());
        // For "Script:cal,A=7\cal,B=A+1" this gives A=7 and B=8. The other button gives A=1 and
        // B=2, which shows that B was computed after A was set.
        const int32_t a = action[0] == 'S' ? 7 : 1;
        EXPECT_EQ(Int("A"), a) << action;
        EXPECT_EQ(Int("B"), a + 1) << action;
    }
    EXPECT_TRUE(host.errors.empty()) << host.errors.front();
}

TEST_F(MenuScreen, ValueButtonsToggleTheirVariableAndFollowItsNewDeclaration)
{
    Open();
    EXPECT_TRUE(Button("value:n").Checked()) << "5 is set";
    EXPECT_FALSE(Button("VALUE:Flags[3]").Checked());
    // A click sets a nonzero value to 0 and a zero value to 1. So n goes 5, 0, 1, 0 and never
    // returns to 5.
    const std::pair<int32_t, bool> steps[] = {{0, false}, {1, true}, {0, false}};
    for (const auto& [value, checked] : steps) {
        EXPECT_EQ(Click("value:n"), 0);
        EXPECT_EQ(Int("n"), value);
        EXPECT_EQ(Button("value:n").Checked(), checked);
    }
    EXPECT_EQ(Click("VALUE:Flags[3]"), 0);
    EXPECT_EQ(Int("Flags[3]"), 1);
    EXPECT_TRUE(Button("VALUE:Flags[3]").Checked());

    // A script button declares the array anew: the next click finds the
    // new one rather than writing through the old.
    Click("script:\\del,Flags\\gvar,int,Flags[9]\\cal,Flags[3]=4");
    // The new Flags[3] holds 4 from the script button, so the click clears it to 0 instead of
    // setting the old array's 0 to 1.
    EXPECT_EQ(Click("VALUE:Flags[3]"), 0);
    EXPECT_EQ(Int("Flags[3]"), 0);
    EXPECT_FALSE(Button("VALUE:Flags[3]").Checked());

    // A variable that turned into a string locks its button.
    Click("script:\\del,Flags\\gvar,str,Flags[4]");
    // Once Flags is a string array the click does nothing visible: the button is locked and the
    // menu stays open.
    Click("VALUE:Flags[3]");
    EXPECT_TRUE(Button("VALUE:Flags[3]").Locked());
    EXPECT_TRUE(Menu().IsOpen());
}

TEST_F(MenuScreen, CancelInputsCloseWithTheDisableMotions)
{
    // A right click, key codes 27, 8 and 13, or the menu key action each give code 1. Every case
    // must also switch the buttons and image 0 to *Disable.
    const std::pair<std::set<uint32_t>, int> cases[] = {
        {{Clicked | 2}, 0}, {{27}, 0}, {{8}, 0}, {{13}, 0}, {{}, TZanMenu::MenuKeyAction},
    };
    for (const auto& [codes, action] : cases) {
        Open();
        keyAction = action;
        EXPECT_EQ(Frame(codes), 1) << action;
        EXPECT_TRUE(On(Button("save"), "*Disable"));
        EXPECT_TRUE(On(*Menu().Images()[0], "*Disable"));
    }
    Open();
    keyAction = 11; // "save" from the key map does not cancel
    EXPECT_EQ(Frame(), 0);
}

// Opening starts a 100 ms begin mute. A click at 60 ms is dropped, and a 60 ms frame ends the
// mute. The next click is taken and starts a 50 ms click mute, so the load code comes only after
// 40 + 40 ms. After a reopen, Escape is held back through a 30 ms end mute and gives 1 after 20 +
// 10 ms.
TEST_F(MenuScreen, TheThreeMuteTimes)
{
    world.files.Put(
        "System\\Menu\\Layout.dat",
        Layout(kActions, "BeginMuteTime=100\r\nClickMuteTime=50\r\nEndMuteTime=30\r\n"));
    Menu().Open();
    EXPECT_EQ(Click("load", 60), 0) << "a click in the begin mute time is dropped";
    EXPECT_EQ(Frame({}, 60), 0);
    EXPECT_EQ(Menu().MuteRemaining(), 0);
    EXPECT_EQ(Frame(), 0) << "and not queued";
    EXPECT_EQ(Click("load", 10), 0);
    // The click frame's own 10 ms does not count against the mute it starts, so the full 50 ms
    // remain.
    EXPECT_EQ(Menu().MuteRemaining(), 50);
    EXPECT_EQ(Frame({}, 40), 0);
    EXPECT_EQ(Frame({}, 40), 2) << "the click mute over, the code";

    Menu().Open();
    EXPECT_EQ(Frame({}, 100), 0);
    EXPECT_EQ(Frame({27}, 10), 0);
    EXPECT_EQ(Frame({}, 20), 0);
    EXPECT_EQ(Frame({}, 10), 1) << "the end mute over";
}

// ButtonCount is clamped to 256, and a negative or non-numeric count gives no buttons. ImageCount
// 99999 is also clamped to 256.
TEST_F(MenuScreen, HostileLayoutsAreClampedAndCutAtACharacter)
{
    // 62 ASCII bytes then two-byte characters: the cut falls before the
    // character that would reach byte 64.
    std::string longAction = "script:" + std::string(55, 'x');
    for (int i = 0; i < 120; ++i)
        longAction += "\x82\xA0";
    const std::pair<std::string, size_t> counts[] = {
        {"ButtonCount=100000\r\n", 256}, {"ButtonCount=-4\r\n", 0}, {"ButtonCount=many\r\n", 0}};
    for (const auto& [text, expected] : counts) {
        world.files.Put("System\\Menu\\Other.dat",
                        text + "ImageCount=99999\r\nbtn[0].Action=" + longAction + "\r\n");
        // Points the menu layout label at Other.dat. Dropping the menu makes the next Open() build
        // a new one that reads that file.
        game->Block().Labels[static_cast<size_t>(TScreenLayoutName::Menu)] = "Other.dat";
        menu.reset();
        Open();
        EXPECT_EQ(Menu().Buttons().size(), expected) << text;
        EXPECT_EQ(Menu().Images().size(), 256u);
    }
    world.files.Put("System\\Menu\\Other.dat", "ButtonCount=1\r\nbtn[0].Action=" + longAction);
    menu.reset();
    Open();
    // The word is cut at the colon and the argument is only the 55 x's, none of the two-byte
    // characters.
    const TMenuAction& action = Menu().Actions().at(0);
    EXPECT_EQ(action.word, "script");
    EXPECT_EQ(action.argument, std::string(55, 'x'));
}

} // namespace
} // namespace tsukimi

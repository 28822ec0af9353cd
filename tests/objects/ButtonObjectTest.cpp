// Buttons driven by script: the button wait and its results, "\stop" ended
// by a button unless an exclusive image covers it, system buttons posting
// their requests and following the interpreter's locks and modes, the
// "sys" lock and mode commands, and a saved game that brings a clicked,
// checked and locked button back as it was.
#include "objects/ManagerFixture.h"
#include "objects/ObjectDataButton.h"
#include "objects/SystemButtons.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

// Two 20 x 10 label-only buttons at (0, 0) and (30, 0), shown.
constexpr std::string_view TwoButtons =
    "@@main\n\\gvar,int,Done\n\\gvar,btn,a\n\\gvar,btn,b\n"
    "\\scp,a\n\\ts,0,0,20,10\n\\p,0,0\n\\e,1\n\\ui,1,2,3,4\n\\us,\"x\",\"y\",\"z\",\"w\"\n"
    "\\scp,b\n\\ts,0,0,20,10\n\\p,30,0\n\\e,1\n\\ui,5,6,7,8\n\\us,\"p\",\"q\",\"r\",\"s\"\n";

// Each test builds its own scene from a script string through Scene, and Button and ClickAt then
// act on that scene. A test can therefore hold several scenes at once, as the saved-game test
// does.
class ButtonObjectTest : public ::testing::Test
{
protected:
    // Stores the script as "test.s" in the shared map source, replacing any earlier one. It then
    // builds the scene with the box fonts put into its message environment and starts it with Go.
    // The lambda captures the fixture, whose fonts outlive every scene a test creates.
    std::unique_ptr<ScriptedScene> Scene(std::string script)
    {
        source_.Put("test.s", std::move(script));
        auto scene = std::make_unique<ScriptedScene>(
            source_, "GameThread", nullptr, ScriptedScene::Height, TZanScriptConfig{},
            [&](TObjectEnvironment& e) { e.message.fonts = &fonts_.table; });
        scene->Go();
        return scene;
    }
    // A failed lookup is reported through EXPECT_NE and answered with one shared empty button, so
    // the test goes on without dereferencing null.
    static TButtonLib& Button(ScriptedScene& scene, std::string_view name)
    {
        auto* object = dynamic_cast<TZanObjectDataButton*>(scene.objects->FindObject(name, true));
        EXPECT_NE(object, nullptr) << name;
        static TButtonLib none({}, {});
        return object ? object->Button() : none;
    }
    // The click is queued and consumed within a single 16 ms tick at the given point.
    static void ClickAt(ScriptedScene& scene, int x, int y)
    {
        scene.input.x = x;
        scene.input.y = y;
        scene.input.codes.push_back(testing::ClickCode);
        scene.Tick(16);
    }

    testing::BoxFontTable fonts_;
    MapSource source_;
};

TEST_F(ButtonObjectTest, AButtonWaitEndsOnTheClickedButtonWithItsValues)
{
    // Button a is locked before the wait begins, so only b can end it.
    auto scene = Scene(std::string(TwoButtons) + "\\scp,a\n\\lk,1\n\\btn\n\\cal,Done=1\n\\clk\n");
    scene->Tick(16, 2);
    ClickAt(*scene, 5, 5); // a is locked
    ClickAt(*scene, 25, 5); // between the two
    scene->script->Advance(0, 0, false, 1); // nor does a key
    scene->Tick(16, 2);
    EXPECT_EQ(scene->Int("Done"), 0);
    // (35, 5) falls inside b, which spans x 30 to 50.
    ClickAt(*scene, 35, 5);
    scene->Tick(16, 2);
    ASSERT_EQ(scene->Int("Done"), 1);
    EXPECT_NE(scene->Str("ResultBtn").find('b'), std::string::npos) << scene->Str("ResultBtn");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(scene->Int("ResultBtnInt[" + std::to_string(i) + "]"), 5 + i);
        EXPECT_EQ(scene->Str("ResultBtnStr[" + std::to_string(i) + "]"), std::string(1, "pqrs"[i]));
    }
    // By the time of this check, the countdown started by the click has run down part way but not
    // to zero.
    const int countdown = Button(*scene, "0_b,0").ClickCountdown();
    EXPECT_TRUE(countdown > 0 && countdown < 4) << "the click counts down: " << countdown;
    // The message is streamed only when the expectation fails, so front() is never read from an
    // empty list.
    EXPECT_TRUE(scene->host.errors.empty()) << scene->host.errors.front();
}

TEST_F(ButtonObjectTest, AButtonWaitWithATimeEndsEmpty)
{
    // ResultBtnInt[0] starts at 9 so that the timeout is seen to clear it, not merely leave it
    // unset.
    auto scene = Scene(std::string(TwoButtons) + "\\cal,ResultBtnInt[0]=9\n\\btn,100\n\\cal,Done=1\n\\clk\n");
    scene->Tick(16, 2);
    scene->Tick(60);
    // The 100 ms wait has not yet elapsed after the first ticks and 60 ms more.
    EXPECT_EQ(scene->Int("Done"), 0);
    scene->Tick(60);
    scene->Tick(0);
    // Once past 100 ms the wait ends with no button: the integer result is 0 and the name is
    // empty.
    EXPECT_EQ(scene->Int("Done"), 1);
    EXPECT_EQ(scene->Int("ResultBtnInt[0]"), 0);
    EXPECT_EQ(scene->Str("ResultBtn"), "");
}

TEST_F(ButtonObjectTest, AnExclusiveImageShieldsAButtonFromEndingAStop)
{
    // The same script runs twice. Only the covered pass adds \mi,1 to the full-screen cover image.
    // Only the uncovered pass lets the click on a end the stop and set Done.
    for (const bool covered : {true, false}) {
        std::string script(TwoButtons);
        // The cover is a 64 x 48 rectangle at z 100 with a hit area over the whole screen, so it
        // lies over a.
        script += "\\gvar,img,cover\n\\scp,cover\n\\l,\"rect,0,0,64,48,$ff000000\"\n\\p,0,0,100\n\\e,1\n"
                  "\\ss,0,0,64,48\n";
        if (covered) script += "\\mi,1\n";
        script += "\\scp,a\n\\stop,@@look\n\\cal,Done=1\n\\clk\n@@look\n\\ret\n";
        auto scene = Scene(script);
        scene->Tick(16, 2);
        ClickAt(*scene, 5, 5);
        scene->Tick(16, 2);
        EXPECT_EQ(scene->Int("Done"), covered ? 0 : 1) << (covered ? "covered" : "uncovered");
    }
}

TEST_F(ButtonObjectTest, SystemButtonsPostTheirRequestsOrRunTheirLabel)
{
    // Every name and its code; unknown names post nothing.
    const std::pair<std::string_view, int> names[] = {
        {"formclose", 1},  {"exit", 3},         {"menu", 4},         {"log", 5},
        {"screen", 6},     {"reset", 7},        {"save", 9},         {"load", 10},
        {"config", 11},    {"view", 12},        {"auto", 13},        {"skip", 14},
        {"logskip", 15},   {"quicksave", 16},   {"quickload", 17},   {"selectload", 18},
        {"configvolume", 19}, {"configvoice", 20}, {"scenereturn", 21}, {"custom", 22},
        {"minimize", 24},  {"MENU", 4},         {"quit", 0},         {"", 0}};
    // Lookup ignores case, as "MENU" gives 4, and an empty or unknown name gives 0.
    for (const auto& [name, code] : names)
        EXPECT_EQ(TSystemButtons::RequestCode(name), code) << name;

    auto scene = Scene("@@main\n\\gvar,int,Ran\n\\scp,sys\n\\lk,0\n\\gvar,sbtn,s\n\\scp,s\n\\ts,0,0,20,10\n"
                       "\\p,0,0\n\\e,1\n\\us,\"Menu\",\"@@mymenu\"\n\\clk\n\\clk\n\\clk\n\\clk\n"
                       "@@self\n\\cal,Ran=Ran+1\n\\ret\n");
    scene->Tick(16, 2);
    scene->input.x = 5;
    scene->input.y = 5;
    scene->input.codes.push_back(testing::ClickCode);
    scene->script->Tick(16, true, true);
    // The name "Menu" posts request 4 and hands its label on as the event text.
    EXPECT_EQ(scene->script->PendingEvent, 4);
    EXPECT_EQ(scene->script->EventText, "@@mymenu");
    EXPECT_EQ(scene->script->CurrentRoutine().WaitState, 4) << "the click was the button's";

    TButtonLib& button = Button(*scene, "0_s,0");
    // With an unknown name in the first user string, the click posts nothing.
    button.SetUserString(0, "nothing");
    ClickAt(*scene, 5, 5);
    EXPECT_EQ(scene->script->PendingEvent, 0);
    // A label in the second string together with "SELF" in the third runs that label instead of
    // posting a request, which the count in Ran shows.
    button.SetUserString(1, "@@self");
    button.SetUserString(2, "SELF");
    ClickAt(*scene, 5, 5);
    EXPECT_EQ(scene->script->PendingEvent, 0);
    EXPECT_EQ(scene->Int("Ran"), 1);
    EXPECT_TRUE(scene->host.errors.empty()) << scene->host.errors.front();
}

TEST_F(ButtonObjectTest, PlayModeButtonsToggleWhenTheOptionIsOn)
{
    auto scene = Scene("@@main\n\\scp,sys\n\\lk,0\n\\gvar,sbtn,s\n\\scp,s\n\\ts,0,0,20,10\n\\p,0,0\n\\e,1\n"
                       "\\us,\"auto\"\n\\clk\n");
    // Toggling is switched on before any tick, so the first click both posts auto's request 13 and
    // checks the button.
    scene->objects->SetSystemButtonToggles(true);
    scene->Tick(16, 2);
    TButtonLib& button = Button(*scene, "0_s,0");
    scene->input.x = scene->input.y = 5;
    scene->input.codes.push_back(testing::ClickCode);
    scene->script->Tick(16, true, true);
    EXPECT_EQ(scene->script->PendingEvent, 13);
    EXPECT_TRUE(button.Checked());
    // With play mode 2 already running, a click on the checked button posts nothing, resets the
    // play mode to 0 and unchecks it.
    scene->script->SetPlayMode(2);
    scene->input.codes.push_back(testing::ClickCode);
    scene->script->Tick(16, true, true);
    EXPECT_EQ(scene->script->PendingEvent, 0);
    EXPECT_EQ(scene->script->PlayModeValue, 0) << "a checked button ends its mode";
    EXPECT_FALSE(button.Checked());
}

TEST_F(ButtonObjectTest, SystemButtonStatesFollowLocksModesAndMasks)
{
    using S = TSystemButtons::TState;
    // none keeps every default; all sets every lock flag and allows no mode.
    TSystemButtons::TInputs none;
    TSystemButtons::TInputs all;
    all.lockFlags = TZanScript::AllLocks;
    for (bool& allowed : all.allowsMode) allowed = false;
    all.selectLoadAvailable = true;
    // autoOn runs play mode 2 with select load available, and sets the custom masks that the
    // custom rows test against.
    TSystemButtons::TInputs autoOn;
    autoOn.playMode = 2;
    autoOn.selectLoadAvailable = true;
    autoOn.customMask = 0x4;
    autoOn.customCheckMask = 0x2;
    // Each row gives a name, the button's two user values and the inputs. nullopt stands for names
    // with no state at all, here formclose and an unknown name.
    struct Row
    {
        std::string_view name;
        int32_t user0, user1;
        const TSystemButtons::TInputs& inputs;
        std::optional<S> expected;
    };
    // Names match without regard to case ("Save"). In the custom rows, user0 is tested against
    // customMask 0x4 and user1 against customCheckMask 0x2. A match on the first locks the button,
    // and in the first custom row that lock leaves it unchecked even though 0x2 matches.
    const Row rows[] = {
        {"screen", 0, 0, all, S{true, false}},
        {"Save", 0, 0, all, S{true, false}},
        {"exit", 0, 0, none, S{false, false}},
        {"selectload", 0, 0, none, S{true, false}}, // no select save
        {"selectload", 0, 0, autoOn, S{false, false}},
        {"auto", 0, 0, autoOn, S{false, true}},
        {"skip", 0, 0, autoOn, S{false, false}},
        {"auto", 0, 0, all, S{true, false}},
        {"custom", 0x4, 0x2, autoOn, S{true, false}},
        {"custom", 0x1, 0x2, autoOn, S{false, true}},
        {"custom", 0x1, 0x1, autoOn, S{false, false}},
        {"formclose", 0, 0, all, std::nullopt},
        {"whatever", 0, 0, all, std::nullopt},
    };
    for (const Row& row : rows)
        EXPECT_EQ(TSystemButtons::State(row.name, row.user0, row.user1, row.inputs), row.expected)
            << row.name;

    // In a game: every lock is set after a reset; "sys" clears them and
    // sets auto mode, and the buttons follow in the next frame.
    auto scene = Scene("@@main\n\\gvar,sbtn,m,a\n\\scp,m\n\\us,\"menu\"\n\\scp,a\n\\us,\"auto\"\n"
                       "\\clk\n\\scp,sys\n\\lk,0\n\\scp,sys\n\\p,2\n\\clk\n");
    scene->Tick(16, 2);
    scene->Tick(16, 2);
    EXPECT_TRUE(Button(*scene, "0_m,0").Locked());
    EXPECT_TRUE(Button(*scene, "0_a,0").Locked());
    // Advancing past \clk lets the sys lock and mode commands run.
    scene->script->Advance(0, 0, false, 1);
    scene->Tick(16, 2);
    scene->Tick(16, 2);
    EXPECT_FALSE(Button(*scene, "0_m,0").Locked());
    EXPECT_FALSE(Button(*scene, "0_a,0").Locked());
    EXPECT_TRUE(Button(*scene, "0_a,0").Checked());
}

TEST_F(ButtonObjectTest, SysLockModeAndMaskCommands)
{
    // Every query is copied out of ResultInt[0] at once, since the next query writes the same
    // slot. Expected: \lk,5 reads back 5, \p,3 then \p,0 read 3 and 0, \lkc,6 reads 6 and \ckc,9
    // reads 9.
    auto scene = Scene("@@main\n\\gvar,int,A,B,C,D,E,F\n\\scp,sys\n\\lk,5\n\\scp,sys\n\\?lk\n\\cal,A=ResultInt[0]\n"
                       "\\scp,sys\n\\lk\n\\scp,sys\n\\?lk\n\\cal,B=ResultInt[0]\n\\scp,sys\n\\lk,0\n\\scp,sys\n\\p,3\n"
                       "\\scp,sys\n\\?p\n\\cal,C=ResultInt[0]\n\\scp,sys\n\\p,0\n\\scp,sys\n\\?p\n\\cal,D=ResultInt[0]\n"
                       "\\scp,sys\n\\lkc,6\n\\scp,sys\n\\?lkc\n\\cal,E=ResultInt[0]\n\\scp,sys\n\\ckc,9\n\\scp,sys\n\\?ckc\n"
                       "\\cal,F=ResultInt[0]\n\\clk\n");
    scene->Tick(16, 2);
    EXPECT_EQ(scene->Int("A"), 5);
    EXPECT_EQ(scene->Int("B"), 0x0FFFFFFF) << "an empty argument locks everything";
    EXPECT_EQ(scene->Int("C"), 3);
    EXPECT_EQ(scene->Int("D"), 0);
    EXPECT_EQ(scene->Int("E"), 6);
    EXPECT_EQ(scene->Int("F"), 9);
    EXPECT_TRUE(scene->host.errors.empty()) << scene->host.errors.front();
}

TEST_F(ButtonObjectTest, ButtonCommandsClickCheckAndLock)
{
    // Button k sits at (10, 10) with its navigation point set by \sp,5,5. The script reads \?bc at
    // each of two waits, then checks, locks and clicks the button with \bc.
    auto scene = Scene("@@main\n\\gvar,int,A,B,C,D,E\n\\gvar,btn,k\n\\scp,k\n\\ts,0,0,20,10\n\\p,10,10\n"
                       "\\e,1\n\\sp,5,5\n\\clk\n\\?bc\n\\cal,A=ResultInt[0]\n\\clk\n\\?bc\n"
                       "\\cal,B=ResultInt[0]\n\\ck,1\n\\lk,1\n\\?ck\n\\cal,C=ResultInt[0]\n\\?lk\n"
                       "\\cal,D=ResultInt[0]\n\\bc\n\\?bc\n\\cal,E=ResultInt[0]\n\\clk\n");
    scene->Tick(16, 2);
    TButtonLib& button = Button(*scene, "0_k,0");
    EXPECT_EQ(button.ClickCountdown(), 0);
    scene->script->ExecuteLine("\\bc"); // the command as the target would get it
    EXPECT_EQ(button.ClickCountdown(), 4) << "clicked at its navigation point";
    scene->script->Advance(0, 0, false, 1);
    scene->Tick(16, 2);
    EXPECT_EQ(scene->Int("A"), 1);
    EXPECT_EQ(button.ClickCountdown(), 0) << "answered: expires with the next update";
    scene->script->Advance(0, 0, false, 1);
    scene->Tick(16, 2);
    EXPECT_EQ(scene->Int("B"), 0);
    EXPECT_EQ(button.ClickCountdown(), 0) << "an unclicked button stays unclicked";
    EXPECT_EQ(scene->Int("C"), 1);
    EXPECT_EQ(scene->Int("D"), 1);
    EXPECT_EQ(scene->Int("E"), 0) << "a locked button takes no click";
    EXPECT_TRUE(scene->host.errors.empty()) << scene->host.errors.front();
}

TEST_F(ButtonObjectTest, ASavedGameBringsAClickedCheckedLockedButtonBack)
{
    // The button is checked before the first wait and locked after it, so the save catches a
    // button that is clicked, checked and locked at once.
    const std::string script = "@@main\n\\gvar,btn,b\n\\scp,b\n\\ts,0,0,20,10\n\\p,0,0\n\\e,1\n"
                               "\\t,OK\n\\ck,1\n\\clk\n\\lk,1\n\\clk\n";
    auto saved = Scene(script);
    saved->Tick(16, 2);
    saved->input.x = saved->input.y = 5;
    saved->script->ExecuteLine("\\bc");
    saved->Tick(16);
    TButtonLib& button = Button(*saved, "0_b,0");
    // \bc starts the countdown at 4, as the click test shows, and one 16 ms tick brings it to 3.
    ASSERT_EQ(button.ClickCountdown(), 3);
    saved->script->Advance(0, 0, false, 1);
    saved->Tick(16);
    ASSERT_TRUE(button.Locked());
    TMemoryStream file;
    ASSERT_TRUE(saved->script->SaveGameToStream(file, true));

    // Scene puts the same script into the map source again, so the loaded scene declares the same
    // button before the load fills it in.
    auto loaded = Scene(script);
    // Reading starts again from the first byte the save wrote.
    file.Seek(0);
    ASSERT_TRUE(loaded->script->LoadGameFromStream(file));
    TButtonLib& back = Button(*loaded, "0_b,0");
    EXPECT_TRUE(back.Checked());
    EXPECT_TRUE(back.Locked());
    EXPECT_EQ(back.ClickCountdown(), button.ClickCountdown());
    EXPECT_EQ(back.FullText(), button.FullText());
    EXPECT_EQ(back.CurrentMotion(), button.CurrentMotion());
    // Ticking both scenes side by side shows the restored countdown keeps running in step, not
    // only that its value was copied.
    for (int i = 0; i < 3; ++i) {
        saved->Tick(16);
        loaded->Tick(16);
        EXPECT_EQ(back.ClickCountdown(), button.ClickCountdown());
    }
}

} // namespace
} // namespace tsukimi

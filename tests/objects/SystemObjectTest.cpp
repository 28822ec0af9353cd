// The "sys" object on a real interpreter: its settings and questions as a
// table, the requests it raises (on the interpreter running the command,
// even with the partner switch), the empty lock reaching system buttons,
// the command limit, the script position, the stream limiter, and the
// settings a saved game brings back.
#include "objects/ManagerFixture.h"
#include "objects/ObjectDataButton.h"
#include "objects/SystemObjectCommands.h"

#include <optional>

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

// Remembers what the limiter was set to, and answers it.
class LimiterSound final : public TSoundInterface
{
public:
    void PauseAll() override {}
    void ResumeAll() override {}
    void StopAll() override {}
    // Records the arguments in call order so tests can check how `\hdr` reorders them.
    void SetLimiter(int minimum, int maximum, int initial, int rate, int release) override
    {
        calls.push_back({minimum, maximum, initial, rate, release});
    }
    // A fixed answer; `\?hdr` returns these four values, which the test joins into 1300400350.
    TLimiterState Limiter() const override { return {true, 300, 400, 350}; }
    std::vector<std::array<int, 5>> calls;
};

class SystemObjectTest : public ::testing::Test
{
protected:
    SystemObjectTest()
    {
        // The `@@x` label is there for `\eve` to point at.
        source.Put("test.s", "@@main\n\\clk\n@@x\n\\ret\n");
        source.Put("calls.s", "@@main\n\\gvar,int,L0,L1,L2,Far\n\\gvar,str,F1,N1\n\\sub,@@a\n\\clk\n"
                              "@@a\n\\cal,L0=0\n\\sub,@@b\n\\ret\n"
                              "@@b\n\\scp,sys\\?mrd,0\n\\cal,L0=ResultInt[0]\n\\scp,sys\\?mrd,1\n"
                              "\\cal,L1=ResultInt[0],N1=ResultStr[1],F1=ResultStr[0]\n\\scp,sys\\?mrd,2\n"
                              "\\cal,L2=ResultInt[0]\n\\scp,sys\\?mrd,3\n\\cal,Far=ResultInt[0]\n\\ret\n");
    }
    // A non-null partner makes this the "SystemThread" interpreter paired with it; otherwise it is
    // "GameThread". The optional sound receives limiter calls.
    std::unique_ptr<ScriptedScene> Scene(ScriptedScene* partner = nullptr, TSoundInterface* sound = nullptr)
    {
        return std::make_unique<ScriptedScene>(source, partner ? "SystemThread" : "GameThread", partner,
                                               ScriptedScene::Height, TZanScriptConfig{},
                                               std::function<void(TObjectEnvironment&)>{}, sound);
    }
    // Evaluates the result expression after running the line and returns its text, so numbers are
    // compared as decimal strings.
    static std::string Run(ScriptedScene& scene, const std::string& text, const char* result)
    {
        scene.script->ExecuteText(text);
        return scene.script->Evaluate(result).Text;
    }

    MapSource source;
};

TEST_F(SystemObjectTest, SettingsAndQuestionsAsATable)
{
    struct Row
    {
        const char* text;
        const char* result; // evaluated afterwards
        const char* expected;
    };
    // Rows run in order on one scene, so state carries over. The `\n` row leaves slot 2 empty,
    // `\n2,2` fills it, and indexes 7 and -1 are ignored, giving "abcd". Empty `\in`, `\out` and
    // `\lk` give 16777215, 16777215 and 268435455. `\run,0` answers 65536, and `\ss` answers 1 for
    // any non-zero value. `\?gs` answers 64 and 48, combined here as 64048.
    const Row rows[] = {
        {"\\?in", "ResultInt[0]", "16777215"},
        {"\\in,5\\?in", "ResultInt[0]", "5"},
        {"\\in\\?in", "ResultInt[0]", "16777215"},
        {"\\out,3\\?out", "ResultInt[0]", "3"},
        {"\\out,\\?out", "ResultInt[0]", "16777215"},
        {"\\lk\\?lk", "ResultInt[0]", "268435455"},
        {"\\sr,@@again\\?sr", "ResultStr[0]", "@@again"},
        {"\\sret,\"@@\"+\"back\"\\?sr", "ResultStr[0]", "@@back"},
        {"\\n,\"a\",\"b\",,\"d\"\\?n", "ResultStr[0]+ResultStr[1]+ResultStr[2]+ResultStr[3]+ResultStr[6]", "abd"},
        {"\\n2,2,\"c\"\\?n", "ResultStr[2]", "c"},
        {"\\n2,7,\"x\"\\n2,-1,\"x\"\\?n", "ResultStr[0]+ResultStr[1]+ResultStr[2]+ResultStr[3]+ResultStr[6]", "abcd"},
        {"\\v,\"1.2\"\\?v", "ResultStr[0]", "1.2"},
        {"\\?n", "ResultStr[6]", ""},
        {"\\run,0\\?run", "ResultInt[0]", "65536"},
        {"\\run,12\\?run", "ResultInt[0]", "12"},
        {"\\tz,$FF\\?tz", "ResultInt[0]", "255"},
        {"\\ap,750\\?ap", "ResultInt[0]", "750"},
        {"\\ss,4\\?ss", "ResultInt[0]", "1"},
        {"\\ss,0\\?ss", "ResultInt[0]", "0"},
        {"\\eve,\"OnFrame\",@@x\\?eve,\"onframe\"", "ResultStr[0]", "@@x"},
        {"\\?gs", "ResultInt[0]*1000+ResultInt[1]", "64048"},
        {"\\?ver", "ResultStr[0]+\"/\"+ResultInt[0]", "Release/1"},
        {"\\?skp", "ResultInt[0]", "0"},
        {"\\hdr,0,0,0,0,0\\?tc", "ResultStr[0]", ""}, // no engine: no title
    };
    auto scene = Scene();
    for (const Row& row : rows)
        EXPECT_EQ(Run(*scene, std::string("\\scp,sys") + row.text, row.result), row.expected) << row.text;
    EXPECT_TRUE(scene->host.errors.empty()) << scene->host.errors.front();
    // The `\eve` row matched "OnFrame" to the frame event regardless of case.
    EXPECT_EQ(scene->script->FrameEventLabel, "@@x");
    EXPECT_EQ(scene->script->SaveDescriptions()[7], "1.2") << "the version text is the eighth save text";

    // Both "onclick" and "x" are unknown, so two `NoSuchEvent` errors are raised and the frame
    // label stays at `@@x`.
    scene->script->ExecuteText("\\scp,sys\\eve,\"onclick\",@@y\\?eve,\"x\"");
    EXPECT_EQ(scene->host.CountOf(NoSuchEvent), 2);
    EXPECT_EQ(scene->script->FrameEventLabel, "@@x");

    // Names longer than their 127-byte field keep whole characters.
    std::string wide = "a";
    // The text is one byte plus 70 two-byte pairs, 141 bytes in all. Keeping whole pairs within
    // 127 bytes leaves 1 + 63×2 = 127.
    for (int i = 0; i < 70; ++i) wide += "\x82\xa0";
    scene->script->ExecuteText("\\scp,sys\\mf,\"" + wide + "\"");
    EXPECT_EQ(scene->script->Block().Labels[3].size(), 127u);
    // `\hf`, `\lf`, `\sf` and `\mf` fill `Labels[0]` to `Labels[3]` in that order.
    scene->script->ExecuteText("\\scp,sys\\hf,\"log.dat\"\\lf,\"l\"\\sf,\"s\"");
    EXPECT_EQ(scene->script->Block().Labels[0], "log.dat");
    EXPECT_EQ(scene->script->Block().Labels[1] + scene->script->Block().Labels[2], "ls");
}

TEST_F(SystemObjectTest, RequestsGoToTheInterpreterRunningTheCommand)
{
    struct Row
    {
        const char* text;
        uint8_t code;
        const char* label;
    };
    // Each row pairs a command with the request code and label it should raise. `\r` joins its
    // label and file with a comma.
    const Row rows[] = {
        {"\\c", 11, ""},        {"\\e,0", 2, ""},          {"\\e,1", 1, ""},
        {"\\ee,@@bye", 3, "@@bye"}, {"\\h", 5, ""},         {"\\l", 10, ""},
        {"\\m,@@x", 4, "@@x"},  {"\\m,\"@@\"+\"menu\"", 4, "@@menu"}, {"\\s", 9, ""},
        {"\\rr", 7, ""},        {"\\r,@@top,\"main.s\"", 8, "@@top,main.s"},
        {"\\qs", 16, ""},       {"\\ql", 17, ""},          {"\\rsr", 21, ""},
        {"\\fm", 24, ""},
    };
    auto game = Scene();
    auto system = Scene(game.get());
    for (const Row& row : rows) {
        // Even with the switch on, the request lands on the interpreter that ran the command.
        system->script->ExecuteText(std::string("\\srct,1\\scp,sys") + row.text + "\\srct,0");
        const TSystemRequest request = system->script->TakeRequest();
        EXPECT_EQ(request.Code, row.code) << row.text;
        EXPECT_EQ(request.Label, row.label) << row.text;
        // `TakeRequest` answers code 0 when nothing is pending, so the partner received nothing.
        EXPECT_EQ(game->script->TakeRequest().Code, 0) << row.text;
    }
    // Settings with the switch on are the partner's.
    system->script->ExecuteText("\\srct,1\\scp,sys\\lk,6\\run,3\\srct,0\\scp,sys\\lk,9");
    EXPECT_EQ(game->script->LockFlags, 6u);
    EXPECT_EQ(game->script->CommandsPerFrame, 3);
    EXPECT_EQ(system->script->LockFlags, 9u);
    EXPECT_TRUE(system->host.errors.empty()) << system->host.errors.front();
}

TEST_F(SystemObjectTest, AnEmptyLockLocksTheSystemButtonsNextFrame)
{
    testing::BoxFontTable fonts;
    source.Put("test.s", "@@main\n\\gvar,sbtn,sv,ld\n\\scp,sv\n\\us,\"save\"\n\\scp,ld\n\\us,\"load\"\n"
                         "\\scp,sys\n\\lk,0\n\\clk\n\\scp,sys\n\\lk,\n\\clk\n");
    // The environment hook hands the box font table over before the buttons are built.
    ScriptedScene scene(source, "GameThread", nullptr, ScriptedScene::Height, TZanScriptConfig{},
                        [&](TObjectEnvironment& e) { e.message.fonts = &fonts.table; });
    scene.Go();
    // Two frames reach the first `\clk`, after `\lk,0` has left the buttons unlocked.
    scene.Tick(16, 2);
    const auto locked = [&](const char* name) {
        auto* button = dynamic_cast<TZanObjectDataButton*>(scene.objects->FindObject(name, true));
        return button && button->Button().Locked();
    };
    EXPECT_FALSE(locked("0_sv,0"));
    EXPECT_FALSE(locked("0_ld,0"));
    // Ends the click wait so the script moves on to the empty `\lk`.
    scene.script->Advance(0, 0, false, 1);
    scene.Tick(16, 1); // the empty "\lk" runs in this frame
    // The lock shows up only in the frame after the command ran.
    scene.Tick(16, 1);
    EXPECT_TRUE(locked("0_sv,0"));
    EXPECT_TRUE(locked("0_ld,0"));
}

TEST_F(SystemObjectTest, OneCommandAFrameFromTheCommandAfterALimitOfOne)
{
    // The limit holds from the command after "\run", in the same frame.
    source.Put("test.s", "@@main\n\\gvar,int,n\n\\scp,sys\n\\run,1\n\\cal,n=1\n\\cal,n=2\n\\clk\n"
                         "\\cal,n=3\n\\cal,n=4\n\\clk\n");
    auto scene = Scene();
    scene->Go();
    std::vector<int32_t> seen;
    for (int i = 0; i < 4; ++i) {
        scene->Tick(16, 1);
        seen.push_back(scene->Int("n"));
    }
    // The frame that ran `\run,1` does not also run `n=1`. Later frames run one command each, and
    // the fourth frame waits at the `\clk`.
    EXPECT_EQ(seen, (std::vector<int32_t>{0, 1, 2, 2}));
    scene->script->ExecuteText("\\scp,sys\\?mt");
    // The answer equals the 16 passed to each Tick.
    EXPECT_EQ(scene->Int("ResultInt[0]"), 16);
    scene->script->Advance(0, 0, false, 1);
    seen.clear();
    for (int i = 0; i < 3; ++i) {
        scene->Tick(16, 1);
        seen.push_back(scene->Int("n"));
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{3, 4, 4}))
        << "the click ended the wait; then one command a frame";
    EXPECT_TRUE(scene->host.errors.empty()) << scene->host.errors.front();
}

TEST_F(SystemObjectTest, CallDepthsAnswerTheirPlacesAndNothingBeyondTheStack)
{
    auto scene = Scene();
    scene->Go("@@main", "calls.s");
    scene->Tick(16, 1);
    EXPECT_EQ(scene->Int("L0"), 11) << "the \\?mrd line of @@b";
    EXPECT_EQ(scene->Int("L1"), 8) << "the \\sub,@@b line of @@a";
    EXPECT_EQ(scene->Str("N1"), "@@a");
    EXPECT_EQ(scene->Str("F1"), "calls.s");
    EXPECT_EQ(scene->Int("L2"), 4) << "the \\sub,@@a line of @@main";
    // Depth 3 lies beyond the three-deep stack, so it answers 0.
    EXPECT_EQ(scene->Int("Far"), 0);
    scene->script->ExecuteText("\\scp,sys\\?mrd,5");
    EXPECT_EQ(scene->Str("ResultStr[0]") + scene->Str("ResultStr[1]"), "");
    scene->script->ExecuteText("\\scp,sys\\?mpd,0");
    EXPECT_EQ(scene->Str("ResultStr[0]"), "calls.s");
    EXPECT_EQ(scene->Str("ResultStr[1]"), "@@main");
    EXPECT_EQ(scene->Int("ResultInt[0]"), 5) << "waiting at the \\clk";
    EXPECT_TRUE(scene->host.errors.empty()) << scene->host.errors.front();
}

TEST_F(SystemObjectTest, TheStreamLimiterTakesTheSettingsAndASaveBringsThemBack)
{
    LimiterSound sound;
    auto scene = Scene(nullptr, &sound);
    scene->Go();
    scene->Tick(16, 1);
    scene->script->ExecuteText("\\scp,sys\\hdr,20000,90000,300,22050,100");
    // The five arguments are stored reordered as 1st, 5th, 2nd, 3rd, 4th. The limiter receives
    // them as minimum, maximum, initial, rate and release: 20000, 90000, 100, 22050, 300.
    EXPECT_EQ(scene->script->Block().MusicSettings, (std::array<int32_t, 5>{20000, 100, 90000, 300, 22050}));
    ASSERT_EQ(sound.calls.size(), 1u);
    EXPECT_EQ(sound.calls[0], (std::array<int, 5>{20000, 90000, 100, 22050, 300}));
    scene->script->ExecuteText("\\scp,sys\\hdr,255,0,0,0,0");
    // An argument of 255 followed by zeros stores 32767, -1, 98301, 500 and 44100.
    EXPECT_EQ(scene->script->Block().MusicSettings, (std::array<int32_t, 5>{32767, -1, 98301, 500, 44100}));
    EXPECT_EQ(sound.calls.back(), (std::array<int, 5>{32767, 98301, -1, 44100, 500}));
    // `\?hdr` answers from the sound's `Limiter()`, not from the stored settings.
    scene->script->ExecuteText("\\scp,sys\\?hdr");
    EXPECT_EQ(scene->Int("ResultInt[0]*1000000000+ResultInt[1]*1000000+ResultInt[2]*1000+ResultInt[3]"),
              1300400350);

    // Everything "sys" sets that a save keeps.
    scene->script->ExecuteText("\\scp,sys\\hdr,20000,90000,300,22050,100\\lk,5\\in,6\\out,7\\lkc,8\\ckc,9"
                               "\\run,10\\tz,11\\sr,@@sr\\hf,\"h\"\\lf,\"l\"\\sf,\"s\"\\mf,\"m\"\\n,\"n0\",,,,,,\"n6\""
                               "\\v,\"ver\"\\eve,\"onframe\",@@x");
    TMemoryStream saved;
    ASSERT_TRUE(scene->script->SaveGameToStream(saved, true));
    auto loaded = Scene(nullptr, &sound);
    // The loaded scene shares `sound`, so clearing it leaves only the calls the load makes.
    sound.calls.clear();
    // Rewinds the stream so the load reads from the start.
    saved.Seek(0);
    ASSERT_TRUE(loaded->script->LoadGameFromStream(saved));
    TZanScript& s = *loaded->script;
    EXPECT_EQ(sound.calls, (std::vector<std::array<int, 5>>{{20000, 90000, 100, 22050, 300}})) << "a load applies them";
    // Only `\?sr`, at index 7, answers in `ResultStr`. Labels join as "hlsm", and names 0 and 6
    // join as "n0n6".
    const std::string expected[] = {"5", "6", "7", "8", "9", "10", "11", "@@sr", "hlsm", "n0n6", "ver", "@@x"};
    const char* questions[] = {"\\?lk", "\\?in", "\\?out", "\\?lkc", "\\?ckc", "\\?run", "\\?tz", "\\?sr"};
    for (size_t i = 0; i < std::size(questions); ++i)
        EXPECT_EQ(Run(*loaded, std::string("\\scp,sys") + questions[i], i == 7 ? "ResultStr[0]" : "ResultInt[0]"),
                  expected[i]) << questions[i];
    const auto& labels = s.Block().Labels;
    EXPECT_EQ(labels[0] + labels[1] + labels[2] + labels[3], expected[8]);
    EXPECT_EQ(Run(*loaded, "\\scp,sys\\?n", "ResultStr[0]+ResultStr[6]"), expected[9]);
    EXPECT_EQ(Run(*loaded, "\\scp,sys\\?v", "ResultStr[0]"), expected[10]);
    EXPECT_EQ(Run(*loaded, "\\scp,sys\\?eve,\"onframe\"", "ResultStr[0]"), expected[11]);
    EXPECT_TRUE(loaded->host.errors.empty()) << loaded->host.errors.front();
}

} // namespace
} // namespace tsukimi

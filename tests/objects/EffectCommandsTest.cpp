// The "eff" object on a real interpreter: every command, the defaults, the
// range messages, the partner switch and the dropped loading time.
#include "objects/ManagerFixture.h"

#include <functional>

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

// \sc:範囲外のチャンネルを指定しました
const std::string StreamRange =
    "\x5c\x73\x63\x3a\x94\xcd\x88\xcd\x8a\x4f\x82\xcc\x83\x60\x83\x83\x83\x93\x83\x6c\x83\x8b\x82\xf0\x8e\x77"
    "\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// Keeps the message after its first three characters and puts \dc in front of it, so both reports
// share one text and differ only in the command that is named.
const std::string EffectRange = "\\dc" + StreamRange.substr(3);

// Each test starts with "eff" already selected as the current object, so a line can name the
// effect commands directly. Result reads the interpreter's ResultInt array by index.
class EffectCommands : public ::testing::Test
{
protected:
    EffectCommands() : scene(source) { Run("\\scp,eff"); }
    void Run(std::string_view text) { scene.script->ExecuteText(text); }
    TZanGraphic& Screen() { return scene.script->Screen(); }
    int32_t Result(int i) { return scene.Int("ResultInt[" + std::to_string(i) + "]"); }

    MapSource source;
    ScriptedScene scene;
};

// The cases run in order on one screen, so a check can see state left by earlier lines. For
// example, "\fdi,5,500" expects Duration 400 because the last fade that took effect was
// "\fdo,2,400,…", and a kind of 5 changes nothing.
TEST_F(EffectCommands, EachCommandDrivesTheScreen)
{
    struct TCase
    {
        const char* line;
        std::function<void(TZanGraphic&)> check;
    };
    using T = TScreenTransition;
    const TCase cases[] = {
        {"\\c", [](TZanGraphic& s) {
             EXPECT_EQ(s.Type(), T::Frozen);
             EXPECT_EQ(s.Priority(), 60000);
         }},
        {"\\i", [](TZanGraphic& s) {
             EXPECT_EQ(s.Type(), T::None);
             EXPECT_EQ(s.Priority(), 0xFFFF);
         }},
        {"\\c,1234", [](TZanGraphic& s) { EXPECT_EQ(s.Priority(), 1234); }},
        {"\\fdi,0,700", [](TZanGraphic& s) {
             EXPECT_EQ(s.Type(), T::FadeIn);
             EXPECT_EQ(s.Duration(), 700);
             EXPECT_EQ(s.Priority(), 60000);
             EXPECT_EQ(s.Softness(), 3);
         }},
        {"\\fdi,1,300,\"wipe.png\",500,6", [](TZanGraphic& s) {
             EXPECT_EQ(s.Type(), T::RuleIn);
             EXPECT_EQ(s.RuleName(), "wipe.png");
             EXPECT_EQ(s.Priority(), 500);
             EXPECT_EQ(s.Softness(), 6);
         }},
        {"\\fdo,3,300,\"\",,", [](TZanGraphic& s) {
             EXPECT_EQ(s.Type(), T::FadeOut);
             EXPECT_EQ(s.Priority(), 60000);
         }},
        {"\\fdo,0,300,\"out.png\",7,9", [](TZanGraphic& s) {
             EXPECT_EQ(s.Type(), T::RuleOut);
             EXPECT_EQ(s.Softness(), 3);
         }},
        // Colour fades: in starts covered by the colour, out ends covered.
        {"\\fdi,2,500,$FF000000,0", [](TZanGraphic& s) {
             EXPECT_EQ(s.Type(), T::ColourFade);
             EXPECT_EQ(s.StartColour(), 0xFF000000u);
             EXPECT_EQ(s.TargetColour(), 0x00000000u);
             EXPECT_EQ(s.Duration(), 500);
             EXPECT_EQ(s.Priority(), 60000);
         }},
        {"\\fdo,2,400,$80FF8000,3,77", [](TZanGraphic& s) {
             EXPECT_EQ(s.StartColour(), 0x00FF8000u);
             EXPECT_EQ(s.TargetColour(), 0x80FF8000u);
             EXPECT_EQ(s.ColourKind(), 3);
             EXPECT_EQ(s.Priority(), 77);
         }},
        // Other kinds do nothing.
        {"\\fdi,5,500", [](TZanGraphic& s) { EXPECT_EQ(s.Duration(), 400); }},
        {"\\fdo,-1,500", [](TZanGraphic& s) { EXPECT_EQ(s.Duration(), 400); }},
        {"\\bg,$123456", [](TZanGraphic& s) { EXPECT_EQ(s.Background(), 0xFF123456u); }},
        {"\\mb,1", [](TZanGraphic& s) { EXPECT_TRUE(s.Afterimage()); }},
        {"\\mb,2", [](TZanGraphic& s) { EXPECT_FALSE(s.Afterimage()); }},
        {"\\v,128", [](TZanGraphic& s) { EXPECT_EQ(s.SoundVolume(), 128); }},
        {"\\vtn,1", [](TZanGraphic& s) { EXPECT_EQ(s.SoundType(), 1); }},
        {"\\sc,15", [](TZanGraphic& s) { EXPECT_EQ(s.StreamChannel(), 15); }},
        {"\\dc,0", [](TZanGraphic& s) { EXPECT_EQ(s.EffectChannelBase(), 0); }},
    };
    for (const TCase& c : cases) {
        Run(c.line);
        c.check(Screen());
        // gtest builds the message only when the assertion fails, so errors.front() is read only
        // when errors is not empty.
        ASSERT_TRUE(scene.host.errors.empty()) << c.line << ": " << scene.host.errors.front();
        // Stops at the first failing case and names its line, because the cases after it depend on
        // the state it left.
        if (HasFailure()) FAIL() << c.line;
    }
}

// The background query answers 0xFFABCDEF for $00ABCDEF because the alpha is forced to FF. "\?c"
// answers two integers: 1 for frozen, then the priority.
TEST_F(EffectCommands, QueriesAnswerTheScreen)
{
    Run("\\bg,$00ABCDEF\\mb,1\\v,99\\vtn,0\\sc,3\\dc,4\\c,321");
    const struct
    {
        const char* query;
        std::vector<int32_t> answer;
    } cases[] = {{"\\?bg", {static_cast<int32_t>(0xFFABCDEF)}},
                 {"\\?mb", {1}},
                 {"\\?c", {1, 321}},
                 {"\\?v", {99}},
                 {"\\?vtn", {0}},
                 {"\\?sc", {3}},
                 {"\\?dc", {4}}};
    for (const auto& c : cases) {
        // Puts 9 in ResultInt[5] before each query, so the last check proves that the query clears
        // the results before it answers.
        Run("\\cal,ResultInt[5]=9");
        Run(c.query);
        for (size_t i = 0; i < c.answer.size(); ++i) EXPECT_EQ(Result(static_cast<int>(i)), c.answer[i]) << c.query;
        EXPECT_EQ(Result(5), 0) << c.query << " clears the results first";
    }
    Run("\\i\\?c");
    EXPECT_EQ(Result(0), 0);
    EXPECT_EQ(Result(1), 0xFFFF);
}

// Stream channels are 0–15 and effect channel bases are 0–14. Each value just outside a range adds
// one report and leaves the channel at 2, while the limits 15 and 14 add no report.
TEST_F(EffectCommands, ChannelsOutsideTheirRangeAreReportedAndKept)
{
    Run("\\sc,2\\dc,2");
    for (const char* line : {"\\sc,-1", "\\sc,16"}) Run(line);
    for (const char* line : {"\\dc,-1", "\\dc,15"}) Run(line);
    EXPECT_EQ(scene.host.errors, (std::vector<std::string>{StreamRange, StreamRange, EffectRange, EffectRange}));
    EXPECT_EQ(Screen().StreamChannel(), 2);
    EXPECT_EQ(Screen().EffectChannelBase(), 2);
    Run("\\sc,15\\dc,14");
    EXPECT_EQ(scene.host.errors.size(), 4u);
}

TEST_F(EffectCommands, ColourFadeInUncoversTheScreenOverItsDuration)
{
    Run("\\fdi,2,500,$FF000000,0");
    scene.Tick(100, 4);
    EXPECT_EQ(Screen().Type(), TScreenTransition::ColourFade);
    scene.Tick(100, 1);
    EXPECT_EQ(Screen().Type(), TScreenTransition::None);
    // Faded out to black, the colour stays.
    Run("\\scp,eff\\fdo,2,500,$FF000000,0");
    scene.Tick(100, 8);
    EXPECT_EQ(Screen().Type(), TScreenTransition::ColourFade);
    EXPECT_EQ(Screen().Progress(), 255);
}

TEST_F(EffectCommands, TheyActOnThePartnerWhenAsked)
{
    // The system thread gets the game scene as its partner. With "\srct,1" its effect commands
    // reach the partner's screen and leave its own screen at None.
    ScriptedScene system(source, "SystemThread", &scene);
    system.script->ExecuteText("\\srct,1\\scp,eff\\c,42");
    EXPECT_EQ(Screen().Type(), TScreenTransition::Frozen);
    EXPECT_EQ(Screen().Priority(), 42);
    EXPECT_EQ(system.script->Screen().Type(), TScreenTransition::None);
}

TEST_F(EffectCommands, ASaveMidFadeCarriesTheScreen)
{
    // The long wait keeps the script running, so the save is taken while the 400 fade is still
    // going.
    source.Put("test.s", "@@main\r\n\\scp,eff\r\n\\c,500\r\n\\fdi,0,400,,500\r\n\\mb,1\r\n\\wait,100000\r\n");
    scene.Go();
    // The commands run in the first tick and the second tick advances the fade by 100, which is
    // the Elapsed checked after loading. Two more ticks reach 300, still fading, and one more
    // reaches 400, where the fade ends.
    scene.Tick(100, 2); // the commands run in the first frame
    TMemoryStream saved;
    ASSERT_TRUE(scene.script->SaveGameToStream(saved, true));
    ScriptedScene other(source);
    // Rewinds to the start of the stream before loading it, because the save left the position at
    // its end.
    saved.Seek(0);
    ASSERT_TRUE(other.script->LoadGameFromStream(saved));
    TZanGraphic& screen = other.script->Screen();
    EXPECT_EQ(screen.Type(), TScreenTransition::FadeIn);
    EXPECT_EQ(screen.Elapsed(), 100);
    EXPECT_EQ(screen.Priority(), 500);
    EXPECT_TRUE(screen.Afterimage());
    other.Tick(100, 2);
    EXPECT_EQ(screen.Type(), TScreenTransition::FadeIn);
    other.Tick(100, 1);
    EXPECT_EQ(screen.Type(), TScreenTransition::None);
}

// Each setting gets a fresh scene. Kind 7 does nothing and so never sets DropNextTime, and kind 0
// sets it to 1 only when DropLoadingTime is on.
TEST(EffectCommandsLoading, FadesDropTheNextFramesTimeWhenAsked)
{
    for (const bool drop : {false, true}) {
        MapSource source;
        TZanScriptConfig config;
        config.DropLoadingTime = drop;
        ScriptedScene scene(source, "GameThread", nullptr, ScriptedScene::Height, config);
        scene.script->ExecuteText("\\scp,eff\\fdi,7,300");
        EXPECT_EQ(scene.script->DropNextTime, 0) << "a kind that does nothing";
        scene.script->ExecuteText("\\fdi,0,300");
        EXPECT_EQ(scene.script->DropNextTime, drop ? 1 : 0);
    }
}

} // namespace
} // namespace tsukimi

// The "log" object: adding, emptying and reading the backlog from scripts,
// also across the partner switch.
#include "ManagerFixture.h"
#include "scene/ZanLogData.h"

#include <gtest/gtest.h>

namespace tsukimi::testing {
namespace {

// The steps run in order on one backlog. "\?o,0" reads the newest entry: after the second step it
// answers Hana.
TEST(LogObject, AddsClearsAndAnswers)
{
    MapSource source;
    ScriptedScene scene(source);
    struct Step
    {
        const char* line;
        int count;                    // entries afterwards
        std::vector<std::string> str; // ResultStr 0..2 of "\?o,0" afterwards
        int volume, gain;
    };
    // "\o" evaluates its arguments ("hello"+"moon" gives hellomoon); without a voice the volume is
    // 255 and the gain is 0. "\t" keeps its texts as written but evaluates the numbers (1+1 gives
    // 2). "\o" with an empty text adds nothing, and "\i" empties the backlog.
    const Step steps[] = {
        {R"(\scp,log\o,"Tsuki","hello"+"moon","v1.ogg",200,7)",
         1,
         {"Tsuki", "hellomoon", "v1.ogg"},
         200,
         7},
        {R"(\scp,log\o,"Hana","no_voice")", 2, {"Hana", "no_voice", ""}, 255, 0},
        {R"(\scp,log\t,$a,"a"+"b",v$a.ogg,1+1,3)", 3, {"$a", R"("a"+"b")", "v$a.ogg"}, 2, 3},
        {R"(\scp,log\o,"X","")", 3, {"$a", R"("a"+"b")", "v$a.ogg"}, 2, 3},
        {R"(\scp,log\i)", 0, {"", "", ""}, 0, 0},
    };
    // Gives a a value, so a "\t" that evaluated $a would show that value instead of "$a".
    scene.script->ExecuteText("\\gvar,str,a\\cal,a=\"evaluated\"");
    for (const Step& step : steps) {
        SCOPED_TRACE(step.line);
        scene.script->ExecuteText(step.line);
        scene.script->ExecuteText("\\scp,log\\?c");
        EXPECT_EQ(scene.Int("ResultInt[0]"), step.count);
        scene.script->ExecuteText("\\scp,log\\?o,0");
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(scene.Str("ResultStr[" + std::to_string(i) + "]"), step.str[i]);
        EXPECT_EQ(scene.Int("ResultInt[0]"), step.volume);
        EXPECT_EQ(scene.Int("ResultInt[1]"), step.gain);
    }
    // With one entry, age 1 lies past the end, and the answer is empty with no error.
    scene.script->ExecuteText(R"(\scp,log\o,"a","b"\?o,1)");
    EXPECT_EQ(scene.Str("ResultStr[1]"), "") << "an age past the entries";
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST(LogObject, ThePartnerSwitchReachesTheGameThreadsBacklog)
{
    MapSource source;
    ScriptedScene game(source);
    ScriptedScene system(source, "SystemThread", &game);
    system.script->ExecuteText(R"(\scp,log\o,"s","own")");
    // Only the two lines between "\srct,1" and "\srct,0" go to the game scene's backlog; the first
    // line stays in the system's own.
    system.script->ExecuteText(R"(\srct,1\scp,log\o,"g","partner"\o,"g","again"\srct,0)");
    EXPECT_EQ(system.script->Backlog().Count(), 1);
    EXPECT_EQ(game.script->Backlog().Count(), 2);
    // Read through the partner: the game backlog's newest entry is "again".
    system.script->ExecuteText(R"(\srct,1\scp,log\?o,0\srct,0)");
    EXPECT_EQ(system.Str("ResultStr[1]"), "again");
    EXPECT_TRUE(system.host.errors.empty()) << system.host.errors.front();
}

} // namespace
} // namespace tsukimi::testing

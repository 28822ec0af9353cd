// The "rep" object edits its interpreter's reader: replacements that the
// next lines go through, the two line prefixes, the transforms switch and
// its question, brace-literal arguments, and the partner switch.
#include "objects/ManagerFixture.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

TEST(ReplaceObject, ReplacementsAndPrefixesReachTheLinesThatFollow)
{
    MapSource source;
    source.Put("test.s", "@@main\n"
                         "\\gvar,int,n,total\n"
                         "\\gvar,str,text\n"
                         "\\scp,rep\n"
                         "\\a,\"NUMBER\",\"42\",0\n"
                         "\\cal,n=number\n"
                         "\\et,\"\\cal,text=\"\n"
                         "\\nt,\"\\cal,total=total+1\"\n"
                         "\"hello\"\n"
                         "\n"
                         // Written whole, the search text would be replaced too.
                         "\\d,\"NUM\"+\"BER\"\n"
                         "\\lk,1\n"
                         "\\?lk\n"
                         "\\cal,total=total+ResultInt[0]*10\n"
                         "\\lk,0\n"
                         "\\?lk\n"
                         "\\clk\n");
    // Go starts @@main. Tick(0) then runs every line up to the \\clk. The replacement "NUMBER"
    // rewrites the later lowercase "number", so n is assigned 42. The \\et prefix turns the
    // "hello" line into an assignment to text.
    ScriptedScene scene(source);
    scene.Go();
    scene.Tick(0);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    EXPECT_EQ(scene.Int("n"), 42);
    EXPECT_EQ(scene.Str("text"), "hello");
    // The empty line adds 1 through its \\nt prefix. Then \\?lk puts 1 in ResultInt[0], which adds
    // 1*10: 1 + 10 = 11.
    EXPECT_EQ(scene.Int("total"), 11)
        << "the empty line ran its prefix; \\?lk answered 1 while off";
    // The final \\?lk, after \\lk,0, answered 0.
    EXPECT_EQ(scene.Int("ResultInt[0]"), 0);
    // The \\d removed the only replacement, which is why its search text had to be built from two
    // halves.
    EXPECT_TRUE(scene.script->Reader().Replacements().empty());

    // \\i clears the text line prefix and turns the transforms back on.
    scene.script->ExecuteText("\\i");
    EXPECT_EQ(scene.script->Reader().TextLinePrefix(), "");
    EXPECT_TRUE(scene.script->Reader().ReplaceEnabled());
}

TEST(ReplaceObject, BraceTextsAndThePartnerSwitch)
{
    MapSource source;
    TZanScriptConfig config;
    config.Settings.OldStringWordEnable = true;
    // With OldStringWordEnable set, brace arguments are taken as literal text. The quotes inside
    // {"q"} stay part of the search text, and {x} gives a bare x.
    ScriptedScene game(source, "GameThread", nullptr, ScriptedScene::Height, config);
    // This scene is built with the game scene as its partner, which is what \\srct works through.
    ScriptedScene system(source, "SystemThread", &game, ScriptedScene::Height, config);
    game.script->ExecuteText("\\scp,rep\\a,{\"q\"},{x},2");
    ASSERT_EQ(game.script->Reader().Replacements().size(), 1u);
    EXPECT_EQ(game.script->Reader().Replacements()[0].Search, "\"q\"");
    EXPECT_EQ(game.script->Reader().Replacements()[0].Replacement, "x");
    EXPECT_EQ(game.script->Reader().Replacements()[0].Kind, 2);

    // While \\srct is 1, the \\scp and \\et act on the game thread's reader. The system thread's
    // own prefix stays empty.
    system.script->ExecuteText("\\srct,1\\scp,rep\\et,\"said:\"\\srct,0");
    EXPECT_EQ(game.script->Reader().TextLinePrefix(), "said:");
    EXPECT_EQ(system.script->Reader().TextLinePrefix(), "");
    EXPECT_TRUE(game.host.errors.empty()) << game.host.errors.front();
}

} // namespace
} // namespace tsukimi

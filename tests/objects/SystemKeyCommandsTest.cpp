// The built-in objects "skey", "llog" and "flog" driven by script lines on a
// real interpreter, and the keyboard navigation actions.
#include "ManagerFixture.h"

#include <gtest/gtest.h>

namespace tsukimi::testing {
namespace {

class SystemKeyCommandsTest : public ::testing::Test
{
protected:
    // The body runs after `scene` has been built on `source`, so "test.s" is filled in afterwards.
    // The script is a `@@main` that stops at a `\clk`. Tests that need another script put their
    // own "test.s" before calling Go.
    SystemKeyCommandsTest() { source.Put("test.s", "@@main\n\\clk\n"); }
    // Runs a script line on the scene's interpreter, then reads `ResultInt[0]`, where question
    // commands such as `\?lk` leave their answer.
    int32_t Result(ScriptedScene& s, const std::string& text)
    {
        s.script->ExecuteText(text);
        return s.Int("ResultInt[0]");
    }

    // Declared before `scene`, so the map already exists when `scene{source}` is constructed;
    // member order decides this.
    MapSource source;
    ScriptedScene scene{source};
};

TEST_F(SystemKeyCommandsTest, SkeyEditsTheMapOfItsInterpreterOrWithTheSwitchOfThePartner)
{
    // `\i` empties the map first. The numeric target 1+2 is evaluated and stored as "3". The last
    // `\a` reuses code 13, yet three entries remain and the first keeps its "Return" comment.
    scene.script->ExecuteText("\\scp,skey\\i\\a,13,\"keyclick\",\"\",0,\"Return\""
                              "\\a,65538,\"custom\",\"@@hide\",\"self\"\\a,$4000D,\"menu\",\"\",1+2"
                              "\\a,13,\"menu\"");
    const auto& entries = scene.script->KeyMap().Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].Comment, "Return");
    EXPECT_EQ(entries[0].EventTarget, "0");
    EXPECT_EQ(entries[1].EventTarget, "self") << "a text is kept as it is";
    EXPECT_EQ(entries[2].Code, 0x4000Du);
    EXPECT_EQ(entries[2].EventTarget, "3") << "a number is kept as its decimal text";
    // `\lk,1` disables the map, and `\?lk` answers 1.
    EXPECT_EQ(Result(scene, "\\scp,skey\\lk,1\\?lk"), 1);
    EXPECT_EQ(Result(scene, "\\scp,skey\\lk,2\\?lk"), 0) << "anything but 1 enables";
    // `\d` removes the entry by its code, here the "custom" one added as 65538.
    scene.script->ExecuteText("\\scp,skey\\d,65538");
    EXPECT_EQ(entries.size(), 2u);

    // A second interpreter whose partner is `scene`; the `\srct` switch below redirects `skey` to
    // that partner.
    ScriptedScene system(source, "SystemThread", &scene);
    system.script->ExecuteText("\\scp,skey\\i\\a,27,\"exit\"");
    EXPECT_EQ(system.script->KeyMap().Entries().size(), 1u);
    // With the switch on, the `\a` and `\lk,1` edit the partner's map, so it grows from 2 to 3
    // entries and becomes disabled. The system map stays at 1.
    system.script->ExecuteText("\\srct,1\\scp,skey\\a,32,\"keyclick\"\\lk,1\\srct,0");
    EXPECT_EQ(system.script->KeyMap().Entries().size(), 1u);
    EXPECT_EQ(entries.size(), 3u) << "the switch sends it to the game thread's map";
    EXPECT_TRUE(scene.script->KeyMap().Disabled());
    // `\i` through the switch both clears the partner's map and re-enables it.
    system.script->ExecuteText("\\srct,1\\scp,skey\\i\\srct,0");
    EXPECT_TRUE(entries.empty());
    EXPECT_FALSE(scene.script->KeyMap().Disabled());
    // `front()` is only streamed when the expectation fails, which means the list is not empty
    // then.
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    EXPECT_TRUE(system.host.errors.empty()) << system.host.errors.front();
}

TEST_F(SystemKeyCommandsTest, LlogAndFlogAnswerTheirCommands)
{
    struct Step
    {
        const char* text;
        int32_t result; // ResultInt[0] afterwards
    };
    // Names are matched without regard to case: "Test.s@@Main" is set and then read back as
    // "test.s@@main". An unknown name answers -1, and `\cc` clears the stored entries. `\i` resets
    // the lock to 0 for both `llog` and `flog`.
    const Step steps[] = {
        {"\\scp,llog\\g,\"Test.s@@Main\"", -1},
        {"\\scp,llog\\s,\"Test.s@@Main\",7\\?g,\"test.s@@main\"", 7},
        {"\\scp,llog\\s,\"test.s@@main\",2\\g,\"test.s@@main\"", 2},
        {"\\scp,llog\\lk,1\\?lk", 1},
        {"\\scp,llog\\i\\?lk", 0},
        {"\\scp,llog\\cc\\g,\"test.s@@main\"", -1},
        {"\\scp,flog\\?lk", 0},
        {"\\scp,flog\\s,\"BG\\A.png\",4\\g,\"bg\\a.png\"", 4},
        {"\\scp,flog\\lk,1\\?lk", 1},
        {"\\scp,flog\\i\\?lk", 0},
        {"\\scp,flog\\cc\\?g,\"bg\\a.png\"", -1},
    };
    // Streaming the step text tells which row failed.
    for (const Step& s : steps) EXPECT_EQ(Result(scene, s.text), s.result) << s.text;

    auto& patterns = scene.script->FileLogFilter().Patterns;
    // The script text adds `\\BG\` and then `\ev\` twice, so the duplicate takes slots 1 and 2.
    // `\d` with `\EV\` clears both slots, which shows matching ignores case. Stored patterns are
    // lowercased.
    scene.script->ExecuteText("\\scp,flog\\a,\"\\\\BG\\\"\\a,\"\\ev\\\"\\a,\"\\ev\\\"\\d,\"\\EV\\\"");
    EXPECT_EQ(patterns[0], "\\\\bg\\");
    EXPECT_EQ(patterns[1], "") << "\\d frees every slot holding the pattern";
    EXPECT_EQ(patterns[2], "");
    // Slot 1 is the first free slot, and the 80-byte pattern is cut to 63 bytes.
    scene.script->ExecuteText("\\scp,flog\\a,\"" + std::string(80, 'x') + "\"");
    EXPECT_EQ(patterns[1], std::string(63, 'x')) << "into the first free slot, cut to 63 bytes";
    // Slots 2 to 63 are the 62 free slots left. p0 lands in slot 2, so slot k holds p(k-2) and
    // slot 63 holds p61. Patterns p62 to p69 are dropped.
    for (int i = 0; i < 70; ++i) scene.script->ExecuteText("\\scp,flog\\a,\"p" + std::to_string(i) + "\"");
    EXPECT_EQ(patterns[63], "p61") << "a full table takes no more";
    scene.script->ExecuteText("\\scp,flog\\i");
    // The table has 64 slots, and `\i` empties every one of them.
    EXPECT_EQ(std::count(patterns.begin(), patterns.end(), ""), 64) << "\\i frees every slot";
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST_F(SystemKeyCommandsTest, ALoadCountsInTheFileLogAndLlogKnowsWhatWasRead)
{
    // Declares an image `pic`, adds the file-log pattern `\pic\`, then loads "pic\dot.png", whose
    // content is not a picture.
    source.Put("test.s", "@@main\n\\gvar,img,pic\n\\scp,flog\\a,\"\\pic\\\"\n"
                         "\\scp,pic\\l,\"pic\\dot.png\"\n\\clk\n");
    source.Put("pic\\dot.png", "not a picture");
    scene.Go();
    scene.Tick();
    // The failed decode still counts, because counting happens when the path is resolved.
    EXPECT_EQ(scene.fileLog.Get("pic\\dot.png"), 1) << "counted when resolved, loadable or not";
    // Resolving with both flags true counts as another opening.
    scene.script->Path().Resolve("pic\\dot.png", true, true);
    EXPECT_EQ(scene.fileLog.Get("pic\\dot.png"), 2);
    scene.script->Path().Resolve("pic\\dot.png", false, false);
    EXPECT_EQ(scene.fileLog.Get("pic\\dot.png"), 2) << "an existence query is not an opening";
    scene.script->ClearErrorFlag();
    scene.Tick();
    // `\k` asks whether the current line was read. The line the script is waiting at does not
    // count, but a stored position of 99 in "test.s@@main" makes it answer 1.
    EXPECT_EQ(Result(scene, "\\scp,llog\\k"), 0) << "the line waited at is not read past";
    scene.readLog.Store("test.s@@main", 99, true);
    EXPECT_EQ(Result(scene, "\\scp,llog\\k"), 1);
}

TEST_F(SystemKeyCommandsTest, NavigationActionsMoveThePointerToTheNextObject)
{
    scene.Go();
    // Image a sits at (10,10) and image b at (40,10). Keys 39, 37 and 13 are mapped to select
    // right, select left and click.
    scene.script->ExecuteText("\\gvar,img,a,b\\scp,a\\e,1\\p,10,10,1,0\\sp,1,1"
                              "\\scp,b\\e,1\\p,40,10,1,0\\sp,1,1"
                              "\\scp,skey\\a,39,\"selectright\"\\a,37,\"selectleft\"\\a,13,\"click\"");
    // The pointer starts at (11,11), an offset of (1,1) inside a.
    scene.input.x = 11;
    scene.input.y = 11;
    scene.input.codes = {39, 37, 13};
    scene.Tick(16, 3);
    using Moves = std::vector<std::pair<int, int>>;
    // Right moves the pointer to the same (1,1) offset inside b, giving (41,11). Left moves it
    // back to (11,11) in a.
    EXPECT_EQ(scene.input.moves, (Moves{{41, 11}, {11, 11}}));
    EXPECT_EQ(scene.script->CurrentRoutine().WaitState, 0) << "Return clicked at the moved pointer";
}

} // namespace
} // namespace tsukimi::testing

// The save data objects "dat", "sdat" and "mdat" driven by script lines on
// a real interpreter over a temporary game folder.
#include "ManagerFixture.h"

#include "objects/SaveDataCommands.h"
#include "platform/files/FileSystem.h"
#include "script/ZanSaveData.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

namespace tsukimi::testing {
namespace {

// Each test gets its own temporary folder with a native file system rooted in it. The scene writes
// saves through that same file system, so the test can inspect or plant files directly.
class SaveDataCommandsTest : public ::testing::Test
{
protected:
    // The SaveData folder must exist before any save is written. n and plays are declared before
    // Go starts @@main, which only waits at \\clk.
    SaveDataCommandsTest()
    {
        files->MakeFolders("SaveData");
        source.Put("test.s", "@@main\n\\clk\n");
        scene.script->ExecuteText("\\gvar,int,n\\svar,int,plays");
        scene.Go();
    }
    // Runs the line on `object` and gives ResultInt[0].
    int32_t Run(std::string_view object, const std::string& line, ScriptedScene* on = nullptr)
    {
        // Every line runs after "\\scp,<object>" so that it addresses that object. The answer is
        // read from the results of the scene that ran it, which is the partner test's point.
        ScriptedScene& s = on ? *on : scene;
        s.script->ExecuteText("\\scp," + std::string(object) + line);
        return s.Int("ResultInt[0]");
    }
    struct Step
    {
        const char* object;
        const char* line;
        int32_t result;
    };
    void RunSteps(std::initializer_list<Step> steps)
    {
        for (const Step& step : steps)
            EXPECT_EQ(Run(step.object, step.line), step.result) << step.line;
    }
    // A save written with another game's CodeKey.
    void PutForeignSave(const std::string& name)
    {
        // The CodeKey passed here is not the scene's own, so the scene's \\g, \\c and \\gd refuse
        // this file.
        TZanSaveData save(777);
        save.SetBody(std::vector<uint8_t>{1, 2, 3});
        ASSERT_TRUE(save.WriteToFile(*files, "SaveData\\" + name, true, true));
    }

    TempDir dir;
    // Members are built in declaration order. dir therefore exists before the file system rooted
    // in it, and `files` exists before the scene that is handed files.get().
    std::unique_ptr<platform::FileSystem> files = platform::CreateNativeFileSystem(dir.Str());
    MapSource source;
    ScriptedScene scene{source, "GameThread", nullptr, ScriptedScene::Height,
                        {},     {},           nullptr, files.get()};
};

TEST_F(SaveDataCommandsTest, DatSavesTellsCopiesRewritesAndDeletes)
{
    PutForeignSave("foreign.svd");
    scene.script->ExecuteText("\\cal,n=7");
    // Names match without case ("A.SVD"). A missing or foreign save answers 0. \\c writes seven
    // header texts. A second \\d of the same name answers 0 because the file is gone.
    RunSteps({
        {"dat", "\\s,\"a.svd\"", 1},
        {"dat", "\\g,\"A.SVD\"", 1},
        {"dat", "\\?g,\"missing.svd\"", 0},
        {"dat", "\\g,\"foreign.svd\"", 0},
        {"dat", "\\c,\"a.svd\",\"t0\",\"t1\",\"t2\",\"t3\",\"t4\",\"t5\",\"t6\"", 1},
        {"dat", "\\c,\"foreign.svd\",\"x\"", 0},
        {"dat", "\\cp,\"a.svd\",\"b.svd\"", 1},
        {"dat", "\\cp,\"missing.svd\",\"c.svd\"", 0},
        {"dat", "\\d,\"b.svd\"", 1},
        {"dat", "\\d,\"b.svd\"", 0},
    });
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();

    // \\gd fills ResultInt[0..5] with the header numbers checked below, and ResultStr[0..6] with
    // the seven texts written by \\c.
    EXPECT_EQ(Run("dat", "\\gd,\"a.svd\""), 2025);
    const int32_t expected[] = {2025, 12, 9, 12, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(scene.Int("ResultInt[" + std::to_string(i) + "]"), expected[i]);
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(scene.Str("ResultStr[" + std::to_string(i) + "]"), "t" + std::to_string(i));
    // A failed header query leaves the cleared results.
    for (const char* failing : {"\\?gd,\"missing.svd\"", "\\gd,\"foreign.svd\""}) {
        // Both failed queries must still clear the results, so a slot set by the previous \\gd
        // reads back as empty.
        EXPECT_EQ(Run("dat", failing), 0) << failing;
        EXPECT_EQ(scene.Int("ResultInt[2]"), 0);
        EXPECT_EQ(scene.Str("ResultStr[6]"), "");
    }

    // The rewritten save still loads whole.
    scene.script->ExecuteText("\\cal,n=1");
    // n was set to 1 just before this, so reading 7 back proves that the body written by \\s
    // survived the header rewrite.
    EXPECT_EQ(Run("dat", "\\l,\"a.svd\""), 1);
    EXPECT_EQ(scene.Int("n"), 7);
    // Reading the file with the scene's own CodeKey checks that the rewrite by \\c kept the file
    // both scrambled and compressed.
    TZanSaveData save(scene.script->Config().CodeKey);
    ASSERT_TRUE(save.ReadFromFile(*files, "SaveData\\a.svd", false, false));
    EXPECT_TRUE(save.Scrambled() && save.Compressed());

    // An empty source name answers 0 and makes exactly one CopyNeedsNames report.
    EXPECT_EQ(Run("dat", "\\cp,\"\",\"b.svd\""), 0);
    EXPECT_EQ(scene.host.CountOf(CopyNeedsNames), 1);
}

// Writing and deleting names must stay inside "SaveData\": those that
// reach out answer 0 and touch nothing; reading ones answer as before.
TEST_F(SaveDataCommandsTest, NamesReachingOutOfTheSaveFolderAreRefused)
{
    // "x" lies beside SaveData, outside it. keep.svd lies in a subfolder inside it.
    dir.Write("x", "outside");
    dir.Write("SaveData/sub/keep.svd", "inside");
    ASSERT_EQ(Run("dat", "\\s,\"a.svd\""), 1);
    // Copies a valid save out to the root, so the refused \\c below has a real save to damage and
    // the read below has a real save to find.
    ASSERT_TRUE(files->Replace("outside.svd", *files->ReadAll("SaveData\\a.svd")));
    // This snapshot lets the test prove afterwards that the refused \\c left the outside save byte
    // for byte.
    const std::string outsideSave = dir.Read("outside.svd");
    // The refused forms are parent steps with either slash, a drive, a leading backslash, a climb
    // out through a subfolder, and an absolute forward-slash name. Each of them appears in a
    // write, a copy target, a rewrite or a delete.
    RunSteps({
        {"dat", "\\d,\"..\\x\"", 0},
        {"dat", "\\d,\"../x\"", 0},
        {"dat", "\\d,\"C:\\x\"", 0},
        {"dat", "\\d,\"\\x\"", 0},
        {"dat", "\\s,\"a/../../x\"", 0},
        {"dat", "\\s,\"/x\"", 0},
        {"dat", "\\cp,\"a.svd\",\"sub\\..\\..\\x\"", 0},
        {"dat", "\\c,\"..\\outside.svd\",\"changed\"", 0},
        {"sdat", "\\s,\"..\\x\"", 0},
        {"sdat", "\\d,\"..\\x\"", 0},
        {"sdat", "\\d,\"sub\\..\\..\\x\"", 0},
        // Reading still reaches where it did.
        {"dat", "\\g,\"..\\outside.svd\"", 1},
        {"sdat", "\\g,\"..\\x\"", 1},
        // A folder inside is fine.
        {"dat", "\\d,\"sub\\keep.svd\"", 1},
    });
    EXPECT_EQ(dir.Read("x"), "outside");
    EXPECT_EQ(dir.Read("outside.svd"), outsideSave);
}

TEST_F(SaveDataCommandsTest, SdatKeepsTheSystemDataUnderItsDefaultName)
{
    scene.script->ExecuteText("\\cal,plays=5");
    // \\s with no name writes the default SystemData.dat, and an empty name in \\?g means that
    // same file. \\d with no name answers 0 and deletes nothing, since the following \\g still
    // answers 1.
    RunSteps({
        {"sdat", "\\s", 1},
        {"sdat", "\\d,\"SystemData.dat\"", 1},
        {"sdat", "\\g", 0},
        {"sdat", "\\s", 1},
        {"sdat", "\\?g,\"\"", 1},
        {"sdat", "\\d", 0},
        {"sdat", "\\g", 1},
        {"sdat", "\\s,\"other.dat\"", 1},
        {"sdat", "\\g,\"other.dat\"", 1},
    });
    // ResultInt[0] is set to 9 first, so finding it unchanged shows that \\i on sdat left the
    // results alone.
    scene.script->ExecuteText("\\cal,ResultInt[0]=9\\scp,sdat\\i");
    EXPECT_EQ(scene.Int("ResultInt[0]"), 9) << "\\i leaves the results";
    // \\l with no name reads the default file, which holds plays = 5.
    EXPECT_EQ(Run("sdat", "\\l"), 1);
    EXPECT_EQ(scene.Int("plays"), 5);
    EXPECT_EQ(Run("sdat", "\\l,\"missing.dat\""), 0);
}

TEST_F(SaveDataCommandsTest, MdatSlotsAnswerAndTravelInSaveFiles)
{
    scene.script->ExecuteText("\\cal,n=3");
    // "bad" holds three bytes that are not a save, so reading or rewriting it must fail.
    scene.script->MemorySlots().Store("bad", std::vector<uint8_t>{1, 2, 3});
    // Slot names match without case. \\c on a slot writes four texts. A copy from a missing slot,
    // a second delete and a load of a missing slot all answer 0.
    RunSteps({
        {"mdat", "\\s,\"m\"", 1},
        {"mdat", "\\g,\"M\"", 1},
        {"mdat", "\\?g,\"none\"", 0},
        {"mdat", "\\g,\"bad\"", 0},
        {"mdat", "\\c,\"m\",\"a\",\"b\",\"c\",\"d\"", 1},
        {"mdat", "\\cp,\"m\",\"n\"", 1},
        {"mdat", "\\cp,\"none\",\"o\"", 0},
        {"mdat", "\\d,\"n\"", 1},
        {"mdat", "\\d,\"n\"", 0},
        {"mdat", "\\l,\"none\"", 0},
    });
    EXPECT_EQ(Run("mdat", "\\gd,\"m\""), 2025);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(scene.Str("ResultStr[" + std::to_string(i) + "]"), std::string(1, 'a' + i));

    // An unreadable slot answers 0 and no slot changes.
    const TZanStackSaveData& slots = scene.script->MemorySlots();
    // The bytes are copied now, so the failed \\c below can be shown to leave slot m unchanged as
    // well.
    const std::vector<uint8_t> good = slots.Find("m")->Bytes;
    EXPECT_EQ(Run("mdat", "\\c,\"bad\",\"x\""), 0);
    EXPECT_EQ(slots.Find("bad")->Bytes, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(slots.Find("m")->Bytes, good);
    // The two slots are m and bad; n was deleted in the steps above.
    EXPECT_EQ(slots.Count(), 2);

    // Into a save file and back.
    EXPECT_EQ(Run("dat", "\\s,\"f.svd\""), 1);
    scene.script->ExecuteText("\\cal,n=4\\scp,mdat\\i");
    EXPECT_EQ(slots.Count(), 0);
    EXPECT_EQ(Run("dat", "\\l,\"f.svd\""), 1);
    EXPECT_EQ(slots.Count(), 2);
    scene.script->ExecuteText("\\cal,n=5");
    EXPECT_EQ(Run("mdat", "\\l,\"m\""), 1);
    EXPECT_EQ(scene.Int("n"), 3);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

// With the partner switch on, the system thread saves and reads the game
// thread; its own results take the answers.
TEST_F(SaveDataCommandsTest, ThePartnerSwitchActsOnTheGameThread)
{
    // The system scene shares the game scene's file system and has it as its partner.
    ScriptedScene system(source, "SystemThread", &scene, ScriptedScene::Height, {}, {}, nullptr,
                         files.get());
    scene.script->ExecuteText("\\cal,n=11");
    // With the partner switch on, the slot lands among the game thread's slots, while the answer
    // still appears in the system thread's ResultInt[0].
    EXPECT_EQ(Run("mdat", "\\srct,1\\scp,mdat\\s,\"p\"\\srct,0", &system), 1);
    EXPECT_EQ(scene.script->MemorySlots().Count(), 1);
    EXPECT_EQ(system.script->MemorySlots().Count(), 0);
    EXPECT_EQ(Run("dat", "\\srct,1\\scp,dat\\s,\"p.svd\"\\srct,0", &system), 1);
    scene.script->ExecuteText("\\cal,n=12");
    // The file saved through the partner switch holds the game thread's n = 11. Loading it through
    // the switch therefore overwrites the 12 that was just set.
    EXPECT_EQ(Run("dat", "\\srct,1\\scp,dat\\l,\"p.svd\"\\srct,0", &system), 1);
    EXPECT_EQ(scene.Int("n"), 11);
}

} // namespace
} // namespace tsukimi::testing

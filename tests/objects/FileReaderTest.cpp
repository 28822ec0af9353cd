// The file reader "file": look-ups by name (the first of duplicate names,
// without case, "$" hexadecimal values), by line number inside and outside
// the file, its failure message, and a save that reads its file again.
#include "objects/DataObjectMessages.h"
#include "objects/ManagerFixture.h"
#include "objects/ObjectDataFile.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

TEST(FileReader, AnswersByNameAndByLine)
{
    MapSource source;
    source.Put("cfg\\moon.txt", "phase=full\nPHASE=new\nhex=$1F\nplain\n=bare\n");
    ScriptedScene scene(source);
    scene.script->ExecuteText("\\gvar,file,F\\scp,F\\l,\"cfg\\moon.txt\"");
    struct Row
    {
        const char* query;
        const char* text;
        int32_t number;
    };
    const Row rows[] = {
        {"\\g,\"Phase\"", "full", 0}, // the first of two names equal without case
        {"\\g,\"hex\"", "$1F", 31},   {"\\g,\"plain\"", "", 0}, // a line without "=" has no name
        {"\\g,\"\"", "", 0}, // ... but an empty one: its value is empty
        {"\\gl,2", "hex=$1F", 0},     {"\\gl,4", "=bare", 0},   {"\\gl,5", "", 0},
        {"\\gl,-1", "", 0},           {"\\c", "", 5},           {"\\?l", "cfg\\moon.txt", 0},
    };
    for (const Row& row : rows) {
        scene.script->ExecuteText("\\cal,ResultInt[0]=7,ResultStr[0]=\"old\"");
        scene.script->ExecuteText(row.query);
        EXPECT_EQ(scene.Str("ResultStr[0]"), row.text) << row.query;
        EXPECT_EQ(scene.Int("ResultInt[0]"), row.number) << row.query;
    }
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();

    scene.script->ExecuteText("\\l,\"cfg\\\"+\"gone.txt\"\\c");
    EXPECT_EQ(
        scene.host.errors,
        std::vector<std::string>{std::string(data_object_messages::LoadFailed) + "cfg\\gone.txt"});
    EXPECT_EQ(scene.Int("ResultInt[0]"), 5) << "a failed load keeps the file loaded before";
    scene.script->ExecuteText("\\i\\c\\?l");
    EXPECT_EQ(scene.Int("ResultInt[0]"), 0);
    EXPECT_EQ(scene.Str("ResultStr[0]"), "");
}

TEST(FileReader, ALoadedSaveReadsTheFileAgain)
{
    MapSource before, after, without;
    before.Put("moon.txt", "phase=full\n");
    after.Put("moon.txt", "phase=new\nrise=18\n");
    TZanObjectDataFile saved("0_F,0", 21, 0, &before);
    ASSERT_TRUE(saved.Reader().Load(&before, "moon.txt"));
    TMemoryStream block;
    ASSERT_TRUE(saved.SaveToStream(block));

    block.Rewind();
    TZanObjectDataFile loaded("0_F,0", 21, 0, &after);
    ASSERT_TRUE(loaded.LoadFromStream(block));
    EXPECT_EQ(loaded.Reader().Value("phase"), "new") << "the file as it is now, not as saved";
    EXPECT_EQ(loaded.Reader().Lines().size(), 2u);

    block.Rewind();
    TZanObjectDataFile missing("0_F,0", 21, 0, &without);
    ASSERT_TRUE(missing.LoadFromStream(block)) << "a file gone is no failed load";
    EXPECT_TRUE(missing.Reader().Lines().empty());
    EXPECT_EQ(missing.Reader().FileName(), "moon.txt") << "the next save still names it";
}

} // namespace
} // namespace tsukimi

// The "list" object through a real interpreter: its commands as a table,
// the decisions on indexes outside the list, stable sorting, its error
// messages, loading a text file from the game data, writing to disk and
// copying another list.
#include "objects/DataObjectMessages.h"
#include "objects/FakeUtilityHost.h"
#include "objects/ManagerFixture.h"
#include "objects/ObjectDataServices.h"
#include "platform/system/TextCodec.h"

namespace tsukimi {
namespace {

using testing::FakeUtilityHost;
using testing::MapSource;
using testing::ScriptedScene;
namespace messages = data_object_messages;

class ListObjectTest : public ::testing::Test
{
protected:
    ListObjectTest()
        : scene(source, "GameThread", nullptr, ScriptedScene::Height, {},
                [this](TObjectEnvironment& env) { env.utility = &host; })
    {
        Run("\\gvar,list,L,M\\gvar,img,pic\\scp,L");
    }
    // Each command through ExecuteLine (which, unlike ExecuteText, keeps
    // spaces and "//" inside texts).
    void Run(std::string_view utf8)
    {
        const std::string text = platform::Utf8ToSjis(utf8);
        size_t start = 0;
        bool quoted = false;
        for (size_t i = 1; i <= text.size(); ++i) {
            if (i < text.size() && text[i] == '"') quoted = !quoted;
            if (i < text.size() && (quoted || text[i] != '\\')) continue;
            scene.script->ExecuteLine(text.substr(start, i - start));
            start = i;
        }
    }
    std::vector<std::string> Lines(std::string_view name = "0_L,0")
    {
        auto* list = dynamic_cast<TZanObjectDataStringList*>(scene.objects->FindObject(name, true));
        return list ? list->Lines() : std::vector<std::string>{};
    }

    FakeUtilityHost host;
    MapSource source;
    ScriptedScene scene;
};

TEST_F(ListObjectTest, CommandsAsATable)
{
    struct Row
    {
        const char* commands; // run on an emptied list
        const char* text;     // ResultStr[0] afterwards (null: not checked)
        int32_t number;       // ResultInt[0] afterwards
    };
    const Row rows[] = {
        // Empty lines before the first text add no separator, later ones do.
        {"\\a,\"\"\\a,\"a\"\\a,\"\"\\a,\"b\"\\txt,\",\"", "a,,b", 0},
        // "\v" replaces a line of the same name (any case), deletes on an
        // empty value, and keeps integers as decimal text.
        {"\\v,\"k\",\"1\"\\v,\"K\",2\\?v,\"k\"", "2", 2},
        {"\\v,\"k\",\"1\"\\a,\"x\"\\v,\"k\",\"\"\\txt,\",\"", "x", 0},
        {"\\v,\"n\",-42\\?s,0", "n=-42", 0},
        {"\\v,\"n\",5\\v,\"m\",6\\?c", nullptr, 2},
        // Texts and names are found without case, full-width letters too.
        {"\\a,\"x\"\\a,\"Ａｂｃ\"\\idx,\"ａＢＣ\"", nullptr, 1},
        {"\\a,\"x=1\"\\a,\"Y=2\"\\idxn,\"y\"", nullptr, 1},
        {"\\a,\"x=1\"\\idx,\"X\"", nullptr, -1},
        {"\\a,\"a=b=c\"\\?n,0", "a", 0},
        {"\\a,\"plain\"\\?n,0", "", 0},
        {"\\a,\"a=b=c\"\\?v,\"A\"", "b=c", 0},
        // Integer values: decimal or "$" hexadecimal, the whole text.
        {"\\a,\"$1F\"\\?s,0", "$1F", 31},
        {"\\a,\"12 apples\"\\?s,0", "12 apples", 0},
        {"\\v,\"hp\",\"$10\"\\?v,\"HP\"", "$10", 16},
        // Splitting a text in: blanks skipped, padded to the minimum count.
        {"\\ad,\",\",\"x, y,,z\",1,0,5\\txt,\"|\"", "x|y||z|", 0},
        {"\\ad,\",\",\"a,b // c,d\",0,1,0\\txt,\"|\"", "a|b ", 0},
        {"\\ad,\"\",\"a,b\"\\?c", nullptr, 0},
        // Indexes outside the list: "\aa" clamps, the others do nothing.
        {"\\a,\"a\"\\aa,-5,\"b\"\\aa,99,\"c\"\\aa,1,\"d\"\\txt,\",\"", "b,d,a,c", 0},
        {"\\a,\"a\"\\c,-1\\?c", nullptr, 1},
        {"\\a,\"a\"\\c,16777217\\?c", nullptr, 1},
        {"\\a,\"a\"\\a,\"b\"\\c,4\\c,1\\a,\"z\"\\txt,\",\"", "a,z", 0},
        {"\\d\\dd,0\\sw,0,1\\?c", nullptr, 0},
        {"\\a,\"a\"\\a,\"b\"\\dd,5\\dd,-1\\sw,0,2\\sw,-1,1\\txt,\",\"", "a,b", 0},
        {"\\a,\"a\"\\a,\"b\"\\a,\"c\"\\sw,2,0\\dd,1\\d\\txt,\",\"", "c", 0},
        {"\\a,\"a\"\\s,0,\"q\"\\a,\"r\"\\i\\a,\"s\"\\txt,\",\"", "s", 0},
        // Sorting ignores case and keeps lines that compare equal in order.
        {"\\a,\"b\"\\a,\"B\"\\a,\"a\"\\a,\"Ｃ\"\\a,\"A\"\\a,\"ｃ\"\\sort\\txt,\",\"",
         "a,A,b,B,Ｃ,ｃ", 0},
    };
    for (const Row& row : rows) {
        Run(std::string("\\i") + row.commands);
        EXPECT_TRUE(scene.host.errors.empty()) << row.commands << ": " << scene.host.errors.front();
        scene.host.errors.clear();
        if (row.text) {
            EXPECT_EQ(scene.Str("ResultStr[0]"), platform::Utf8ToSjis(row.text)) << row.commands;
        }
        EXPECT_EQ(scene.Int("ResultInt[0]"), row.number) << row.commands;
    }
}

TEST_F(ListObjectTest, ReportsNameTheArgumentAsWritten)
{
    const std::string outside(messages::OutOfRangeLine);
    struct Row
    {
        const char* commands;
        std::string report;
    };
    const Row rows[] = {
        {"\\s,5,\"x\"", "\\s:" + outside + "5"},
        {"\\var,int,n\\cal,n=3\\?s,n", "\\?s:" + outside + "n"},
        {"\\?n,  -1", "\\?n:" + outside + "-1"},
        {"\\l,\"no\"+\"where.txt\"", std::string(messages::LoadFailed) + "nowhere.txt"},
        {"\\asn,\"0_gone,0\"", std::string(messages::AssignMissing) + "\"0_gone,0\""},
        {"\\asn,pic", std::string(messages::AssignOtherKind) + "pic"},
    };
    for (const Row& row : rows) {
        scene.host.errors.clear();
        Run(std::string("\\i\\a,\"kept\"") + row.commands);
        EXPECT_EQ(scene.host.errors, std::vector<std::string>{row.report}) << row.commands;
        EXPECT_EQ(Lines(), std::vector<std::string>{"kept"}) << row.commands;
    }
}

TEST_F(ListObjectTest, LoadsTextFilesWritesThemToDiskAndCopiesLists)
{
    source.Put("memo\\notes.txt", "moon=full\r\nwind=east\rquiet\n\n");
    Run("\\l,\"memo\\notes.txt\"\\?v,\"WIND\"");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"moon=full", "wind=east", "quiet", ""}));
    EXPECT_EQ(scene.Str("ResultStr[0]"), "east");

    host.gameDir.Write("keep/old.txt", "old");
    host.rootDir.Write("abs/x.txt", "");
    Run("\\stf,\"Keep\\saved.txt\"\\stf,\"\\abs\\y.txt\"\\stf,\"C:\\keep\\old.txt\"");
    EXPECT_EQ(host.gameDir.Read("keep/saved.txt"), "moon=full\r\nwind=east\r\nquiet\r\n\r\n");
    EXPECT_EQ(host.rootDir.Read("abs/y.txt"), host.gameDir.Read("keep/saved.txt"));
    EXPECT_EQ(host.gameDir.Read("keep/old.txt"), "old") << "a drive-letter path names nothing";

    // A write that fails leaves the file it would have replaced whole.
    host.game = platform::CreateNativeFileSystem(host.gameDir.Str(), platform::ReplaceFault::Write);
    Run("\\stf,\"keep\\old.txt\"");
    EXPECT_EQ(host.gameDir.Read("keep/old.txt"), "old");

    Run("\\scp,M\\a,\"gone\"\\asn,L\\scp,L\\i");
    EXPECT_EQ(Lines("0_M,0").size(), 4u);
    EXPECT_EQ(Lines("0_M,0")[1], "wind=east");
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

} // namespace
} // namespace tsukimi

// The "misc" object over a fake host: text coding both ways, the parts of
// paths (with a trail byte 0x5C), files on disk (exists, digest, copy out
// of the game data), what the shell is asked to open, identifiers, the
// machine's answers in mebibytes, and the host's values passed through.
#include "objects/DataObjectMessages.h"
#include "objects/FakeUtilityHost.h"
#include "objects/ManagerFixture.h"
#include "objects/MiscCommands.h"
#include "platform/system/TextCodec.h"

#include <set>

namespace tsukimi {
namespace {

using testing::FakeUtilityHost;
using testing::MapSource;
using testing::ScriptedScene;

class MiscObjectTest : public ::testing::Test
{
protected:
    // host is declared before scene, so it already exists when the configure lambda stores its
    // address during construction.
    MiscObjectTest()
        : scene(source, "GameThread", nullptr, ScriptedScene::Height, {},
                [this](TObjectEnvironment& env) { env.utility = &host; })
    {
        // The scope is set once; every command in these tests goes to the misc object.
        scene.script->ExecuteText("\\scp,misc");
    }
    // One command through ExecuteLine (spaces in texts kept).
    std::string Text(std::string_view utf8Command, const char* result = "ResultStr[0]")
    {
        // The command is converted from UTF-8 to Shift_JIS and the answer back, so the tests can
        // be written in UTF-8.
        scene.script->ExecuteLine(platform::Utf8ToSjis(utf8Command));
        return platform::SjisToUtf8(scene.Str(result));
    }
    int32_t Int(std::string_view command, const char* result = "ResultInt[0]")
    {
        scene.script->ExecuteLine(command);
        return scene.Int(result);
    }

    FakeUtilityHost host;
    MapSource source;
    ScriptedScene scene;
};

TEST_F(MiscObjectTest, PartsOfPathsAndTextCoding)
{
    struct Row
    {
        const char* command;
        const char* answer;
    };
    // The 表 rows show that its trail byte 0x5C is not taken as a path separator, so \exp finds no
    // folder. \efe takes only the last dot, and an unknown \gsf folder answers "\".
    const Row rows[] = {
        {"\\efn,\"a\\b.c\\d\"", "d"},
        {"\\exp,\"a\\b.c\\d\"", "a\\b.c\\"},
        {"\\efe,\"a\\b.c\\d\"", ""},
        {"\\cfe,\"a\\b.c\\d\",\".txt\"", "a\\b.c\\d.txt"},
        {"\\efn,\"表.txt\"", "表.txt"}, // 表 ends in the byte 0x5C
        {"\\exp,\"表.txt\"", ""},
        {"\\efe,\"表.txt\"", ".txt"},
        {"\\cfe,\"月\\表.txt\",\".png\"", "月\\表.png"},
        {"\\efn,\"C:x.ogg\"", "x.ogg"},
        {"\\efe,\"notes.tar.gz\"", ".gz"},
        {"\\crc,\"\"", "0000"},
        {"\\gsf,99", "\\"},
        {"\\gsf,5", "\\home\\u\\Documents\\"},
        {"\\gcd", "\\games\\moon\\"},
    };
    // The folder is set before the loop, so the \gsf,5 row sees it.
    host.folders[5] = "\\home\\u\\Documents\\";
    for (const Row& row : rows)
        EXPECT_EQ(Text(row.command), row.answer) << row.command;

    // Each Shift_JIS byte becomes two hex digits, which is why the size is twice the coded byte
    // count; the argument 1 decodes it back.
    const std::string coded = Text("\\code,\"月見 moon\"");
    EXPECT_EQ(coded.size(), 2 * platform::Utf8ToSjis("月見 moon").size());
    // The first character of the coded text must be a hex digit.
    EXPECT_NE(coded.find_first_not_of("0123456789ABCDEF"), 0u);
    EXPECT_EQ(Text("\\code,\"" + coded + "\",1"), "月見 moon");
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST_F(MiscObjectTest, FilesOnDisk)
{
    // Written with '/' and lower case; the script asks with '\' and other cases.
    host.gameDir.Write("Save/abc.txt", "abc");
    host.rootDir.Write("opt/prog.bin", "");
    host.program = "\\opt\\prog.bin";
    // The digest the later checks expect for a file holding the three bytes abc.
    const std::string abc = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD";
    EXPECT_EQ(Int("\\gfe,\"save\\ABC.txt\""), 1) << "names are found ignoring case";
    EXPECT_EQ(Int("\\gfe,\"save\""), 0) << "a folder is no file";
    // A path with a drive letter is not found.
    EXPECT_EQ(Int("\\gfe,\"C:\\save\\abc.txt\""), 0);
    EXPECT_EQ(Int("\\gfe,\"\\opt\\prog.bin\""), 1);
    EXPECT_EQ(Text("\\fsha,\"save\\abc.txt\""), abc);
    EXPECT_EQ(Text("\\fsha,\"save\\none.txt\""), "");
    host.rootDir.Write("opt/prog.bin", "abc");
    // "SELF" hashes the file named by host.program; that file was just rewritten to hold abc, so
    // the digest matches.
    EXPECT_EQ(Text("\\fsha,\"SELF\""), abc);

    source.Put("data\\moon.txt", "full moon\r\n");
    // \ptof copies a file from the script source into the game folder.
    scene.script->ExecuteLine("\\ptof,\"data\\moon.txt\",\"out.txt\"");
    EXPECT_EQ(host.gameDir.Read("out.txt"), "full moon\r\n");
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
    // A missing source reports CopyOutMissing once and leaves the earlier copy unchanged.
    scene.script->ExecuteLine("\\ptof,\"data\\gone.txt\",\"out.txt\"");
    EXPECT_EQ(scene.host.errors,
              std::vector<std::string>{std::string(data_object_messages::CopyOutMissing)});
    EXPECT_EQ(host.gameDir.Read("out.txt"), "full moon\r\n");
    EXPECT_EQ(Int("\\glpk,0"), 0) << "no packs here";
}

TEST_F(MiscObjectTest, TheShellOpensExistingFilesAndAddresses)
{
    host.gameDir.Write("tools/run.sh", "#!/bin/sh\n");
    // The name's case differs from the file on disk, and the parameters keep their double space.
    scene.script->ExecuteLine("\\exct,\"tools\\RUN.sh\",\"-a  b\"");
    scene.script->ExecuteLine("\\exct,\"tools\\missing.sh\",\"x\"");
    scene.script->ExecuteLine("\\exct,\"C:\\tools\\run.sh\",\"x\"");
    scene.script->ExecuteLine("\\exct,\"https://example.org/moon\",\"\"");
    // Only the existing file and the web address reach the shell; the missing file and the
    // drive-letter path are dropped.
    ASSERT_EQ(host.opened.size(), 2u);
    // The path is resolved under the game folder with the case used on disk.
    EXPECT_EQ(host.opened[0].path, (host.gameDir.Path() / "tools" / "run.sh").string());
    EXPECT_EQ(host.opened[0].parameters, "-a  b");
    EXPECT_EQ(host.opened[1].path, "https://example.org/moon");
}

TEST_F(MiscObjectTest, HostValuesAndMachineAnswers)
{
    // \now splits host.now into six results, which the checks below pack into two numbers.
    host.now = {2024, 9, 17, 21, 30, 5, 0};
    host.milliseconds = 123456;
    host.parameters = {"--", "first", platform::Utf8ToSjis("二")};
    host.languages = {17, 1, 9, 2};
    host.info = {{"mem,total", "8589934592"},
                 {"Drive,Avail", "1048575"},
                 {"cpu,name", "Moon 1"},
                 {"mem,avail,odd", "12x"}};
    scene.script->ExecuteLine("\\now");
    EXPECT_EQ(scene.Int("ResultInt[0]*10000+ResultInt[1]*100+ResultInt[2]"), 20240917);
    EXPECT_EQ(scene.Int("ResultInt[3]*10000+ResultInt[4]*100+ResultInt[5]"), 213005);
    EXPECT_EQ(Int("\\tgt"), 123456);
    // \prm counts all three parameters, including "--", and puts their texts in ResultStr.
    EXPECT_EQ(Int("\\prm"), 3);
    EXPECT_EQ(platform::SjisToUtf8(scene.Str("ResultStr[2]")), "二");
    scene.script->ExecuteLine("\\?lng");
    // The four language numbers are packed with weights 1000, 100, 10 and 1: 17·1000 + 1·100 +
    // 9·10 + 2 = 17192.
    EXPECT_EQ(scene.Int("ResultInt[0]*1000+ResultInt[1]*100+ResultInt[2]*10+ResultInt[3]"), 17192);
    // 8589934592 / 1048576 = 8192 MiB; 1048575 bytes is under one MiB, so it gives 0.
    EXPECT_EQ(Text("\\info,\"mem,total\""), "8192");
    EXPECT_EQ(Text("\\info,\"Drive,Avail\""), "0") << "whole mebibytes";
    EXPECT_EQ(Text("\\info,\"cpu,name\""), "Moon 1");
    EXPECT_EQ(Text("\\info,\"mem,avail,odd\""), "12x") << "no byte count: as answered";
    EXPECT_EQ(Text("\\info,\"none\""), "");
    EXPECT_EQ(Text("\\id").size(), 32u);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST(MiscIdentifier, DistinctBytesGiveDistinctIdentifiers)
{
    std::set<std::string> seen;
    std::array<uint8_t, 16> bytes{};
    // Over 4096 steps, one byte is added to (wrapping at 8 bits) and another is XORed, which gives
    // many different 16-byte samples.
    for (int i = 0; i < 4096; ++i) {
        bytes[static_cast<size_t>(i % 16)] =
            static_cast<uint8_t>(bytes[static_cast<size_t>(i % 16)] + i);
        bytes[static_cast<size_t>((i * 7) % 16)] ^= static_cast<uint8_t>(i >> 3);
        const std::string id = IdentifierText(bytes);
        EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        // Each key is the identifier followed by the sample's bytes, so repeated samples collapse
        // into one entry.
        seen.insert(id + std::string(bytes.begin(), bytes.end()));
    }
    std::set<std::string> ids;
    for (const std::string& entry : seen)
        ids.insert(entry.substr(0, 32));
    // If two distinct samples shared an identifier, the set of identifiers would be smaller than
    // the set of entries.
    EXPECT_EQ(ids.size(), seen.size()) << "one identifier per distinct sample";
    std::array<uint8_t, 16> one{};
    one[0] = 1;
    // Setting only byte 0 changes only the first 8 hex digits, so each 4-byte word is coded on its
    // own.
    EXPECT_EQ(IdentifierText(one).substr(8), std::string(24, '0')) << "each word on its own";
    EXPECT_NE(IdentifierText(one).substr(0, 8), "00000001") << "and mixed";
}

} // namespace
} // namespace tsukimi

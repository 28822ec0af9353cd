/*
 * Tests the path resolver, which cleans backslash names, finds a file by trying the script's
 * folder, then the bare name, then each added folder, and reports problems to a message sink. Each
 * TZanPath here is built over PathFixture's callbacks: a set of existing names, the current script
 * folder, a list of resolved names and a message log, plus a quiet flag. Shift-JIS names run
 * through the tests, since a trail byte 0x5C inside a double-byte character must not be taken as a
 * separator. Added folders and a script flag are saved to a stream and loaded back.
 */
#include "script/ZanPath.h"

#include "ScriptFakes.h"
#include "platform/system/TextCodec.h"

#include <gtest/gtest.h>

#include <set>

namespace tsukimi::testing {
namespace {

// The messages go to the error list and "ERRORLOG.txt" in Shift-JIS, like
// every other script message.
const std::string SlashMessage = platform::Utf8ToSjis("FileIO：パスに/を使わないでください：");
const std::string NotFoundMessage = platform::Utf8ToSjis("FileIO：指定されたファイルが見つかりません：");

struct PathFixture
{
    std::set<std::string> files;
    std::string base;
    std::vector<std::string> resolved;
    MessageLog log;
    // The callbacks, in order: whether a name exists, the script's folder, a name was resolved,
    // and the message sink.
    TZanPath Make(bool quiet = false)
    {
        return TZanPath([this](std::string_view n) { return files.count(std::string(n)) != 0; },
                        [this] { return base; },
                        [this](std::string_view n) { resolved.emplace_back(n); }, log.Sink(), quiet);
    }
};

// Normalize gives the same form whichever flag is passed; only with true does it report, and each
// of these names gets at most one message.
TEST(ZanPath, NormalizeCleansTheFormAndSaysWhatItChanged)
{
    struct Case
    {
        std::string name, normal;
        size_t messages;
    };
    // A leading .. with nothing before it stays, while each .. after a folder drops that folder.
    const Case cases[] = {
        {"bg\\..\\bg\\a.png", "bg\\a.png", 0},
        {"..\\a.png", "..\\a.png", 0},
        {"a\\b\\..\\..\\c.png", "c.png", 0},
        {"/bg/a.png", "\\bg\\a.png", 1}, // the leading "\" test runs before "/" is replaced
        {"\\bg\\a.png", "bg\\a.png", 1},
        {"bg\\\\a.png", "bg\\a.png", 1},
        {"bg\\\\\\a.png", "bg\\\\a.png", 1}, // one pass
        {"plain.png", "plain.png", 0},
        // Code page 932: the trail byte 0x5C of "ソ" (83 5C) and "表" (95 5C) is
        // no separator.
        {"\x83\x5c\\a.png", "\x83\x5c\\a.png", 0},
        {"\x83\x5c\\\\a.png", "\x83\x5c\\a.png", 1},
        {"\x95\x5c\\..\\a.png", "a.png", 0},
    };
    for (const Case& c : cases) {
        PathFixture f;
        const TZanPath path = f.Make();
        EXPECT_EQ(path.Normalize(c.name, true), c.normal) << c.name;
        EXPECT_EQ(f.log.messages.size(), c.messages) << c.name;
        EXPECT_EQ(path.Normalize(c.name, false), c.normal);
    }
    PathFixture f;
    f.Make().Normalize("/x", true);
    ASSERT_EQ(f.log.messages.size(), 1u);
    EXPECT_EQ(f.log.messages[0], std::string(SlashMessage) + "/x") << "ends with the name passed in";
}

// Only a hit reaches the resolved callback.
TEST(ZanPath, ResolveTriesScriptFolderThenNameThenFolders)
{
    PathFixture f;
    TZanPath path = f.Make();
    f.files = {"ev\\a.png", "b.png", "scene\\b.png"};
    path.Add("ev");
    EXPECT_EQ(path.Item(0), "ev\\");
    EXPECT_EQ(path.Resolve("a.png", true, true), "ev\\a.png");
    EXPECT_EQ(path.Resolve("b.png", true, true), "b.png");
    f.base = "scene\\";
    EXPECT_EQ(path.Resolve("b.png", true, true), "scene\\b.png") << "the script's folder wins";
    EXPECT_EQ(f.resolved, (std::vector<std::string>{"ev\\a.png", "b.png", "scene\\b.png"}));
    EXPECT_TRUE(f.log.messages.empty());

    // A miss returns an empty name and reports it, and the resolved list stays at three names.
    EXPECT_EQ(path.Resolve("none.png", false, true), "");
    EXPECT_EQ(f.log.messages, (std::vector<std::string>{std::string(NotFoundMessage) + "none.png"}));
    EXPECT_EQ(f.resolved.size(), 3u);

    path.Remove("ev");
    EXPECT_EQ(path.Count(), 1) << "removing needs the stored form with its backslash";
    // Removal ignores ASCII case.
    path.Remove("EV\\");
    EXPECT_EQ(path.Count(), 0);
}

TEST(ZanPath, FoldersEndingInATrailByteGetTheirSeparator)
{
    PathFixture f;
    TZanPath path = f.Make();
    const std::string hyo = "\x95\x5c", so = "\x83\x5c"; // 表, ソ
    f.files = {hyo + "\\a.png", so + "\\b.png", "c\x95\x5c.png"};
    // The folder 表 ends in byte 0x5C, which is a trail byte there, so a separator is still
    // appended.
    path.Add(hyo);
    path.Add(so + "\\");
    EXPECT_EQ(path.Item(0), hyo + "\\");
    EXPECT_EQ(path.Item(1), so + "\\") << "a real separator is not doubled";
    EXPECT_EQ(path.Resolve("a.png", true, true), hyo + "\\a.png");
    EXPECT_EQ(path.Resolve("b.png", true, true), so + "\\b.png");
    f.base = "scene\\";
    EXPECT_EQ(path.Resolve("c\x95\x5c.png", true, true), "c\x95\x5c.png");
    EXPECT_TRUE(f.log.messages.empty());
    EXPECT_EQ(FolderOfName("scene\\" + hyo + ".s"), "scene\\") << "a script named with a trail byte";
    EXPECT_EQ(FolderOfName(hyo + "\\x.s"), hyo + "\\");
}

// Each trace line gives the name as passed, then every candidate with / turned into a backslash,
// then the hit or not found.
TEST(ZanPath, TraceNamesEveryCandidateAndTheOutcome)
{
    PathFixture f;
    TZanPath path = f.Make(true);
    std::vector<std::string> lines;
    path.SetTrace([&](std::string_view line) { lines.emplace_back(line); });
    f.files = {"ev\\a.png"};
    f.base = "scene\\";
    path.Add("ev");
    path.Resolve("a.png", false, false);
    path.Resolve("b/x.png", true, true);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "a.png: scene\\a.png, a.png, ev\\a.png -> ev\\a.png",
                         "b/x.png: scene\\b\\x.png, b\\x.png, ev\\b\\x.png -> not found"}));
    EXPECT_TRUE(f.log.messages.empty()) << "the trace is written even when the resolver is quiet";
}

TEST(ZanPath, QuietResolverReportsNothing)
{
    PathFixture f;
    const TZanPath path = f.Make(true);
    EXPECT_EQ(path.Resolve("/missing.png", true, true), "");
    EXPECT_TRUE(f.log.messages.empty());
}

TEST(ZanPath, StateRoundTripsAndClearDropsTheFlag)
{
    PathFixture f;
    TZanPath path = f.Make();
    path.Add("ev\\");
    path.Add("Ev");
    path.Add("bgm");
    path.SetScriptFlag(true);
    TMemoryStream stream;
    path.SaveState(stream);
    TZanPath loaded = f.Make();
    // Loading replaces this folder.
    loaded.Add("old");
    stream.Seek(0);
    loaded.LoadState(stream);
    ASSERT_EQ(loaded.Count(), 2) << "duplicates are not added";
    EXPECT_EQ(loaded.Item(1), "bgm\\");
    EXPECT_TRUE(loaded.ScriptFlag());
    loaded.Clear();
    EXPECT_FALSE(loaded.ScriptFlag());

    TMemoryStream hostile;
    // A count far beyond the stream's bytes makes LoadState throw StreamError.
    hostile.WriteU32(0x7FFFFFFF);
    hostile.Seek(0);
    EXPECT_THROW(loaded.LoadState(hostile), StreamError);
}

} // namespace
} // namespace tsukimi::testing

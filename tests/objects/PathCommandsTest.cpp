// The "path" object's commands on a real resolver.
#include "objects/PathCommands.h"

#include "CommonVisualCommandsTestContext.h"
#include "script/ZanPath.h"
#include "script/ZanScript.h"

#include <gtest/gtest.h>

#include <set>

namespace tsukimi::testing {
namespace {

// Each test gets a fresh fixture. The resolver under test treats only the names in `files` as
// existing files, so a test decides what is on disk by filling that set.
struct PathCommandFixture : ::testing::Test
{
    std::set<std::string> files;
    std::vector<std::string> messages;
    // The first callback answers existence from `files`. The second gives "scr\\" as the script's
    // own folder, which the resolving test shows is searched before any registered folder. Reports
    // go into `messages`.
    TZanPath path{[this](std::string_view n) { return files.count(std::string(n)) != 0; },
                  [] { return std::string("scr\\"); }, nullptr,
                  [this](std::string_view m) { messages.emplace_back(m); }, false};
    TFakeCommandContext context;

    // The first token selects the command code, and the full token list carries its arguments. The
    // return value tells whether RunPathCommand took the code as a path command.
    bool Run(std::string_view line)
    {
        const TCommandTokens tokens = Tokens(line);
        return RunPathCommand(context, path, TZanScript::CommandCode(tokens[0]), tokens);
    }
    // Copies the registered folders in their stored order, so a test can compare the whole list at
    // once.
    std::vector<std::string> Folders() const
    {
        std::vector<std::string> out;
        for (int i = 0; i < path.Count(); ++i)
            out.push_back(path.Item(i));
        return out;
    }
};

TEST_F(PathCommandFixture, AddRemoveAndClearEditTheFolderList)
{
    using List = std::vector<std::string>;
    struct Step
    {
        std::string line;
        List folders;
    };
    // The steps run in order on the same list. "ev" is stored as "ev\\". A second add that differs
    // only in case adds nothing. "\\d,\"ev\"" removes nothing because "ev" is not "ev\\"; the
    // remove only matches once the backslash is written.
    const Step steps[] = {
        {"\\a,\"ev\"", {"ev\\"}},
        {"\\a,\"bg\\\"", {"ev\\", "bg\\"}},
        {"\\a,\"EV\\\"", {"ev\\", "bg\\"}}, // equal without case: not added twice
        {"\\d,\"ev\"", {"ev\\", "bg\\"}},   // the removed text gets no backslash
        {"\\d,\"EV\\\"", {"bg\\"}},
        {"\\a,\"\"", {"bg\\", ""}}, // an empty folder stays empty
        {"\\i", {}},
    };
    for (const Step& step : steps) {
        EXPECT_TRUE(Run(step.line)) << step.line;
        EXPECT_EQ(Folders(), step.folders) << step.line;
    }
    // None of the edits, including the duplicate and the remove that missed, may report anything.
    EXPECT_TRUE(context.reports.empty());
}

TEST_F(PathCommandFixture, LockFlagIsSetOnlyByOneAndClearedByReset)
{
    struct Case
    {
        std::string line;
        int32_t answer;
    };
    // Only exactly 1 sets the flag. 2, 0 and -1 all clear it, and \\i clears it as well.
    const Case cases[] = {{"\\lk,1", 1},  {"\\lk,2", 0}, {"\\lk,1", 1}, {"\\lk,0", 0},
                          {"\\lk,-1", 0}, {"\\lk,1", 1}, {"\\i", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.line));
        // MarkResults seeds the result slots, so the later checks can show that \\?lk wiped them
        // before writing its answer.
        context.MarkResults();
        ASSERT_TRUE(Run("\\?lk"));
        EXPECT_EQ(context.resultInt[0], c.answer) << c.line;
        EXPECT_EQ(context.resultInt[1], 0) << "the query clears the results first";
        EXPECT_EQ(context.resultStr[0], "");
    }
}

TEST_F(PathCommandFixture, RegisteredFoldersTakePartInResolving)
{
    // a.png exists only under ev\\. b.png exists both in the script's folder and at the root.
    files = {"ev\\a.png", "scr\\b.png", "b.png"};
    EXPECT_EQ(path.Resolve("a.png", false, false), "");
    ASSERT_TRUE(Run("\\a,\"ev\""));
    EXPECT_EQ(path.Resolve("a.png", false, false), "ev\\a.png");
    EXPECT_EQ(path.Resolve("b.png", false, false), "scr\\b.png") << "the script's folder wins";
    ASSERT_TRUE(Run("\\d,\"ev\\\""));
    EXPECT_EQ(path.Resolve("a.png", false, false), "");
}

TEST_F(PathCommandFixture, OtherCodesAreNotPathCommands)
{
    // Look-alike codes (\\add, \\lock, \\?lkx), a query of another command and a line without a
    // backslash must all be turned down and leave the folder list empty.
    for (const char* line : {"\\p,1", "\\?a", "\\add,1", "\\lock", "\\?lkx", "x"}) {
        EXPECT_FALSE(Run(line)) << line;
    }
    EXPECT_EQ(Folders().size(), 0u);
}

} // namespace
} // namespace tsukimi::testing

// The text log of a scripted scene: a line for each message when its window
// is cleared or commits to the backlog (tags dropped, ruby in brackets), one
// for each button wait with the buttons that can be chosen, and one when it
// ends.
#include "objects/ManagerFixture.h"
#include "objects/TextLog.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

TEST(TextLogTest, PlainTextDropsTagsAndWritesRubyInBrackets)
{
    // "月" is 0x8C 0x8E; its trail byte is no tag end. An unfinished tag shows nothing.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"[c,$ff0000]Red[c]", "Red"},
        {"a[n]b", "ab"},
        {"[rb,\x8c\x8e,tsuki]!", "\x8c\x8e\x81\x73tsuki\x81\x74!"},
        {"\x8c\x5d[w,10]x", "\x8c\x5dx"},
        {"ok[rb,unfinished", "ok"},
    };
    for (const auto& [tagged, plain] : rows) EXPECT_EQ(TTextLog::PlainText(tagged), plain) << tagged;
}

TEST(TextLogTest, MessagesChoicesAndTheChosenButton)
{
    testing::BoxFontTable fonts;
    std::vector<std::string> lines;
    MapSource source;
    source.Put("test.s",
               "@@main\n\\gvar,msg,win\n\\gvar,btn,yes,no,off\n\\scp,win\n\\ts,0,0,64,40\n"
               "\\t,[s,8,8]one\n\\cc\n\\t,two[rb,a,b]\n\\lg\n\\cc\n\\cc\n"
               "\\scp,yes\n\\ts,0,0,20,10\n\\p,0,0\n\\e,1\n\\t,[c,$ff]Yes\n"
               "\\scp,no\n\\ts,0,0,20,10\n\\p,30,0\n\\e,1\n\\t,No\n\\lk,1\n"
               "\\scp,off\n\\t,Off\n\\btn\n\\btn,50\n\\clk\n");
    ScriptedScene scene(source, "GameThread", nullptr, ScriptedScene::Height, TZanScriptConfig{}, [&](TObjectEnvironment& e) {
        e.message.fonts = &fonts.table;
        e.textLog = [&](std::string_view line) { lines.emplace_back(line); };
    });
    scene.Go();
    scene.Tick(16, 2);
    scene.input.x = scene.input.y = 5;
    scene.input.codes.push_back(testing::ClickCode);
    scene.Tick(16, 6);
    const std::vector<std::string> expected = {
        "msg 0_win,0 one",
        "msg 0_win,0 twoa\x81\x73" "b\x81\x74",
        "choice 0_yes,0=Yes", // "no" is locked and "off" hidden
        "chose 0_yes,0",
        "choice 0_yes,0=Yes",
        "chose ",             // the time ran out
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

} // namespace
} // namespace tsukimi

// Script errors name the file and line of the command that failed: on the
// error line the engine writes to standard error, and on the debugger
// overlay, in a window with or without focus.
#include "platform/system/TextCodec.h"
#include "shell/ScriptErrorLine.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using testing::EngineFixture;

// Scripts are written in UTF-8 for readability and converted to Shift-JIS before packing. The
// error handler is installed after RecreateForm and before the first idle step, so errors raised
// while booting are captured too.
struct TGame
{
    EngineFixture f;
    std::vector<std::string> lines; // the standard error lines, UTF-8

    // Packs `scripts` (engine name, UTF-8 text) and boots.
    explicit TGame(const std::vector<std::pair<std::string, std::string>>& scripts)
    {
        std::vector<std::pair<std::string, std::string>> entries = {
            {"system\\etc\\game.dat", "GameTitle=Errors\r\nScreenWidth=64\r\nScreenHeight=48\r\n"}};
        for (const auto& [name, text] : scripts)
            entries.emplace_back(name, platform::Utf8ToSjis(text));
        f.WritePack(entries);
        f.RecreateForm();
        // The handler captures this, so a TGame must stay where it was built for as long as the
        // form can call back.
        f.form->OnScriptError = [this](const TSourcePlace& place, std::string_view message) {
            lines.push_back(ScriptErrorLine(place, message));
        };
        f.form->AppIdle();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            f.form->AppIdle();
    }
};

TEST(ScriptErrorPlace, TheLineNamesTheFileAndLineOfTheFailingCommand)
{
    const std::string head = "@@reset\n\\go,@@top\n@@top\n";
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> scripts;
        std::vector<std::string> expected; // whole lines; empty: no error
    } cases[] = {
        {"an unknown command",
         {{"startup.s", head + "\\gvar,int,n\n\n\\clkk\n"}},
         {"StartUp.s:6: 未定義の命令：\\clkk\n",
          "StartUp.s:6: オブジェクトが指定されていません。\n"}},
        {"the second command of a line",
         {{"startup.s", head + "\\gvar,int,n\n\\cal,n=1\\cal,(1+\n"}},
         {"StartUp.s:5: カッコが正しく閉じられていません\n"}},
        {"a line of an included file, counted in that file",
         {{"startup.s", head + "@@@lib\\util.s\n\\clk\n"},
          {"lib\\util.s", "// helpers\n\n\\cal,missing=1\n"}},
         {"lib\\util.s:3: 未定義の変数：missing\n"}},
        {"a file a subroutine call loaded",
         {{"startup.s", head + "\\sub,@@main,\"scene\\a.s\"\n\\clk\n"},
          {"scene\\a.s", "@@main\n\\scp,\"nobody\"\n\\p,0,0,0,0\n\\ret\n"}},
         {"scene\\a.s:3: 未定義のオブジェクト：nobody\n"}},
        {"an include that is missing, at the include line",
         {{"startup.s", head + "\\gvar,int,n\n@@@gone.s\n\\clk\n"}},
         {"startup.s:5: スクリプトファイル:ファイルが見つかりません：「gone.s」(in:startup.s)\n"}},
        {"the arguments of a subroutine call: muted",
         {{"startup.s", head + "\\sub,@@s,self,nothing+1,\"x\"\n\\clk\n@@s\n\\ret\n"}},
         {}},
    };
    // Each case gets a fresh game, so one case's errors cannot carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TGame game(c.scripts);
        // Three idle steps are enough for every case here to reach its failing command.
        game.Frames(3);
        std::vector<std::string> expected;
        for (const std::string& line : c.expected)
            expected.push_back(line);
        // A missing include is found at each load: keep the first report.
        std::vector<std::string> got = game.lines;
        if (!expected.empty() && got.size() > expected.size()) got.resize(expected.size());
        EXPECT_EQ(got, expected);
        // Any expected error leaves the debugger at state 3. The case with none must stay at 0,
        // which shows that the muted subroutine arguments do not stop the engine.
        EXPECT_EQ(game.f.Engine().DebugState(), c.expected.empty() ? 0 : 3);
    }
}

// Keeps the texts the overlay draws.
class RecordingText : public platform::OverlayText
{
public:
    // Records every drawn string as UTF-8 and returns 0; position, size and colours are ignored.
    int Draw(platform::MutableFrame, int, int, std::string_view sjis, int, uint32_t,
             uint32_t) override
    {
        drawn.push_back(platform::SjisToUtf8(sjis));
        return 0;
    }
    std::vector<std::string> drawn;
};

TEST(ScriptErrorPlace, TheOverlayShowsTheSamePlaceInAWindowWithoutFocus)
{
    for (const bool focused : {true, false}) {
        SCOPED_TRACE(focused ? "focused" : "without focus");
        TGame game({{"startup.s", "@@reset\n\\go,@@top\n@@top\n@@@parts.s\n\\clk\n"},
                    {"parts.s", "\\gvar,int,n\n\\cal,n=(\n"}});
        // Ownership passes to the platform's overlayText, and text stays a plain pointer for
        // reading drawn, valid while game lives.
        auto* text = new RecordingText;
        game.f.platform->overlayText.reset(text);
        game.f.Window().SetFocused(focused);
        // The count is taken before the frames, so the check below proves that the error overlay
        // itself was presented, with or without focus.
        const int presented = game.f.Presenter().PresentCount();
        game.Frames(3);
        ASSERT_FALSE(game.lines.empty());
        for (const std::string& line : game.lines)
            EXPECT_EQ(line.substr(0, 10), "parts.s:2:") << line;
        const auto shows = [&](const std::string& part) {
            return std::any_of(
                text->drawn.begin(), text->drawn.end(),
                [&](const std::string& line) { return line.find(part) != std::string::npos; });
        };
        EXPECT_TRUE(shows("■スクリプトエラー■"));
        EXPECT_TRUE(shows("【現在の位置】parts.s (2行)"));
        EXPECT_TRUE(shows("[ERROR]:"));
        EXPECT_GT(game.f.Presenter().PresentCount(), presented) << "the overlay reached the window";
        // The camera and transition line belongs to the stopped engine's
        // view, not to the error overlay.
        EXPECT_FALSE(shows("camera (")) << "on the error overlay";
        // The stopped view is checked against freshly drawn text only. Debug state 1 switches the
        // overlay to it, and it must name the stopped state and add the camera line.
        text->drawn.clear();
        game.f.Engine().SetDebugState(1);
        game.Frames(1);
        EXPECT_TRUE(shows("■停止中■"));
        EXPECT_TRUE(shows("camera (")) << "on the stopped engine's overlay";
    }
}

} // namespace
} // namespace tsukimi

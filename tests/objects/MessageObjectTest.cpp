// Message objects driven by script: the message commands, the "\msg" waits
// with clicks handed to the windows, and a saved game that brings a window
// back as it was.
#include "graphics/FontTable.h"
#include "scene/ZanLogData.h"
#include "objects/ManagerFixture.h"
#include "objects/ObjectDataMessage.h"
#include "platform/fonts/Fonts.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

class MessageObjectTest : public ::testing::Test
{
protected:
    // One box-font table is built per test and shared by every scene that test creates.
    MessageObjectTest()
    {
        TFontBuildInput input;
        input.defaultFont = "Box";
        fonts_.BuildFonts(input);
    }
    // Each call replaces test.s in the shared source, so two scenes made in one test run whatever
    // script was put last. Go only jumps to the label; a Tick still has to run the lines.
    std::unique_ptr<ScriptedScene> Scene(std::string script)
    {
        source_.Put("test.s", std::move(script));
        auto scene = std::make_unique<ScriptedScene>(
            source_, "GameThread", nullptr, ScriptedScene::Height, TZanScriptConfig{}, [&](TObjectEnvironment& e) {
                e.message.fonts = &fonts_;
                e.message.backlog = &backlog_;
                // Each window in each scene gets the same fixed message settings.
                e.messageSettings = [] { return TMessageSettings{20, 100, 3000}; };
            });
        scene->Go();
        return scene;
    }
    TMessageLib& Window(ScriptedScene& scene, std::string_view name = "0_win,0")
    {
        auto* object = dynamic_cast<TZanObjectDataMessage*>(scene.objects->FindObject(name, true));
        EXPECT_NE(object, nullptr);
        return object->Window();
    }
    void Click(ScriptedScene& scene)
    {
        // The click is only queued; the next Tick consumes it.
        scene.input.codes.push_back(testing::ClickCode);
    }

    std::unique_ptr<platform::Fonts> box_ = platform::CreateBoxFonts();
    TFontTable fonts_{*box_};
    TZanLogData backlog_;
    MapSource source_;
};

TEST_F(MessageObjectTest, CommandsAndQueries)
{
    // Queries \?mc before and after \mc into A and B. After the click it resizes with the
    // two-argument \ts, sets \tlt and appends x.
    auto scene = Scene("@@main\n\\gvar,int,A,B,W\n\\gvar,msg,win\n\\scp,win\n\\ts,0,0,64,40\n"
                       "\\t,{[s,8,8]ab,c}\n\\?mc\n\\cal,A=ResultInt[0]\n\\mc\n\\?mc\n"
                       "\\cal,B=ResultInt[0]\n\\clk\n\\ts,64,40\n\\tlt,1\n\\t,x\n\\clk\n");
    scene->Tick(0);
    EXPECT_NE(Window(*scene).FullText().find("ab,c"), std::string::npos) << "the brace form keeps its comma";
    Click(*scene);
    scene->Tick(0);
    ASSERT_TRUE(scene->host.errors.empty()) << scene->host.errors.front() << " / " << scene->host.errors.size();
    TMessageLib& window = Window(*scene);
    EXPECT_EQ(scene->Int("A"), 1) << "typing";
    EXPECT_EQ(scene->Int("B"), 0) << "\\mc laid the text out";
    EXPECT_EQ(window.AreaX2(), 64);
    EXPECT_TRUE(window.Vertical());
    EXPECT_EQ(window.PendingText(), "x") << "\\tlt cleared the window";
}

TEST_F(MessageObjectTest, MessageWaitsEndWhenTheWindowsHaveTyped)
{
    // 40 pixels high: two 16-pixel lines; the third waits for a click.
    auto scene = Scene("@@main\n\\gvar,int,Done\n\\gvar,msg,win\n\\scp,win\n\\ts,0,0,64,40\n"
                       "\\t,[s,16,16]abcdefghijklmnopqrst\n\\msg\n\\cal,Done=1\n\\clk\n");
    scene->Tick(0);
    TMessageLib& window = Window(*scene);
    // 100 ms leaves the window still typing; the next 1000 ms brings it to the scroll wait, and
    // \msg keeps Done at 0 throughout.
    scene->Tick(100);
    EXPECT_EQ(scene->Int("Done"), 0);
    EXPECT_EQ(window.State(), TMessageLib::Typing);
    scene->Tick(1000);
    EXPECT_EQ(window.State(), TMessageLib::WaitingForScroll);
    EXPECT_EQ(scene->Int("Done"), 0);
    // A click in the wait scrolls one line; the window types on.
    const int penY = window.PenY();
    Click(*scene);
    scene->Tick(0);
    EXPECT_EQ(window.State(), TMessageLib::Typing);
    // The scroll moves the pen up by one 16-pixel line.
    EXPECT_EQ(window.PenY(), penY - 16);
    // A click while typing shows the rest at once (scrolling as needed);
    // the wait ends.
    Click(*scene);
    scene->Tick(0);
    EXPECT_EQ(window.State(), TMessageLib::Idle);
    // A further Tick is needed for the script to see that the window is idle and run \cal.
    scene->Tick(0);
    EXPECT_EQ(scene->Int("Done"), 1);
    EXPECT_TRUE(scene->host.errors.empty());
}

TEST_F(MessageObjectTest, UnknownTagsAreReportedThroughTheScript)
{
    // The unknown tag sits between plain characters, so only the tag is reported.
    auto scene = Scene("@@main\n\\gvar,msg,win\n\\scp,win\n\\ts,0,0,64,40\n\\t,a[bogus,1]b\n\\msg\n");
    scene->Tick(0);
    scene->Tick(200);
    ASSERT_EQ(scene->host.errors.size(), 1u);
    // The report is UnknownTagHead followed by the tag's name and its closing bracket, and it
    // appears exactly once.
    EXPECT_EQ(scene->host.errors[0], std::string(TMessageLib::UnknownTagHead) + "bogus]");
}

TEST_F(MessageObjectTest, ASavedGameBringsTheWindowBackAsItWas)
{
    // Places and shows the window, then types coloured text that fills more than two lines. This
    // leaves the window in the scroll wait when the game is saved.
    const std::string script = "@@main\n\\gvar,msg,win\n\\scp,win\n\\ts,0,0,64,40\n\\p,0,0,5,0\n\\e,1\n"
                               "\\t,[s,16,16][c,$ff8000]abcdefghijklmnopqrst\n\\msg\n\\clk\n";
    auto saved = Scene(script);
    saved->Tick(0);
    saved->Tick(1000);
    TMessageLib& window = Window(*saved);
    ASSERT_EQ(window.State(), TMessageLib::WaitingForScroll);
    TMemoryStream file;
    ASSERT_TRUE(saved->script->SaveGameToStream(file, true));

    // The loaded scene runs the same script but is not ticked, so the window's state comes only
    // from the stream.
    auto loaded = Scene(script);
    file.Seek(0);
    ASSERT_TRUE(loaded->script->LoadGameFromStream(file));
    TMessageLib& back = Window(*loaded);
    EXPECT_EQ(back.State(), TMessageLib::WaitingForScroll);
    EXPECT_EQ(back.Surface().Digest(), window.Surface().Digest());
    saved->script->Render({});
    loaded->script->Render({});
    // Compares every third pixel of the window's 64 × 40 area once both scenes have rendered.
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 64; x += 3) ASSERT_EQ(loaded->Pixel(x, y), saved->Pixel(x, y)) << x << "," << y;
}

} // namespace
} // namespace tsukimi

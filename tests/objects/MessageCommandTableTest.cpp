// The message commands as tables: what each appender adds to the window's
// text, what each setting command stores and its query answers, and the
// voice fields; buttons answer the same commands.
#include "data/FakeFileSystem.h"
#include "data/GameData.h"
#include "objects/ManagerFixture.h"
#include "objects/MessageTextCommands.h"
#include "objects/ObjectDataButton.h"
#include "objects/ObjectDataMessage.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

// The voices asked for.
class VoiceLog final : public TSoundInterface
{
public:
    // Records the file name of each PlayVoice request; the pause, resume and stop calls do
    // nothing.
    std::vector<std::string> played;
    void PauseAll() override {}
    void ResumeAll() override {}
    void StopAll() override {}
    void PlayVoice(const TVoiceRequest& request) override { played.push_back(request.file); }
};

class MessageCommandTable : public ::testing::Test
{
protected:
    MessageCommandTable()
    {
        // The voice file exists in the fake file system, so \wf can find it.
        files_.Put("voice01", "not really a voice");
        // The script declares the window and a button, gives both an area, and stops at \clk,
        // which leaves the scene waiting for each test.
        source_.Put("test.s", "@@main\n\\gvar,msg,win\n\\gvar,btn,b\n\\scp,b\n\\ts,0,0,64,20\n"
                              "\\scp,win\n\\ts,0,0,64,40\n\\clk\n");
        scene_ = std::make_unique<ScriptedScene>(
            source_, "GameThread", nullptr, ScriptedScene::Height, TZanScriptConfig{},
            [&](TObjectEnvironment& e) {
                e.message.fonts = &fonts_.table;
                e.message.sound = &voices_;
                e.images.data = &data_;
            });
        scene_->Go();
        // Tick(0) runs the script up to \clk without advancing time.
        scene_->Tick(0);
    }
    TMessageLib& Window()
    {
        // "0_win,0" is the name the manager gives the global win. The reference cast throws
        // std::bad_cast if the object is not a message object.
        return dynamic_cast<TZanObjectDataMessage&>(*scene_->objects->FindObject("0_win,0", true)).Window();
    }
    TButtonLib& Button()
    {
        return dynamic_cast<TZanObjectDataButton&>(*scene_->objects->FindObject("0_b,0", true)).Button();
    }
    // What `command` appends to the window's text.
    std::string Appended(std::string_view command, std::string_view target = "win")
    {
        // The button's TButtonLib binds to TMessageLib&, so one helper measures the text of either
        // target.
        TMessageLib& window = target == "win" ? Window() : Button();
        // The text length is taken before the scope is set and the command runs, so only the
        // suffix is returned; "\o,1+2" on a window of n characters returns "3".
        const size_t before = window.FullText().size();
        scene_->script->ExecuteLine("\\scp," + std::string(target));
        scene_->script->ExecuteLine(command);
        return window.FullText().substr(before);
    }

    testing::BoxFontTable fonts_;
    testing::FakeFileSystem files_;
    TGameData data_{files_};
    VoiceLog voices_;
    MapSource source_;
    std::unique_ptr<ScriptedScene> scene_;
};

TEST_F(MessageCommandTable, AppendersAddTheirTextOrTag)
{
    // \t keeps its argument as written while the \o forms evaluate theirs; \oc,-1 shows that the
    // 32-bit value is written as eight hex digits.
    const std::pair<std::string_view, std::string_view> rows[] = {
        {"\\t,[c,$ff0000]Red", "[c,$ff0000]Red"}, // as written, not evaluated
        {"\\t,1+2", "1+2"},
        {"\\o,1+2", "3"},
        {"\\o,\"ab\"+\"c\"", "abc"},
        {"\\tp,3,-4", "[p,3,-4]"},
        {"\\n,20", "[n,20]"},
        {"\\oc,$ff8000", "[c,$ff8000]"},
        {"\\oc,-1", "[c,$ffffffff]"},
        {"\\orc,255", "[rc,$ff]"},
        {"\\orb,\"a\"+\"b\",\"c\"", "[rb,ab,c]"},
        {"\\opc,\"mid\"", "[pc,mid]"},
        {"\\opr,\"end\"", "[pr,end]"},
        {"\\w,500", "[w,500]"},
    };
    for (const auto& [command, expected] : rows) EXPECT_EQ(Appended(command), expected) << command;
    EXPECT_EQ(Appended("\\w,500", "b"), "") << "a button lays its label out at once: no waits";
    EXPECT_EQ(Appended("\\o,1+2", "b"), "3") << "buttons take the message commands";
    EXPECT_TRUE(scene_->host.errors.empty()) << scene_->host.errors.front();

    // The unfinished expression appends nothing, and the last error is BadOutputValue followed by
    // the argument text.
    EXPECT_EQ(Appended("\\o,(1+"), "");
    ASSERT_FALSE(scene_->host.errors.empty()) << "after the evaluator's own report";
    EXPECT_EQ(scene_->host.errors.back(), std::string(BadOutputValue) + "(1+");
}

TEST_F(MessageCommandTable, SettingsStoreAndQueriesAnswer)
{
    // 200 characters, which the table expects to be cut to 127.
    const std::string longText(200, 'x');
    struct Row
    {
        std::string set, query, expression, expected;
    };
    // \kwl keeps values within 0..255 (300 becomes 255, −5 becomes 0). In the \tlt,0 row both \?tp
    // answers are packed into one number, so 0 means both are zero.
    const Row rows[] = {
        {"\\ns,24", "\\?ns", "ResultInt[0]", "24"},
        {"\\nsw,\"" + longText + "\"", "\\?nsw", "ResultStr[0]", std::string(127, 'x')},
        {"\\kwb,\"ab\"", "\\?kwb", "ResultStr[0]", "ab"},
        {"\\kwe,\"cd\"", "\\?kwe", "ResultStr[0]", "cd"},
        {"\\kwd,1", "\\?kwd", "ResultInt[0]", "1"},
        {"\\kwd,0", "\\?kwd", "ResultInt[0]", "0"},
        {"\\kwl,300", "\\?kwl", "ResultInt[0]", "255"},
        {"\\kwl,-5", "\\?kwl", "ResultInt[0]", "0"},
        {"\\as,1", "\\?as", "ResultInt[0]", "1"},
        {"\\ap,1", "\\?ap", "ResultInt[0]", "1"},
        {"\\tlt,1", "\\?tlt", "ResultInt[0]", "1"},
        {"\\tlt,0", "\\?tp", "ResultInt[0]*1000+ResultInt[1]", "0"},
        {"\\t,abc", "\\gt", "ResultInt[0]", "1"},
        {"\\lg", "\\gt", "ResultInt[0]", "0"},
    };
    // The scope is set once, so every row acts on the window.
    scene_->script->ExecuteLine("\\scp,win");
    for (const Row& row : rows) {
        scene_->script->ExecuteLine(row.set);
        scene_->script->ExecuteLine(row.query);
        const TReturnValue value = scene_->script->Evaluate(row.expression);
        // Integers are compared as decimal text, so one column can hold both integer and text
        // answers.
        EXPECT_EQ(value.IsInteger() ? std::to_string(value.Number) : value.Text, row.expected)
            << row.set << " " << row.query;
    }
    EXPECT_TRUE(scene_->host.errors.empty()) << scene_->host.errors.front();
}

TEST_F(MessageCommandTable, TheTwoFormsOfTheTextAreaAgreeAndVoiceFieldsAreKept)
{
    scene_->script->ExecuteLine("\\scp,win");
    // The two-argument \ts gives the size alone; the check below shows it gives the same area as
    // the four-argument form with the origin at 0, 0.
    scene_->script->ExecuteLine("\\ts,640,120");
    TMessageLib& window = Window();
    const int area[] = {window.AreaX1(), window.AreaY1(), window.AreaX2(), window.AreaY2()};
    scene_->script->ExecuteLine("\\ts,0,0,640,120");
    EXPECT_EQ((std::vector<int>{area, area + 4}),
              (std::vector<int>{window.AreaX1(), window.AreaY1(), window.AreaX2(), window.AreaY2()}));
    EXPECT_EQ(area[2], 640);

    const std::string longName(200, 'n');
    // The speaker name, a voice given with play flag 0, volume, start offset, quiet level and gain
    // are all set before any are read back.
    for (const std::string& line : {"\\ac,\"" + longName + "\"", std::string("\\wf,\"voice01\",0"),
                                    std::string("\\wv,300"), std::string("\\sk,120"),
                                    std::string("\\sv,3"), std::string("\\agc,7")})
        scene_->script->ExecuteLine(line);
    // The 200-character speaker name is kept as its first 127 characters.
    EXPECT_EQ(window.Speaker(), std::string(127, 'n'));
    EXPECT_EQ(window.VoiceFile(), "voice01") << "kept for the backlog";
    EXPECT_TRUE(voices_.played.empty()) << "play 0: not played";
    // Without the flag argument the voice is played.
    scene_->script->ExecuteLine("\\wf,\"voice01\"");
    EXPECT_EQ(voices_.played.size(), 1u) << "played by default";
    // A volume of 300 is stored as 255.
    EXPECT_EQ(window.VoiceVolume(), 255);
    EXPECT_EQ(window.VoiceStartOffset(), 120);
    EXPECT_EQ(window.VoiceQuietLevel(), 3);
    EXPECT_EQ(window.VoiceGain(), 7);
}

} // namespace
} // namespace tsukimi

// "bar" objects driven by script: the command table, and a bar saved
// mid-glide with the game that comes back as it was.
#include "objects/CommonVisualCommands.h"
#include "objects/ManagerFixture.h"
#include "objects/ObjectDataScrollBar.h"

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

// Thumb 6 x 10 on a track 40 x 10, made as solid rectangles.
constexpr std::string_view MakeBar =
    "\\gvar,bar,b\\scp,b\\l,\"rect,0,0,6,10,-1\",\"rect,0,0,40,10,-16777216\",0";

TImageScrollBar& Bar(ScriptedScene& scene, std::string_view name = "0_b,0")
{
    // dynamic_cast yields null when the name is missing or names an object that is not a bar.
    auto* record = dynamic_cast<TZanObjectDataScrollBar*>(scene.objects->FindObject(name, true));
    EXPECT_NE(record, nullptr);
    // On a failed lookup the EXPECT already marks the test failed. Returning a shared static bar
    // keeps callers from dereferencing null, but any state written to it persists across calls.
    static TImageScrollBar none;
    return record ? record->Bar() : none;
}

TEST(ScrollBarObject, CommandTable)
{
    MapSource source;
    ScriptedScene scene(source);
    scene.script->ExecuteText(MakeBar);
    struct Row
    {
        const char* commands;
        const char* result;
        int expected;
    };
    const Row rows[] = {
        // A disabled bar answers 0 for its value and range.
        {"\\v,30,1\\?v", "ResultInt[0]", 0},
        {"\\?mv", "ResultInt[0]", 0},
        {"\\e\\?v", "ResultInt[0]", 30},
        {"\\?mv", "ResultInt[0]", 100},
        {"\\mv,0\\mv,-3\\?mv", "ResultInt[0]", 100},
        {"\\mv,10\\?v", "ResultInt[0]", 10},
        {"\\v,200\\?v", "ResultInt[0]", 10},
        {"\\mv,100\\vt,250\\?vt", "ResultInt[0]", 250},
        {"\\p,4,8,2,0\\?p", "ResultInt[1]", 8},
        {"\\a,300,0\\?a", "ResultInt[0]", 255},
        {"\\mm,6\\?mm", "ResultInt[0]", 6},
        {"\\lk,1\\?lk", "ResultInt[0]", 1},
        {"\\lk,2\\?lk", "ResultInt[0]", 0},
        {"\\mi,1\\?mi", "ResultInt[0]", 1},
        {"\\in,3\\?in", "ResultInt[0]", 3},
        {"\\in\\?in", "ResultInt[0]", 255},
        {"\\out,5\\?out", "ResultInt[0]", 5},
        {"\\ui,1,,3\\ui,,7\\?ui", "ResultInt[0]*100+ResultInt[1]*10+ResultInt[2]", 173},
        {"\\sc,3\\?sc", "ResultInt[0]", 3},
        {"\\dc,2\\?dc", "ResultInt[0]", 2},
        {"\\vtn,1\\?vtn", "ResultInt[0]", 1},
        {"\\?hit,10,12", "ResultInt[0]", 0}, // rectangles carry no hit areas
        {"\\d\\?e", "ResultInt[0]", 0},
        {"\\e\\?e", "ResultInt[0]", 1},
    };
    for (const Row& row : rows) {
        scene.script->ExecuteText(row.commands);
        EXPECT_EQ(scene.Int(row.result), row.expected) << row.commands;
    }
    // The 70-character user string is kept to its first 64 characters. The empty second argument
    // leaves slot 1 alone, and the third slot takes "z".
    scene.script->ExecuteText("\\us,\"" + std::string(70, 'u') + "\",,\"z\"\\?us");
    EXPECT_EQ(scene.Str("ResultStr[0]").size(), 64u);
    EXPECT_EQ(scene.Str("ResultStr[2]"), "z");
    scene.script->ExecuteText("\\?l2");
    EXPECT_EQ(scene.Str("ResultStr[1]"), "rect,0,0,40,10,-16777216");
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();

    // Channels 16 and -1 are each out of range, and each is reported exactly once under its own
    // message.
    scene.script->ExecuteText("\\sc,16\\dc,-1");
    EXPECT_EQ(scene.host.CountOf(StreamChannelRange), 1);
    EXPECT_EQ(scene.host.CountOf(EffectChannelRange), 1);
    // After \\i the query answers 0, just as for a disabled bar, while the bar itself still
    // reports a range of 100.
    scene.script->ExecuteText("\\i\\?mv");
    EXPECT_EQ(scene.Int("ResultInt[0]"), 0);
    EXPECT_EQ(Bar(scene).Range(), 100);
}

TEST(ScrollBarObject, SwapExchangesTheBars)
{
    MapSource source;
    ScriptedScene scene(source);
    // Before the swap, b holds value 7 and the thumb file, and c holds range 20. After \\swap,b,c,
    // each bar's state is found under the other's name.
    scene.script->ExecuteText(std::string(MakeBar) + "\\v,7,1\\gvar,bar,c\\scp,c\\mv,20\\swap,b,c");
    EXPECT_EQ(Bar(scene, "0_c,0").Position(), 7);
    EXPECT_EQ(Bar(scene, "0_c,0").ThumbFile(), "rect,0,0,6,10,-1");
    EXPECT_EQ(Bar(scene, "0_b,0").Range(), 20);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST(ScrollBarObject, SavedMidGlideWithTheGame)
{
    MapSource source;
    source.Put("test.s", "@@main\n" + std::string(MakeBar) +
                             "\n\\e\n\\p,10,20,3,0\n\\vt,400\n\\us,\"keep\"\n\\v,80\n\\clk\n");
    ScriptedScene saved(source);
    saved.Go();
    // Tick(0) runs the script to its \\clk. Tick(100) then moves the glide toward 80 part of the
    // way, so the save is taken mid-glide.
    saved.Tick(0);
    saved.Tick(100);
    ASSERT_TRUE(saved.host.errors.empty()) << saved.host.errors.front();
    // A countdown that is not zero is set directly, so the load can show that it travels in the
    // save.
    Bar(saved).SetDragCountdown(2);
    TMemoryStream file;
    ASSERT_TRUE(saved.script->SaveGameToStream(file, true));

    ScriptedScene loaded(source);
    // The stream is rewound because writing left it at the end.
    file.Seek(0);
    ASSERT_TRUE(loaded.script->LoadGameFromStream(file));
    TImageScrollBar& before = Bar(saved);
    TImageScrollBar& after = Bar(loaded);
    EXPECT_EQ(after.Position(), 80);
    EXPECT_EQ(after.UserString(0), "keep");
    EXPECT_EQ(after.DragCountdown(), 2);
    EXPECT_EQ(after.GlideRemaining(), before.GlideRemaining());
    EXPECT_TRUE(after.Enabled());
    // Both scenes advance by the same steps. Matching thumb positions show that the loaded glide
    // continues exactly as the original would.
    for (uint32_t step : {100u, 300u}) {
        saved.Tick(step);
        loaded.Tick(step);
        EXPECT_EQ(after.Thumb().X(), before.Thumb().X()) << step;
    }
    // 34 is the track width 40 minus the thumb width 6, and 80% of 34 rounds down to 27.
    EXPECT_EQ(after.Thumb().X(), 10 + 3 + 27 - 3); // 80 % of the 34 pixels
}

} // namespace
} // namespace tsukimi

// The common visual commands on a real element: motions, queries and their
// result conventions, fades, settings, visibility and motions by label.
#include "CommonVisualCommandsTestContext.h"

namespace tsukimi::testing {
namespace {

using VisualCommands = VisualCommandFixture;

TEST_F(VisualCommands, PositionCommandsMoveOrJump)
{
    struct Case
    {
        std::vector<std::string> lines;
        std::array<int, 6> current; // x, y, z, zoom x, zoom y, depth
    };
    // Zoom is stored as twenty times the percentage: 100 gives 2000, 150 gives 3000, 50 gives
    // 1000. The last argument is the motion time. A 1000 ms linear motion skipped by 500 lands
    // halfway from the origin. Skipping 0 or -5 ms leaves it where it started.
    const Case cases[] = {
        {{"\\p,100,50,7,0"}, {100, 50, 7, 2000, 2000, 0}},
        {{"\\p2,10,20,3,150,50,0"}, {10, 20, 3, 3000, 1000, 0}},
        {{"\\p3,10,20,3,150,50,9,0"}, {10, 20, 3, 3000, 1000, 9}},
        {{"\\p,100,50,8,1000", "\\skp,500"}, {50, 25, 4, 2000, 2000, 0}}, // linear: halfway
        {{"\\p2,0,0,0,200,200,1000", "\\skp,1000"}, {0, 0, 0, 4000, 4000, 0}},
        {{"\\p,100,50,0,1000", "\\skp,0", "\\skp,-5"}, {0, 0, 0, 2000, 2000, 0}},  // not advanced
        {{"\\mm,0", "\\p,100,50,0,1000", "\\skp,1"}, {100, 50, 0, 2000, 2000, 0}}, // type 0 jumps
        {{"\\p3,1,2,3,100,100,4,0", "\\p,5,6,7,0"},
         {5, 6, 7, 2000, 2000, 0}}, // "\p" resets depth and zoom
    };
    for (const Case& c : cases) {
        // Each case starts from a reset element, so a motion always runs from the origin.
        element.Reset();
        RunAll(c.lines);
        const std::array<int, 6> got{element.X(),     element.Y(),     element.Z(),
                                     element.ZoomX(), element.ZoomY(), element.Depth()};
        EXPECT_EQ(got, c.current) << c.lines[0];
    }
}

TEST_F(VisualCommands, PositionQueriesAnswerTargetsThroughAnchors)
{
    // bg\a.png is 100 x 50. The 1000 ms motion is unfinished, so the queries must answer its
    // target.
    RunAll({"\\l,\"bg\\a.png\"", "\\p,200,100,5,1000"}); // 100 x 50, still moving
    struct Case
    {
        std::string line;
        std::vector<int32_t> answer;
    };
    // The anchor arguments add that many halves of the size: 1,1 adds 50 and 25, 2,2 adds 100 and
    // 50. The trailing 0 is the slot the query cleared.
    const Case cases[] = {
        {"\\?p,0,0", {200, 100, 5, 0}},
        {"\\?p,1,1", {250, 125, 5, 0}},
        {"\\?p,2,2", {300, 150, 5, 0}},
        {"\\?p2,0,0", {200, 100, 5, 2000, 2000, 0}},
        {"\\?p3,0,0", {200, 100, 5, 2000, 2000, 0, 0}},
    };
    for (const Case& c : cases) {
        context.MarkResults();
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(Ints(c.answer.size()), c.answer) << c.line;
        EXPECT_EQ(context.resultStr[0], "") << c.line;
    }

    // At 150 percent the image is 150 x 75. A centre anchor then puts the top-left at 200 - 75 =
    // 125 and 100 - 37.5, rounded to 63. "\?p,1,1" gives the centre back.
    RunAll({"\\alg,1,1", "\\p3,200,100,5,150,150,12,0"}); // centre anchor, 150 percent
    context.MarkResults();
    ASSERT_TRUE(Run("\\?p3,0,0"));
    EXPECT_EQ(Ints(7), (std::vector<int32_t>{125, 63, 5, 3000, 3000, 12, 0}));
    ASSERT_TRUE(Run("\\?p,1,1"));
    EXPECT_EQ(Ints(3), (std::vector<int32_t>{200, 100, 5}));
}

TEST_F(VisualCommands, GetCommandsKeepOlderResultsAndQueriesClearAll)
{
    RunAll({"\\l,\"bg\\a.png\"", "\\p,200,100,5,0", "\\e,1"});
    struct Case
    {
        std::string line;
        int32_t int0;
        std::string str0;
    };
    // "\gx" and "\gy" take an anchor like "\?p": "\gx,1" answers 200 + 50. The string slot keeps
    // "old" where the command sets no string.
    const Case gets[] = {
        {"\\gx,1", 250, "old"}, {"\\gy,2", 150, "old"},   {"\\gz", 5, "old"},
        {"\\ge", 1, "Enable"},  {"\\gf", 1, "bg\\a.png"}, {"\\gm", 0, "Motion"},
    };
    for (const Case& c : gets) {
        context.MarkResults();
        context.clears = 0;
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(context.clears, 0) << c.line;
        EXPECT_EQ(context.resultInt[0], c.int0) << c.line;
        if (c.line != "\\gm") {
            EXPECT_EQ(context.resultStr[0], c.str0) << c.line;
        }
        EXPECT_EQ(context.resultInt[1], -7) << c.line;
        EXPECT_EQ(context.resultStr[1], "old") << c.line;
    }
    // Each of these queries clears the results once and the object results once, as slot 15
    // reading 0 and "" shows.
    for (const char* line : {"\\?p,0,0", "\\?a", "\\?e", "\\?m", "\\?l", "\\?ui", "\\?us", "\\?in",
                             "\\?hit,0,0", "\\?wh", "\\?lsk,0", "\\?exv,0", "\\?gfk,1"}) {
        context.MarkResults();
        context.clears = context.objectClears = 0;
        ASSERT_TRUE(Run(line));
        EXPECT_EQ(context.clears, 1) << line;
        EXPECT_EQ(context.objectClears, 1) << line;
        EXPECT_EQ(context.resultInt[15], 0) << line;
        EXPECT_EQ(context.resultStr[15], "") << line;
    }
}

TEST_F(VisualCommands, AlphaAndColourFades)
{
    struct Case
    {
        std::vector<std::string> lines;
        int alpha;
        uint32_t tone, tone2;
        std::vector<int32_t> query; // "\?col"
    };
    // "\col" takes alpha, tone, second tone and time. $FFFFFFFF is stored as 0xFFFFFF. Alpha is
    // clamped to 0..255. The fourth query value is the fade time.
    const Case cases[] = {
        {{"\\a,100,0"}, 100, 0xFFFFFF, 0, {100, 0xFFFFFF, 0, 0}},
        {{"\\a,0,1000", "\\skp,1000"}, 0, 0xFFFFFF, 0, {0, 0xFFFFFF, 0, 1000}},
        {{"\\a,300,0"}, 255, 0xFFFFFF, 0, {255, 0xFFFFFF, 0, 0}},
        {{"\\a,-5,0"}, 0, 0xFFFFFF, 0, {0, 0xFFFFFF, 0, 0}},
        {{"\\col,10,$FF0000,$00FF00,0"}, 10, 0xFF0000, 0x00FF00, {10, 0xFF0000, 0x00FF00, 0}},
        {{"\\a,50,0", "\\col,,$123456,,0"}, 50, 0x123456, 0, {50, 0x123456, 0, 0}},
        {{"\\col,,,$FFFFFFFF,0"}, 255, 0xFFFFFF, 0xFFFFFF, {255, 0xFFFFFF, 0xFFFFFF, 0}},
        // Empty arguments keep everything but still start the fade.
        {{"\\a,40,0", "\\col,,,,500"}, 40, 0xFFFFFF, 0, {40, 0xFFFFFF, 0, 500}},
        {{"\\col,0,0,$FFFFFF,1000", "\\skp,1000"}, 0, 0, 0xFFFFFF, {0, 0, 0xFFFFFF, 1000}},
        // Negative times are ignored.
        {{"\\a,10,-1"}, 255, 0xFFFFFF, 0, {255, 0xFFFFFF, 0, 0}},
    };
    for (const Case& c : cases) {
        element.Reset();
        RunAll(c.lines);
        EXPECT_EQ(element.Alpha(), c.alpha) << c.lines.back();
        EXPECT_EQ(element.ToneColor(), c.tone) << c.lines.back();
        EXPECT_EQ(element.ToneColor2(), c.tone2) << c.lines.back();
        ASSERT_TRUE(Run("\\?col"));
        EXPECT_EQ(Ints(4), c.query) << c.lines.back();
    }
    // Halfway through a fade the alpha lies strictly between the ends.
    element.Reset();
    RunAll({"\\a,0,1000", "\\skp,500"});
    EXPECT_GT(element.Alpha(), 0);
    EXPECT_LT(element.Alpha(), 255);
    ASSERT_TRUE(Run("\\?a"));
    EXPECT_EQ(context.resultInt[0], 0) << "the target, not the current alpha";
}

TEST_F(VisualCommands, SettingsReadBackThroughTheirQueries)
{
    struct Case
    {
        std::string set, query;
        std::vector<int32_t> answer;
    };
    // A value out of range is stored as the nearest bound, as with "\ps,20000" giving 10000. Some
    // settings fall back to 0 or 255 instead. "\mm" answers its type with a second value that
    // defaults to 100 and stays within 0..200.
    const Case cases[] = {
        {"\\bm,5", "\\?bm", {5}},
        {"\\tf,2", "\\?tf", {2}},
        {"\\alr,0", "\\?alr", {0}},
        {"\\alr,1", "\\?alr", {1}},
        {"\\alg,2,1", "\\?alg", {2, 1}},
        {"\\alg,5,-1", "\\?alg", {0, 0}},
        {"\\in,3", "\\?in", {3}},
        {"\\in,", "\\?in", {255}},
        {"\\in,0", "\\?in", {0}},
        {"\\out,6", "\\?out", {6}},
        {"\\out", "\\?out", {255}},
        {"\\mi,1", "\\?mi", {1}},
        {"\\tab,4", "\\?tab", {4}},
        {"\\sp,5,-6", "\\?sp", {5, -6}},
        {"\\v,128", "\\?v", {128}},
        {"\\vtn,1", "\\?vtn", {1}},
        {"\\wim,50", "\\?wim", {50}},
        {"\\wim,0", "\\?wim", {100}}, // 0 means 100
        {"\\wim,-20", "\\?wim", {0}},
        {"\\ps,250", "\\?ps", {250}},
        {"\\ps,20000", "\\?ps", {10000}},
        {"\\ps,-50", "\\?ps", {100}}, // refused: the speed stays
        {"\\mm,3", "\\?mm", {3, 100}},
        {"\\mm,2,300", "\\?mm", {2, 200}},
        {"\\mm,4,-3", "\\?mm", {4, 0}},
        {"\\tmp,1", "\\?tmp", {1}},
        {"\\tmp,2", "\\?tmp", {0}},
        {"\\ost,1,100,500", "\\?ost", {1, 100, 500}},
        {"\\ost,2,100,500", "\\?ost", {0, 100, 500}},
        {"\\sc,3", "\\?sc", {3}},
        {"\\dc,14", "\\?dc", {14}},
    };
    for (const Case& c : cases) {
        element.Reset();
        ASSERT_TRUE(Run(c.set)) << c.set;
        context.MarkResults();
        ASSERT_TRUE(Run(c.query)) << c.query;
        // The expected answers end in 0, so the query is also seen to clear the slot past its
        // answer.
        EXPECT_EQ(Ints(c.answer.size() + 1), [&] {
            auto expected = c.answer;
            expected.push_back(0);
            return expected;
        }()) << c.set;
    }
    EXPECT_TRUE(context.reports.empty());

    element.Reset();
    // The hit and reveal rectangles have no query here, so they are read from the element.
    RunAll({"\\ss,1,2,3,4", "\\ds,5,6,7,8"});
    EXPECT_EQ(element.ExtraHitRect(), (TImageRect{1, 2, 3, 4}));
    EXPECT_EQ(element.RevealRect(), (TImageRect{5, 6, 7, 8}));
}

TEST_F(VisualCommands, ChannelsOutsideTheBanksAreReportedAndKept)
{
    struct Case
    {
        std::string line;
        std::string message;
    };
    // Stream channels run up to 15 and effect channels up to 14 (14 is accepted above).
    const Case cases[] = {
        {"\\sc,16", "\\sc:範囲外のチャンネルを指定しました"},
        {"\\sc,-1", "\\sc:範囲外のチャンネルを指定しました"},
        {"\\dc,15", "\\dc:範囲外のチャンネルを指定しました"},
        {"\\dc,-2", "\\dc:範囲外のチャンネルを指定しました"},
    };
    for (const Case& c : cases) {
        element.Reset();
        context.reports.clear();
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(context.reports, std::vector<std::string>{c.message}) << c.line;
        // The refused channels leave the element's defaults in place.
        EXPECT_EQ(element.StreamChannel(), StreamChannels - 2) << c.line;
        EXPECT_EQ(element.EffectChannelBase(), EffectChannels - 4) << c.line;
    }
}

TEST_F(VisualCommands, EnableAndDisableWithAndWithoutTheirMotions)
{
    ASSERT_TRUE(Run("\\l,\"anim\\m.b\""));
    ASSERT_TRUE(element.Animation().FindMotion("*Disable") >= 0);
    struct Case
    {
        std::vector<std::string> lines;
        bool drawn, enabled;
        std::string motion; // "" when unchanged
    };
    // "\e,1" and "\d,1" switch at once. Bare "\e" or "\d" play "*Enable" or "*Disable" instead.
    // "\d" on an element that is not enabled has nothing to play, so it just hides it.
    const Case cases[] = {
        {{"\\e,1"}, true, true, ""},
        {{"\\e"}, true, true, "*Enable"},
        {{"\\e,1", "\\d,1"}, false, false, ""},
        {{"\\e,1", "\\d"}, true, false, "*Disable"}, // still drawn while "*Disable" plays
        {{"\\d"}, false, false, ""},                 // not enabled: hides at once
    };
    for (const Case& c : cases) {
        // Every case starts hidden and on motion 0, "base".
        element.Hide();
        element.SetMotion(0, true);
        RunAll(c.lines);
        EXPECT_EQ(element.Drawn(), c.drawn) << c.lines.back();
        EXPECT_EQ(element.Enabled(), c.enabled) << c.lines.back();
        const std::string expected = c.motion.empty() ? "base" : c.motion;
        EXPECT_EQ(element.Animation().MotionName(element.CurrentMotion()), expected)
            << c.lines.back();
        context.MarkResults();
        ASSERT_TRUE(Run("\\?e"));
        EXPECT_EQ(context.resultInt[0], c.enabled ? 1 : 0);
        // "\ge" answers the state as a string, "Enable" or "Disable".
        ASSERT_TRUE(Run("\\ge"));
        EXPECT_EQ(context.resultStr[0], c.enabled ? "Enable" : "Disable");
    }
}

TEST_F(VisualCommands, MotionsByNumberOrLabel)
{
    ASSERT_TRUE(Run("\\l,\"anim\\m.b\""));
    struct Case
    {
        std::string line;
        int32_t number;
        std::string label;
    };
    // The motions are base 0, *Enable 1, *Disable 2 and walk 3. An unknown label or number 9 keeps
    // the current motion.
    const Case cases[] = {
        {"\\m,3", 3, "walk"},     {"\\m,\"*Enable\"", 1, "*Enable"},
        {"\\m,2", 2, "*Disable"}, {"\\m,\"nothing\"", 2, "*Disable"},
        {"\\m,9", 2, "*Disable"}, {"\\m,0", 0, "base"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Run(c.line)) << c.line;
        context.MarkResults();
        ASSERT_TRUE(Run("\\?m"));
        EXPECT_EQ(context.resultInt[0], c.number) << c.line;
        EXPECT_EQ(context.resultStr[0], c.label) << c.line;
    }
    // Restarting the current motion resets its clocks.
    element.Animation().SetLayerClock(0, 900.0f);
    // Motion 0 is already current from the last case, yet its layer clock goes back to 0.
    ASSERT_TRUE(Run("\\m,0"));
    EXPECT_EQ(element.Animation().LayerClock(0), 0.0f);
}

TEST_F(VisualCommands, ResetAndForeignCodes)
{
    RunAll({"\\l,\"bg\\a.png\"", "\\e,1", "\\a,10,0", "\\ui,5"});
    // "\i" clears the file, hides the element, restores alpha 255 and zeroes the user values.
    ASSERT_TRUE(Run("\\i"));
    EXPECT_EQ(element.FileName(0), "");
    EXPECT_FALSE(element.Drawn());
    EXPECT_EQ(element.Alpha(), 255);
    EXPECT_EQ(element.UserInt(0), 0);
    // These lines are not common visual commands. "x" has no leading backslash. For each one Run
    // returns false.
    for (const char* line :
         {"\\zz", "\\motion,2", "\\lk,1", "\\?lk", "\\st", "\\pp", "\\mem,0", "x"}) {
        EXPECT_FALSE(Run(line)) << line;
    }
}

} // namespace
} // namespace tsukimi::testing

// The common visual commands that reach files, slots, animation layers,
// registers, user values and hit tests.
#include "CommonVisualCommandsTestContext.h"

namespace tsukimi::testing {
namespace {

using VisualFiles = VisualCommandFixture;

// The report is this prefix followed by every name the load line gave, joined by ':'. With
// "missing.png" and "bg\b.png" it ends "missing.png:bg\b.png", and with a single name it ends in a
// bare ':'.
constexpr std::string_view LoadFailed = "\\l：画像のロードに失敗：";

TEST_F(VisualFiles, LoadsResolveTheirFilesAndReportFailures)
{
    // One load line per case. main and layer0 are the names the element holds afterwards, resolved
    // lists the names handed to the resolver in order, and report is the one report expected.
    struct Case
    {
        std::string line;
        std::string folder;       // where the resolver finds files
        std::string main, layer0; // file names afterwards
        std::vector<std::string> resolved;
        std::string report; // "" when none
    };
    // With folder "ev\" the resolver is asked for the bare "c.png", but the element keeps
    // "ev\c.png". A six-part "rect,…" string is a rectangle and resolves nothing. One missing name
    // empties both names even though bg\b.png exists. A bare "\l" clears both names and asks for
    // nothing.
    const Case cases[] = {
        {"\\l,\"bg\\a.png\"", "", "bg\\a.png", "", {"bg\\a.png"}, ""},
        {"\\l,\"bg\\a.png\",\"bg\\b.png\"",
         "",
         "bg\\a.png",
         "bg\\b.png",
         {"bg\\a.png", "bg\\b.png"},
         ""},
        {"\\l,\"c.png\"", "ev\\", "ev\\c.png", "", {"c.png"}, ""},
        {"\\l,\"missing.png\",\"bg\\b.png\"",
         "",
         "",
         "",
         {"missing.png", "bg\\b.png"},
         std::string(LoadFailed) + "missing.png:bg\\b.png"},
        {"\\l,\"rect,10,10,100,50,255\"", "", "rect,10,10,100,50,255", "", {}, ""},
        // Five parts is no rectangle: it is looked up as a file and fails.
        {"\\l,\"rect,10,10,100,50\"",
         "",
         "",
         "",
         {"rect,10,10,100,50"},
         std::string(LoadFailed) + "rect,10,10,100,50:"},
        {"\\l", "", "", "", {}, ""},
    };
    for (const Case& c : cases) {
        // Loading a file first means an empty name after the case shows the line cleared it, not
        // that nothing was ever set.
        ASSERT_TRUE(Run("\\l,\"bg\\b.png\"")); // something loaded before
        // The requests and reports are cleared after the preliminary load, so each case compares
        // only what its own line caused.
        context.resolveRequests.clear();
        context.reports.clear();
        context.folder = c.folder;
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(element.FileName(0), c.main) << c.line;
        EXPECT_EQ(element.FileName(1), c.layer0) << c.line;
        EXPECT_EQ(context.resolveRequests, c.resolved) << c.line;
        EXPECT_EQ(context.reports, c.report.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.report})
            << c.line;
        // The folder goes back to empty, so the next case's preliminary load resolves bg\b.png
        // plainly.
        context.folder.clear();
    }
    // A failed load empties the element's files but keeps its placement.
    RunAll({"\\l,\"bg\\a.png\"", "\\p,5,6,7,0", "\\a,80,0", "\\l,\"missing.png\""});
    EXPECT_EQ(element.FileName(0), "");
    // The animation data is dropped too: its width reads 0. Alpha 80 from "\a" survives like the
    // position.
    EXPECT_EQ(element.Animation().Data().width, 0u);
    EXPECT_EQ(element.X(), 5);
    EXPECT_EQ(element.Alpha(), 80);
}

TEST_F(VisualFiles, FileQueriesAndRectangles)
{
    // Three files fill the main name and two layers, so the query below has three names to answer.
    RunAll({"\\l,\"bg\\a.png\",\"bg\\b.png\",\"ev\\c.png\""});
    context.MarkResults();
    // "\?l" answers each name in its own string result. The slots past the loaded names come back
    // empty because the query cleared the results first.
    ASSERT_TRUE(Run("\\?l"));
    EXPECT_EQ((std::vector<std::string>(context.resultStr.begin(), context.resultStr.begin() + 6)),
              (std::vector<std::string>{"bg\\a.png", "bg\\b.png", "ev\\c.png", "", "", ""}));
    // The answer is the main image's size, 100 x 50 for bg\a.png. The third value is 0 because the
    // query cleared the results.
    ASSERT_TRUE(Run("\\?wh"));
    EXPECT_EQ(Ints(3), (std::vector<int32_t>{100, 50, 0}));

    // "\fr" writes its rectangle as a "rect,…" file name, with the colour lowercased behind '$':
    // $FF00FF00 becomes $ff00ff00.
    ASSERT_TRUE(Run("\\fr,1,2,30,40,$FF00FF00"));
    EXPECT_EQ(element.FileName(0), "rect,1,2,30,40,$ff00ff00");
    ASSERT_TRUE(Run("\\?wh"));
    EXPECT_EQ(Ints(2), (std::vector<int32_t>{30, 40}));
    // A colour of -1 is written as all 32 bits set, $ffffffff.
    ASSERT_TRUE(Run("\\fr,0,0,5,6,-1"));
    EXPECT_EQ(element.FileName(0), "rect,0,0,5,6,$ffffffff");

    // After "\i" there is no file, so "\gf" answers 0 and "". Slot 1 keeps the -7 that MarkResults
    // put there.
    ASSERT_TRUE(Run("\\i"));
    context.MarkResults();
    ASSERT_TRUE(Run("\\gf"));
    EXPECT_EQ(context.resultInt[0], 0);
    EXPECT_EQ(context.resultStr[0], "");
    EXPECT_EQ(context.resultInt[1], -7) << "a get command clears nothing";
}

TEST_F(VisualFiles, ImageAndSoundSlots)
{
    // The main file is loaded, but image slot 0 is never loaded by "\li", so "\?li,0" below
    // answers empty.
    ASSERT_TRUE(Run("\\l,\"bg\\a.png\""));
    struct Case
    {
        std::string line;
        std::string report; // "" when none
    };
    // Slots run 0..31. Out-of-range indexes are reported by the queries and by "\fo", but "\li,32"
    // and "\flt,16" pass silently. A failed slot load names the slot number before the file, as in
    // "No4:nope.png".
    const Case loads[] = {
        {"\\li,3,\"bg\\b.png\"", ""},
        {"\\li,4,\"nope.png\"", "\\li：画像のロードに失敗：No4:nope.png"},
        {"\\li,32,\"bg\\b.png\"", ""}, // outside the slots: ignored
        {"\\ls,2,\"se\\click.ogg\"", ""},
        {"\\ls,5,\"nope.ogg\"", "\\ls：サウンドのロードに失敗：No5:nope.ogg"},
        {"\\?li,32", "\\?li：範囲外を指定しました。"},
        {"\\?li,-1", "\\?li：範囲外を指定しました。"},
        {"\\?ls,32", "\\?ls：範囲外を指定しました。"},
        {"\\fo,32,\"x\"", "\\fo：範囲外を指定しました。０～３１までです。"},
        {"\\?fo,-1", "\\?fo：範囲外を指定しました。０～３１までです。"},
        {"\\fo,5,\"blur\"", ""},
        {"\\flt,3,\"soft\"", ""},
        {"\\flt,16,\"ignored\"", ""},
    };
    // Reports are cleared per case, so each expected vector holds at most the one report of its
    // line.
    for (const Case& c : loads) {
        context.reports.clear();
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(context.reports, c.report.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.report})
            << c.line;
    }
    struct Query
    {
        std::string line;
        std::string text;
    };
    // Out-of-range "\?flt" indexes, 16 and -1, answer an empty string, like a slot that was never
    // set.
    const Query queries[] = {
        {"\\?li,3", "bg\\b.png"}, {"\\?li,0", ""},   {"\\?ls,2", "se\\click.ogg"},
        {"\\?fo,5", "blur"},      {"\\?fo,6", ""},   {"\\?flt,3", "soft"},
        {"\\?flt,16", ""},        {"\\?flt,-1", ""},
    };
    for (const Query& q : queries) {
        context.MarkResults();
        ASSERT_TRUE(Run(q.line));
        EXPECT_EQ(context.resultStr[0], q.text) << q.line;
        // An empty second result shows the query cleared the older results before answering.
        EXPECT_EQ(context.resultStr[1], "") << q.line;
    }
    // With an index, "\?wh" answers the size of that slot's image: 20 x 10 for bg\b.png in slot 3.
    ASSERT_TRUE(Run("\\?wh,3"));
    EXPECT_EQ(Ints(2), (std::vector<int32_t>{20, 10}));

    // An image slot is cleared with "@", and a sound slot with an empty string.
    RunAll({"\\li,3,\"@\"", "\\ls,2,\"\""});
    context.MarkResults();
    ASSERT_TRUE(Run("\\?li,3"));
    EXPECT_EQ(context.resultStr[0], "") << "a cleared slot answers empty";
    ASSERT_TRUE(Run("\\?wh,3"));
    EXPECT_EQ(Ints(2), (std::vector<int32_t>{0, 0}));
    ASSERT_TRUE(Run("\\?ls,2"));
    EXPECT_EQ(context.resultStr[0], "");
}

TEST_F(VisualFiles, SizeOfSlotsOutOfRangeIsZero)
{
    ASSERT_TRUE(Run("\\l,\"bg\\a.png\""));
    // Index 31 is inside the slots but empty. The other indexes fall outside the slots. Every one
    // answers 0 x 0, and none is reported.
    for (const char* line : {"\\?wh,-1", "\\?wh,31", "\\?wh,99", "\\?wh,2147483647"}) {
        context.MarkResults();
        ASSERT_TRUE(Run(line));
        EXPECT_EQ(Ints(2), (std::vector<int32_t>{0, 0})) << line;
    }
    EXPECT_TRUE(context.reports.empty());
}

TEST_F(VisualFiles, LayerVisibilityAndClocks)
{
    ASSERT_TRUE(Run("\\l,\"anim\\m.b\""));
    TAnimationBMP& animation = element.Animation();
    // Disabling one layer leaves its neighbours enabled, as layer 2 shows.
    ASSERT_TRUE(Run("\\lv,3,0"));
    EXPECT_FALSE(animation.LayerEnabled(3));
    EXPECT_TRUE(animation.LayerEnabled(2));
    // A layer of -1 lies outside 0..255, so it switches every layer off.
    ASSERT_TRUE(Run("\\lv,-1,0"));
    for (int layer : {0, 100, 255})
        EXPECT_FALSE(animation.LayerEnabled(layer)) << layer;
    ASSERT_TRUE(Run("\\lv,256,1")); // 256 is outside 0..255: every layer
    for (int layer : {0, 3, 255})
        EXPECT_TRUE(animation.LayerEnabled(layer)) << layer;
    context.MarkResults();
    // The answer is 1 because the "\lv,256,1" above turned every layer back on.
    ASSERT_TRUE(Run("\\?lv,3"));
    EXPECT_EQ(context.resultInt[0], 1);

    // "\lst" sets a layer's pause and "\lsk" sets its clock. The second "\lsk" below shows that
    // setting the clock zeroes the pause.
    RunAll({"\\lst,2,100", "\\lsk,7,640"});
    EXPECT_EQ(animation.LayerPause(2), 100.0f);
    EXPECT_EQ(animation.LayerClock(7), 640.0f);
    RunAll({"\\lsk,2,500"});
    EXPECT_EQ(animation.LayerClock(2), 500.0f);
    EXPECT_EQ(animation.LayerPause(2), 0.0f) << "setting the clock clears the pause";
    // Both 300 and -1 are outside 0..255, so each command sets every layer.
    RunAll({"\\lsk,300,42", "\\lst,-1,9"});
    for (int layer : {0, 7, 255}) {
        EXPECT_EQ(animation.LayerClock(layer), 42.0f) << layer;
        EXPECT_EQ(animation.LayerPause(layer), 9.0f) << layer;
    }

    // Queries clamp the layer to 0..256; the animation keeps a clock at 256.
    animation.SetLayerClock(0, 10.4f);
    animation.SetLayerClock(255, 20.5f);
    animation.SetLayerClock(256, 77.0f);
    animation.SetLayerPause(256, 66.0f);
    struct Case
    {
        std::string line;
        int32_t answer;
    };
    // Answers are rounded: 10.4 gives 10 and 20.5 gives 21. The layer -5 clamps to 0, and 100000
    // or 999 clamp to 256. -2147483648 clamps to layer 0, whose pause answers 0 here.
    const Case cases[] = {
        {"\\?lsk,-5", 10},     {"\\?lsk,0", 10},   {"\\?lsk,255", 21},        {"\\?lsk,256", 77},
        {"\\?lsk,100000", 77}, {"\\?lst,256", 66}, {"\\?lst,-2147483648", 0}, {"\\?lst,999", 66},
    };
    for (const Case& c : cases) {
        context.MarkResults();
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(context.resultInt[0], c.answer) << c.line;
    }
    context.MarkResults();
    ASSERT_TRUE(Run("\\?tt"));
    EXPECT_EQ(context.resultInt[0], 2500);
}

TEST_F(VisualFiles, ExternalValuesOutOfRangeChangeNothingAndAnswerZero)
{
    TAnimationBMP& animation = element.Animation();
    // Each value starts at i + 0.5, so any value a command changed stands out.
    for (size_t i = 0; i < TAnimationBMP::ExternalCount; ++i)
        animation.SetExternalValue(i, static_cast<float>(i) + 0.5f);
    // Only index 3 is inside the range. Indexes 16, -1 and 2147483647 are dropped without a
    // report.
    RunAll({"\\exv,3,7", "\\exv,16,99", "\\exv,-1,99", "\\exv,2147483647,99"});
    for (size_t i = 0; i < TAnimationBMP::ExternalCount; ++i) {
        const float expected = i == 3 ? 7.0f : static_cast<float>(i) + 0.5f;
        EXPECT_EQ(animation.ExternalValue(i), expected) << i;
    }
    struct Case
    {
        std::string line;
        int32_t answer;
    };
    // Answers are rounded: index 2 holds 2.5 and answers 3, index 15 holds 15.5 and answers 16.
    // Out-of-range indexes answer 0.
    const Case cases[] = {{"\\?exv,3", 7},  {"\\?exv,2", 3},  {"\\?exv,15", 16},
                          {"\\?exv,16", 0}, {"\\?exv,-1", 0}, {"\\?exv,-2147483648", 0}};
    for (const Case& c : cases) {
        context.MarkResults();
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(context.resultInt[0], c.answer) << c.line;
    }
    EXPECT_TRUE(context.reports.empty());
}

TEST_F(VisualFiles, CommentLinesOfTheAnimationForMemo)
{
    // The property text mixes a CRLF, an LF and an empty line, to show how the memo lines are
    // split.
    AddFile("anim\\p.b", MotionsFile({"base"}, "a=1\r\n*value[0]=5\n\nnote"));
    EXPECT_TRUE(AnimationMemoLines(element).empty());
    ASSERT_TRUE(Run("\\l,\"anim\\p.b\""));
    // CRLF and LF both end a line, and the empty line is kept as "".
    EXPECT_EQ(AnimationMemoLines(element),
              (std::vector<std::string>{"a=1", "*value[0]=5", "", "note"}));
    ASSERT_TRUE(Run("\\?exv,0"));
    EXPECT_EQ(context.resultInt[0], 5) << "external values come from the property list";
}

TEST_F(VisualFiles, JumpRegistersAndFlags)
{
    TAnimationBMP& animation = element.Animation();
    struct Case
    {
        std::string line;
        std::string report;
    };
    // Registers and flags are numbered 1..31, and 0 or 32 are reported. Values 300 and -1 both
    // store 255 in a register. A flag set to 9 reads back 1.
    const Case cases[] = {
        {"\\gfk,5,7", ""},
        {"\\gfk,6,300", ""},
        {"\\gfk,7,-1", ""},
        {"\\gfk,0,5", "\\gfk：範囲外の番号を指定しました。1～31までです。"},
        {"\\gfk,32,5", "\\gfk：範囲外の番号を指定しました。1～31までです。"},
        {"\\?gfk,0", "\\?gfk：範囲外の番号を指定しました。1～31までです。"},
        {"\\gfs,4,9", ""},
        {"\\gfs,31,0", ""},
        {"\\gfs,0,1", "\\gfs：範囲外の番号を指定しました。1～31までです。"},
        {"\\?gfs,32", "\\?gfs：範囲外の番号を指定しました。1～31までです。"},
    };
    // Flag 31 is set beforehand, so "\gfs,31,0" can be seen to clear it.
    animation.SetFlag(31, 1);
    for (const Case& c : cases) {
        context.reports.clear();
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(context.reports, c.report.empty() ? std::vector<std::string>{}
                                                    : std::vector<std::string>{c.report})
            << c.line;
    }
    EXPECT_EQ(animation.JumpRegister(5), 7);
    EXPECT_EQ(animation.JumpRegister(6), 255);
    EXPECT_EQ(animation.JumpRegister(7), 255);
    EXPECT_EQ(animation.Flag(4), 1);
    EXPECT_EQ(animation.Flag(31), 0);
    context.MarkResults();
    ASSERT_TRUE(Run("\\?gfk,5"));
    EXPECT_EQ(context.resultInt[0], 7);
    ASSERT_TRUE(Run("\\?gfs,4"));
    EXPECT_EQ(context.resultInt[0], 1);

    // Empty arguments reset every register to 255 and every flag to 0. The check runs from index
    // 0, which no command can address.
    RunAll({"\\gfk,,", "\\gfs"});
    for (size_t i = 0; i < TAnimationBMP::FlagCount; ++i) {
        EXPECT_EQ(animation.JumpRegister(i), 255) << i;
        EXPECT_EQ(animation.Flag(i), 0) << i;
    }
}

TEST_F(VisualFiles, UserValuesKeepWhatIsLeftEmpty)
{
    RunAll({"\\ui,1,2,3,4", "\\ui,,9,,", "\\us,\"a\",\"b\",,\"d\"", "\\us,,\"\",\"c\""});
    context.MarkResults();
    ASSERT_TRUE(Run("\\?ui"));
    EXPECT_EQ(Ints(5), (std::vector<int32_t>{1, 9, 3, 4, 0}));
    ASSERT_TRUE(Run("\\?us"));
    // A quoted empty string is not an empty argument.
    EXPECT_EQ((std::vector<std::string>(context.resultStr.begin(), context.resultStr.begin() + 5)),
              (std::vector<std::string>{"a", "", "c", "d", ""}));
    // A 100-character string is cut to UserStringCapacity.
    ASSERT_TRUE(Run("\\us,\"" + std::string(100, 'x') + "\""));
    EXPECT_EQ(element.UserString(0).size(), TImageLib::UserStringCapacity);
}

TEST_F(VisualFiles, HitQueriesUseMaskPointerAndView)
{
    RunAll({"\\e,1", "\\ss,0,0,10,10", "\\skp,1"}); // a 10 x 10 hit rectangle at the origin
    struct Case
    {
        std::string line;
        uint32_t inputMask;
        int mouseX, mouseY;
        TObjectView view;
        int32_t hit;
    };
    const TObjectView plain;
    TObjectView shifted;
    shifted.x = 100;
    TObjectView zoomed;
    zoomed.zoomX = zoomed.zoomY = 2;
    // In the zoomed view, halving about the centre (400, 300) maps screen (-390, -290) to 400 +
    // (-790)/2 = 5 and 300 + (-590)/2 = 5. That is inside the rectangle.
    const Case cases[] = {
        {"\\?hit,5,5", 255, 0, 0, plain, 1},
        {"\\?hit,15,5", 255, 0, 0, plain, 0},
        {"\\?hit", 255, 5, 5, plain, 1},    // the pointer
        {"\\?hit,50", 255, 5, 5, plain, 1}, // one coordinate is not a point
        {"\\?hit,,50", 255, 5, 5, plain, 1},
        {"\\?hit,5,5", 0, 0, 0, plain, 0},       // masks share no bit
        {"\\?hit,-95,5", 255, 0, 0, shifted, 1}, // screen -95 is object 5
        {"\\?hit,5,5", 255, 0, 0, shifted, 0},
        {"\\?hit,-390,-290", 255, 0, 0, zoomed, 1}, // zoomed about the screen centre
    };
    // Each case sets the input mask, the pointer and the view before its query.
    for (const Case& c : cases) {
        context.inputMask = c.inputMask;
        context.mouseX = c.mouseX;
        context.mouseY = c.mouseY;
        view = c.view;
        context.MarkResults();
        ASSERT_TRUE(Run(c.line));
        EXPECT_EQ(context.resultInt[0], c.hit) << c.line;
    }

    // From priority 1000 the element is screen-fixed: the view is ignored.
    context.inputMask = 255;
    view = shifted;
    // A z of 1000 puts the element from priority 1000. The "\skp" finishes any motion before the
    // queries.
    RunAll({"\\p,0,0,1000,0", "\\skp,1"});
    ASSERT_TRUE(Run("\\?hit,5,5"));
    EXPECT_EQ(context.resultInt[0], 1);
    ASSERT_TRUE(Run("\\?hit,-95,5"));
    EXPECT_EQ(context.resultInt[0], 0);

    // The element's mask 2 and the context's mask 1 share no bit.
    RunAll({"\\in,2"});
    context.inputMask = 1;
    ASSERT_TRUE(Run("\\?hit,5,5"));
    EXPECT_EQ(context.resultInt[0], 0) << "the element's own mask";
}

TEST(ViewPointToObject, UndoesTheViewAboutTheScreenCentre)
{
    struct Case
    {
        TObjectView view;
        double x, y, wantX, wantY;
    };
    TObjectView quarter;
    quarter.angle = 0.25f;
    TObjectView flat;
    flat.zoomX = 0;
    // Worked cases: zoom 2 x 4 maps (500, 400) to 400 + 100/2 = 450 and 300 + 100/4 = 325. A zoom
    // of 0 treated as 0.001 maps 401 to 400 + 1/0.001 = 1400.
    const Case cases[] = {
        {TObjectView{}, 12, 34, 12, 34},
        {TObjectView{10, -20, 1, 1, 0}, 0, 0, 10, -20},
        {TObjectView{0, 0, 2, 4, 0}, 500, 400, 450, 325},
        {quarter, 500, 300, 400, 200}, // a quarter turn back about (400, 300)
        {flat, 401, 300, 1400, 300},   // no zoom counts as 0.001
    };
    for (const Case& c : cases) {
        double x = c.x, y = c.y;
        // The screen is 800 x 600, so the centre the view is undone about is (400, 300).
        ViewPointToObject(c.view, 800, 600, x, y);
        EXPECT_NEAR(x, c.wantX, 1e-6);
        EXPECT_NEAR(y, c.wantY, 1e-6);
    }
}

} // namespace
} // namespace tsukimi::testing

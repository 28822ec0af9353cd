// The "cam" object's commands on a real camera, on an 800 x 600 screen.
#include "objects/CameraCommands.h"

#include "CommonVisualCommandsTestContext.h"
#include "scene/Camera.h"
#include "script/ZanScript.h"

#include <gtest/gtest.h>

namespace tsukimi::testing {
namespace {

// Runs camera commands against a real camera and a fake context. Width and height are passed on
// every Run, so a test can change the screen size between commands.
struct CameraCommandFixture : ::testing::Test
{
    TCamera camera;
    TFakeCommandContext context;
    int width = 800, height = 600;

    // Splits the line into tokens, looks up the first token's command code and returns whether the
    // camera handled it.
    bool Run(std::string_view line)
    {
        const TCommandTokens tokens = Tokens(line);
        return RunCameraCommand(context, camera, width, height, TZanScript::CommandCode(tokens[0]), tokens);
    }
};

// Each move line against the record it leaves (time 0 jumps, so current
// equals target there).
TEST_F(CameraCommandFixture, MovesStoreTargetsInThousandths)
{
    struct Step
    {
        std::string line;
        int32_t x, y, zoomX, zoomY, angle, duration;
        bool jumped;
    };
    // \p takes an offset as it is, while \p2 and \p3 take the point that should sit at the screen
    // centre, so (500, 350) on 800 x 600 gives offset (100, 50). Zoom percent becomes thousandths
    // (200 gives 2000). Degrees become thousandths of a turn (90 gives 250, -45 gives -125).
    const Step steps[] = {
        {"\\p2,400,300,100,100,0", 0, 0, 1000, 1000, 0, 0, true}, // (400, 300) is the centre
        {"\\p,120,-40,500", 120, -40, 1000, 1000, 0, 500, false},
        {"\\p2,0,0,150,50,0", -400, -300, 1500, 500, 0, 0, true},
        {"\\p3,500,350,200,250,90,1200", 100, 50, 2000, 2500, 250, 1200, false},
        {"\\p3,400,300,100,100,-45,0", 0, 0, 1000, 1000, -125, 0, true},
        {"\\p3,400,300,100,100,1,0", 0, 0, 1000, 1000, 3, 0, true}, // 2.78 thousandths
        // Missing or non-numeric arguments count as 0; a zoom of 0 is 0.001.
        {"\\p,\"left\"", 0, 0, 1000, 1000, 0, 0, true},
        {"\\p2", -400, -300, 1, 1, 0, 0, true},
        {"\\p3,400,300,-50,0", 0, 0, 1, 1, 0, 0, true},
    };
    for (const Step& s : steps) {
        // This leaves current x at 77 and zoom x at 3000, which a timed move keeps and a jump
        // overwrites.
        camera.MoveCamera(0, 0.5, 3, 3, 77, 77); // a different place first
        ASSERT_TRUE(Run(s.line)) << s.line;
        const TCameraRecord& r = camera.Record();
        EXPECT_EQ(r.targetX, s.x) << s.line;
        EXPECT_EQ(r.targetY, s.y) << s.line;
        EXPECT_EQ(r.targetZoomX, s.zoomX) << s.line;
        EXPECT_EQ(r.targetZoomY, s.zoomY) << s.line;
        EXPECT_EQ(r.targetAngle, s.angle) << s.line;
        EXPECT_EQ(r.duration, s.duration) << s.line;
        EXPECT_EQ(r.x, s.jumped ? s.x : 77) << s.line;
        EXPECT_EQ(r.zoomX, s.jumped ? s.zoomX : 3000) << s.line;
    }
    EXPECT_TRUE(context.reports.empty());
}

// Queries answer targets (not current values), truncated from thousandths.
TEST_F(CameraCommandFixture, QueriesAnswerTargets)
{
    struct Step
    {
        std::string setup, query;
        std::vector<int32_t> answers;
        int w = 800, h = 600;
    };
    // \?p answers the offset, and \?p2 the centre point, zoom percent and degrees. \mm keeps only
    // a byte, so 259 reads back 3. \i returns the mode to 1 and the camera to its rest place.
    const std::vector<Step> steps = {
        {"\\p3,400,300,200,200,90,0", "\\?p3", {400, 300, 200, 200, 90}},
        {"\\p3,400,300,200,200,90,0", "\\?p2", {400, 300, 200, 200, 90}},
        {"\\p3,10,20,150,75,-1,5000", "\\?p3", {10, 20, 150, 75, -1}}, // moving: targets
        {"\\p,120,-40,500", "\\?p", {120, -40, 0, 0, 0}},
        {"\\p2,400,300,100,100,0", "\\?p", {0, 0, 0, 0, 0}},
        // Halves of odd sizes toward zero.
        {"\\p2,400,300,100,100,0", "\\?p", {0, 0, 0, 0, 0}, 801, 601},
        {"\\p2,400,300,100,100,0", "\\?p2", {400, 300, 100, 100, 0}, 801, 601},
        {"\\mm,6", "\\?mm", {6, 0, 0, 0, 0}},
        {"\\mm,259", "\\?mm", {3, 0, 0, 0, 0}}, // a byte
        {"\\p,5,5,0\\mm,8\\i", "\\?mm", {1, 0, 0, 0, 0}},
        {"\\p,5,5,0\\i", "\\?p2", {400, 300, 100, 100, 0}},
    };
    for (const Step& s : steps) {
        width = s.w;
        height = s.h;
        // Setup lines may hold several commands, each starting at a backslash. Searching from
        // start + 1 skips the current command's own backslash, so "\p,5,5,0\mm,8\i" runs as three
        // commands.
        for (size_t start = 0; start < s.setup.size();) {
            const size_t next = s.setup.find('\\', start + 1);
            ASSERT_TRUE(Run(s.setup.substr(start, next - start))) << s.setup;
            start = next == std::string::npos ? s.setup.size() : next;
        }
        context.MarkResults();
        ASSERT_TRUE(Run(s.query)) << s.query;
        for (size_t i = 0; i < 5; ++i) EXPECT_EQ(context.resultInt[i], s.answers[i]) << s.setup << " " << s.query << " " << i;
        EXPECT_EQ(context.resultInt[5], 0) << "results cleared first";
    }
    // A name the camera does not know makes Run return false.
    EXPECT_FALSE(Run("\\zoom,1"));
}

} // namespace
} // namespace tsukimi::testing

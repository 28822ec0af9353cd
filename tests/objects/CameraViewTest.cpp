// The camera's view over a scene: exact frames of a pan, a zoom about a
// chosen point and a quarter turn, screen-fixed layers and cursors left in
// place, hit tests that agree with the picture, views given by a render,
// and band economy.
#include "ManagerFixture.h"
#include "graphics/ARGB8888.h"
#include "support/GoldenFrame.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsukimi::testing {
namespace {

constexpr uint32_t Black = 0xFF000000, Red = 0xFFFF0000, Green = 0xFF00FF00, White = 0xFFFFFFFF,
                   Yellow = 0xFFFFFF00;

// A red 16 x 8 box at (8, 8), a green 8 x 8 box at (40, 24) (each with a
// hit rectangle over it), a white
// caption at z 1000 in the bottom-left corner, and a yellow cursor at
// the top-right.
constexpr const char* SceneScript =
    "@@main\n"
    "\\gvar,img,red\n\\scp,red\n\\fr,0,0,16,8,$ffff0000\n\\e,1\n\\ss,0,0,16,8\n\\p,8,8,0,0\n"
    "\\gvar,img,green\n\\scp,green\n\\fr,0,0,8,8,$ff00ff00\n\\e,1\n\\ss,0,0,8,8\n\\p,40,24,10,0\n"
    "\\gvar,img,caption\n\\scp,caption\n\\fr,0,0,4,4,$ffffffff\n\\e,1\n\\p,0,44,1000,0\n"
    "\\scp,csr\n\\fr,0,0,4,4,$ffffff00\n\\e,1\n\\p,60,0,0,0\n"
    "\\scp,cam\n\\clk\n";

struct TView
{
    double x = 0, y = 0, zoomX = 1, zoomY = 1, turns = 0;
};

// The scene's colour at a scene point.
uint32_t SceneAt(double x, double y)
{
    if (x >= 8 && x < 24 && y >= 8 && y < 16) return Red;
    if (x >= 40 && x < 48 && y >= 24 && y < 32) return Green;
    return Black;
}

// Every pixel centre taken into the scene the way the hit test takes a
// point (about the screen centre: turn back, unzoom, add the offset).
TGoldenImage ExpectedFrame(const TView& v, bool cursorTurns = false)
{
    const int w = ScriptedScene::Width, h = ScriptedScene::Height;
    const double cx = w / 2.0, cy = h / 2.0;
    const double c = std::cos(2 * M_PI * v.turns), s = std::sin(2 * M_PI * v.turns);
    TGoldenImage frame(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const double px = x + 0.5 - cx, py = y + 0.5 - cy;
            const double ox = (px * c + py * s) / v.zoomX + cx + v.x;
            const double oy = (-px * s + py * c) / v.zoomY + cy + v.y;
            frame.Set(x, y, SceneAt(ox, oy));
        }
    }
    frame.FillRect(0, 44, 4, 48, White);
    if (!cursorTurns) frame.FillRect(60, 0, 64, 4, Yellow);
    return frame;
}

struct CameraViewTest : ::testing::Test
{
    MapSource source;
    std::unique_ptr<ScriptedScene> scene;

    void SetUp() override
    {
        source.Put("test.s", SceneScript);
        scene = std::make_unique<ScriptedScene>(source);
        scene->Go();
        scene->Tick(16, 2);
        ASSERT_TRUE(scene->host.errors.empty()) << scene->host.errors.front();
    }
    TGoldenImage Frame()
    {
        scene->script->Render({});
        const platform::FrameView f = scene->script->Graphic();
        return TGoldenImage::FromPixels(f.pixels, f.width, f.height, f.stride);
    }
    static TGoldenImage Decode(const std::vector<uint8_t>& bitmap)
    {
        TARGB8888 picture;
        EXPECT_TRUE(picture.LoadFromBytes(bitmap, "scene.bmp"));
        TGoldenImage image = TGoldenImage::FromImage(picture);
        for (uint32_t& p : image.pixels) p |= 0xFF000000;
        return image;
    }
};

TEST_F(CameraViewTest, PanZoomAndTurnGiveExactFrames)
{
    struct Case
    {
        const char* name;
        const char* line;
        TView view;
        int x, y;       // a pixel whose colour is computed by hand
        uint32_t colour;
    } cases[] = {
        // Scene (8, 4) at the top-left: the red box's corner shows at (0, 4).
        {"pan", "\\p,8,4,0", {8, 4}, 0, 4, Red},
        // (16, 12) at the centre at 200 %: the red box spans 16..47 x 16..31.
        {"zoom", "\\p2,16,12,200,200,0", {-16, -12, 2, 2}, 47, 31, Red},
        // A quarter turn about the centre: scene right is screen down, the
        // red box lies at 40..47 x 0..15.
        {"turn", "\\p3,32,24,100,100,90,0", {0, 0, 1, 1, 0.25}, 40, 15, Red},
    };
    for (const Case& c : cases) {
        if (c.view.turns != 0) scene->script->ExecuteText("\\scp,csr\\p,60,0,1500,0\\scp,cam");
        scene->script->ExecuteText(c.line);
        scene->Tick();
        const TGoldenImage frame = Frame();
        EXPECT_EQ(frame.At(c.x, c.y), c.colour) << c.name;
        EXPECT_TRUE(MatchesExpected(frame, ExpectedFrame(c.view), "objects", std::string("camera-") + c.name))
            << c.name;
    }
}

// Where a turned and zoomed view shows an object's pixel, "\?hit" at that
// screen point finds the object, and only it.
TEST_F(CameraViewTest, HitTestsAgreeWithTheTurnedPicture)
{
    scene->script->ExecuteText("\\p3,30,20,150,120,30,0");
    scene->Tick();
    const TGoldenImage frame = Frame();
    int checked = 0;
    for (int y = 0; y < 44; ++y) {
        for (int x = 0; x < 60; ++x) {
            const uint32_t p = frame.At(x, y);
            if (p != Red && p != Green) continue;
            // Skip pixels on a box's blended edge.
            bool inner = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    inner = inner && frame.At(std::clamp(x + dx, 0, 63), std::clamp(y + dy, 0, 47)) == p;
            if (!inner) continue;
            const std::string point = "," + std::to_string(x) + "," + std::to_string(y);
            for (const char* name : {"red", "green"}) {
                scene->script->ExecuteText(std::string("\\scp,") + name + "\\?hit" + point);
                const bool shown = (p == Red) == (std::string(name) == "red");
                EXPECT_EQ(scene->Int("ResultInt[0]"), shown ? 1 : 0) << name << point;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 40);
}

// A render that gives a view shows it instead of the camera's, rotation
// included; renders without one (the scene image, the thumbnail) show the
// camera's.
TEST_F(CameraViewTest, GivenViewsOverrideTheCamera)
{
    scene->script->ExecuteText("\\scp,csr\\p,60,0,1500,0\\scp,cam\\p,8,4,0");
    scene->Tick();
    TRenderOptions given;
    given.ViewZoomX = given.ViewZoomY = 1;
    given.ViewAngle = 0.25;
    EXPECT_TRUE(MatchesExpected(Decode(scene->script->SceneBitmap(given)), ExpectedFrame({0, 0, 1, 1, 0.25}),
                                "objects", "camera-given"));
    EXPECT_TRUE(MatchesExpected(Decode(scene->script->SceneBitmap({})), ExpectedFrame({8, 4}), "objects",
                                "camera-own"));
    EXPECT_TRUE(MatchesExpected(Frame(), ExpectedFrame({8, 4}), "objects", "camera-after-given"));
    // The given view did not stay with the objects: hits follow the camera.
    scene->script->ExecuteText("\\scp,red\\?hit,0,4");
    EXPECT_EQ(scene->Int("ResultInt[0]"), 1);
}

TEST_F(CameraViewTest, ACameraAtRestRedrawsNoBand)
{
    scene->script->ExecuteText("\\mm,6\\p3,20,20,150,150,10,200");
    int bands = 0;
    for (int frame = 0; frame < 30; ++frame) {
        scene->Tick();
        scene->script->Render({});
        const uint8_t* redraws = scene->script->BandRedraws(bands);
        if (!redraws) continue;
        int redrawn = 0;
        for (int i = 0; i < bands; ++i) redrawn += redraws[i];
        if (frame < 5) EXPECT_GT(redrawn, 0) << "moving, frame " << frame;
        if (frame > 20) EXPECT_EQ(redrawn, 0) << "at rest, frame " << frame;
    }
    EXPECT_GT(bands, 0);
}

} // namespace
} // namespace tsukimi::testing

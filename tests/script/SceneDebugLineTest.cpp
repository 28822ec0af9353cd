// The debugger overlay's scene line.
#include "script/SceneDebugLine.h"

#include "scene/Camera.h"
#include "scene/ZanGraphic.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

TEST(SceneDebugLine, ShowsCurrentAndTargetEasingTimeLeftAndTheTransition)
{
    TCamera camera;
    // A move with time 0 places the camera at once, so this sets the current view; its last two
    // arguments print swapped, as (10,20).
    camera.MoveCamera(0, 0.25, 1.5, 1.5, 20, 10);
    camera.SetCameraEasing(8);
    camera.MoveCamera(700, 6 / 360.0, 1.8, 1.8, 200, 208);
    camera.UpdateCamera(0);
    TZanGraphic screen(TImageLibContext{}, 64, 48);
    EXPECT_EQ(SceneDebugLine(camera, screen),
              "camera (10,20) 150.0%x150.0% 90.0deg -> (208,200) 180.0%x180.0% 6.1deg easing 8, 700 ms left"
              " | transition 0 at 65535, p 0");
    // 5000 ms is well past the 700 ms move, so the time left stops at 0 instead of going negative.
    camera.UpdateCamera(5000);
    EXPECT_NE(SceneDebugLine(camera, screen).find(", 0 ms left"), std::string::npos);
}

} // namespace
} // namespace tsukimi

#pragma once
// The debugger overlay's line about the scene: where the camera is and
// where it is heading, its easing and time left, and the screen transition
// that runs.
#include <string>

namespace tsukimi {

class TCamera;
class TZanGraphic;

// e.g. "camera (0,0) 100%x100% 0deg -> (208,200) 180%x180% 6deg easing 8,
// 350 ms left | transition 0 at 65535, p 0".
std::string SceneDebugLine(const TCamera& camera, const TZanGraphic& screen);

} // namespace tsukimi

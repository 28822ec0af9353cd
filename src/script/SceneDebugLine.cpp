/*
 * Builds one debugger text line from the camera's record and the screen transition: the current
 * placement, the target placement, the easing, the time left, and the transition's type, priority
 * and progress.
 */
#include "script/SceneDebugLine.h"

#include "scene/Camera.h"
#include "scene/ZanGraphic.h"

#include <cstdio>

namespace tsukimi {
namespace {

// x, y, zooms in percent and the angle in degrees, to one decimal.
std::string Place(int32_t x, int32_t y, int32_t zoomX, int32_t zoomY, int32_t angle)
{
    char text[128];
    // Zooms are stored in thousandths and angles in thousandths of a turn: zoom 1800 prints
    // 180.0%, and angle 1000 prints 360.0deg.
    std::snprintf(text, sizeof text, "(%d,%d) %.1f%%x%.1f%% %.1fdeg", x, y, zoomX / 10.0, zoomY / 10.0,
                  angle * 0.36);
    return text;
}

} // namespace

std::string SceneDebugLine(const TCamera& camera, const TZanGraphic& screen)
{
    const TCameraRecord& r = camera.Record();
    // Widened to long long before subtracting; once elapsed passes duration, the negative result
    // prints as 0 ms.
    const long long left = static_cast<long long>(r.duration) - r.elapsed;
    char tail[160];
    std::snprintf(tail, sizeof tail, " easing %d, %lld ms left | transition %d at %d, p %d", r.easing,
                  left > 0 ? left : 0, static_cast<int>(screen.Type()), screen.Priority(), screen.Progress());
    return "camera " + Place(r.x, r.y, r.zoomX, r.zoomY, r.angle) + " -> " +
           Place(r.targetX, r.targetY, r.targetZoomX, r.targetZoomY, r.targetAngle) + tail;
}

} // namespace tsukimi

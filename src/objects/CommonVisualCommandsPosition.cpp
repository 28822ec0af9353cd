// Position, zoom and depth motions, their easing, playback speed and the
// position queries.
#include "objects/CommonVisualCommandsCall.h"
#include "scene/ImageLib.h"

#include <algorithm>

namespace tsukimi {

namespace {

// Upper bound for "\ps"; a larger speed is cut down to it.
constexpr int MaxSpeedPercent = 10000;
// Parameter "\mm" uses when its second argument is empty.
constexpr int DefaultEasingParameter = 100;
// "\mm" parameters are clamped to 0 to 200.
constexpr int MaxEasingParameter = 200;

void QueryPosition(TVisualCommandCall& call, int fields)
{
    // Anchors come from arguments 1 and 2. fields 1 answers x, y and z, 2 adds both zooms, and 3
    // adds depth, so "?p2" fills results 0 to 4.
    const auto anchors = call.Ints<2>();
    call.BeginQuery();
    const TImageLib& e = call.element;
    call.AnswerInt(0, e.AnchoredX(anchors[0]));
    call.AnswerInt(1, e.AnchoredY(anchors[1]));
    call.AnswerInt(2, e.TargetZ());
    if (fields < 2) return;
    call.AnswerInt(3, e.TargetZoomX());
    call.AnswerInt(4, e.TargetZoomY());
    if (fields < 3) return;
    call.AnswerInt(5, e.TargetDepth());
}

// "\gx", "\gy", "\gz" answer without clearing older results.
void GetCoordinate(TVisualCommandCall& call, char axis)
{
    // "\gz" takes no anchor and ignores its argument.
    const int32_t anchor = axis == 'z' ? 0 : call.Int(1);
    const TImageLib& e = call.element;
    call.AnswerInt(0, axis == 'x'   ? e.AnchoredX(anchor)
                      : axis == 'y' ? e.AnchoredY(anchor)
                                    : e.TargetZ());
}

void SetEasing(TVisualCommandCall& call)
{
    const int32_t type = call.Int(1);
    const bool noParameter = call.Empty(2);
    const int32_t parameter = call.Int(2);
    // "\mm:3" gives 100, "\mm:3,250" gives 200 and "\mm:3,-4" gives 0.
    call.element.SetEasing(type, noParameter ? DefaultEasingParameter
                                             : std::clamp(parameter, 0, MaxEasingParameter));
}

} // namespace

bool RunPositionCommand(TVisualCommandCall& call, uint32_t code)
{
    TImageLib& e = call.element;
    switch (code) {
    case VisualCode("p"): {
        const auto a = call.Ints<4>(); // x, y, z, time
        // StartMotion takes x, y, time, depth, zoom x, zoom y, then z. "\p" passes depth 0 and
        // both zooms as 100.
        e.StartMotion(a[0], a[1], a[3], 0, 100.0, 100.0, a[2]);
        return true;
    }
    case VisualCode("p2"): {
        const auto a = call.Ints<6>(); // x, y, z, zoom x, zoom y, time
        // "\p2" passes depth 0.
        e.StartMotion(a[0], a[1], a[5], 0, a[3], a[4], a[2]);
        return true;
    }
    case VisualCode("p3"): {
        const auto a = call.Ints<7>(); // x, y, z, zoom x, zoom y, depth, time
        e.StartMotion(a[0], a[1], a[6], a[5], a[3], a[4], a[2]);
        return true;
    }
    case VisualCode("ps"): {
        // A negative speed is refused: the element keeps its own.
        const int32_t speed = call.Int(1);
        // 25000 becomes 10000, and 0 is kept.
        if (speed >= 0) e.SetSpeed(std::min(speed, MaxSpeedPercent));
        return true;
    }
    case VisualCode("?p"):
        QueryPosition(call, 1);
        return true;
    case VisualCode("?p2"):
        QueryPosition(call, 2);
        return true;
    case VisualCode("?p3"):
        QueryPosition(call, 3);
        return true;
    case VisualCode("?ps"):
        call.BeginQuery();
        call.AnswerInt(0, e.Speed());
        return true;
    case VisualCode("gx"):
        GetCoordinate(call, 'x');
        return true;
    case VisualCode("gy"):
        GetCoordinate(call, 'y');
        return true;
    case VisualCode("gz"):
        GetCoordinate(call, 'z');
        return true;
    case VisualCode("skp"): {
        const int32_t time = call.Int(1);
        // Only a positive time advances the element through Update; zero or less does nothing.
        if (time > 0) e.Update(nullptr, static_cast<uint32_t>(time));
        return true;
    }
    case VisualCode("mm"):
        SetEasing(call);
        return true;
    case VisualCode("?mm"):
        call.BeginQuery();
        call.AnswerInt(0, e.EasingType());
        call.AnswerInt(1, e.EasingParameter());
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

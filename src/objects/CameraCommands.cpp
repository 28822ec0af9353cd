/*
 * Maps "cam" object command codes onto a TCamera. For each command, TCameraCall keeps the context,
 * the camera, half the screen size and the tokens. Moves given as a screen-centre point subtract
 * half the screen to get the stored target, and the centred queries add it back. Every query
 * clears all three result arrays before answering.
 */
#include "objects/CameraCommands.h"

#include "scene/Camera.h"
#include "script/CommandCodes.h"

#include <algorithm>
#include <cstdint>

namespace tsukimi {
namespace {

class TCameraCall
{
public:
    TCameraCall(TObjectCommandContext& context, TCamera& camera, int width, int height,
                const TCommandTokens& tokens)
        : context_(context), camera_(camera), halfW_(width / 2), halfH_(height / 2), tokens_(tokens)
    {}

    double Arg(size_t i) { return context_.Argument(tokens_, i).Number; }

    // "\p2" and "\p3": the scene point (cx, cy) comes to the screen centre.
    void MoveCentred(bool turned)
    {
        // Degrees become a fraction of a turn (90 gives 0.25). The time sits in argument 6 when an
        // angle is given, else in argument 5.
        const double angle = turned ? Arg(5) / 360.0 : 0;
        const auto time = static_cast<int32_t>(Arg(turned ? 6 : 5));
        // Zooms go from percent to factors (150 gives 1.5). On an 800 by 600 screen, a centre of
        // (400, 300) stores a target of (0, 0).
        camera_.MoveCamera(time, angle, Arg(4) / 100.0, Arg(3) / 100.0, Arg(2) - halfH_, Arg(1) - halfW_);
    }

    // Targets, from the stored thousandths truncated toward zero.
    void AnswerTargets(bool centred)
    {
        const TCameraRecord& r = camera_.Record();
        context_.ClearResults(true, true, true);
        if (!centred) {
            context_.SetResultInt(0, r.targetX);
            context_.SetResultInt(1, r.targetY);
            return;
        }
        // Widened before adding half the screen, then clamped so an extreme target cannot
        // overflow.
        context_.SetResultInt(0, Narrow(int64_t{r.targetX} + halfW_));
        context_.SetResultInt(1, Narrow(int64_t{r.targetY} + halfH_));
        // Thousandths become percent by truncating division: 1500 gives 150.
        context_.SetResultInt(2, r.targetZoomX / 10);
        context_.SetResultInt(3, r.targetZoomY / 10);
        // Thousandths of a turn become degrees: 250 gives 90.
        context_.SetResultInt(4, Narrow(int64_t{r.targetAngle} * 360 / 1000));
    }

    void AnswerEasing()
    {
        context_.ClearResults(true, true, true);
        context_.SetResultInt(0, camera_.Record().easing);
    }

private:
    static int32_t Narrow(int64_t value)
    {
        return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
    }

    TObjectCommandContext& context_;
    TCamera& camera_;
    const int halfW_, halfH_;
    const TCommandTokens& tokens_;
};

} // namespace

bool RunCameraCommand(TObjectCommandContext& context, TCamera& camera, int screenWidth,
                      int screenHeight, uint32_t code, const TCommandTokens& tokens)
{
    TCameraCall call(context, camera, screenWidth, screenHeight, tokens);
    if (code == PackCommand("i")) {
        camera.ResetCamera();
    } else if (code == PackCommand("p")) {
        // "p" takes the top-left target as given, from arguments 1 and 2, with the time in
        // argument 3, no turn and zoom 1.
        camera.MoveCamera(static_cast<int32_t>(call.Arg(3)), 0, 1, 1, call.Arg(2), call.Arg(1));
    } else if (code == PackCommand("p2")) {
        call.MoveCentred(false);
    } else if (code == PackCommand("p3")) {
        call.MoveCentred(true);
    } else if (code == PackCommand("mm")) {
        // Only the low 8 bits are kept, so 257 sets easing 1.
        camera.SetCameraEasing(static_cast<uint8_t>(static_cast<int32_t>(call.Arg(1))));
    } else if (code == PackCommand("?mm")) {
        call.AnswerEasing();
    } else if (code == PackCommand("?p")) {
        call.AnswerTargets(false);
    } else if (code == PackCommand("?p2") || code == PackCommand("?p3")) {
        call.AnswerTargets(true);
    } else {
        return false;
    }
    return true;
}

} // namespace tsukimi

// TImageLib's timed motions and fades: position, depth, zoom and priority
// eased toward their targets, alpha and tones faded, and the animation's
// motion chosen by number or label.
#include "scene/ImageLib.h"

#include "data/MTRandom.h"
#include "scene/ImageMotion.h"

#include <algorithm>

namespace tsukimi {

void TImageLib::StartMotion(int x, int y, int time, int depth, double zoomXPercent,
                            double zoomYPercent, int z)
{
    // Each value starts from where it is now, so a motion started during another one carries on
    // from the present position.
    const auto begin = [](TEased& value, int target) {
        value.start = value.current;
        value.target = target;
    };
    begin(x_, x);
    begin(y_, y);
    begin(z_, z);
    begin(depth_, depth);
    // Percentages become zoom units rounded half away from zero: 150 gives RoundHalfAway(1.5 *
    // ZoomUnit).
    begin(zoomX_, RoundHalfAway(zoomXPercent * 0.01 * ZoomUnit));
    begin(zoomY_, RoundHalfAway(zoomYPercent * 0.01 * ZoomUnit));
    // A zero or negative time jumps straight to the targets and leaves no motion running.
    if (time <= 0) {
        for (TEased* value : {&x_, &y_, &z_, &depth_, &zoomX_, &zoomY_})
            value->current = value->start = value->target;
        motionRemaining_ = motionDuration_ = 0;
        return;
    }
    motionRemaining_ = motionDuration_ = time;
    RecomputeMotion();
}

void TImageLib::RecomputeMotion()
{
    if (motionRemaining_ == 0) {
        // A finished motion holds its targets (and draws no shake).
        for (TEased* value : {&x_, &y_, &z_, &depth_, &zoomX_, &zoomY_})
            value->current = value->target;
        return;
    }
    // The eased values come from how much of the duration is left, so each call recomputes from
    // start and target instead of stepping.
    const int64_t p = MotionProgress(motionRemaining_, motionDuration_);
    TShakeSource shake;
    if (context_.random != nullptr) {
        TMTRandom* random = context_.random;
        // The shake source gives a value from 0 up to just under the range, as a random number
        // below 0xFFFFFF divided by 2^24; only x and y use it.
        shake = [random](double range) {
            return static_cast<double>(random->NextBelow(0xFFFFFF)) * range / 16777216.0;
        };
    }
    const auto eased = [&](TEased& value, bool shaking) {
        value.current =
            EasedValue(easingType_, easingParameter_, p, value.start, value.target, shaking, shake);
    };
    eased(x_, true);
    eased(y_, true);
    eased(z_, false);
    eased(zoomX_, false);
    eased(zoomY_, false);
    eased(depth_, false);
}

void TImageLib::SetEasing(int type, int parameter)
{
    easingType_ = type;
    easingParameter_ = parameter;
}

void TImageLib::StartFade(int alpha, int64_t colour, int time, int64_t colour2)
{
    // A negative time ignores the whole call, so targets passed with it are not set either.
    if (time < 0) return;
    fadeRemaining_ = fadeDuration_ = time;
    fadeStartAlpha_ = alpha_;
    // An alpha of -1 keeps the previous target alpha, and a colour of -1 keeps the previous tone
    // target; other colours keep only their low 24 bits.
    if (alpha != -1) fadeTargetAlpha_ = std::clamp(alpha, 0, 255);
    tone_.start = tone_.current;
    if (colour != -1) tone_.target = static_cast<uint32_t>(colour) & 0xFFFFFF;
    tone2_.start = tone2_.current;
    if (colour2 != -1) tone2_.target = static_cast<uint32_t>(colour2) & 0xFFFFFF;
    // A zero time applies the targets at once; a positive one waits for StepFade.
    if (time == 0) ApplyFade();
}

void TImageLib::StepFade(uint32_t elapsedMs)
{
    // Remaining time is counted in 64 bits and stops at zero, so a large elapsed time cannot wrap
    // it.
    fadeRemaining_ = static_cast<int>(std::max<int64_t>(0, int64_t{fadeRemaining_} - elapsedMs));
    ApplyFade();
}

void TImageLib::ApplyFade()
{
    const int64_t p = MotionProgress(fadeRemaining_, fadeDuration_);
    alpha_ = FadeAlpha(fadeStartAlpha_, fadeTargetAlpha_, p);
    tone_.current = FadeColor(tone_.start, tone_.target, p);
    tone2_.current = FadeColor(tone2_.start, tone2_.target, p);
}

void TImageLib::SetAlpha(int value)
{
    // Start and target are set too, so a later ApplyFade keeps this alpha instead of returning to
    // an old fade.
    alpha_ = fadeStartAlpha_ = fadeTargetAlpha_ = std::clamp(value, 0, 255);
}

void TImageLib::SetMotion(int number, bool force)
{
    // An out-of-range number is ignored, and the current motion is reselected only when forced.
    if (number < 0 || static_cast<size_t>(number) >= animation_->Data().motions.size()) return;
    if (number == animation_->CurrentMotion() && !force) return;
    animation_->SelectMotion(number, false);
}

bool TImageLib::SetMotionByLabel(std::string_view label, bool force)
{
    const int number = animation_->FindMotion(label);
    if (number < 0) return false;
    SetMotion(number, force);
    return true;
}

} // namespace tsukimi

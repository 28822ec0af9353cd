// TImageLib and the mouse: anchored positions, hit tests against the areas
// the last frame recorded, the reveal rectangle, and the hover and press
// motions ("*OnMouse", "*OffMouse", "*OnMouseDown").
#include "scene/ImageLib.h"

#include "scene/AnimationDraw.h"
#include "scene/ImageMotion.h"

#include <algorithm>

namespace tsukimi {
namespace {

int Saturate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The anchor's offset within a size c: 0, half (toward zero) or all of it.
int64_t AnchorShift(int anchor, int c)
{
    return anchor == 1 ? c / 2 : anchor == 2 ? c : 0;
}

} // namespace

int TImageLib::AnchoredX(int mode) const
{
    const int c = RoundHalfAway(zoomX_.target / double{ZoomUnit} * animation_->Data().width);
    return Saturate(int64_t{x_.target} - AnchorShift(anchorX_, c) + AnchorShift(mode, c));
}

int TImageLib::AnchoredY(int mode) const
{
    const int c = RoundHalfAway(zoomY_.target / double{ZoomUnit} * animation_->Data().height);
    return Saturate(int64_t{y_.target} - AnchorShift(anchorY_, c) + AnchorShift(mode, c));
}

bool TImageLib::HitTest(uint32_t inputMask, int x, int y)
{
    if ((inputMask & inputMask_) == 0) return false;
    if (hitOverride_) return hitOverride_(x, y);
    // Hit areas are recorded only while the element is drawn: a hidden
    // element must not answer with the areas of its last shown frame.
    if (!drawn_) return false;
    return HitAnyArea(*animation_, x, y);
}

bool TImageLib::RevealAllows() const
{
    const int64_t rx = int64_t{lastMouse_.x} - AnchoredX(0);
    const int64_t ry = int64_t{lastMouse_.y} - AnchoredY(0);
    const int64_t left = std::min(reveal_.x1, reveal_.x2), right = std::max(reveal_.x1, reveal_.x2);
    const int64_t top = std::min(reveal_.y1, reveal_.y2), bottom = std::max(reveal_.y1, reveal_.y2);
    return rx >= left && rx < right && ry >= top && ry < bottom;
}

void TImageLib::MouseMove(uint32_t inputMask, uint32_t buttons, int x, int y)
{
    const bool down = (buttons & MouseButtonBit) != 0;
    const bool wasDown = (lastButtons_ & MouseButtonBit) != 0;
    if (down && !wasDown && !tracking_) {
        pressed_ = HitTest(inputMask, x, y);
        tracking_ = true;
    } else if (!down && tracking_) {
        pressed_ = false;
        tracking_ = false;
    }
    lastButtons_ = buttons;
    lastMouse_ = {x, y};
    if (enabled_ && (inputMask & inputMask_) != 0) MouseLabels();
}

bool TImageLib::Hovering(int x, int y)
{
    return HitTest(0xFFFFFFFFu, x, y) || pressed_;
}

void TImageLib::MouseLabels()
{
    const TImagePoint point = MousePoint();
    const bool hovering = Hovering(point.x, point.y);
    const int onMouse = EventMotion(TImageEvent::OnMouse);
    const int offMouse = EventMotion(TImageEvent::OffMouse);
    const int mouseDown = EventMotion(TImageEvent::OnMouseDown);
    if (hovering && pressed_) {
        if (mouseDown >= 0)
            SetMotion(mouseDown, false);
        else if (onMouse >= 0)
            SetMotion(onMouse, false);
    } else if (hovering) {
        if (onMouse >= 0) SetMotion(onMouse, false);
    } else {
        const int current = animation_->CurrentMotion();
        const bool onHoverMotion =
            (onMouse >= 0 && current == onMouse) || (mouseDown >= 0 && current == mouseDown);
        if (onHoverMotion && offMouse >= 0) SetMotion(offMouse, false);
    }
}

} // namespace tsukimi

/*
 * Records whether the left button was down at each mouse move. While locked, the motion follows
 * the locked hover and press state. Unlocking first leaves the locked motion and then applies the
 * ordinary hover rules.
 */
#include "scene/LockImage.h"

#include "scene/ButtonMotions.h"

namespace tsukimi {

void TLockImage::MouseMove(uint32_t inputMask, uint32_t buttons, int x, int y)
{
    buttonDown_ = (buttons & MouseButtonBit) != 0;
    TImageLib::MouseMove(inputMask, buttons, x, y);
}

void TLockImage::MouseLabels()
{
    if (locked_) {
        const TImagePoint point = MousePoint();
        TButtonMotions::Locked(*this, Hovering(point.x, point.y), buttonDown_);
        return;
    }
    TButtonMotions::LeaveLocked(*this);
    TImageLib::MouseLabels();
}

void TLockImage::SetLocked(bool locked)
{
    if (locked == locked_) return;
    locked_ = locked;
    MouseLabels();
}

void TLockImage::Reset()
{
    TImageLib::Reset();
    locked_ = false;
    buttonDown_ = false;
}

} // namespace tsukimi

#pragma once
// TLockImage: an image element that can be locked. Locked, it shows the
// locked motions ("*OnLock", "*OnLockOnMouse", "*OnLockOnMouseDown",
// "*OnLockOffMouse"; pressed means the left button is down in the mouse
// move); unlocked, a locked motion gives way to "*OffLock" (else
// "*OffMouse") and the plain hover rules follow. Scroll bars build their
// parts from it.
#include "scene/ImageLib.h"

namespace tsukimi {

class TLockImage : public TImageLib
{
public:
    using TImageLib::TImageLib;

    void MouseLabels() override;
    void MouseMove(uint32_t inputMask, uint32_t buttons, int x, int y) override;
    void Reset() override;

    bool Locked() const { return locked_; }
    // On change the motion is chosen again.
    void SetLocked(bool locked);

private:
    bool locked_ = false;
    bool buttonDown_ = false;
};

} // namespace tsukimi

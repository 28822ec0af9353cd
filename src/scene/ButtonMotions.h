#pragma once
// The motion rules of elements that can be locked or checked (buttons and
// lock images). Each rule switches among the element's event motions; a
// list such as {A, B} means A when the animation has it, else B, and
// switching to the motion already playing does nothing.
#include "scene/ImageLib.h"

#include <initializer_list>

namespace tsukimi {

class TButtonMotions
{
public:
    // Locked: into the locked group (forced, at "*OnLock") when outside it,
    // then "*OnLockOnMouseDown", "*OnLockOnMouse" or, after leaving,
    // "*OnLockOffMouse".
    static void Locked(TImageLib& element, bool hovering, bool pressed);
    // Checked: the same rules over the checked group.
    static void Checked(TImageLib& element, bool hovering, bool pressed);
    // Neither: a locked or checked motion gives way to "*OffLock" or
    // "*OffCheck" (else "*OffMouse"), a click motion to "*OffMouse". The
    // plain hover rules follow.
    static void LeaveStates(TImageLib& element);
    // Only the locked part of LeaveStates (lock images).
    static void LeaveLocked(TImageLib& element);

    static bool InLockedGroup(const TImageLib& element);
    static bool InCheckedGroup(const TImageLib& element);

private:
    struct TGroupLabels
    {
        TImageEvent start, onMouseDown, onMouse, offMouse;
    };
    static void StateRules(TImageLib& element, const TGroupLabels& labels, bool inGroup,
                           bool hovering, bool pressed);
    static bool Is(const TImageLib& element, TImageEvent event);
    static bool InGroup(const TImageLib& element, std::initializer_list<TImageEvent> group);
    // The first of `events` the animation has, unforced; false when none.
    static bool Switch(TImageLib& element, std::initializer_list<TImageEvent> events);
};

} // namespace tsukimi

/*
 * Chooses motions for lockable and checkable elements by comparing the element's current motion
 * with the motion index each event maps to. StateRules serves both the locked and the checked
 * state: outside the group it forces the group's start motion, then it switches unforced according
 * to hover and press. LeaveStates and LeaveLocked move out of those groups when the element is no
 * longer in that state.
 */
#include "scene/ButtonMotions.h"

namespace tsukimi {

using E = TImageEvent;

bool TButtonMotions::Is(const TImageLib& element, TImageEvent event)
{
    const int motion = element.EventMotion(event);
    // An event the animation lacks maps to a negative index, and a negative index never counts as
    // current, even when CurrentMotion is negative.
    return motion >= 0 && motion == element.CurrentMotion();
}

bool TButtonMotions::InGroup(const TImageLib& element, std::initializer_list<TImageEvent> group)
{
    for (const TImageEvent event : group) {
        if (Is(element, event)) return true;
    }
    return false;
}

bool TButtonMotions::InLockedGroup(const TImageLib& element)
{
    return InGroup(element, {E::OnLock, E::OnLockOnMouse, E::OnLockOnMouseDown, E::OnLockOffMouse});
}

bool TButtonMotions::InCheckedGroup(const TImageLib& element)
{
    return InGroup(element, {E::OnCheck, E::OnCheckOnMouse, E::OnCheckOnMouseDown,
                             E::OnCheckOffMouse, E::OnCheckClick});
}

bool TButtonMotions::Switch(TImageLib& element, std::initializer_list<TImageEvent> events)
{
    for (const TImageEvent event : events) {
        const int motion = element.EventMotion(event);
        if (motion < 0) continue;
        element.SetMotion(motion, false);
        return true;
    }
    return false;
}

void TButtonMotions::StateRules(TImageLib& element, const TGroupLabels& labels, bool inGroup,
                                bool hovering, bool pressed)
{
    if (!inGroup) {
        // Forced, so entering the group always restarts its start motion.
        const int start = element.EventMotion(labels.start);
        if (start >= 0) element.SetMotion(start, true);
    }
    if (hovering && pressed) {
        Switch(element, {labels.onMouseDown, labels.onMouse, labels.start});
    } else if (hovering) {
        Switch(element, {labels.onMouse, labels.start});
    } else if (Is(element, labels.onMouse) || Is(element, labels.onMouseDown)) {
        Switch(element, {labels.offMouse, labels.start});
    }
}

void TButtonMotions::Locked(TImageLib& element, bool hovering, bool pressed)
{
    StateRules(element, {E::OnLock, E::OnLockOnMouseDown, E::OnLockOnMouse, E::OnLockOffMouse},
               InLockedGroup(element), hovering, pressed);
}

void TButtonMotions::Checked(TImageLib& element, bool hovering, bool pressed)
{
    StateRules(element,
               {E::OnCheck, E::OnCheckOnMouseDown, E::OnCheckOnMouse, E::OnCheckOffMouse},
               InCheckedGroup(element), hovering, pressed);
}

void TButtonMotions::LeaveLocked(TImageLib& element)
{
    // Acts only when a locked motion is current; "*OffMouse" is the fallback when there is no
    // "*OffLock" motion.
    if (InLockedGroup(element)) Switch(element, {E::OffLock, E::OffMouse});
}

void TButtonMotions::LeaveStates(TImageLib& element)
{
    LeaveLocked(element);
    if (InCheckedGroup(element)) Switch(element, {E::OffCheck, E::OffMouse});
    // Applies only when the plain click motion is current, and has no fallback besides
    // "*OffMouse".
    if (Is(element, E::OnClick)) Switch(element, {E::OffMouse});
}

} // namespace tsukimi

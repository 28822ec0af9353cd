// The element and the pointer: hit queries, input mask and exclusivity,
// keyboard navigation, the extra hit rectangle, and the user values.
#include "objects/CommonVisualCommands.h"
#include "graphics/ARGB8888CellDraw.h"
#include "objects/CommonVisualCommandsCall.h"
#include "scene/ImageLib.h"


namespace tsukimi {

namespace {

constexpr uint32_t FullMask = 255;
// Elements with TargetZ at or above this value take the pointer in plain screen coordinates.
constexpr int ScreenFixedPriority = 1000;

// "\?hit": the given point, or the pointer unless both coordinates are
// given; elements below the screen-fixed priority see it through the view.
void QueryHit(TVisualCommandCall& call)
{
    // The point is used only when both coordinates are given. If either is blank, the pointer
    // position replaces both.
    const bool given = !call.Empty(1) && !call.Empty(2);
    // Both arguments are evaluated even when the pointer is used instead.
    const auto a = call.Ints<2>();
    call.BeginQuery();
    int px = a[0], py = a[1];
    if (!given) call.context.MousePosition(px, py);
    double x = px, y = py;
    if (call.element.TargetZ() < ScreenFixedPriority)
        ViewPointToObject(call.view, call.screenWidth, call.screenHeight, x, y);
    const bool hit =
        call.element.HitTest(call.context.InputMask(), TruncateToInt(x), TruncateToInt(y));
    // AnswerFlag sets index 0 only on a hit. On a miss the index stays as BeginQuery cleared it.
    call.AnswerFlag(0, hit);
}

void SetInputMask(TVisualCommandCall& call)
{
    const bool empty = call.Empty(1);
    const int32_t mask = call.Int(1);
    // With no argument the mask becomes 255 (FullMask). Any given value is reinterpreted as
    // unsigned.
    call.element.SetInputMask(empty ? FullMask : static_cast<uint32_t>(mask));
}

// "\ui", "\us": empty arguments keep their value.
void SetUserValues(TVisualCommandCall& call, bool strings)
{
    // Arguments 1..UserCount map to user entries 0..UserCount-1.
    for (int i = 0; i < TImageLib::UserCount; ++i) {
        const size_t argument = static_cast<size_t>(i) + 1;
        const bool empty = call.Empty(argument);
        // Each argument is evaluated even when it is blank and then skipped.
        const TReturnValue value = call.Value(argument);
        if (empty) continue;
        if (strings)
            call.element.SetUserString(i, value.Text);
        else
            call.element.SetUserInt(i, value.Number);
    }
}

void QueryUserValues(TVisualCommandCall& call, bool strings)
{
    call.BeginQuery();
    for (int i = 0; i < TImageLib::UserCount; ++i) {
        if (strings)
            call.AnswerStr(i, call.element.UserString(i));
        else
            call.AnswerInt(i, call.element.UserInt(i));
    }
}

void Query(TVisualCommandCall& call, int32_t value)
{
    call.BeginQuery();
    call.AnswerInt(0, value);
}

} // namespace

bool RunInputCommand(TVisualCommandCall& call, uint32_t code)
{
    TImageLib& e = call.element;
    switch (code) {
    case VisualCode("?hit"):
        QueryHit(call);
        return true;
    case VisualCode("in"):
        SetInputMask(call);
        return true;
    case VisualCode("?in"):
        Query(call, static_cast<int32_t>(e.InputMask()));
        return true;
    case VisualCode("mi"):
        // Any nonzero argument turns exclusivity on.
        e.SetExclusiveMouse(call.Int(1) != 0);
        return true;
    case VisualCode("?mi"):
        Query(call, e.ExclusiveMouse() ? 1 : 0);
        return true;
    case VisualCode("sp"): {
        const auto a = call.Ints<2>();
        e.SetNavigationOffset(a[0], a[1]);
        return true;
    }
    case VisualCode("?sp"):
        call.BeginQuery();
        call.AnswerInt(0, e.NavigationOffset().x);
        call.AnswerInt(1, e.NavigationOffset().y);
        return true;
    case VisualCode("tab"):
        e.SetTabNumber(call.Int(1));
        return true;
    case VisualCode("?tab"):
        Query(call, e.TabNumber());
        return true;
    case VisualCode("ss"): {
        const auto a = call.Ints<4>();
        // Arguments 1..4 are passed to the rectangle in order.
        e.SetExtraHitRect({a[0], a[1], a[2], a[3]});
        return true;
    }
    case VisualCode("ui"):
        SetUserValues(call, false);
        return true;
    case VisualCode("?ui"):
        QueryUserValues(call, false);
        return true;
    case VisualCode("us"):
        SetUserValues(call, true);
        return true;
    case VisualCode("?us"):
        QueryUserValues(call, true);
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

// The element's animation: layer visibility, clocks and pauses, the clock
// pause, motions, external values, jump registers and flags.
#include "objects/CommonVisualCommandsCall.h"
#include "scene/ImageLib.h"
#include "scene/ImageMotion.h"

#include <algorithm>
#include <cstdint>

namespace tsukimi {

namespace {

// Settable layers are 0..LayerCount-1.
constexpr int LayerCount = static_cast<int>(TAnimationBMP::MaxLayers); // 0..255
// Layer queries clamp to 0..256: the animation keeps one clock past its
// last layer.
constexpr int LastQueriedLayer = LayerCount;
// The sentinel goes straight to the animation for clocks and pauses. SetLayerVisible instead loops
// over the layers itself.
constexpr int AllLayers = -1;
constexpr int FirstRegister = 1, LastRegister = 31;
constexpr uint8_t NoJumpTarget = 255;
// \gfk：範囲外の番号を指定しました。1～31までです。
constexpr std::string_view RegisterRange = "\\gfk\x81" "F\x94\xcd\x88\xcd\x8aO\x82\xcc\x94\xd4\x8d\x86\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B1\x81`31\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81" "B";
constexpr std::string_view RegisterQueryRange =
    // \?gfk：範囲外の番号を指定しました。1～31までです。
    "\\?gfk\x81" "F\x94\xcd\x88\xcd\x8aO\x82\xcc\x94\xd4\x8d\x86\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B1\x81`31\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81" "B";
// \gfs：範囲外の番号を指定しました。1～31までです。
constexpr std::string_view FlagRange = "\\gfs\x81" "F\x94\xcd\x88\xcd\x8aO\x82\xcc\x94\xd4\x8d\x86\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B1\x81`31\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81" "B";
// \?gfs：範囲外の番号を指定しました。1～31までです。
constexpr std::string_view FlagQueryRange = "\\?gfs\x81" "F\x94\xcd\x88\xcd\x8aO\x82\xcc\x94\xd4\x8d\x86\x82\xf0\x8ew\x92\xe8\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81" "B1\x81`31\x82\xdc\x82\xc5\x82\xc5\x82\xb7\x81" "B";

// A layer outside 0..255 stands for every layer.
int SettableLayer(int32_t layer)
{
    // Examples: 7 stays 7, while 300 and -5 both become AllLayers (-1).
    return layer >= 0 && layer < LayerCount ? layer : AllLayers;
}
int QueriedLayer(int32_t layer)
{
    // Examples: 300 becomes 256, the clock past the last layer, and -5 becomes 0.
    return std::clamp(layer, 0, LastQueriedLayer);
}
bool IsRegister(int32_t n)
{
    return n >= FirstRegister && n <= LastRegister;
}

void Query(TVisualCommandCall& call, int32_t value)
{
    call.BeginQuery();
    call.AnswerInt(0, value);
}

void SetLayerVisible(TVisualCommandCall& call)
{
    const auto a = call.Ints<2>(); // layer, flag
    TAnimationBMP& animation = call.element.Animation();
    const bool on = a[1] != 0;
    if (SettableLayer(a[0]) != AllLayers) {
        animation.SetLayerEnabled(a[0], on);
        return;
    }
    // AllLayers is expanded here into one call per layer, 0..LayerCount-1.
    for (int layer = 0; layer < LayerCount; ++layer)
        animation.SetLayerEnabled(layer, on);
}

void SetLayerClock(TVisualCommandCall& call)
{
    const auto a = call.Ints<2>(); // layer, time
    TAnimationBMP& animation = call.element.Animation();
    const int layer = SettableLayer(a[0]);
    animation.SetLayerClock(layer, static_cast<float>(a[1]));
    // Setting a clock also resets the pause of the same layer, or of every layer, to 0.
    animation.SetLayerPause(layer, 0.0f);
}

void SetLayerPause(TVisualCommandCall& call)
{
    const auto a = call.Ints<2>(); // layer, time
    call.element.Animation().SetLayerPause(SettableLayer(a[0]), static_cast<float>(a[1]));
}

void QueryLayerTime(TVisualCommandCall& call, bool clock)
{
    const int layer = QueriedLayer(call.Int(1));
    const TAnimationBMP& animation = call.element.Animation();
    const float value = clock ? animation.LayerClock(layer) : animation.LayerPause(layer);
    // Rounds half away from zero: 2.5 gives 3 and -2.5 gives -3.
    Query(call, RoundHalfAway(static_cast<double>(value)));
}

// "\m": a number selects by index, a text by label; always restarts.
void StartMotion(TVisualCommandCall& call)
{
    const TReturnValue motion = call.Value(1);
    // Only a string-kind value selects by label. Every other kind selects by number.
    if (motion.Kind == TValueKind::String)
        call.element.SetMotionByLabel(motion.Text, true);
    else
        call.element.SetMotion(motion.Number, true);
}

void AnswerMotion(TVisualCommandCall& call, bool query)
{
    // "\?m" clears earlier results, while "\gm" adds its answers over them.
    if (query) call.BeginQuery();
    const int motion = call.element.CurrentMotion();
    call.AnswerInt(0, motion);
    // The motion's index goes to int 0 and its name to string 0.
    call.AnswerStr(0, call.element.Animation().MotionName(motion));
}

bool IsExternal(int32_t index)
{
    return index >= 0 && static_cast<size_t>(index) < TAnimationBMP::ExternalCount;
}

// Out-of-range indexes change nothing and answer 0.
void SetExternal(TVisualCommandCall& call)
{
    const auto a = call.Ints<2>(); // index, value
    if (IsExternal(a[0]))
        call.element.Animation().SetExternalValue(static_cast<size_t>(a[0]),
                                                  static_cast<float>(a[1]));
}

void QueryExternal(TVisualCommandCall& call)
{
    const int32_t index = call.Int(1);
    call.BeginQuery();
    // For an out-of-range index the results are cleared and no answer is set.
    if (!IsExternal(index)) return;
    const float value = call.element.Animation().ExternalValue(static_cast<size_t>(index));
    call.AnswerInt(0, RoundHalfAway(static_cast<double>(value)));
}

// "\gfk" and "\gfs": with both arguments empty every entry is reset.
void SetRegisterOrFlag(TVisualCommandCall& call, bool jump)
{
    // Blankness is read before Ints, since evaluation gives numbers that cannot show a missing
    // argument.
    const bool bothEmpty = call.Empty(1) && call.Empty(2);
    const auto a = call.Ints<2>(); // n, value
    TAnimationBMP& animation = call.element.Animation();
    if (bothEmpty) {
        // The reset covers all FlagCount entries from index 0, including entries a single set
        // cannot reach because it accepts only 1..31.
        for (size_t i = 0; i < TAnimationBMP::FlagCount; ++i) {
            if (jump)
                animation.SetJumpRegister(i, NoJumpTarget);
            else
                animation.SetFlag(i, 0);
        }
        return;
    }
    if (!IsRegister(a[0])) {
        // Any other single-entry set outside 1..31 is reported and changes nothing.
        call.Report(jump ? RegisterRange : FlagRange);
        return;
    }
    const size_t n = static_cast<size_t>(a[0]);
    if (jump)
        animation.SetJumpRegister(n, a[1] >= 0 && a[1] <= 255 ? static_cast<uint8_t>(a[1])
                                                              : NoJumpTarget);
    else
        animation.SetFlag(n, a[1] != 0 ? 1 : 0);
}

void QueryRegisterOrFlag(TVisualCommandCall& call, bool jump)
{
    const int32_t n = call.Int(1);
    call.BeginQuery();
    if (!IsRegister(n)) {
        call.Report(jump ? RegisterQueryRange : FlagQueryRange);
        return;
    }
    const TAnimationBMP& animation = call.element.Animation();
    const size_t index = static_cast<size_t>(n);
    call.AnswerInt(0, jump ? animation.JumpRegister(index) : animation.Flag(index));
}

} // namespace

bool RunLayerCommand(TVisualCommandCall& call, uint32_t code)
{
    TImageLib& e = call.element;
    switch (code) {
    case VisualCode("lv"):
        SetLayerVisible(call);
        return true;
    case VisualCode("?lv"): {
        const int32_t layer = call.Int(1);
        // Unlike "\?lsk" and "\?lst", the layer here is passed on without clamping.
        Query(call, e.Animation().LayerEnabled(layer) ? 1 : 0);
        return true;
    }
    case VisualCode("lsk"):
        SetLayerClock(call);
        return true;
    case VisualCode("?lsk"):
        QueryLayerTime(call, true);
        return true;
    case VisualCode("lst"):
        SetLayerPause(call);
        return true;
    case VisualCode("?lst"):
        QueryLayerTime(call, false);
        return true;
    case VisualCode("?tt"):
        Query(call,
              static_cast<int32_t>(std::min<uint32_t>(e.Animation().Data().length, INT32_MAX)));
        return true;
    case VisualCode("tmp"):
        // Only exactly 1 pauses; 0, 2 and any other value unpause.
        e.SetPaused(call.Int(1) == 1);
        return true;
    case VisualCode("?tmp"):
        Query(call, e.Paused() ? 1 : 0);
        return true;
    case VisualCode("m"):
        StartMotion(call);
        return true;
    case VisualCode("?m"):
        AnswerMotion(call, true);
        return true;
    case VisualCode("gm"):
        AnswerMotion(call, false);
        return true;
    case VisualCode("exv"):
        SetExternal(call);
        return true;
    case VisualCode("?exv"):
        QueryExternal(call);
        return true;
    case VisualCode("gfk"):
        SetRegisterOrFlag(call, true);
        return true;
    case VisualCode("?gfk"):
        QueryRegisterOrFlag(call, true);
        return true;
    case VisualCode("gfs"):
        SetRegisterOrFlag(call, false);
        return true;
    case VisualCode("?gfs"):
        QueryRegisterOrFlag(call, false);
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

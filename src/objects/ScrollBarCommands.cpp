/*
 * Runs the commands of a scroll bar object made of thumb, track and optional gauge images. Each
 * call wraps the context, the bar and the tokens in a TBarCall, whose TVisualCommandCall fetches
 * arguments and writes query answers. RunScrollBarCommand offers the code to four groups in order
 * (placement, value, input, sound) and stops at the first that claims it. The view and screen size
 * are used only to map a hit-test point into object space.
 */
#include "objects/ScrollBarCommands.h"

#include "graphics/ARGB8888CellDraw.h"
#include "objects/CommonVisualCommands.h"
#include "objects/CommonVisualCommandsCall.h"
#include "scene/ImageScrollBar.h"
#include "scene/RectAnimation.h"

#include <algorithm>
#include <optional>

namespace tsukimi {

namespace {

// Bars whose Z is at or above this test hit points in screen coordinates, without mapping them
// through the view.
constexpr int ScreenFixedPriority = 1000;

// One command being run. The argument helpers of the visual commands are
// reused; their element is the thumb, which no helper here changes.
struct TBarCall
{
    TBarCall(TObjectCommandContext& context, TImageScrollBar& bar, const TObjectView& view,
             int screenWidth, int screenHeight, const TCommandTokens& tokens)
        : bar(bar), call(context, bar.Thumb(), view, screenWidth, screenHeight, tokens)
    {
    }
    void Query(int32_t value)
    {
        call.BeginQuery();
        call.AnswerInt(0, value);
    }
    // An argument naming a file, through the path resolver. Empty names
    // and solid rectangles stay as they are, and so does a name the
    // resolver cannot find (the part's own load then fails).
    std::string File(size_t i)
    {
        const std::string name = call.Text(i);
        if (name.empty() || ParseRectDescription(name)) return name;
        const std::string resolved = call.context.ResolveFile(name);
        return resolved.empty() ? name : resolved;
    }
    uint32_t Mask()
    {
        // Both are evaluated even when argument 1 is empty. An empty argument gives
        // TImageScrollBar::FullMask, and any other value is taken as the mask's bits.
        const bool empty = call.Empty(1);
        const int32_t mask = call.Int(1);
        return empty ? TImageScrollBar::FullMask : static_cast<uint32_t>(mask);
    }

    TImageScrollBar& bar;
    TVisualCommandCall call;
};

void Load(TBarCall& c, bool withGauge)
{
    // File arguments are evaluated in order thumb, track, gauge, then the orientation. "\l" reads
    // the orientation from argument 3; "\l2" takes the gauge from argument 3 and the orientation
    // from 4.
    const std::string thumb = c.File(1), track = c.File(2);
    std::optional<std::string> gauge;
    if (withGauge) gauge = c.File(3);
    const int32_t orientation = c.call.Int(withGauge ? 4 : 3);
    // Without a gauge the bar receives nullopt, not an empty name.
    c.bar.Load(thumb, track, orientation,
               gauge ? std::optional<std::string_view>(*gauge) : std::nullopt);
}

void QueryFiles(TBarCall& c)
{
    c.call.BeginQuery();
    // The answers come from the bar, so "\?l" and "\?l2" both give three names, the gauge one
    // included.
    c.call.AnswerStr(0, c.bar.ThumbFile());
    c.call.AnswerStr(1, c.bar.TrackFile());
    c.call.AnswerStr(2, c.bar.GaugeFile());
}

void SetValue(TBarCall& c)
{
    const int32_t value = c.call.Int(1);
    // Argument 2 counts only when it is given and nonzero; then SetPosition receives false as its
    // second argument, otherwise true.
    const bool jump = !c.call.Empty(2) && c.call.Int(2) != 0;
    c.bar.SetPosition(value, !jump);
}

// "\ui", "\us": empty arguments keep their value.
void SetUserValues(TBarCall& c, bool strings)
{
    for (int i = 0; i < TImageScrollBar::UserCount; ++i) {
        const size_t argument = static_cast<size_t>(i) + 1;
        // Argument n sets slot n-1, so with only argument 2 given, just slot 1 changes.
        if (c.call.Empty(argument)) continue;
        const TReturnValue value = c.call.Value(argument);
        if (strings)
            c.bar.SetUserString(i, value.Text);
        else
            c.bar.SetUserInt(i, value.Number);
    }
}

void QueryUserValues(TBarCall& c, bool strings)
{
    c.call.BeginQuery();
    for (int i = 0; i < TImageScrollBar::UserCount; ++i) {
        if (strings)
            c.call.AnswerStr(i, c.bar.UserString(i));
        else
            c.call.AnswerInt(i, c.bar.UserInt(i));
    }
}

// "\sc", "\dc": a channel for all three parts.
void SetChannel(TBarCall& c, bool stream)
{
    const int32_t channel = c.call.Int(1);
    const TImageLibContext& context = c.bar.Thumb().Context();
    // The limit comes from the thumb's library context, and this one check covers all three parts.
    const int count = stream ? context.streamChannels : context.effectChannels;
    if (channel < 0 || channel >= count) {
        // An out-of-range channel is reported and no part changes; for example, with 4 stream
        // channels, channel 4 is rejected and only 0 to 3 pass.
        c.call.Report(stream ? StreamChannelRange : EffectChannelRange);
        return;
    }
    // The gauge is set too, whether or not a gauge file was loaded.
    for (TImageLib* part : {&c.bar.Thumb(), &c.bar.Track(), &c.bar.Gauge()}) {
        if (stream)
            part->SetStreamChannel(channel);
        else
            part->SetEffectChannelBase(channel);
    }
}

// "\?hit": the given point, or the pointer unless both coordinates are
// given; bars below the screen-fixed priority see it through the view.
void QueryHit(TBarCall& c)
{
    const bool given = !c.call.Empty(1) && !c.call.Empty(2);
    // Both coordinates are evaluated before BeginQuery. If only one of them is given, the pointer
    // position supplies both.
    const auto a = c.call.Ints<2>();
    c.call.BeginQuery();
    int px = a[0], py = a[1];
    if (!given) c.call.context.MousePosition(px, py);
    double x = px, y = py;
    // Below ScreenFixedPriority the point is mapped through the view into object space and then
    // truncated to integers for HitTest. At Z 1000 or more, the raw point is tested.
    if (c.bar.Z() < ScreenFixedPriority)
        ViewPointToObject(c.call.view, c.call.screenWidth, c.call.screenHeight, x, y);
    c.call.AnswerFlag(0, c.bar.HitTest(c.call.context.InputMask(), TruncateToInt(x), TruncateToInt(y)));
}

bool RunPlacement(TBarCall& c, uint32_t code)
{
    TImageScrollBar& bar = c.bar;
    switch (code) {
    case VisualCode("l"):
        Load(c, false);
        return true;
    case VisualCode("l2"):
        Load(c, true);
        return true;
    case VisualCode("?l"):
    case VisualCode("?l2"):
        QueryFiles(c);
        return true;
    case VisualCode("p"): {
        const auto a = c.call.Ints<4>();
        bar.MoveTo(a[0], a[1], a[2], a[3]);
        return true;
    }
    case VisualCode("?p"):
        c.call.BeginQuery();
        c.call.AnswerInt(0, bar.X());
        c.call.AnswerInt(1, bar.Y());
        // "\?p" answers only the bar's X, Y and Z.
        c.call.AnswerInt(2, bar.Z());
        return true;
    case VisualCode("a"): {
        const auto a = c.call.Ints<2>();
        // Alpha is clamped to 0..255, so 300 fades to 255 and -5 fades to 0; argument 2 goes to
        // FadeTo unclamped.
        bar.FadeTo(std::clamp(a[0], 0, 255), a[1]);
        return true;
    }
    case VisualCode("?a"):
        c.Query(bar.TargetAlpha());
        return true;
    case VisualCode("mm"):
        bar.SetEasing(c.call.Int(1));
        return true;
    case VisualCode("?mm"):
        c.Query(bar.EasingType());
        return true;
    case VisualCode("skp"):
        bar.Skip(c.call.Int(1));
        return true;
    default:
        return false;
    }
}

bool RunValue(TBarCall& c, uint32_t code)
{
    TImageScrollBar& bar = c.bar;
    switch (code) {
    case VisualCode("v"):
        SetValue(c);
        return true;
    case VisualCode("?v"): // a disabled bar answers 0
        c.Query(bar.Enabled() ? bar.Position() : 0);
        return true;
    case VisualCode("mv"):
        bar.SetRange(c.call.Int(1));
        return true;
    case VisualCode("?mv"):
        // Like "\?v", a disabled bar answers 0 for its range.
        c.Query(bar.Enabled() ? bar.Range() : 0);
        return true;
    case VisualCode("vt"):
        bar.SetGlideTime(c.call.Int(1));
        return true;
    case VisualCode("?vt"):
        c.Query(bar.GlideTime());
        return true;
    case VisualCode("e"):
        bar.Enable();
        return true;
    case VisualCode("d"):
        bar.Disable();
        return true;
    case VisualCode("?e"):
        c.Query(bar.Enabled() ? 1 : 0);
        return true;
    case VisualCode("i"):
        bar.Reset();
        return true;
    default:
        return false;
    }
}

bool RunInput(TBarCall& c, uint32_t code)
{
    TImageScrollBar& bar = c.bar;
    switch (code) {
    case VisualCode("in"):
        bar.SetInputMask(c.Mask());
        return true;
    case VisualCode("?in"):
        // The mask bits are answered as a signed integer, so a mask with the top bit set reads as
        // negative.
        c.Query(static_cast<int32_t>(bar.InputMask()));
        return true;
    case VisualCode("out"):
        bar.SetOutputMask(c.Mask());
        return true;
    case VisualCode("?out"):
        c.Query(static_cast<int32_t>(bar.OutputMask()));
        return true;
    case VisualCode("lk"):
        // Locking, like exclusivity below, turns on only for exactly 1; values such as 2 or -1
        // turn it off.
        bar.SetLocked(c.call.Int(1) == 1);
        return true;
    case VisualCode("?lk"):
        c.Query(bar.Locked() ? 1 : 0);
        return true;
    case VisualCode("mi"):
        bar.SetExclusive(c.call.Int(1) == 1);
        return true;
    case VisualCode("?mi"):
        c.Query(bar.Exclusive() ? 1 : 0);
        return true;
    case VisualCode("ui"):
        SetUserValues(c, false);
        return true;
    case VisualCode("?ui"):
        QueryUserValues(c, false);
        return true;
    case VisualCode("us"):
        SetUserValues(c, true);
        return true;
    case VisualCode("?us"):
        QueryUserValues(c, true);
        return true;
    case VisualCode("?hit"):
        QueryHit(c);
        return true;
    default:
        return false;
    }
}

bool RunSound(TBarCall& c, uint32_t code)
{
    TImageScrollBar& bar = c.bar;
    switch (code) {
    case VisualCode("sc"):
        SetChannel(c, true);
        return true;
    case VisualCode("?sc"):
        // "\?sc" and "\?dc" read the thumb, which a successful SetChannel sets together with the
        // other parts.
        c.Query(bar.Thumb().StreamChannel());
        return true;
    case VisualCode("dc"):
        SetChannel(c, false);
        return true;
    case VisualCode("?dc"):
        c.Query(bar.Thumb().EffectChannelBase());
        return true;
    case VisualCode("vtn"): {
        const int32_t type = c.call.Int(1);
        // The sound type goes to the thumb and the track but not the gauge, and "\?vtn" reads it
        // back from the thumb.
        bar.Thumb().SetSoundType(type);
        bar.Track().SetSoundType(type);
        return true;
    }
    case VisualCode("?vtn"):
        c.Query(bar.Thumb().SoundType());
        return true;
    default:
        return false;
    }
}

} // namespace

bool RunScrollBarCommand(TObjectCommandContext& context, TImageScrollBar& bar,
                         const TObjectView& view, int screenWidth, int screenHeight, uint32_t code,
                         const TCommandTokens& tokens)
{
    TBarCall c(context, bar, view, screenWidth, screenHeight, tokens);
    // The || chain returns false only when no group knows the code.
    return RunPlacement(c, code) || RunValue(c, code) || RunInput(c, code) || RunSound(c, code);
}

} // namespace tsukimi

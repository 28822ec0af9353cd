// How the element looks and sounds: alpha and tone fades, blend and filter
// modes, anchors, output mask and reveal rectangle, visibility, and the
// sound settings handed to the animation.
#include "objects/CommonVisualCommands.h"
#include "objects/CommonVisualCommandsCall.h"
#include "scene/ImageLib.h"

#include <algorithm>

namespace tsukimi {

namespace {

// The mask "\out" uses when its argument is empty.
constexpr uint32_t FullMask = 255;
int ClampAlpha(int32_t alpha)
{
    // 300 becomes 255 and -5 becomes 0.
    return std::clamp(alpha, 0, 255);
}
int64_t ToneArgument(int32_t colour)
{
    // Keeps the low 24 bits of the argument's unsigned bits, so 0x12345678 gives 0x345678. The
    // result is never negative, so it cannot be mistaken for the -1 passed when a colour is kept.
    return static_cast<uint32_t>(colour) & 0xFFFFFFu;
}

// "\col": empty arguments keep alpha or a colour.
void FadeColours(TVisualCommandCall& call)
{
    std::array<bool, 3> given{};
    std::array<int32_t, 4> values{};
    // Arguments 1 to 3 (alpha, tone, second tone) may each be left empty. Argument 4, the time, is
    // read even when empty.
    for (size_t i = 0; i < 4; ++i) {
        if (i < 3) given[i] = !call.Empty(i + 1);
        values[i] = call.Int(i + 1);
    }
    // StartFade takes the time third and the second tone last, so values[3] and values[2] trade
    // places relative to the script order.
    call.element.StartFade(given[0] ? ClampAlpha(values[0]) : -1,
                           given[1] ? ToneArgument(values[1]) : -1, values[3],
                           given[2] ? ToneArgument(values[2]) : -1);
}

uint32_t MaskArgument(TVisualCommandCall& call)
{
    const bool empty = call.Empty(1);
    const int32_t mask = call.Int(1);
    // An argument of -1 gives 0xFFFFFFFF.
    return empty ? FullMask : static_cast<uint32_t>(mask);
}

// "\sc", "\dc": a channel of the element's stream or effect bank.
void SetChannel(TVisualCommandCall& call, bool stream)
{
    const int32_t channel = call.Int(1);
    TImageLib& e = call.element;
    const int count = stream ? e.Context().streamChannels : e.Context().effectChannels;
    // With 4 stream channels, 0 to 3 are set, while 4 reports the range message and leaves the
    // channel as it was.
    if (channel < 0 || channel >= count) {
        call.Report(stream ? StreamChannelRange : EffectChannelRange);
        return;
    }
    if (stream)
        e.SetStreamChannel(channel);
    else
        e.SetEffectChannelBase(channel);
}

void Query(TVisualCommandCall& call, int32_t value)
{
    // BeginQuery comes before the answer; the get commands ("\ge") skip it.
    call.BeginQuery();
    call.AnswerInt(0, value);
}

// Returns false for codes outside this group, so RunLookCommand can try the next one.
bool RunFadeOrDrawing(TVisualCommandCall& call, uint32_t code)
{
    TImageLib& e = call.element;
    switch (code) {
    case VisualCode("a"): {
        const auto a = call.Ints<2>(); // alpha, time
        // Only alpha fades; both tones are passed as -1.
        e.StartFade(ClampAlpha(a[0]), -1, a[1], -1);
        return true;
    }
    case VisualCode("?a"):
        Query(call, e.TargetAlpha());
        return true;
    case VisualCode("col"):
        FadeColours(call);
        return true;
    case VisualCode("?col"):
        // Answers in the argument order of "\col": alpha, tone, second tone, time.
        call.BeginQuery();
        call.AnswerInt(0, e.TargetAlpha());
        call.AnswerInt(1, static_cast<int32_t>(e.TargetToneColor()));
        call.AnswerInt(2, static_cast<int32_t>(e.TargetToneColor2()));
        call.AnswerInt(3, e.FadeDuration());
        return true;
    case VisualCode("bm"):
        e.SetBlendMode(call.Int(1));
        return true;
    case VisualCode("?bm"):
        Query(call, e.BlendMode());
        return true;
    case VisualCode("tf"):
        e.SetFilterMode(call.Int(1));
        return true;
    case VisualCode("?tf"):
        Query(call, e.FilterMode());
        return true;
    case VisualCode("alg"): {
        const auto a = call.Ints<2>();
        e.SetAnchor(a[0], a[1]);
        return true;
    }
    case VisualCode("?alg"):
        call.BeginQuery();
        call.AnswerInt(0, e.AnchorX());
        call.AnswerInt(1, e.AnchorY());
        return true;
    case VisualCode("alr"):
        // Any nonzero argument turns the setting on.
        e.SetRoundHalf(call.Int(1) != 0);
        return true;
    case VisualCode("?alr"):
        Query(call, e.RoundHalf() ? 1 : 0);
        return true;
    case VisualCode("out"):
        e.SetDrawMask(MaskArgument(call));
        return true;
    case VisualCode("?out"):
        Query(call, static_cast<int32_t>(e.DrawMask()));
        return true;
    case VisualCode("ds"): {
        const auto a = call.Ints<4>();
        // The four arguments become the rectangle in the order given.
        e.SetRevealRect({a[0], a[1], a[2], a[3]});
        return true;
    }
    default:
        return false;
    }
}

bool RunVisibility(TVisualCommandCall& call, uint32_t code)
{
    TImageLib& e = call.element;
    switch (code) {
    case VisualCode("d"):
        // Nonzero calls Hide, zero calls Disable.
        if (call.Int(1) != 0)
            e.Hide();
        else
            e.Disable();
        return true;
    case VisualCode("e"):
        // Nonzero calls Show, zero calls Enable.
        if (call.Int(1) != 0)
            e.Show();
        else
            e.Enable();
        return true;
    case VisualCode("?e"):
        Query(call, e.Enabled() ? 1 : 0);
        return true;
    case VisualCode("ge"): // a get command: older results stay
        call.AnswerInt(0, e.Enabled() ? 1 : 0);
        // Answers both 1 or 0 and the matching text in result 0.
        call.AnswerStr(0, e.Enabled() ? "Enable" : "Disable");
        return true;
    case VisualCode("i"):
        e.Reset();
        return true;
    default:
        return false;
    }
}

bool RunSoundLink(TVisualCommandCall& call, uint32_t code)
{
    TImageLib& e = call.element;
    switch (code) {
    case VisualCode("sc"):
        SetChannel(call, true);
        return true;
    case VisualCode("?sc"):
        Query(call, e.StreamChannel());
        return true;
    case VisualCode("dc"):
        SetChannel(call, false);
        return true;
    case VisualCode("?dc"):
        Query(call, e.EffectChannelBase());
        return true;
    case VisualCode("v"):
        e.SetSoundVolume(call.Int(1));
        return true;
    case VisualCode("?v"):
        Query(call, e.SoundVolume());
        return true;
    case VisualCode("vtn"):
        e.SetSoundType(call.Int(1));
        return true;
    case VisualCode("?vtn"):
        Query(call, e.SoundType());
        return true;
    case VisualCode("wim"):
        e.SetLipSyncGain(call.Int(1));
        return true;
    case VisualCode("?wim"):
        Query(call, e.LipSyncGain());
        return true;
    case VisualCode("ost"): {
        const auto a = call.Ints<3>(); // flag, start, loop
        // Only a flag of exactly 1 turns sync on; 2 turns it off.
        e.SetSoundSync(a[0] == 1, a[1], a[2]);
        return true;
    }
    case VisualCode("?ost"):
        call.BeginQuery();
        call.AnswerFlag(0, e.SoundSync());
        call.AnswerInt(1, e.SoundSyncStart());
        call.AnswerInt(2, e.SoundSyncLoop());
        return true;
    default:
        return false;
    }
}

} // namespace

bool RunLookCommand(TVisualCommandCall& call, uint32_t code)
{
    // Stops at the first group that handles the code; false when none does.
    return RunFadeOrDrawing(call, code) || RunVisibility(call, code) || RunSoundLink(call, code);
}

} // namespace tsukimi

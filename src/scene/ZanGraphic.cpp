/*
 * Runs full-screen transitions on a draw list, over a captured copy of the screen. Freeze renders
 * the scene into captured_. FadeIn, FadeOut and ColourFade start a timed transition, which is
 * either a fade of the capture, an alpha wipe shaped by a rule image, a colour fill, or a child
 * image element playing a ".b" animation. Each frame, RecordTransition adds the matching command
 * before the draw list renders, and UpdateTransition advances the elapsed time until Finish
 * switches to None or Frozen. fresh_ marks a change of state and is cleared by TakeFresh.
 */
#include "scene/ZanGraphic.h"

#include "data/GameData.h"
#include "data/TextHelpers.h"
#include "graphics/ARGB8888Manager.h"
#include "scene/AnimationBMP.h"

#include <algorithm>

namespace tsukimi {
namespace {

constexpr uint32_t OpaqueBlack = 0xFF000000u;

bool IsAnimationFile(std::string_view file)
{
    const std::string lower = LowerText(file, LowerMode::Ascii);
    // Any name ending in ".b", in any case, is an animation.
    return lower.size() >= 2 && lower.compare(lower.size() - 2, 2, ".b") == 0;
}

// Every channel, alpha included: (start * (255 - p) + target * p) / 255.
uint32_t MixColour(uint32_t start, uint32_t target, int p)
{
    // E.g. p 0 gives start, p 255 gives target, and channels 0 and 255 at p 128 give 128.
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = start >> shift & 0xFF, b = target >> shift & 0xFF;
        out |= ((a * static_cast<uint32_t>(255 - p) + b * static_cast<uint32_t>(p)) / 255) << shift;
    }
    return out;
}

TImageLibContext ElementContext(TImageLibContext context)
{
    // The element restores itself from its own block: nothing to defer.
    context.loadingSave = nullptr;
    return context;
}

} // namespace

TZanGraphic::TZanGraphic(TImageLibContext context, int width, int height)
    : context_(std::move(context)), element_(std::make_unique<TImageLib>(ElementContext(context_)))
{
    SetScreenSize(width, height);
    Reset();
}

TZanGraphic::~TZanGraphic() = default;

void TZanGraphic::SetScreenSize(int width, int height)
{
    // When SetSize fails, the capture is left as it was.
    if (width == draw_.Width() && height == draw_.Height()) return;
    if (!draw_.SetSize(width, height)) return;
    ResetCaptured();
}

void TZanGraphic::ResetCaptured()
{
    // The buffer is reallocated only when its size differs or it has none; it is then always
    // refilled with opaque black.
    if (captured_.Width() != draw_.Width() || captured_.Height() != draw_.Height() || !captured_.Buffer())
        captured_.SetSize(draw_.Width(), draw_.Height());
    captured_.FillRect(0, 0, OpaqueBlack, captured_.Height(), captured_.Width());
    captured_.Touch();
}

int TZanGraphic::Progress() const
{
    // Scales elapsed time to 0..255; e.g. 250 of 1000 ms gives 63, and a duration under 1 gives 0.
    if (duration_ < 1) return 0;
    return static_cast<int>(std::clamp<int64_t>(int64_t{elapsed_} * 255 / duration_, 0, 255));
}

// --- The frame.

void TZanGraphic::RecordTransition()
{
    const int w = Width(), h = Height();
    const int p = Progress();
    switch (Type()) {
    case TScreenTransition::Frozen:
        draw_.AddImageRect(&captured_, 0, 1, 2, 0xFFFFFF, 0, 255, priority_, 0, 0, w, h, 0, 0);
        break;
    case TScreenTransition::FadeIn:
    case TScreenTransition::FadeOut:
        // FadeIn lowers the capture's opacity from 255 to 0, revealing the scene; FadeOut raises
        // it.
        draw_.AddImageRect(&captured_, 0, 1, 3, 0xFFFFFF, 0, Type() == TScreenTransition::FadeIn ? 255 - p : p,
                           priority_, 0, 0, w, h, 0, 0);
        break;
    case TScreenTransition::RuleIn:
    case TScreenTransition::RuleOut:
        draw_.AddAlphaWipe(&captured_, Type() == TScreenTransition::RuleIn ? 255 - p : p, softness_, 3, 0xFFFFFF, 0,
                           priority_, 0, 0, w, h, 0, 0);
        break;
    case TScreenTransition::ColourFade:
        // A kind above 6 draws nothing.
        if (kind_ <= 6)
            draw_.AddFillColour(MixColour(start_, target_, p), 3 + kind_, priority_, 0, 0, static_cast<float>(w),
                                static_cast<float>(h));
        break;
    case TScreenTransition::Animation:
        element_->Draw(draw_, 0xFFFFFFFFu, 0, 1, 1, 0, 0);
        break;
    default:
        break;
    }
}

void TZanGraphic::DrawFrame(const TFrameDrawParams& params)
{
    if (draw_.Width() <= 0) return;
    // OverlayOnly skips both the afterimage and the transition command, and only renders.
    if (!OverlayOnly()) {
        if (afterimage_) draw_.StartAfterimage();
        RecordTransition();
    }
    TCellRenderParams render;
    render.background = background_;
    // The first frame after a change is drawn without half-line mode.
    render.halfLine = fresh_ ? false : params.halfLine;
    render.centreX = params.centreX;
    render.centreY = params.centreY;
    render.priorityLimit = params.priorityLimit;
    render.filterOverride = filterOverride_;
    render.scaleX = params.scaleX;
    render.scaleY = params.scaleY;
    render.offsetX = params.offsetX;
    render.offsetY = params.offsetY;
    draw_.Render(render);
}

void TZanGraphic::Finish(TScreenTransition next)
{
    // A wipe that ended on the captured image leaves it frozen whole.
    if (next == TScreenTransition::Frozen && Type() == TScreenTransition::RuleOut)
        captured_.SetAlphaRect(0, 0, 255, captured_.Height(), captured_.Width());
    type_ = static_cast<uint8_t>(next);
    draw_.InvalidateAll();
    fresh_ = true;
}

void TZanGraphic::UpdateTransition(uint32_t elapsedMs)
{
    const TScreenTransition type = Type();
    // Skipping jumps every running transition except a frozen one to its end.
    if (skipTransitions_ && type != TScreenTransition::None && type != TScreenTransition::Frozen) elapsed_ = std::max(elapsed_, duration_);
    if (elapsed_ < duration_)
        elapsed_ = static_cast<int32_t>(std::min<int64_t>(int64_t{elapsed_} + elapsedMs, duration_));
    const bool ended = elapsed_ >= duration_;
    switch (type_) {
    case 2:
    case 4:
    case 6:
        if (ended) Finish(TScreenTransition::None);
        break;
    case 3:
    case 5:
    case 7:
        if (ended) Finish(TScreenTransition::Frozen);
        break;
    case 8:
        // This case ends only when the target colour's alpha byte is 0; otherwise it stays after
        // its time runs out.
        if (ended && (target_ >> 24) == 0) Finish(TScreenTransition::None);
        break;
    case 9: {
        const uint32_t length = element_->Animation().Data().length;
        // The speed is the animation length over the duration, as a percent; e.g. length 2000 and
        // duration 1000 give 200. An unknown length or a non-positive duration gives 100.
        const double speed = length == 0 || duration_ <= 0 ? 1.0 : static_cast<double>(length) / duration_;
        element_->SetSpeed(static_cast<int>(std::clamp(speed * 100 + 0.5, 1.0, 1e9)));
        element_->Update(&draw_, elapsedMs);
        // This case ends when the animation finishes or transitions are skipped, not when the time
        // runs out.
        if (skipTransitions_ || element_->Animation().IsFinished()) Finish(TScreenTransition::None);
        break;
    }
    default:
        break;
    }
}

bool TZanGraphic::TakeFresh()
{
    const bool fresh = fresh_;
    fresh_ = false;
    return fresh;
}

// --- Transitions.

void TZanGraphic::Start(TScreenTransition type, int duration, int priority)
{
    // Resets the elapsed time and marks the screen fresh, so the next frame redraws everything.
    type_ = static_cast<uint8_t>(type);
    duration_ = duration;
    elapsed_ = 0;
    priority_ = priority;
    fresh_ = true;
    draw_.InvalidateAll();
}

void TZanGraphic::Freeze(int priority)
{
    if (OverlayOnly() || Type() == TScreenTransition::Frozen || draw_.Width() <= 0) return;
    if (recordScene_) recordScene_(draw_);
    TFrameDrawParams frame;
    // A priority of 60000 or more captures up to 90000.
    frame.priorityLimit = priority < 60000 ? priority : 90000;
    fresh_ = true; // drawn without half-line mode
    DrawFrame(frame);
    draw_.Target().CopyTo(captured_, 0, 0, 0, 0, Width(), Height(), 0xFF000000u);
    captured_.Touch();
    // Set after Start, so a later ColourFade begins from opaque black.
    Start(TScreenTransition::Frozen, 0, priority);
    target_ = OpaqueBlack;
    kind_ = 0;
}

void TZanGraphic::FadeIn(int duration, int priority, int softness, std::string_view file)
{
    // Softness outside 0..7 falls back to DefaultSoftness.
    softness_ = softness >= 0 && softness <= 7 ? softness : DefaultSoftness;
    if (file.empty()) {
        Start(TScreenTransition::FadeIn, duration, priority);
    } else if (IsAnimationFile(file)) {
        Start(TScreenTransition::Animation, duration, priority);
        StartAnimation(file);
    } else {
        Start(TScreenTransition::RuleIn, duration, priority);
        LoadRule(file);
    }
}

void TZanGraphic::FadeOut(int duration, int priority, int softness, std::string_view file)
{
    // A FadeOut naming an animation file changes nothing.
    if (IsAnimationFile(file)) return;
    softness_ = softness >= 0 && softness <= 7 ? softness : DefaultSoftness;
    if (file.empty()) {
        Start(TScreenTransition::FadeOut, duration, priority);
    } else {
        Start(TScreenTransition::RuleOut, duration, priority);
        LoadRule(file);
    }
}

void TZanGraphic::ColourFade(int duration, int priority, int kind, uint32_t colour)
{
    // Each colour fade starts from the previous target, so successive fades chain.
    start_ = target_;
    target_ = colour;
    kind_ = static_cast<uint8_t>(kind);
    Start(TScreenTransition::ColourFade, duration, priority);
}

void TZanGraphic::LoadRule(std::string_view file)
{
    // The name is kept to at most 127 bytes.
    rule_ = std::string(file.substr(0, 127));
    if (!context_.data) return;
    // A missing or undecodable rule leaves the alpha as it is.
    std::shared_ptr<TARGB8888> rule;
    // Goes through the image manager when there is one; otherwise the image is decoded directly,
    // and a failed or throwing decode leaves no rule.
    if (context_.images) {
        rule = context_.images->LoadImage(*context_.data, rule_);
    } else if (auto stream = context_.data->LoadData(rule_)) {
        rule = std::make_shared<TARGB8888>();
        try {
            if (!rule->LoadFromStream(*stream, rule_)) rule.reset();
        } catch (const std::exception&) {
            rule.reset();
        }
    }
    if (!rule) return;
    // Only the rule's alpha is taken into the capture.
    captured_.CopyAlphaFrom(*rule);
    captured_.Touch();
    if (context_.images) context_.images->Release(rule);
}

void TZanGraphic::GiveElementTheCapture()
{
    auto& entries = element_->Animation().Images().entries;
    // The element's first image slot gets its own copy of the capture, so the animation can show
    // the frozen screen.
    if (entries.empty() || !entries[0]) return;
    auto copy = std::make_shared<TARGB8888>();
    copy->Assign(captured_);
    entries[0]->SetImage(std::move(copy), nullptr);
}

void TZanGraphic::StartAnimation(std::string_view file)
{
    element_->Reset();
    // Load must come before GiveElementTheCapture, because the image slots are read from what was
    // loaded.
    element_->Load(file);
    element_->SetX(0);
    element_->SetY(0);
    element_->SetZ(priority_);
    element_->SetZoomX(TImageLib::ZoomUnit);
    element_->SetZoomY(TImageLib::ZoomUnit);
    GiveElementTheCapture();
    element_->SetStreamChannel(streamChannel_);
    element_->SetEffectChannelBase(effectBase_);
    // Narrowed into the ranges the element's setters take.
    element_->SetSoundVolume(static_cast<int>(std::min<uint32_t>(volume_, 0x7FFFFFFF)));
    element_->SetSoundType(static_cast<int>(std::min<uint32_t>(soundType_, 255)));
    element_->Show();
}

void TZanGraphic::ResetScreen()
{
    type_ = 0;
    priority_ = DefaultPriority;
    duration_ = elapsed_ = 0;
    target_ = 0;
    kind_ = 0;
    afterimage_ = false;
    fresh_ = true;
    ResetCaptured();
    draw_.InvalidateAll();
}

void TZanGraphic::Reset()
{
    background_ = OpaqueBlack;
    rule_.clear();
    start_ = 0;
    // The channel defaults come from the element itself.
    effectBase_ = static_cast<uint8_t>(element_->DefaultEffectChannelBase());
    streamChannel_ = static_cast<uint8_t>(element_->DefaultStreamChannel());
    softness_ = DefaultSoftness;
    volume_ = 255;
    soundType_ = 2;
    // ResetScreen runs before draw_.Reset and element_->Reset.
    ResetScreen();
    draw_.Reset();
    element_->Reset();
}

} // namespace tsukimi

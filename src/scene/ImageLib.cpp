// TImageLib: construction and reset, drawing a frame, visibility and the
// plain settings. Motions, hit tests, sound sync and loading have files of
// their own (ImageLibMotion, ImageLibHitTest, ImageLibSoundSync, ImageLibLoad).
#include "scene/ImageLib.h"

#include "graphics/ARGB8888CellDraw.h"
#include "scene/AnimationDraw.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tsukimi {
namespace {

const std::string EmptyText;

// Accepts the text only when from_chars reads every character without error, so "12" gives 12,
// while "12a", "" or a value outside int fail; Restore uses this to tell a stored motion number
// from a motion label.
bool ParseInteger(std::string_view text, int& value)
{
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

} // namespace

// animation_ is built from context_.animation after the move, which works because context_ is
// declared before animation_; ResetState then sets every default and builds the first transform.
TImageLib::TImageLib(TImageLibContext context)
    : context_(std::move(context)), animation_(std::make_unique<TAnimationBMP>(context_.animation))
{
    ResetState();
}

TImageLib::~TImageLib() = default;

// Counts bytes, not characters: a 70-byte user string with capacity 63 keeps its first 63 bytes,
// and text at or under the capacity is kept whole.
std::string TImageLib::ClampText(std::string_view text, size_t capacity)
{
    return std::string(text.substr(0, std::min(text.size(), capacity)));
}

// Files go first (animation reset, event motions set to -1), then the slot names and streams, and
// ResetState last, so its animation settings and transform are applied to the emptied animation.
void TImageLib::Reset()
{
    ReleaseFiles();
    ClearSlots();
    ResetState();
}

void TImageLib::ResetState()
{
    // These are the same defaults as the member initialisers, except the two channels, which come
    // from DefaultStreamChannel and DefaultEffectChannelBase.
    drawn_ = enabled_ = false;
    storedEnabled_ = false;
    storedMotion_.clear();
    x_ = y_ = z_ = depth_ = TEased{};
    zoomX_.Set(ZoomUnit);
    zoomY_.Set(ZoomUnit);
    motionRemaining_ = motionDuration_ = 0;
    easingType_ = 1;
    easingParameter_ = 100;
    alpha_ = fadeStartAlpha_ = fadeTargetAlpha_ = 255;
    tone_.Set(0xFFFFFF);
    tone2_.Set(0);
    fadeRemaining_ = fadeDuration_ = 0;
    anchorX_ = anchorY_ = 0;
    roundHalf_ = true;
    inputMask_ = drawMask_ = 255;
    exclusiveMouse_ = false;
    navigation_ = {};
    tabNumber_ = 0;
    lastMouse_ = {-10000, -10000};
    tracking_ = pressed_ = false;
    lastButtons_ = 0;
    extraHit_ = reveal_ = TImageRect{};
    blendMode_ = filterMode_ = 0;
    speed_ = 100;
    paused_ = false;
    soundSync_ = false;
    syncStart_ = syncLoop_ = 0;
    lipSyncGain_ = 100;
    streamChannel_ = DefaultStreamChannel();
    effectBase_ = DefaultEffectChannelBase();
    soundVolume_ = 256;
    soundType_ = 2;
    userInts_.fill(0);
    for (auto& text : userStrings_)
        text.clear();
    for (auto& text : slotOptions_)
        text.clear();
    for (auto& text : defaultOptions_)
        text.clear();
    lastNotified_ = 0;
    ApplyAnimationSettings();
    RebuildTransform();
}

void TImageLib::ReleaseFiles()
{
    animation_->Reset();
    for (auto& name : files_)
        name.clear();
    for (auto& kept : fileStreams_)
        kept.reset();
    // Every event counts as missing until a load looks the labels up again, so EventMotion returns
    // -1 and Enable and Disable play no motion.
    events_.fill(-1);
    ApplyAnimationSettings();
}

void TImageLib::ClearSlots()
{
    for (auto& kept : slotStreams_)
        kept.reset();
    for (auto& name : slotImages_)
        name.clear();
    for (auto& name : slotSounds_)
        name.clear();
}

void TImageLib::Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs)
{
    // The subtraction is done in 64 bits and floored at zero, so a large elapsedMs cannot wrap;
    // with 30 ms remaining and 50 ms elapsed the result is 0 and RecomputeMotion places the values
    // at their targets.
    motionRemaining_ =
        static_cast<int>(std::max<int64_t>(0, int64_t{motionRemaining_} - elapsedMs));
    RecomputeMotion();
    StepFade(elapsedMs);
    // Motion and fade keep advancing while hidden; only the transform, the animation step, the hit
    // areas and the motion-change notice need the element drawn.
    if (!drawn_) return;
    RebuildTransform();
    AdvanceAnimation(elapsedMs);
    TAnimationDrawParams params;
    params.matrix = transform_;
    params.priority = z_.current;
    // Hit areas use the element transform alone, without the view transform Draw adds, at priority
    // z; the extra hit rectangle is added only when it has non-zero width and height.
    RecordHitAreas(*animation_, params, drawContext, this);
    if (extraHit_.IsSet())
        AddHitRectangle(*animation_, transform_, extraHit_.x1, extraHit_.y1, extraHit_.x2,
                        extraHit_.y2, z_.current, this);
    const int motion = animation_->CurrentMotion();
    // The callback fires once per change of the animation's motion, not every update, and
    // lastNotified_ is set before the call.
    if (motion != lastNotified_) {
        lastNotified_ = motion;
        if (motionChanged_) motionChanged_(motion);
    }
}

void TImageLib::RebuildTransform()
{
    const TTransformKey key{animation_->Data().width,
                            animation_->Data().height,
                            anchorX_,
                            anchorY_,
                            roundHalf_,
                            zoomX_.current,
                            zoomY_.current,
                            x_.current,
                            y_.current,
                            depth_.current};
    // The matrix is rebuilt only when one of the key's inputs changed; the key starts with anchors
    // of -1, which ResetState never sets, so the first call always builds it.
    if (key == transformKey_) return;
    transformKey_ = key;
    const double width = key.width, height = key.height;
    // Anchor 1 takes half the size, anchor 2 the whole size, any other value 0; with roundHalf_
    // the half is truncated, so width 101 gives 50 instead of 50.5.
    const auto offset = [this](int anchor, double size) {
        if (anchor == 1)
            return roundHalf_ ? static_cast<double>(static_cast<int64_t>(size) / 2) : size / 2;
        return anchor == 2 ? size : 0.0;
    };
    const double ax = offset(anchorX_, width), ay = offset(anchorY_, height);
    // The factors are the anchor shift, the zoom as a fraction of ZoomUnit (4000 gives 2.0, 1000
    // gives 0.5) and the position with depth negated into z.
    transform_ =
        TMatrix4::Translate(-ax, -ay) *
        TMatrix4::Scale(zoomX_.current / double{ZoomUnit}, zoomY_.current / double{ZoomUnit}) *
        TMatrix4::Translate(x_.current, y_.current, -static_cast<double>(depth_.current));
}

TMatrix4 TImageLib::ViewTransform(const TARGB8888CellDraw& draw, float zoomX, float zoomY,
                                  float negViewY, float negViewX)
{
    // The zoom pivots on the screen centre: on a 640 by 480 draw, halfW is 320 and halfH 240, and
    // the negated view offset is added before scaling.
    const double halfW = draw.Width() / 2.0, halfH = draw.Height() / 2.0;
    return TMatrix4::Translate(-halfW + negViewX, -halfH + negViewY) *
           TMatrix4::Scale(zoomX, zoomY) * TMatrix4::Translate(halfW, halfH);
}

void TImageLib::Draw(TARGB8888CellDraw& drawContext, uint32_t drawMask, float viewAngle,
                     float viewZoomX, float viewZoomY, float negViewY, float negViewX)
{
    (void)viewAngle; // the view angle is not part of an element's placement
    // Nothing is drawn when the masks share no bit, when hidden, or at alpha 0; a set reveal
    // rectangle must also allow drawing.
    if ((drawMask & drawMask_) == 0 || !drawn_ || alpha_ == 0) return;
    if (reveal_.IsSet() && !RevealAllows()) return;
    // Rebuilt again because setters may have changed position, zoom or anchor since the last
    // Update.
    RebuildTransform();
    TAnimationDrawParams params;
    params.matrix =
        transform_ * ViewTransform(drawContext, viewZoomX, viewZoomY, negViewY, negViewX);
    params.filter = filterMode_;
    params.blendType = blendMode_;
    params.addColor = tone2_.current;
    params.mulColor = tone_.current;
    params.opacity = alpha_;
    params.priority = z_.current;
    DrawAnimation(*animation_, drawContext, params);
}

void TImageLib::SetShown(bool drawn, bool enabled)
{
    drawn_ = drawn;
    enabled_ = enabled;
}

void TImageLib::Show()
{
    // While a save is being restored only the wanted state is kept; Restore applies it later
    // through SetShown.
    if (LoadingSave()) {
        storedEnabled_ = true;
        return;
    }
    SetShown(true, true);
}

void TImageLib::Hide()
{
    if (LoadingSave()) {
        storedEnabled_ = false;
        return;
    }
    SetShown(false, false);
}

void TImageLib::Enable()
{
    if (LoadingSave()) {
        storedEnabled_ = true;
        return;
    }
    SetShown(true, true);
    const int motion = EventMotion(TImageEvent::Enable);
    // The "*Enable" motion is forced, so it restarts even when it is already the current motion.
    if (motion >= 0) SetMotion(motion, true);
}

void TImageLib::Disable()
{
    if (LoadingSave()) {
        storedEnabled_ = false;
        return;
    }
    const int motion = EventMotion(TImageEvent::Disable);
    // With a "*Disable" motion on a shown, enabled element, the element stays drawn while that
    // motion plays and only input is switched off; otherwise it is hidden at once.
    if (enabled_ && drawn_ && motion >= 0) {
        SetMotion(motion, true);
        enabled_ = false;
        return;
    }
    SetShown(false, false);
}

void TImageLib::StoreState()
{
    storedEnabled_ = enabled_;
    const int motion = animation_->CurrentMotion();
    // A motion without a name is kept as its number in text, e.g. "5", which Restore turns back
    // into a number.
    storedMotion_ = animation_->MotionName(motion);
    if (storedMotion_.empty()) storedMotion_ = std::to_string(motion);
}

void TImageLib::Restore()
{
    // Files are reloaded before the motion is chosen, since loading replaces the animation; kept
    // run-time streams are preferred over the game data.
    if (!files_[0].empty()) LoadNow(files_, true, true);
    ReloadSlots(true);
    SetShown(storedEnabled_, storedEnabled_);
    int number = 0;
    if (ParseInteger(storedMotion_, number))
        SetMotion(number, true);
    else
        SetMotionByLabel(storedMotion_, true);
}

void TImageLib::SetAnchor(int horizontal, int vertical)
{
    // Values outside 0..2 fall back to 0: SetAnchor(3, 1) gives anchorX_ 0 and anchorY_ 1.
    anchorX_ = horizontal >= 0 && horizontal <= 2 ? horizontal : 0;
    anchorY_ = vertical >= 0 && vertical <= 2 ? vertical : 0;
}

int TImageLib::UserInt(int index) const
{
    return index >= 0 && index < UserCount ? userInts_[static_cast<size_t>(index)] : 0;
}

void TImageLib::SetUserInt(int index, int value)
{
    if (index >= 0 && index < UserCount) userInts_[static_cast<size_t>(index)] = value;
}

const std::string& TImageLib::UserString(int index) const
{
    // Out-of-range indexes get the shared empty string, so the returned reference stays valid
    // after the call.
    return index >= 0 && index < UserCount ? userStrings_[static_cast<size_t>(index)] : EmptyText;
}

void TImageLib::SetUserString(int index, std::string_view text)
{
    if (index >= 0 && index < UserCount)
        userStrings_[static_cast<size_t>(index)] = ClampText(text, UserStringCapacity);
}

const std::string& TImageLib::FileName(int index) const
{
    return index >= 0 && index < FileCount ? files_[static_cast<size_t>(index)] : EmptyText;
}

const TMemoryStream* TImageLib::RuntimeStream(int file) const
{
    if (file < 0 || file >= FileCount) return nullptr;
    const auto& kept = fileStreams_[static_cast<size_t>(file)];
    // Null both for a file index outside 0..7 and for a file that keeps no run-time stream.
    return kept ? &kept->data : nullptr;
}

const TMemoryStream* TImageLib::SlotStream(int slot) const
{
    if (slot < 0 || slot >= SlotCount) return nullptr;
    const auto& kept = slotStreams_[static_cast<size_t>(slot)];
    return kept ? &kept->data : nullptr;
}

const std::string& TImageLib::SlotImageName(int slot) const
{
    return slot >= 0 && slot < SlotCount ? slotImages_[static_cast<size_t>(slot)] : EmptyText;
}

const std::string& TImageLib::SlotSoundName(int slot) const
{
    return slot >= 0 && slot < SlotCount ? slotSounds_[static_cast<size_t>(slot)] : EmptyText;
}

const std::string& TImageLib::SlotOption(int slot) const
{
    return slot >= 0 && slot < SlotCount ? slotOptions_[static_cast<size_t>(slot)] : EmptyText;
}

const std::string& TImageLib::DefaultOption(int index) const
{
    return index >= 0 && index < DefaultOptionCount ? defaultOptions_[static_cast<size_t>(index)]
                                                    : EmptyText;
}

void TImageLib::SetDefaultOption(int index, std::string_view text)
{
    if (index < 0 || index >= DefaultOptionCount) return;
    // Unlike user strings, options are stored unclamped, and the change reaches the images at once
    // through ApplySlotOptions.
    defaultOptions_[static_cast<size_t>(index)] = std::string(text);
    ApplySlotOptions();
}

void TImageLib::SetSlotOption(int slot, std::string_view text)
{
    if (slot < 0 || slot >= SlotCount) return;
    slotOptions_[static_cast<size_t>(slot)] = std::string(text);
    ApplySlotOptions();
}

void TImageLib::ApplySlotOptions()
{
    auto& entries = animation_->Images().entries;
    const size_t count = std::min<size_t>(entries.size(), SlotCount);
    for (size_t i = 0; i < count; ++i) {
        if (!entries[i]) continue;
        const std::string& own = slotOptions_[i];
        // A slot's own option wins; an empty one falls back to the default option for entries
        // 0..15 and to empty text above, so clearing a slot option restores its default. Null
        // image entries are skipped.
        const std::string& text =
            !own.empty() ? own : (i < DefaultOptionCount ? defaultOptions_[i] : EmptyText);
        entries[i]->SetEffect(text);
    }
}

} // namespace tsukimi

/*
 * Drives a slider built from three lock images. The bar's own timed motion and fade ease x, y, z
 * and alpha. Layout sets the track at the bar position, slides the thumb along the axis by the
 * glide fraction, and sets the paused gauge's clock to that same fraction. Each frame, UpdateBar
 * counts down the motion, fade and glide clocks, recomputes the values, lays out, and only then
 * updates the parts. MouseMove turns a press on the track into drags that set the value. Masks and
 * the lock are stored on the bar and pushed to every part; SetUpParts pushes them again after a
 * reset or load.
 */
#include "scene/ImageScrollBar.h"

#include "data/MTRandom.h"
#include "scene/ImageMotion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tsukimi {

namespace {

constexpr int Linear = 1;
constexpr int Shaking = 6;
constexpr int ShakeRange = 40;
constexpr int ShakeCentre = 20;
// The glide is an ease-out with parameter 2.0 (exponent 3.8).
constexpr int EaseOut = 3;
constexpr double GlideParameter = 2.0;
constexpr int ThumbRise = 10, GaugeRise = 5;
// Used to put the track's zoom back to full on every layout.
constexpr int FullZoom = TImageLib::ZoomUnit;

int Saturate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

// Works in 64 bits and floors at zero, so a long frame cannot wrap. Example: 30 ms remaining with
// 50 elapsed gives 0.
int Lowered(int remaining, uint32_t elapsed)
{
    return static_cast<int>(std::max<int64_t>(0, int64_t{remaining} - int64_t{elapsed}));
}

} // namespace

TImageScrollBar::TImageScrollBar(TImageLibContext context)
    : thumb_(std::make_unique<TLockImage>(context)), track_(std::make_unique<TLockImage>(context)),
      gauge_(std::make_unique<TLockImage>(context))
{
    // The thumb answers wherever the track does.
    thumb_->SetHitTestOverride([this](int x, int y) { return track_->HitTest(~0u, x, y); });
    // The parts must be set up before the geometry, which is read from their animations.
    SetUpParts();
    ComputeGeometry();
}

// --- Easing --------------------------------------------------------------------

int TImageScrollBar::EaseMotion(int type, int64_t progress, int start, int target)
{
    // Non-shaking types ignore the source. A fixed parameter of 100 makes x = 1.
    if (type != Shaking) return EasedValue(type, 100, progress, start, target, false, {});
    // The range argument is ignored; each draw comes from TableRandom with ShakeRange.
    const TShakeSource shake = [](double) { return static_cast<double>(TableRandom(ShakeRange)); };
    const int value = EasedValue(Shaking, 100, progress, start, target, true, shake);
    // The result is kept within ShakeCentre of both ends. Example: start 0 and target 100 keep the
    // value in -20..120.
    const int64_t low = int64_t{std::min(start, target)} - ShakeCentre;
    const int64_t high = int64_t{std::max(start, target)} + ShakeCentre;
    return Saturate(std::clamp<int64_t>(value, low, high));
}

void TImageScrollBar::RecomputeMotion()
{
    // x and y share one progress and the easing type, while z always moves linearly.
    const int64_t p = MotionProgress(motionRemaining_, motionDuration_);
    x_.current = EaseMotion(easingType_, p, x_.start, x_.target);
    y_.current = EaseMotion(easingType_, p, y_.start, y_.target);
    z_.current = EaseMotion(Linear, p, z_.start, z_.target);
}

void TImageScrollBar::RecomputeAlpha()
{
    const int64_t p = MotionProgress(alphaRemaining_, alphaDuration_);
    alpha_.current = EaseMotion(Linear, p, alpha_.start, alpha_.target);
}

// --- Set-up and reset -----------------------------------------------------------

void TImageScrollBar::SetUpParts()
{
    // The gauge shows the value by its clocks alone.
    gauge_->SetPaused(true);
    // Pushes the bar's stored masks and lock so that the parts match the bar after a reset or
    // load.
    for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()}) {
        part->SetInputMask(inputMask_);
        part->SetDrawMask(outputMask_);
        part->SetLocked(locked_);
    }
}

void TImageScrollBar::ResetFields()
{
    // Set makes current, start and target equal, so no motion is left pending.
    x_.Set(0);
    y_.Set(0);
    z_.Set(0);
    alpha_.Set(255);
    orientation_ = 0;
    thumbFile_.clear();
    trackFile_.clear();
    gaugeFile_.clear();
    position_ = 0;
    range_ = DefaultRange;
    userStrings_ = {};
    userInts_ = {};
    inputMask_ = outputMask_ = FullMask;
    exclusive_ = false;
    motionRemaining_ = motionDuration_ = 0;
    easingType_ = 1;
    alphaRemaining_ = alphaDuration_ = 0;
    locked_ = false;
    glideRemaining_ = glideDuration_ = glideStart_ = 0;
    dragCountdown_ = 0;
    tracking_ = dragging_ = false;
    lastButtons_ = 0;
    lastDragX_ = lastDragY_ = NoPoint;
    gaugeLabel_.clear();
}

// The parts are emptied first. The defaults are then pushed back into them, and the geometry is
// read from the now empty animations.
void TImageScrollBar::Reset()
{
    thumb_->Reset();
    track_->Reset();
    gauge_->Reset();
    ResetFields();
    SetUpParts();
    ComputeGeometry();
}

bool TImageScrollBar::Load(std::string_view thumbFile, std::string_view trackFile,
                           int orientation, std::optional<std::string_view> gaugeFile)
{
    Reset();
    // Set after Reset, which clears the orientation.
    orientation_ = orientation;
    const auto load = [](TLockImage& part, std::string_view name) {
        if (!name.empty()) part.Load(name);
    };
    load(*thumb_, thumbFile);
    load(*track_, trackFile);
    if (gaugeFile) load(*gauge_, *gaugeFile);
    // The parts load with the full names, but the names kept for the save block are cut to
    // FileNameCapacity bytes.
    thumbFile_ = std::string(thumbFile.substr(0, FileNameCapacity));
    trackFile_ = std::string(trackFile.substr(0, FileNameCapacity));
    gaugeFile_ = gaugeFile ? std::string(gaugeFile->substr(0, FileNameCapacity)) : std::string();
    SetUpParts();
    // The geometry must follow the part loads because it reads their animation sizes; Layout then
    // uses the new trackStart_ and trackEnd_.
    ComputeGeometry();
    Layout();
    ApplyAlpha();
    return true;
}

// --- Geometry and layout --------------------------------------------------------

void TImageScrollBar::ComputeGeometry()
{
    const auto size = [](const TLockImage& part, bool width) {
        const TABMPData10& data = part.Animation().Data();
        // Sizes are capped at 1 << 24 so that the later int arithmetic in the layout stays small.
        return static_cast<int>(std::min<uint32_t>(width ? data.width : data.height, 1u << 24));
    };
    thumbWidth_ = size(*thumb_, true);
    thumbHeight_ = size(*thumb_, false);
    trackWidth_ = size(*track_, true);
    trackHeight_ = size(*track_, false);
    // Half the thumb's length along the axis, so the thumb's centre stays on the track. Example: a
    // thumb 20 wide on a track 200 wide gives a start of 10 and an end of 190.
    trackStart_ = (Horizontal() ? thumbWidth_ : thumbHeight_) / 2;
    trackEnd_ = (Horizontal() ? trackWidth_ : trackHeight_) - trackStart_;
    // Keeps trackEnd_ - trackStart_ at least 1, because PlaceThumb and DragTo both multiply or
    // divide by it.
    if (trackEnd_ <= trackStart_) trackEnd_ = trackStart_ + 1;
}

double TImageScrollBar::GlideFraction()
{
    // Clamps the stored field itself, not just a copy.
    if (glideRemaining_ > glideDuration_) glideRemaining_ = glideDuration_;
    double c = 1.0;
    // A zero duration leaves c = 1, so the eased value is exactly position_.
    if (glideDuration_ >= 1)
        c = std::clamp(1.0 - static_cast<double>(glideRemaining_) / glideDuration_, 0.0, 1.0);
    // Easing type 3 with x = 2.0 gives the exponent 1.4 * 2 + 1 = 3.8. Example: glide 0 to 100 in
    // range 100 at c = 0.5 gives 1 - 0.5^3.8 ≈ 0.93.
    const double eased = EaseCurve(EaseOut, GlideParameter, c, glideStart_, position_);
    return eased / std::max(range_, 1);
}

void TImageScrollBar::PlaceThumb(double fraction)
{
    // Example: fraction 0.5 with a start of 10 and an end of 190 gives r = 90 and along = 100. On
    // a horizontal bar the thumb's x is then the bar's x + 100 - 10.
    const int64_t r = RoundHalfAway(fraction * (trackEnd_ - trackStart_));
    const int64_t along = r + trackStart_;
    int64_t x = 0, y = 0;
    if (Horizontal()) {
        // Centres the thumb on `along` in the axis direction and on the track across it.
        x = int64_t{x_.current} + along - thumbWidth_ / 2;
        y = int64_t{y_.current} + (trackHeight_ - thumbHeight_) / 2;
    } else {
        x = int64_t{x_.current} + (trackWidth_ - thumbWidth_) / 2;
        y = int64_t{y_.current} + along - thumbHeight_ / 2;
    }
    thumb_->SetX(Saturate(x));
    thumb_->SetY(Saturate(y));
    // The thumb is raised ThumbRise above the bar's z, and the gauge GaugeRise above it.
    thumb_->SetZ(Saturate(int64_t{z_.current} + ThumbRise));
    thumb_->RebuildTransform();
}

void TImageScrollBar::FollowGauge(double fraction)
{
    TAnimationBMP& track = track_->Animation();
    const std::string label = track.MotionName(track.CurrentMotion());
    // The gauge takes the track's current motion by label, switching only when the label differs
    // from the last one it took.
    if (label != gaugeLabel_) {
        gauge_->SetMotionByLabel(label, true);
        gaugeLabel_ = label;
    }
    TAnimationBMP& gauge = gauge_->Animation();
    // A glide from beyond the range (the range lowered under it, or a
    // damaged block) stays within the animation.
    const double length = gauge.Data().length;
    // Example: fraction 0.25 with an animation length of 400 gives clock 100. A non-finite
    // fraction gives 0.
    const double clock = std::isfinite(fraction) ? std::clamp(fraction * length, 0.0, length) : 0.0;
    gauge.SetMotionClocks(static_cast<float>(clock));
    gauge_->SetX(x_.current);
    gauge_->SetY(y_.current);
    gauge_->SetZ(Saturate(int64_t{z_.current} + GaugeRise));
    gauge_->RebuildTransform();
}

void TImageScrollBar::Layout()
{
    track_->SetX(x_.current);
    track_->SetY(y_.current);
    track_->SetZ(z_.current);
    track_->SetZoomX(FullZoom);
    track_->SetZoomY(FullZoom);
    track_->RebuildTransform();
    // Computed once, so the thumb and the gauge show the same fraction.
    const double fraction = GlideFraction();
    PlaceThumb(fraction);
    FollowGauge(fraction);
}

void TImageScrollBar::ApplyAlpha()
{
    for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()})
        part->SetAlpha(alpha_.current);
}

// --- Motions and value -----------------------------------------------------------

void TImageScrollBar::MoveTo(int x, int y, int z, int time)
{
    // Starts from the current values, so a new motion begins wherever an unfinished one has
    // brought the bar.
    x_.start = x_.current;
    y_.start = y_.current;
    z_.start = z_.current;
    x_.target = x;
    y_.target = y;
    z_.target = z;
    if (time <= 0) {
        x_.Set(x);
        y_.Set(y);
        z_.Set(z);
        motionRemaining_ = motionDuration_ = 0;
    } else {
        motionRemaining_ = motionDuration_ = time;
        // With remaining equal to duration the progress is 0, so the current values stay at the
        // start.
        RecomputeMotion();
    }
    Layout();
}

void TImageScrollBar::FadeTo(int alpha, int time)
{
    alpha_.start = alpha_.target;
    alpha_.target = alpha;
    if (time <= 0) {
        alpha_.Set(alpha);
        alphaRemaining_ = alphaDuration_ = 0;
    } else {
        alphaRemaining_ = alphaDuration_ = time;
        RecomputeAlpha();
    }
    ApplyAlpha();
}

void TImageScrollBar::SetPosition(int value, bool glide)
{
    value = std::clamp(value, 0, range_);
    // An unchanged value still lays out, but leaves the glide alone and does not notify.
    if (value == position_) {
        Layout();
        return;
    }
    // The glide starts from the previous value, not from where a glide in progress has put the
    // thumb.
    glideStart_ = position_;
    position_ = value;
    if (glide) {
        // Restarts the glide for its full time; a glide time of 0 makes it immediate.
        glideRemaining_ = glideDuration_;
    } else {
        glideRemaining_ = 0;
        // Start and end equal make the eased curve constant at the new value.
        glideStart_ = value;
    }
    Layout();
    // Notifies after the layout, so the callback sees the thumb already placed.
    if (onChange_) onChange_(*this);
}

void TImageScrollBar::SetPositionQuiet(int value)
{
    position_ = std::clamp(value, 0, range_);
    Layout();
}

void TImageScrollBar::SetRange(int n)
{
    if (n <= 0) return;
    range_ = n;
    // glideStart_ is left as it was, even above the new range.
    position_ = std::min(position_, range_);
    Layout();
}

// --- Shared settings --------------------------------------------------------------

void TImageScrollBar::SetInputMask(uint32_t mask)
{
    // The mask is stored on the bar so that SetUpParts can push it again after a reset or load.
    inputMask_ = mask;
    for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()})
        part->SetInputMask(mask);
}

void TImageScrollBar::SetOutputMask(uint32_t mask)
{
    outputMask_ = mask;
    for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()})
        part->SetDrawMask(mask);
}

void TImageScrollBar::SetLocked(bool locked)
{
    locked_ = locked;
    for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()})
        part->SetLocked(locked);
}

void TImageScrollBar::Enable()
{
    // The enabled state is not kept on the bar; Enabled reads it back from the thumb.
    for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()})
        part->Enable();
}

void TImageScrollBar::Disable()
{
    for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()})
        part->Disable();
}

int TImageScrollBar::UserInt(int index) const
{
    // Any index outside 0..UserCount-1 reads as 0.
    return index >= 0 && index < UserCount ? userInts_[static_cast<size_t>(index)] : 0;
}

void TImageScrollBar::SetUserInt(int index, int value)
{
    if (index >= 0 && index < UserCount) userInts_[static_cast<size_t>(index)] = value;
}

const std::string& TImageScrollBar::UserString(int index) const
{
    // A static empty string lets a reference be returned for a bad index.
    static const std::string empty;
    return index >= 0 && index < UserCount ? userStrings_[static_cast<size_t>(index)] : empty;
}

void TImageScrollBar::SetUserString(int index, std::string_view text)
{
    if (index >= 0 && index < UserCount)
        userStrings_[static_cast<size_t>(index)] = std::string(text.substr(0, UserStringCapacity));
}

// --- Frame work ---------------------------------------------------------------------

void TImageScrollBar::UpdateBar(TARGB8888CellDraw* drawContext, uint32_t elapsedMs, bool skipping)
{
    // Clocks are lowered and values recomputed before the layout and alpha, so the parts update
    // with this frame's placement.
    motionRemaining_ = Lowered(motionRemaining_, elapsedMs);
    RecomputeMotion();
    alphaRemaining_ = Lowered(alphaRemaining_, elapsedMs);
    RecomputeAlpha();
    // The glide clock only counts down while a glide is running.
    if (glideRemaining_ > 0) glideRemaining_ = Lowered(glideRemaining_, elapsedMs);
    Layout();
    ApplyAlpha();
    // When skipping, each part gets a null draw context, and the function returns before the drag
    // countdown.
    if (skipping) {
        for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()})
            part->Update(nullptr, elapsedMs);
        return;
    }
    track_->Update(drawContext, elapsedMs);
    thumb_->Update(drawContext, elapsedMs);
    gauge_->Update(drawContext, elapsedMs);
    // The drag countdown counts calls to Update, not milliseconds.
    if (dragCountdown_ > 0) --dragCountdown_;
}

void TImageScrollBar::Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs)
{
    UpdateBar(drawContext, elapsedMs, false);
}

void TImageScrollBar::Skip(int ms)
{
    // A non-positive ms does nothing.
    if (ms > 0) UpdateBar(nullptr, static_cast<uint32_t>(ms), true);
}

void TImageScrollBar::Draw(TARGB8888CellDraw& drawContext, uint32_t drawMask, float viewAngle,
                           float viewZoomX, float viewZoomY, float negViewY, float negViewX)
{
    // Draw order is track, gauge, then thumb.
    for (TLockImage* part : {track_.get(), gauge_.get(), thumb_.get()})
        part->Draw(drawContext, drawMask, viewAngle, viewZoomX, viewZoomY, negViewY, negViewX);
}

bool TImageScrollBar::HitTest(uint32_t inputMask, int x, int y)
{
    // The thumb's override already answers over the whole track, so the thumb is checked first.
    return thumb_->HitTest(inputMask, x, y) || track_->HitTest(inputMask, x, y);
}

void TImageScrollBar::MouseMove(uint32_t inputMask, uint32_t buttons, int x, int y)
{
    const bool down = (buttons & TImageLib::MouseButtonBit) != 0;
    const bool wasDown = (lastButtons_ & TImageLib::MouseButtonBit) != 0;
    // Decided once on the press edge: a drag needs the bar unlocked, an overlapping input mask,
    // and the press landing on the track.
    if (down && !wasDown && !tracking_) {
        dragging_ = !locked_ && (inputMask & inputMask_) != 0 && track_->HitTest(inputMask, x, y);
        tracking_ = true;
    } else if (!down && tracking_) {
        dragging_ = tracking_ = false;
    }
    lastButtons_ = buttons;
    // The parts receive the move even when the bar is locked or masked out.
    track_->MouseMove(inputMask, buttons, x, y);
    thumb_->MouseMove(inputMask, buttons, x, y);
    if (locked_ || (inputMask & inputMask_) == 0) return;
    if (!down) {
        // Forgetting the last point lets the next press drag even at the same coordinates.
        lastDragX_ = lastDragY_ = NoPoint;
        return;
    }
    // Drags only when the pointer has actually moved.
    if ((x != lastDragX_ || y != lastDragY_) && dragging_) {
        DragTo(x, y);
        lastDragX_ = x;
        lastDragY_ = y;
    }
}

void TImageScrollBar::DragTo(int x, int y)
{
    const double v = Horizontal() ? static_cast<double>(x) - x_.current : static_cast<double>(y) - y_.current;
    // Example: range 100 with a start of 10 and an end of 190, pointer at v = 100, gives 100 * 90
    // / 180 = 50.
    const double value = static_cast<double>(range_) * (v - trackStart_) / (trackEnd_ - trackStart_);
    const int wanted = std::clamp(RoundHalfAway(value), 0, range_);
    if (wanted == position_) return;
    // A drag glides, and SetPosition notifies.
    SetPosition(wanted, true);
    // Restarted on every change of value; Update counts it down.
    dragCountdown_ = DragCountdownStart;
}

void TImageScrollBar::StoreState()
{
    thumb_->StoreState();
    track_->StoreState();
    // Recomputed because the geometry comes from the parts' animations.
    ComputeGeometry();
}

void TImageScrollBar::Restore()
{
    thumb_->Restore();
    track_->Restore();
    ComputeGeometry();
}

} // namespace tsukimi

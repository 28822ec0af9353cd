#include "scene/ImageLib.h"
#include "scene/RuntimeImageName.h"

#include "data/GameData.h"
#include "data/MTRandom.h"
#include "data/TextHelpers.h"
#include "graphics/ARGB8888CellDraw.h"
#include "graphics/ARGB8888Manager.h"
#include "scene/AnimationDraw.h"
#include "scene/ImageMotion.h"
#include "scene/RectAnimation.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace tsukimi {

namespace {

constexpr std::array<std::string_view, ImageEventCount> EventLabels{
    "*Enable",       "*Disable", "*OnMouse",        "*OffMouse",           "*OnMouseDown",
    "*OnClick",      "*OnCheck", "*OnCheckOnMouse", "*OnCheckOnMouseDown", "*OnCheckOffMouse",
    "*OnCheckClick", "*OnLock",  "*OnLockOnMouse",  "*OnLockOnMouseDown",  "*OnLockOffMouse",
    "*OffCheck",     "*OffLock"};

const std::string EmptyText;

std::string Clamp(std::string_view text, size_t capacity)
{
    return std::string(text.substr(0, std::min(text.size(), capacity)));
}

int Saturate(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The anchor's offset within a size c: 0, half (toward zero) or all of it.
int64_t AnchorShift(int anchor, int c)
{
    return anchor == 1 ? c / 2 : anchor == 2 ? c : 0;
}

bool ParseInteger(std::string_view text, int& value)
{
    if (text.empty()) return false;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

} // namespace

std::string_view ImageEventLabel(TImageEvent event)
{
    const auto index = static_cast<size_t>(event);
    return index < EventLabels.size() ? EventLabels[index] : std::string_view{};
}

// --- Construction and reset.

TImageLib::TImageLib(TImageLibContext context)
    : context_(std::move(context)), animation_(std::make_unique<TAnimationBMP>(context_.animation))
{
    ResetState();
}

TImageLib::~TImageLib() = default;

void TImageLib::Reset()
{
    ReleaseFiles();
    ClearSlots();
    ResetState();
}

void TImageLib::ResetState()
{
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

// --- Motions and fades.

void TImageLib::StartMotion(int x, int y, int time, int depth, double zoomXPercent,
                            double zoomYPercent, int z)
{
    const auto begin = [](TEased& value, int target) {
        value.start = value.current;
        value.target = target;
    };
    begin(x_, x);
    begin(y_, y);
    begin(z_, z);
    begin(depth_, depth);
    begin(zoomX_, RoundHalfAway(zoomXPercent * 0.01 * ZoomUnit));
    begin(zoomY_, RoundHalfAway(zoomYPercent * 0.01 * ZoomUnit));
    if (time <= 0) {
        for (TEased* value : {&x_, &y_, &z_, &depth_, &zoomX_, &zoomY_})
            value->current = value->start = value->target;
        motionRemaining_ = motionDuration_ = 0;
        return;
    }
    motionRemaining_ = motionDuration_ = time;
    RecomputeMotion();
}

void TImageLib::RecomputeMotion()
{
    const int64_t p = MotionProgress(motionRemaining_, motionDuration_);
    TShakeSource shake;
    if (context_.random != nullptr) {
        TMTRandom* random = context_.random;
        shake = [random](double range) {
            return static_cast<double>(random->NextBelow(0xFFFFFF)) * range / 16777216.0;
        };
    }
    const auto eased = [&](TEased& value, bool shaking) {
        value.current =
            EasedValue(easingType_, easingParameter_, p, value.start, value.target, shaking, shake);
    };
    eased(x_, true);
    eased(y_, true);
    eased(z_, false);
    eased(zoomX_, false);
    eased(zoomY_, false);
    eased(depth_, false);
}

void TImageLib::SetEasing(int type, int parameter)
{
    easingType_ = type;
    easingParameter_ = parameter;
}

void TImageLib::StartFade(int alpha, int64_t colour, int time, int64_t colour2)
{
    if (time < 0) return;
    fadeRemaining_ = fadeDuration_ = time;
    fadeStartAlpha_ = alpha_;
    if (alpha != -1) fadeTargetAlpha_ = std::clamp(alpha, 0, 255);
    tone_.start = tone_.current;
    if (colour != -1) tone_.target = static_cast<uint32_t>(colour) & 0xFFFFFF;
    tone2_.start = tone2_.current;
    if (colour2 != -1) tone2_.target = static_cast<uint32_t>(colour2) & 0xFFFFFF;
    if (time == 0) ApplyFade();
}

void TImageLib::StepFade(uint32_t elapsedMs)
{
    fadeRemaining_ = static_cast<int>(std::max<int64_t>(0, int64_t{fadeRemaining_} - elapsedMs));
    ApplyFade();
}

void TImageLib::ApplyFade()
{
    const int64_t p = MotionProgress(fadeRemaining_, fadeDuration_);
    alpha_ = FadeAlpha(fadeStartAlpha_, fadeTargetAlpha_, p);
    tone_.current = FadeColor(tone_.start, tone_.target, p);
    tone2_.current = FadeColor(tone2_.start, tone2_.target, p);
}

void TImageLib::SetAlpha(int value)
{
    alpha_ = fadeStartAlpha_ = fadeTargetAlpha_ = std::clamp(value, 0, 255);
}

void TImageLib::SetMotion(int number, bool force)
{
    if (number < 0 || static_cast<size_t>(number) >= animation_->Data().motions.size()) return;
    if (number == animation_->CurrentMotion() && !force) return;
    animation_->SelectMotion(number, false);
}

bool TImageLib::SetMotionByLabel(std::string_view label, bool force)
{
    const int number = animation_->FindMotion(label);
    if (number < 0) return false;
    SetMotion(number, force);
    return true;
}

// --- The frame.

void TImageLib::Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs)
{
    motionRemaining_ =
        static_cast<int>(std::max<int64_t>(0, int64_t{motionRemaining_} - elapsedMs));
    RecomputeMotion();
    StepFade(elapsedMs);
    if (!drawn_) return;
    RebuildTransform();
    AdvanceAnimation(elapsedMs);
    TAnimationDrawParams params;
    params.matrix = transform_;
    params.priority = z_.current;
    RecordHitAreas(*animation_, params, drawContext, this);
    if (extraHit_.IsSet())
        AddHitRectangle(*animation_, transform_, extraHit_.x1, extraHit_.y1, extraHit_.x2,
                        extraHit_.y2, z_.current, this);
    const int motion = animation_->CurrentMotion();
    if (motion != lastNotified_) {
        lastNotified_ = motion;
        if (motionChanged_) motionChanged_(motion);
    }
}

void TImageLib::AdvanceAnimation(uint32_t elapsedMs)
{
    animation_->SetSpeed(static_cast<float>(speed_) / 100.0f);
    if (paused_) {
        animation_->Advance(0, false);
        return;
    }
    if (soundSync_) {
        int64_t position = context_.streamPosition ? context_.streamPosition(streamChannel_) : 0;
        if (syncLoop_ > 0) position = syncStart_ + (position - syncStart_) % syncLoop_;
        position = std::max<int64_t>(0, position);
        animation_->Advance(static_cast<float>(position), true);
        return;
    }
    animation_->Advance(static_cast<float>(elapsedMs), false);
}

void TImageLib::RebuildTransform()
{
    const double width = animation_->Data().width, height = animation_->Data().height;
    const auto offset = [this](int anchor, double size) {
        if (anchor == 1)
            return roundHalf_ ? static_cast<double>(static_cast<int64_t>(size) / 2) : size / 2;
        return anchor == 2 ? size : 0.0;
    };
    const double ax = offset(anchorX_, width), ay = offset(anchorY_, height);
    transform_ =
        TMatrix4::Translate(-ax, -ay) *
        TMatrix4::Scale(zoomX_.current / double{ZoomUnit}, zoomY_.current / double{ZoomUnit}) *
        TMatrix4::Translate(x_.current, y_.current, -static_cast<double>(depth_.current));
}

TMatrix4 TImageLib::ViewTransform(const TARGB8888CellDraw& draw, float zoomX, float zoomY,
                                  float negViewY, float negViewX)
{
    const double halfW = draw.Width() / 2.0, halfH = draw.Height() / 2.0;
    return TMatrix4::Translate(-halfW + negViewX, -halfH + negViewY) *
           TMatrix4::Scale(zoomX, zoomY) * TMatrix4::Translate(halfW, halfH);
}

bool TImageLib::RevealAllows() const
{
    const int64_t rx = int64_t{lastMouse_.x} - AnchoredX(0);
    const int64_t ry = int64_t{lastMouse_.y} - AnchoredY(0);
    const int64_t left = std::min(reveal_.x1, reveal_.x2), right = std::max(reveal_.x1, reveal_.x2);
    const int64_t top = std::min(reveal_.y1, reveal_.y2), bottom = std::max(reveal_.y1, reveal_.y2);
    return rx >= left && rx < right && ry >= top && ry < bottom;
}

void TImageLib::Draw(TARGB8888CellDraw& drawContext, uint32_t drawMask, float viewAngle,
                     float viewZoomX, float viewZoomY, float negViewY, float negViewX)
{
    (void)viewAngle; // the view angle is not part of an element's placement
    if ((drawMask & drawMask_) == 0 || !drawn_ || alpha_ == 0) return;
    if (reveal_.IsSet() && !RevealAllows()) return;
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

// --- Queries.

int TImageLib::AnchoredX(int mode) const
{
    const int c = RoundHalfAway(zoomX_.target / double{ZoomUnit} * animation_->Data().width);
    return Saturate(int64_t{x_.target} - AnchorShift(anchorX_, c) + AnchorShift(mode, c));
}

int TImageLib::AnchoredY(int mode) const
{
    const int c = RoundHalfAway(zoomY_.target / double{ZoomUnit} * animation_->Data().height);
    return Saturate(int64_t{y_.target} - AnchorShift(anchorY_, c) + AnchorShift(mode, c));
}

bool TImageLib::HitTest(uint32_t inputMask, int x, int y)
{
    if ((inputMask & inputMask_) == 0) return false;
    if (hitOverride_) return hitOverride_(x, y);
    // Hit areas are recorded only while the element is drawn: a hidden
    // element must not answer with the areas of its last shown frame.
    if (!drawn_) return false;
    return !HitTestAreas(*animation_, x, y).empty();
}

// --- Mouse.

void TImageLib::MouseMove(uint32_t inputMask, uint32_t buttons, int x, int y)
{
    const bool down = (buttons & MouseButtonBit) != 0;
    const bool wasDown = (lastButtons_ & MouseButtonBit) != 0;
    if (down && !wasDown && !tracking_) {
        pressed_ = HitTest(inputMask, x, y);
        tracking_ = true;
    } else if (!down && tracking_) {
        pressed_ = false;
        tracking_ = false;
    }
    lastButtons_ = buttons;
    lastMouse_ = {x, y};
    if (enabled_ && (inputMask & inputMask_) != 0) MouseLabels();
}

bool TImageLib::Hovering(int x, int y)
{
    return HitTest(0xFFFFFFFFu, x, y) || pressed_;
}

void TImageLib::MouseLabels()
{
    const TImagePoint point = MousePoint();
    const bool hovering = Hovering(point.x, point.y);
    const int onMouse = EventMotion(TImageEvent::OnMouse);
    const int offMouse = EventMotion(TImageEvent::OffMouse);
    const int mouseDown = EventMotion(TImageEvent::OnMouseDown);
    if (hovering && pressed_) {
        if (mouseDown >= 0)
            SetMotion(mouseDown, false);
        else if (onMouse >= 0)
            SetMotion(onMouse, false);
    } else if (hovering) {
        if (onMouse >= 0) SetMotion(onMouse, false);
    } else {
        const int current = animation_->CurrentMotion();
        const bool onHoverMotion =
            (onMouse >= 0 && current == onMouse) || (mouseDown >= 0 && current == mouseDown);
        if (onHoverMotion && offMouse >= 0) SetMotion(offMouse, false);
    }
}

// --- Visibility.

void TImageLib::SetShown(bool drawn, bool enabled)
{
    drawn_ = drawn;
    enabled_ = enabled;
}

void TImageLib::Show()
{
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
    if (motion >= 0) SetMotion(motion, true);
}

void TImageLib::Disable()
{
    if (LoadingSave()) {
        storedEnabled_ = false;
        return;
    }
    const int motion = EventMotion(TImageEvent::Disable);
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
    storedMotion_ = animation_->MotionName(motion);
    if (storedMotion_.empty()) storedMotion_ = std::to_string(motion);
}

void TImageLib::Restore()
{
    if (!files_[0].empty()) LoadNow(files_, true, true);
    ReloadSlots(true);
    SetShown(storedEnabled_, storedEnabled_);
    int number = 0;
    if (ParseInteger(storedMotion_, number))
        SetMotion(number, true);
    else
        SetMotionByLabel(storedMotion_, true);
}

// --- Plain settings.

void TImageLib::SetAnchor(int horizontal, int vertical)
{
    anchorX_ = horizontal >= 0 && horizontal <= 2 ? horizontal : 0;
    anchorY_ = vertical >= 0 && vertical <= 2 ? vertical : 0;
}

void TImageLib::SetSoundSync(bool on, int start, int loop)
{
    soundSync_ = on;
    syncStart_ = start;
    syncLoop_ = loop;
}

void TImageLib::SetLipSyncGain(int percent)
{
    // 0 means the default, and a negative gain silences the level.
    lipSyncGain_ = percent == 0 ? 100 : std::max(percent, 0);
    ApplyAnimationSettings();
}

int TImageLib::DefaultStreamChannel() const
{
    return std::max(0, context_.streamChannels - 2);
}
int TImageLib::DefaultEffectChannelBase() const
{
    return std::max(0, context_.effectChannels - 4);
}

void TImageLib::SetStreamChannel(int channel)
{
    streamChannel_ =
        channel >= 0 && channel < context_.streamChannels ? channel : DefaultStreamChannel();
    ApplyAnimationSettings();
}

void TImageLib::SetEffectChannelBase(int channel)
{
    effectBase_ =
        channel >= 0 && channel < context_.effectChannels ? channel : DefaultEffectChannelBase();
    ApplyAnimationSettings();
}

void TImageLib::SetSoundVolume(int volume)
{
    soundVolume_ = volume;
    ApplyAnimationSettings();
}

void TImageLib::SetSoundType(int type)
{
    soundType_ = std::clamp(type, 0, 255); // a byte handed to playback
    ApplyAnimationSettings();
}

void TImageLib::ApplyAnimationSettings()
{
    animation_->SetSoundVolume(soundVolume_);
    animation_->SetSoundType(static_cast<uint8_t>(soundType_));
    animation_->SetChannelBase(effectBase_);
    animation_->SetVoiceChannel(streamChannel_);
    animation_->SetLevelScale(static_cast<float>(lipSyncGain_) / 100.0f);
    animation_->SetSpeed(static_cast<float>(speed_) / 100.0f);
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
    return index >= 0 && index < UserCount ? userStrings_[static_cast<size_t>(index)] : EmptyText;
}

void TImageLib::SetUserString(int index, std::string_view text)
{
    if (index >= 0 && index < UserCount)
        userStrings_[static_cast<size_t>(index)] = Clamp(text, UserStringCapacity);
}

const std::string& TImageLib::FileName(int index) const
{
    return index >= 0 && index < FileCount ? files_[static_cast<size_t>(index)] : EmptyText;
}

const TMemoryStream* TImageLib::RuntimeStream(int file) const
{
    if (file < 0 || file >= FileCount) return nullptr;
    const auto& kept = fileStreams_[static_cast<size_t>(file)];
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
        const std::string& text =
            !own.empty() ? own : (i < DefaultOptionCount ? defaultOptions_[i] : EmptyText);
        entries[i]->SetEffect(text);
    }
}

// --- Loading.

bool TImageLib::Load(std::string_view file, bool force)
{
    return Load(file, std::array<std::string, LayerFileCount>{}, force);
}

bool TImageLib::Load(std::string_view file, const std::array<std::string, LayerFileCount>& layers,
                     bool force)
{
    std::array<std::string, FileCount> names;
    names[0] = std::string(file);
    for (size_t i = 0; i < layers.size(); ++i)
        names[i + 1] = layers[i];
    if (LoadingSave()) {
        for (size_t i = 0; i < names.size(); ++i)
            files_[i] = Clamp(names[i], FileNameCapacity);
        storedMotion_ = "0";
        return true;
    }
    return LoadNow(names, force, false);
}

bool TImageLib::LoadRectangle(std::string_view description)
{
    const auto rect = ParseRectDescription(description);
    if (!rect) return false;
    ReleaseFiles();
    animation_->SetData(BuildRectAnimation(*rect));
    files_[0] = Clamp(description, FileNameCapacity);
    LookUpEvents();
    ApplyAnimationSettings();
    ApplySlotOptions();
    return true;
}

std::string TImageLib::ResolveFile(const std::string& name, const std::optional<TKeptStream>& kept)
{
    if (name.empty()) return {};
    if (IsRuntimeName(name) && kept &&
        (kept->name == name || kept->name == WithExtension(name, ".bmp")))
        return name;
    return context_.data != nullptr ? context_.data->ResolveName(name) : std::string{};
}

std::optional<TImageLib::TOpened> TImageLib::OpenFile(const std::string& name, bool preferKept,
                                                      const std::optional<TKeptStream>& kept)
{
    const bool runtime = IsRuntimeName(name);
    const auto fromKept = [&]() -> std::optional<TOpened> {
        if (!runtime || !kept) return std::nullopt;
        if (kept->name != name && kept->name != WithExtension(name, ".bmp")) return std::nullopt;
        TMemoryStream copy(
            std::vector<uint8_t>(kept->data.Bytes().begin(), kept->data.Bytes().end()));
        return TOpened{std::move(copy), kept->name};
    };
    if (preferKept) {
        if (auto opened = fromKept()) return opened;
    }
    if (context_.data != nullptr) {
        if (auto stream = context_.data->LoadData(name)) return TOpened{std::move(*stream), name};
    }
    return fromKept();
}

std::string TImageLib::CacheName(const std::string& name)
{
    if (!IsRuntimeName(name)) return name;
    const uint32_t prefix = context_.random != nullptr ? context_.random->NextBelow(16777215) : 0;
    return std::to_string(prefix) + "_" + name;
}

bool TImageLib::LoadNow(const std::array<std::string, FileCount>& names, bool force,
                        bool preferKept)
{
    // A new load starts a fresh image list; a restore keeps the slots to
    // reload them afterwards.
    if (!preferKept) ClearSlots();
    if (names[0].empty()) {
        ReleaseFiles();
        return true;
    }
    if (ParseRectDescription(names[0])) return LoadRectangle(names[0]);

    auto kept = std::move(fileStreams_);
    std::array<std::string, FileCount> resolved;
    for (size_t i = 0; i < names.size(); ++i)
        resolved[i] = ResolveFile(names[i], kept[i]);
    if (resolved[0].empty()) {
        ReleaseFiles();
        return false;
    }
    const bool anyRuntime = std::any_of(resolved.begin(), resolved.end(),
                                        [](const std::string& n) { return IsRuntimeName(n); });
    if (!force && !anyRuntime && resolved == files_) {
        fileStreams_ = std::move(kept);
        return true;
    }

    SetShown(false, false);
    ReleaseFiles();
    auto main = OpenFile(resolved[0], preferKept, kept[0]);
    bool loaded = false;
    if (main) {
        main->stream.Rewind();
        if (IsRuntimeName(resolved[0])) {
            TMemoryStream copy(
                std::vector<uint8_t>(main->stream.Bytes().begin(), main->stream.Bytes().end()));
            fileStreams_[0] = TKeptStream{main->name, std::move(copy)};
        }
        try {
            loaded = animation_->Load(main->stream, CacheName(main->name));
        } catch (const StreamError&) {
            loaded = false;
        }
    }
    if (!loaded) {
        ReleaseFiles();
        return false;
    }
    for (size_t layer = 0; layer < LayerFileCount; ++layer) {
        const std::string& name = resolved[layer + 1];
        if (name.empty()) continue;
        std::optional<TKeptStream>& keptLayer = kept[layer + 1];
        LoadImageInto(layer, name, preferKept, keptLayer);
        fileStreams_[layer + 1] = std::move(keptLayer);
    }
    for (size_t i = 0; i < resolved.size(); ++i)
        files_[i] = Clamp(resolved[i], FileNameCapacity);
    LookUpEvents();
    ApplyAnimationSettings();
    ApplySlotOptions();
    return true;
}

bool TImageLib::LoadImageInto(size_t index, const std::string& name, bool preferKept,
                              std::optional<TKeptStream>& kept)
{
    auto opened = OpenFile(name, preferKept, kept);
    kept.reset();
    if (!opened) return false;
    opened->stream.Rewind();
    if (IsRuntimeName(name)) {
        TMemoryStream copy(
            std::vector<uint8_t>(opened->stream.Bytes().begin(), opened->stream.Bytes().end()));
        kept = TKeptStream{opened->name, std::move(copy)};
    }
    auto& entries = animation_->Images().entries;
    while (entries.size() <= index)
        entries.push_back(std::make_unique<TABMPImageData10>(
            "image" + std::to_string(entries.size()), animation_->Images().Path(), false));
    TABMPImageData10& entry = *entries[index];
    std::shared_ptr<TARGB8888> image;
    const std::string cacheName = CacheName(opened->name);
    try {
        if (context_.images != nullptr) {
            image = context_.images->GetImage(opened->stream, 0, animation_->Path(), cacheName);
        } else {
            image = std::make_shared<TARGB8888>();
            if (!image->LoadFromStream(opened->stream, cacheName)) image.reset();
        }
    } catch (const std::exception&) {
        image.reset();
    }
    entry.identity = opened->name;
    entry.SetImage(image, image ? context_.images : nullptr);
    return image != nullptr;
}

void TImageLib::LookUpEvents()
{
    for (size_t i = 0; i < EventLabels.size(); ++i)
        events_[i] = animation_->FindMotion(EventLabels[i]);
}

// --- Slots.

void TImageLib::LoadSlotImage(int slot, std::string_view file)
{
    if (slot < 0 || slot >= SlotCount) return;
    LoadSlotImageNow(slot, std::string(file), false);
    ApplySlotOptions();
}

void TImageLib::LoadSlotImageNow(int slot, const std::string& name, bool preferKept)
{
    const auto index = static_cast<size_t>(slot);
    auto& entries = animation_->Images().entries;
    if (name.empty() || name == "@") {
        slotImages_[index] = "@";
        slotStreams_[index].reset();
        if (index < entries.size() && entries[index]) entries[index]->SetImage(nullptr, nullptr);
        return;
    }
    slotImages_[index] = Clamp(name, FileNameCapacity);
    LoadImageInto(index, name, preferKept, slotStreams_[index]);
}

void TImageLib::LoadSlotSound(int slot, std::string_view file)
{
    if (slot < 0 || slot >= SlotCount) return;
    LoadSlotSoundNow(slot, std::string(file));
    ApplySlotOptions();
}

void TImageLib::LoadSlotSoundNow(int slot, const std::string& name)
{
    const auto index = static_cast<size_t>(slot);
    auto& entries = animation_->Sounds().entries;
    if (name.empty() || name == "@") {
        slotSounds_[index] = "@";
        if (index < entries.size() && entries[index]) entries[index]->payload.clear();
        return;
    }
    slotSounds_[index] = Clamp(name, FileNameCapacity);
    while (entries.size() <= index)
        entries.push_back(std::make_unique<TABMPSoundData10>(
            "sound" + std::to_string(entries.size()), animation_->Sounds().Path(), false));
    TABMPSoundData10& entry = *entries[index];
    entry.identity = name;
    entry.payload.clear();
    const std::string lower = LowerText(name);
    entry.type = lower.size() >= 4 && lower.substr(lower.size() - 4) == ".wav" ? 0 : 1;
    if (context_.data == nullptr) return;
    if (auto stream = context_.data->LoadData(name))
        entry.payload.assign(stream->Bytes().begin(), stream->Bytes().end());
}

void TImageLib::ReloadSlots(bool preferKept)
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        const std::string image = slotImages_[static_cast<size_t>(slot)];
        if (!image.empty()) LoadSlotImageNow(slot, image, preferKept);
        const std::string sound = slotSounds_[static_cast<size_t>(slot)];
        if (!sound.empty()) LoadSlotSoundNow(slot, sound);
    }
    ApplySlotOptions();
}

} // namespace tsukimi

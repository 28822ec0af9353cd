#pragma once
// TImageScrollBar: a slider of three lock images. The track sits at the
// bar's position, the thumb slides along it to show a value 0..range and an
// optional gauge over the track shows the value as the frame of its
// (paused) animation. A new value glides the thumb there with an ease-out;
// dragging on the track sets the value from the pointer. The bar moves and
// fades with timed motions of its own and writes a save block of two
// records followed by its parts' blocks.
#include "data/MemoryStream.h"
#include "scene/LockImage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tsukimi {

class TARGB8888CellDraw;

class TImageScrollBar
{
public:
    static constexpr size_t FileNameCapacity = 127;
    static constexpr size_t UserStringCapacity = 64;
    static constexpr int UserCount = 4;
    static constexpr int DefaultRange = 100;
    static constexpr int DragCountdownStart = 4;
    static constexpr int NoPoint = 16777215;
    static constexpr size_t RecordASize = 706;
    static constexpr size_t RecordBSize = 385;
    static constexpr int32_t FormatVersion = 1;
    static constexpr uint32_t FullMask = 255;

    using ChangeNotification = std::function<void(TImageScrollBar&)>;

    explicit TImageScrollBar(TImageLibContext context = {});
    TImageScrollBar(const TImageScrollBar&) = delete;
    TImageScrollBar& operator=(const TImageScrollBar&) = delete;

    // Every part emptied, every field back to its default.
    void Reset();
    // Resets, then loads the parts; an empty name leaves a part empty, and
    // no gauge name leaves the gauge empty. Always true.
    bool Load(std::string_view thumbFile, std::string_view trackFile, int orientation,
              std::optional<std::string_view> gaugeFile = std::nullopt);

    // --- Motions of the whole bar; time 0 (or less) applies at once.
    void MoveTo(int x, int y, int z, int time);
    // Starts from the previous target alpha.
    void FadeTo(int alpha, int time);
    void SetEasing(int type) { easingType_ = type; }

    // --- The value.
    // Clamped to 0..range; a change glides there (or jumps) and notifies.
    void SetPosition(int value, bool glide);
    // Clamped and laid out; glide and notification untouched.
    void SetPositionQuiet(int value);
    // Ignored unless n > 0; a position above n comes down to it.
    void SetRange(int n);
    void SetGlideTime(int ms) { glideDuration_ = ms; }
    void SetChangeNotification(ChangeNotification callback) { onChange_ = std::move(callback); }

    // --- Shared with the three parts.
    void SetInputMask(uint32_t mask);
    void SetOutputMask(uint32_t mask);
    void SetLocked(bool locked);
    void Enable();
    void Disable();
    bool Enabled() const { return thumb_->Enabled(); }
    bool Drawn() const { return thumb_->Drawn(); }

    // --- Frame work.
    void Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs);
    // Advances the parts by `ms` without counting down the drag (ms > 0).
    void Skip(int ms);
    void Draw(TARGB8888CellDraw& drawContext, uint32_t drawMask, float viewAngle, float viewZoomX,
              float viewZoomY, float negViewY, float negViewX);
    // `buttons` bit 8 is the left button.
    void MouseMove(uint32_t inputMask, uint32_t buttons, int x, int y);
    bool HitTest(uint32_t inputMask, int x, int y);
    void StoreState();
    void Restore();

    // --- Save block. Load throws StreamError on a damaged block.
    void SaveToStream(TMemoryStream& stream);
    void LoadFromStream(TMemoryStream& stream);

    // --- Easing of the bar's own motions at progress p (0..1024). Type 6
    // is the ease-out of type 3 plus a shake (r - 20) x (1 - e), r drawn
    // 0..39 from the random table, kept within 20 of the two ends.
    static int EaseMotion(int type, int64_t progress, int start, int target);

    // --- Fields.
    int X() const { return x_.current; }
    int Y() const { return y_.current; }
    int Z() const { return z_.current; }
    int Alpha() const { return alpha_.current; }
    int TargetAlpha() const { return alpha_.target; }
    int Orientation() const { return orientation_; }
    bool Horizontal() const { return orientation_ == 0; }
    int Position() const { return position_; }
    int Range() const { return range_; }
    int GlideTime() const { return glideDuration_; }
    int GlideRemaining() const { return glideRemaining_; }
    int GlideStart() const { return glideStart_; }
    int EasingType() const { return easingType_; }
    int MotionRemaining() const { return motionRemaining_; }
    uint32_t InputMask() const { return inputMask_; }
    uint32_t OutputMask() const { return outputMask_; }
    bool Locked() const { return locked_; }
    bool Exclusive() const { return exclusive_; }
    void SetExclusive(bool on) { exclusive_ = on; }
    int DragCountdown() const { return dragCountdown_; }
    void SetDragCountdown(int value) { dragCountdown_ = value; }
    bool Dragging() const { return dragging_; }
    const std::string& ThumbFile() const { return thumbFile_; }
    const std::string& TrackFile() const { return trackFile_; }
    const std::string& GaugeFile() const { return gaugeFile_; }
    int UserInt(int index) const;
    void SetUserInt(int index, int value);
    const std::string& UserString(int index) const;
    void SetUserString(int index, std::string_view text); // clamped to 64 bytes

    // --- Geometry along the bar's axis, from the parts' animations.
    int TrackStart() const { return trackStart_; }
    int TrackEnd() const { return trackEnd_; }

    TLockImage& Thumb() { return *thumb_; }
    TLockImage& Track() { return *track_; }
    TLockImage& Gauge() { return *gauge_; }
    const TLockImage& Thumb() const { return *thumb_; }
    const TLockImage& Track() const { return *track_; }
    const TLockImage& Gauge() const { return *gauge_; }

private:
    // One value moved by a timed motion: current, start and target.
    struct TMoved
    {
        int current = 0, start = 0, target = 0;
        void Set(int value) { current = start = target = value; }
    };
    struct TRecordA;

    void ResetFields();
    void SetUpParts();
    void ComputeGeometry();
    void Layout();
    // The glide's fraction of the range, 0..1 for values in range.
    double GlideFraction();
    void PlaceThumb(double fraction);
    void FollowGauge(double fraction);
    void RecomputeMotion();
    void RecomputeAlpha();
    void ApplyAlpha();
    void UpdateBar(TARGB8888CellDraw* drawContext, uint32_t elapsedMs, bool skipping);
    void DragTo(int x, int y);
    TRecordA BuildRecordA() const;
    void ApplyRecordA(const TRecordA& record);

    std::unique_ptr<TLockImage> thumb_, track_, gauge_;

    TMoved x_, y_, z_, alpha_{255, 255, 255};
    int orientation_ = 0;
    std::string thumbFile_, trackFile_, gaugeFile_;
    int position_ = 0, range_ = DefaultRange;
    std::array<std::string, UserCount> userStrings_;
    std::array<int, UserCount> userInts_{};
    uint32_t inputMask_ = FullMask, outputMask_ = FullMask;
    bool exclusive_ = false;
    int motionRemaining_ = 0, motionDuration_ = 0;
    int easingType_ = 1;
    int alphaRemaining_ = 0, alphaDuration_ = 0;
    bool locked_ = false;
    int glideRemaining_ = 0, glideDuration_ = 0, glideStart_ = 0;
    int dragCountdown_ = 0;

    int thumbWidth_ = 0, thumbHeight_ = 0, trackWidth_ = 0, trackHeight_ = 0;
    int trackStart_ = 0, trackEnd_ = 1;

    bool tracking_ = false, dragging_ = false;
    uint32_t lastButtons_ = 0;
    int lastDragX_ = NoPoint, lastDragY_ = NoPoint;
    std::string gaugeLabel_;
    ChangeNotification onChange_;
};

} // namespace tsukimi

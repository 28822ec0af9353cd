#pragma once
// TImageLib: the base scene element. One animation placed on the screen by
// a position, a priority (z), zoom (1/2000 units), depth, alpha, two tone
// colours, a blend mode and an anchor; moved by timed motions with
// selectable easing; shown and hidden with the optional "*Enable" and
// "*Disable" motions; reacting to the mouse with "*OnMouse", "*OffMouse"
// and "*OnMouseDown"; hit-testable; and able to write and read its whole
// state in a save block. Message windows, buttons and lock images derive
// from it.
#include "data/MemoryStream.h"
#include "scene/AnimationBMP.h"
#include "scene/Matrix4.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tsukimi {

class TARGB8888CellDraw;
class TARGB8888Manager;
class TGameData;
class TMTRandom;
struct TImageElementRecord;

// The services an element uses; each may be absent and must outlive it.
struct TImageLibContext
{
    TGameData* data = nullptr;          // none: every file name fails to resolve
    TARGB8888Manager* images = nullptr; // none: images decoded uncached
    TAnimationContext animation;        // handed to the element's animation
    TMTRandom* random = nullptr;        // shake of easing 6 and "$$$" prefixes
    int streamChannels = 0;             // number of "snd" channels
    int effectChannels = 0;             // number of "dsnd" channels
    // Set during the restore phase of a save load: Show, Hide, Enable,
    // Disable and Load then only record what is wanted.
    const bool* loadingSave = nullptr;
    // Position in ms of a streamed-sound channel (sound sync); none: 0.
    std::function<int64_t(int channel)> streamPosition;
};

// A rectangle of the element's shapes; it is set when x1 != x2 and y1 != y2.
struct TImageRect
{
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool IsSet() const { return x1 != x2 && y1 != y2; }
    bool operator==(const TImageRect&) const = default;
};

struct TImagePoint
{
    int x = 0, y = 0;
};

// The event labels the element looks up after loading, in this order.
enum class TImageEvent : int {
    Enable = 0,
    Disable,
    OnMouse,
    OffMouse,
    OnMouseDown,
    OnClick,
    OnCheck,
    OnCheckOnMouse,
    OnCheckOnMouseDown,
    OnCheckOffMouse,
    OnCheckClick,
    OnLock,
    OnLockOnMouse,
    OnLockOnMouseDown,
    OnLockOffMouse,
    OffCheck,
    OffLock,
};
inline constexpr int ImageEventCount = 17;
// "*Enable", "*Disable", ... in the order of TImageEvent.
std::string_view ImageEventLabel(TImageEvent event);

class TImageLib
{
public:
    static constexpr int FileCount = 8; // main file + 7 layer files
    static constexpr int LayerFileCount = 7;
    static constexpr int SlotCount = 32;
    static constexpr int DefaultOptionCount = 16;
    static constexpr int UserCount = 4;
    static constexpr size_t FileNameCapacity = 127;
    static constexpr size_t UserStringCapacity = 63;
    static constexpr int ZoomUnit = 2000; // 100 percent
    static constexpr int MouseButtonBit = 0x100;

    using HitTestOverride = std::function<bool(int x, int y)>;
    using MousePositionProvider = std::function<TImagePoint()>;
    using MotionChanged = std::function<void(int motion)>;

    explicit TImageLib(TImageLibContext context = {});
    virtual ~TImageLib();
    TImageLib(const TImageLib&) = delete;
    TImageLib& operator=(const TImageLib&) = delete;

    // --- The virtual operations, in slot order.
    // Chooses the hover and press motions after a mouse move.
    virtual void MouseLabels();
    // Releases every file and stream and restores every default.
    virtual void Reset();
    // Motion, fade and animation step. `drawContext` supplies the
    // projection and cull test for the hit areas (none: nothing culled).
    virtual void Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs);
    // Records the element's cells. `negViewY` and `negViewX` are the view
    // offsets negated (a view at x = 10 is passed as -10).
    virtual void Draw(TARGB8888CellDraw& drawContext, uint32_t drawMask, float viewAngle,
                      float viewZoomX, float viewZoomY, float negViewY, float negViewX);
    // `buttons` bit 8 (MouseButtonBit) is the left button.
    virtual void MouseMove(uint32_t inputMask, uint32_t buttons, int x, int y);
    virtual void Show();
    virtual void Hide();
    virtual void Enable();
    virtual void Disable();
    virtual void StoreState();
    virtual void Restore();

    // --- Files ("\l"). `layers` are the seven layer files.
    bool Load(std::string_view file, const std::array<std::string, LayerFileCount>& layers,
              bool force);
    bool Load(std::string_view file, bool force = false);

    // --- Motions ("\p", "\p2", "\p3"), fades ("\a", "\col"), easing.
    void StartMotion(int x, int y, int time, int depth, double zoomXPercent, double zoomYPercent,
                     int z);
    // -1 leaves alpha, colour or colour2 as they are; a negative time is ignored.
    void StartFade(int alpha, int64_t colour, int time, int64_t colour2);
    void SetEasing(int type, int parameter);
    // Selects an animation motion; the current one again only when forced.
    void SetMotion(int number, bool force);
    // False when the animation has no such motion.
    bool SetMotionByLabel(std::string_view label, bool force);

    // --- Queries ("\gx", "\gy", "\?p"): the target position with the anchor
    // moved to mode 0 (left/top), 1 (centre) or 2 (right/bottom).
    int AnchoredX(int mode) const;
    int AnchoredY(int mode) const;
    bool HitTest(uint32_t inputMask, int x, int y);

    // --- Slots 0..31 (others are ignored); "@" or "" clears a slot.
    void LoadSlotImage(int slot, std::string_view file);
    void LoadSlotSound(int slot, std::string_view file);
    void SetSlotOption(int slot, std::string_view text);
    const std::string& SlotImageName(int slot) const;
    const std::string& SlotSoundName(int slot) const;
    const std::string& SlotOption(int slot) const;
    void SetDefaultOption(int index, std::string_view text); // "\flt", 0..15
    const std::string& DefaultOption(int index) const;

    // --- The save block (elements built on this one append their own).
    virtual void SaveToStream(TMemoryStream& stream);
    // Throws StreamError when the block is cut short.
    virtual void LoadFromStream(TMemoryStream& stream);

    // --- The animation and the element transform of the last update.
    TAnimationBMP& Animation() { return *animation_; }
    const TAnimationBMP& Animation() const { return *animation_; }
    const TMatrix4& ElementTransform() const { return transform_; }
    // Rebuilds the element transform from the current values.
    void RebuildTransform();
    // The view an element is drawn through: the offset (negated), then the
    // zooms about the centre of the draw's screen.
    static TMatrix4 ViewTransform(const TARGB8888CellDraw& draw, float zoomX, float zoomY,
                                  float negViewY, float negViewX);
    const TImageLibContext& Context() const { return context_; }

    // --- Visibility.
    bool Drawn() const { return drawn_; }
    bool Enabled() const { return enabled_; }
    void SetDrawn(bool on) { drawn_ = on; }
    void SetEnabled(bool on) { enabled_ = on; }
    bool StoredEnabled() const { return storedEnabled_; }
    const std::string& StoredMotionLabel() const { return storedMotion_; }
    int CurrentMotion() const { return animation_->CurrentMotion(); }

    // --- Position motion. Setting a value sets current, start and target.
    int X() const { return x_.current; }
    int Y() const { return y_.current; }
    int Z() const { return z_.current; }
    int TargetX() const { return x_.target; }
    int TargetY() const { return y_.target; }
    int TargetZ() const { return z_.target; }
    int StartX() const { return x_.start; }
    int StartY() const { return y_.start; }
    int StartZ() const { return z_.start; }
    void SetX(int value) { x_.Set(value); }
    void SetY(int value) { y_.Set(value); }
    void SetZ(int value) { z_.Set(value); }
    int ZoomX() const { return zoomX_.current; } // 1/2000
    int ZoomY() const { return zoomY_.current; }
    int TargetZoomX() const { return zoomX_.target; }
    int TargetZoomY() const { return zoomY_.target; }
    void SetZoomX(int value) { zoomX_.Set(value); }
    void SetZoomY(int value) { zoomY_.Set(value); }
    int Depth() const { return depth_.current; }
    int TargetDepth() const { return depth_.target; }
    void SetDepth(int value) { depth_.Set(value); }
    int MotionRemaining() const { return motionRemaining_; }
    int MotionDuration() const { return motionDuration_; }
    int EasingType() const { return easingType_; }
    int EasingParameter() const { return easingParameter_; }

    // --- Alpha and tone colours.
    int Alpha() const { return alpha_; }
    int TargetAlpha() const { return fadeTargetAlpha_; }
    void SetAlpha(int value);
    uint32_t ToneColor() const { return tone_.current; }
    uint32_t TargetToneColor() const { return tone_.target; }
    void SetToneColor(uint32_t colour) { tone_.Set(colour & 0xFFFFFF); }
    uint32_t ToneColor2() const { return tone2_.current; }
    uint32_t TargetToneColor2() const { return tone2_.target; }
    void SetToneColor2(uint32_t colour) { tone2_.Set(colour & 0xFFFFFF); }
    int FadeRemaining() const { return fadeRemaining_; }
    int FadeDuration() const { return fadeDuration_; }

    // --- Anchor (0 left/top, 1 centre, 2 right/bottom; others become 0).
    int AnchorX() const { return anchorX_; }
    int AnchorY() const { return anchorY_; }
    void SetAnchor(int horizontal, int vertical);
    bool RoundHalf() const { return roundHalf_; }
    void SetRoundHalf(bool on) { roundHalf_ = on; }

    // --- Input.
    uint32_t InputMask() const { return inputMask_; }
    void SetInputMask(uint32_t mask) { inputMask_ = mask; }
    uint32_t DrawMask() const { return drawMask_; }
    void SetDrawMask(uint32_t mask) { drawMask_ = mask; }
    bool ExclusiveMouse() const { return exclusiveMouse_; }
    void SetExclusiveMouse(bool on) { exclusiveMouse_ = on; }
    TImagePoint NavigationOffset() const { return navigation_; }
    void SetNavigationOffset(int dx, int dy) { navigation_ = {dx, dy}; }
    int TabNumber() const { return tabNumber_; }
    void SetTabNumber(int number) { tabNumber_ = number; }
    TImagePoint LastMouse() const { return lastMouse_; }
    void SetLastMouse(int x, int y) { lastMouse_ = {x, y}; }
    bool Pressed() const { return pressed_; }
    bool PressTracking() const { return tracking_; }

    // --- Shapes.
    const TImageRect& ExtraHitRect() const { return extraHit_; }
    void SetExtraHitRect(const TImageRect& rect) { extraHit_ = rect; }
    const TImageRect& RevealRect() const { return reveal_; }
    void SetRevealRect(const TImageRect& rect) { reveal_ = rect; }

    // --- Drawing.
    int BlendMode() const { return blendMode_; }
    void SetBlendMode(int mode) { blendMode_ = mode; }
    int FilterMode() const { return filterMode_; }
    void SetFilterMode(int mode) { filterMode_ = mode; }

    // --- Animation links.
    int Speed() const { return speed_; } // percent
    void SetSpeed(int percent) { speed_ = percent; }
    bool Paused() const { return paused_; }
    void SetPaused(bool on) { paused_ = on; }
    bool SoundSync() const { return soundSync_; }
    int SoundSyncStart() const { return syncStart_; }
    int SoundSyncLoop() const { return syncLoop_; }
    void SetSoundSync(bool on, int start, int loop);
    int LipSyncGain() const { return lipSyncGain_; } // percent
    // 0 counts as 100, a negative gain as 0.
    void SetLipSyncGain(int percent);
    int StreamChannel() const { return streamChannel_; }
    int EffectChannelBase() const { return effectBase_; }
    // Out-of-range channels take the defaults.
    void SetStreamChannel(int channel);
    void SetEffectChannelBase(int channel);
    int DefaultStreamChannel() const;
    int DefaultEffectChannelBase() const;
    int SoundVolume() const { return soundVolume_; } // 1/256
    void SetSoundVolume(int volume);
    int SoundType() const { return soundType_; }
    void SetSoundType(int type);

    // --- User data.
    int UserInt(int index) const;
    void SetUserInt(int index, int value);
    const std::string& UserString(int index) const;
    void SetUserString(int index, std::string_view text); // clamped to 63 bytes

    // --- Files: 0 is the main file, 1..7 the layer files.
    const std::string& FileName(int index) const;
    // The run-time ("$$$") image streams kept with the element: the data of
    // file 0..7 or of image slot 0..31; null when none is kept.
    const TMemoryStream* RuntimeStream(int file) const;
    const TMemoryStream* SlotStream(int slot) const;

    // --- Event labels: the motion number, -1 when the animation lacks it.
    int EventMotion(TImageEvent event) const { return events_[static_cast<size_t>(event)]; }

    // --- Callbacks.
    void SetHitTestOverride(HitTestOverride callback) { hitOverride_ = std::move(callback); }
    void SetMousePositionProvider(MousePositionProvider callback)
    {
        mousePosition_ = std::move(callback);
    }
    void SetMotionChanged(MotionChanged callback) { motionChanged_ = std::move(callback); }
    int LastNotifiedMotion() const { return lastNotified_; }

protected:
    bool LoadingSave() const { return context_.loadingSave != nullptr && *context_.loadingSave; }
    // The hovering/pressed decision of MouseLabels with the point given.
    bool Hovering(int x, int y);
    // Where MouseLabels looks: the position provider's point, else the last
    // mouse position.
    TImagePoint MousePoint() const { return mousePosition_ ? mousePosition_() : lastMouse_; }

private:
    // The first `capacity` bytes of a text (names and user strings have
    // fixed fields in a save).
    static std::string ClampText(std::string_view text, size_t capacity);

    // One eased value: current, start and target.
    struct TEased
    {
        int current = 0, start = 0, target = 0;
        void Set(int value) { current = start = target = value; }
    };
    struct TColorFade
    {
        uint32_t current = 0, start = 0, target = 0;
        void Set(uint32_t value) { current = start = target = value; }
    };

    // A run-time image stream and the name it is kept under.
    struct TKeptStream
    {
        std::string name;
        TMemoryStream data;
    };
    struct TOpened
    {
        TMemoryStream stream;
        std::string name; // the name its decoder goes by
    };

    void ResetState();
    void RecomputeMotion();
    void StepFade(uint32_t elapsedMs);
    void ApplyFade();
    void AdvanceAnimation(uint32_t elapsedMs);
    bool RevealAllows() const;
    void SetShown(bool drawn, bool enabled);
    // Loading.
    bool LoadNow(const std::array<std::string, FileCount>& names, bool force, bool preferKept);
    bool LoadRectangle(std::string_view description);
    std::string ResolveFile(const std::string& name, const std::optional<TKeptStream>& kept);
    // The data of a file; a run-time name may come from `kept` (first when
    // `preferKept`, else when the game data lacks it).
    std::optional<TOpened> OpenFile(const std::string& name, bool preferKept,
                                    const std::optional<TKeptStream>& kept);
    std::string CacheName(const std::string& name);
    void LookUpEvents();
    void ApplyAnimationSettings();
    void ApplySlotOptions();
    // Loads an image file into entry `index` of the animation's image list.
    bool LoadImageInto(size_t index, const std::string& name, bool preferKept,
                       std::optional<TKeptStream>& kept);
    void LoadSlotImageNow(int slot, const std::string& name, bool preferKept);
    void LoadSlotSoundNow(int slot, const std::string& name);
    void ReloadSlots(bool preferKept);
    // Releases the animation, the files and their streams.
    void ReleaseFiles();
    // Forgets the slot names and the slot streams.
    void ClearSlots();
    // Save block parts.
    TImageElementRecord BuildRecord() const;
    void ApplyRecord(const TImageElementRecord& record);

    // What the element transform was built from.
    struct TTransformKey
    {
        uint32_t width = 0, height = 0;
        int anchorX = -1, anchorY = -1;
        bool roundHalf = false;
        int zoomX = 0, zoomY = 0, x = 0, y = 0, depth = 0;
        bool operator==(const TTransformKey&) const = default;
    };

    TImageLibContext context_;
    std::unique_ptr<TAnimationBMP> animation_;
    TMatrix4 transform_;
    TTransformKey transformKey_;

    bool drawn_ = false, enabled_ = false;
    bool storedEnabled_ = false;
    std::string storedMotion_;

    TEased x_, y_, z_, zoomX_, zoomY_, depth_;
    int motionRemaining_ = 0, motionDuration_ = 0;
    int easingType_ = 1, easingParameter_ = 100;

    int alpha_ = 255, fadeStartAlpha_ = 255, fadeTargetAlpha_ = 255;
    TColorFade tone_, tone2_;
    int fadeRemaining_ = 0, fadeDuration_ = 0;

    int anchorX_ = 0, anchorY_ = 0;
    bool roundHalf_ = true;

    uint32_t inputMask_ = 255, drawMask_ = 255;
    bool exclusiveMouse_ = false;
    TImagePoint navigation_;
    int tabNumber_ = 0;
    TImagePoint lastMouse_{-10000, -10000};
    bool tracking_ = false, pressed_ = false;
    uint32_t lastButtons_ = 0;

    TImageRect extraHit_, reveal_;
    int blendMode_ = 0, filterMode_ = 0;

    int speed_ = 100;
    bool paused_ = false;
    bool soundSync_ = false;
    int syncStart_ = 0, syncLoop_ = 0;
    int lipSyncGain_ = 100;
    int streamChannel_ = 0, effectBase_ = 0;
    int soundVolume_ = 256, soundType_ = 2;

    std::array<int, UserCount> userInts_{};
    std::array<std::string, UserCount> userStrings_;

    std::array<std::string, FileCount> files_;
    std::array<std::optional<TKeptStream>, FileCount> fileStreams_;
    std::array<std::optional<TKeptStream>, SlotCount> slotStreams_;
    std::array<std::string, SlotCount> slotImages_, slotSounds_, slotOptions_;
    std::array<std::string, DefaultOptionCount> defaultOptions_;

    std::array<int, ImageEventCount> events_{};
    HitTestOverride hitOverride_;
    MousePositionProvider mousePosition_;
    MotionChanged motionChanged_;
    int lastNotified_ = 0;
};

} // namespace tsukimi

#pragma once
// TZanGraphic: the screen of one interpreter. It owns the frame compositor
// (whose target is the back buffer), a captured copy of the screen and one
// animation element for ".b" transitions. Each frame the scene records its
// cells, DrawFrame adds the transition layer on top at the transition
// priority and renders; UpdateTransition advances it with the frame time;
// TakeFresh tells the presentation whether the frame must go whole. The
// state and both screen pictures travel in save files.
//
// Transitions (drawn over the scene at the transition priority):
//   1 frozen      the captured image, opaque
//   2 fade in     the captured image at opacity 255 - p          -> 0
//   3 fade out    the captured image at opacity p                -> 1
//   4 rule in     alpha wipe of the captured image, 255 - p      -> 0
//   5 rule out    the same with threshold p                      -> 1
//   8 colour fade a screen fill in mix(start, target, p)         -> 0 when
//                 the target's alpha is 0, else the fill stays
//   9 animation   the transition element                         -> 0 when
//                 its animation has finished
// with p = elapsed * 255 / duration in 0 .. 255 (0 below 1 ms). Types 6
// and 7 draw nothing and end like 4 and 5.
#include "data/MemoryStream.h"
#include "graphics/ARGB8888CellDraw.h"
#include "scene/ImageLib.h"

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

namespace tsukimi {

// One frame's render: the caller's half-line mode, priority limit and view.
struct TFrameDrawParams
{
    bool halfLine = false;
    double priorityLimit = std::numeric_limits<double>::infinity();
    double scaleX = 1, scaleY = 1, offsetX = 0, offsetY = 0;
    // The point the view scales about (the screen centre by default).
    int centreX = TCellRenderParams::ScreenCentre, centreY = TCellRenderParams::ScreenCentre;
};

enum class TScreenTransition : uint8_t {
    None = 0,
    Frozen = 1,
    FadeIn = 2,
    FadeOut = 3,
    RuleIn = 4,
    RuleOut = 5,
    ColourFade = 8,
    Animation = 9,
};

class TZanGraphic
{
public:
    static constexpr size_t BlockSize = 2209;
    static constexpr int DefaultPriority = 0xFFFF;
    static constexpr int DefaultSoftness = 3;
    // The largest picture a save may carry (bytes of one JPEG entry).
    static constexpr uint32_t SavedPictureLimit = 64u << 20;

    // Records the scene into the compositor (Freeze's extra frame).
    using SceneRecorder = std::function<void(TARGB8888CellDraw&)>;

    // `context`: what the transition element and the rule images load
    // through (its loading-save flag is not used).
    TZanGraphic(TImageLibContext context, int width, int height);
    ~TZanGraphic();
    TZanGraphic(const TZanGraphic&) = delete;
    TZanGraphic& operator=(const TZanGraphic&) = delete;

    // --- Set-up.
    // Resizes the compositor and recreates the captured image when the size
    // differs.
    void SetScreenSize(int width, int height);
    int Width() const { return draw_.Width(); }
    int Height() const { return draw_.Height(); }
    // TextureFilterMode: 1 or 2 replaces every cell's filter.
    void SetTextureFilterMode(int mode) { filterOverride_ = mode == 1 || mode == 2 ? mode : 0; }
    // Transitions end at the next update (the player's SkipTransitions).
    void SetSkipTransitions(bool on) { skipTransitions_ = on; }
    // The script engine's flag "only the overlay is drawn": no transition
    // layer and no captures while it is set.
    void SetOverlayFlag(const bool* flag) { overlayOnly_ = flag; }
    void SetSceneRecorder(SceneRecorder recorder) { recordScene_ = std::move(recorder); }

    TARGB8888CellDraw& CellDraw() { return draw_; }
    const TARGB8888CellDraw& CellDraw() const { return draw_; }
    const TARGB8888& BackBuffer() const { return draw_.Target(); }
    const TARGB8888& Captured() const { return captured_; }
    TImageLib& TransitionElement() { return *element_; }

    // --- The frame.
    // After the scene has recorded its cells: the transition cells, then
    // Render (half-line off while the frame is fresh).
    void DrawFrame(const TFrameDrawParams& params);
    void UpdateTransition(uint32_t elapsedMs);
    // Whether the frame must be presented whole and without half-line
    // mode; clears the fresh flag.
    bool TakeFresh();
    // The next frame goes whole (something covered the screen).
    void MarkFresh() { fresh_ = true; }
    bool Fresh() const { return fresh_; }

    // --- Transitions.
    void Freeze(int priority);
    // No file: fade; an image: rule wipe; a ".b" file: animation.
    void FadeIn(int duration, int priority, int softness, std::string_view file);
    // No file: fade; an image: rule wipe; a ".b" file does nothing.
    void FadeOut(int duration, int priority, int softness, std::string_view file);
    void ColourFade(int duration, int priority, int kind, uint32_t colour);
    void ResetScreen();
    // Every field to its default, then ResetScreen, the compositor's and the
    // transition element's reset (the screen size stays).
    void Reset();

    // --- Settings.
    void SetBackground(uint32_t colour) { background_ = colour | 0xFF000000u; }
    uint32_t Background() const { return background_; }
    void SetAfterimage(bool on) { afterimage_ = on; }
    bool Afterimage() const { return afterimage_; }
    void SetSoundVolume(int volume) { volume_ = static_cast<uint32_t>(volume); }
    int SoundVolume() const { return static_cast<int>(volume_); }
    void SetSoundType(int type) { soundType_ = static_cast<uint32_t>(type); }
    int SoundType() const { return static_cast<int>(soundType_); }
    void SetStreamChannel(int channel) { streamChannel_ = static_cast<uint8_t>(channel); }
    int StreamChannel() const { return streamChannel_; }
    void SetEffectChannelBase(int channel) { effectBase_ = static_cast<uint8_t>(channel); }
    int EffectChannelBase() const { return effectBase_; }
    int StreamChannelCount() const { return context_.streamChannels; }
    int EffectChannelCount() const { return context_.effectChannels; }

    // --- State.
    TScreenTransition Type() const { return static_cast<TScreenTransition>(type_); }
    int Priority() const { return priority_; }
    int Elapsed() const { return elapsed_; }
    int Duration() const { return duration_; }
    uint32_t TargetColour() const { return target_; }
    uint32_t StartColour() const { return start_; }
    int ColourKind() const { return kind_; }
    int Softness() const { return softness_; }
    const std::string& RuleName() const { return rule_; }
    // elapsed * 255 / duration in 0 .. 255 (0 below 1 ms).
    int Progress() const;

    // --- Saves. SaveState writes the block, the transition element and the
    // pictures ("Capture.jpg" unless no transition or a colour fade runs,
    // then "Buffer.jpg"). LoadState throws StreamError for a block or
    // element cut short; a picture that does not decode leaves black.
    void SaveState(TMemoryStream& stream);
    void LoadState(TMemoryStream& stream);
    // The back buffer made opaque (in place), as a BMP.
    bool SaveScreenBmp(TMemoryStream& stream) { return draw_.SaveBmp(&stream); }

private:
    void RecordTransition();
    void Start(TScreenTransition type, int duration, int priority);
    void Finish(TScreenTransition next);
    void LoadRule(std::string_view file);
    void StartAnimation(std::string_view file);
    void GiveElementTheCapture();
    void ResetCaptured();
    bool OverlayOnly() const { return overlayOnly_ && *overlayOnly_; }
    // Block (SaveState / LoadState).
    void WriteBlock(TMemoryStream& stream, const uint8_t (&flags)[4]) const;
    void ReadBlock(TMemoryStream& stream, uint8_t (&flags)[4]);
    // False (the image left as it was) when the picture does not decode.
    bool ReadPicture(TMemoryStream& stream, TARGB8888& image);

    TImageLibContext context_;
    TARGB8888CellDraw draw_;
    TARGB8888 captured_;
    std::unique_ptr<TImageLib> element_;
    SceneRecorder recordScene_;
    const bool* overlayOnly_ = nullptr;
    int filterOverride_ = 0;
    bool skipTransitions_ = false;
    bool fresh_ = true;

    // The saved block.
    uint32_t background_ = 0xFF000000u;
    bool afterimage_ = false;
    std::string rule_;
    uint8_t type_ = 0;
    int32_t elapsed_ = 0, duration_ = 0;
    uint32_t target_ = 0, start_ = 0;
    uint8_t kind_ = 0;
    uint8_t effectBase_ = 0, streamChannel_ = 0;
    int32_t priority_ = DefaultPriority;
    int32_t softness_ = DefaultSoftness;
    uint32_t volume_ = 255, soundType_ = 2;
};

} // namespace tsukimi

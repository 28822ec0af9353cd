// The message window's life: construction and reset, appending text, the
// update's typing pace, clicks, clearing, the text area and its surface,
// the backlog and the voice.
#include "scene/MessageLib.h"

#include "data/GameData.h"
#include "graphics/FontTable.h"
#include "scene/AnimationDraw.h"
#include "scene/AnimationTree.h"
#include "sound/SoundInterface.h"

#include <algorithm>
#include <cstdio>

namespace tsukimi {
namespace {

constexpr int MinSurfaceSide = 5; // narrower or lower surfaces become 4
// The fade time in milliseconds for the speaker's voices when the window is cleared.
constexpr int VoiceFadeMs = 500;

std::string Clamped(std::string_view text, size_t capacity)
{
    // The text is cut to at most capacity bytes.
    return std::string(text.substr(0, std::min(text.size(), capacity)));
}

int16_t Clamp16(int value)
{
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// A one-motion animation whose only key shows the message surface (its
// layer is named "*MesSurface") with the top-left corner at (x, y).
std::shared_ptr<TABMPData10> SurfaceAnimation(int x, int y, int width, int height)
{
    auto data = std::make_shared<TABMPData10>("", false);
    data->name = "message";
    // The animation covers everything from the origin to the far corner of the surface, clamped to
    // 1..65535. For example, x 10 and width 300 give 310.
    data->width = static_cast<uint32_t>(std::clamp(x + width, 1, 65535));
    data->height = static_cast<uint32_t>(std::clamp(y + height, 1, 65535));
    auto motion = std::make_unique<TABMPMotion10>(data->Path(), false);
    motion->name = "0";
    auto layer = std::make_unique<TABMPLayer10>(motion->Path(), false);
    layer->name = "*MesSurface";
    TAnimationKey key = TAnimationKey::Default(0);
    key.kind = 2;
    // Key positions are clamped to the 16-bit range the key holds.
    key.x = Clamp16(x);
    key.y = Clamp16(y);
    layer->keys.assign(1, key);
    motion->layers.push_back(std::move(layer));
    data->motions.push_back(std::move(motion));
    return data;
}

} // namespace

const std::string& TMessageLib::DefaultLineStartForbidden()
{
    // " 　),.>]}、。，＞」〕］｝〉》』】：；:;ゝゞヽヾ々っゃゅょぁぃぅぇぉゎッャュョァィゥェォヮヵヶ・♪♭♯￥＄Σ☆★※！？!?＄～-－－―～"
    static const std::string list =
        "\x20\x81\x40\x29\x2c\x2e\x3e\x5d\x7d\x81\x41\x81\x42\x81\x43\x81\x84\x81\x76\x81\x6c"
        "\x81\x6e\x81\x70\x81\x72\x81\x74\x81\x78\x81\x7a\x81\x46\x81\x47\x3a\x3b\x81\x54\x81"
        "\x55\x81\x52\x81\x53\x81\x58\x82\xc1\x82\xe1\x82\xe3\x82\xe5\x82\x9f\x82\xa1\x82\xa3"
        "\x82\xa5\x82\xa7\x82\xec\x83\x62\x83\x83\x83\x85\x83\x87\x83\x40\x83\x42\x83\x44\x83"
        "\x46\x83\x48\x83\x8e\x83\x95\x83\x96\x81\x45\x81\xf4\x81\xf3\x81\xf2\x81\x8f\x81\x90"
        "\x83\xb0\x81\x99\x81\x9a\x81\xa6\x81\x49\x81\x48\x21\x3f\x81\x90\x81\x60\x2d\x81\x7c"
        "\x81\x7c\x81\x5c\x81\x60";
    return list;
}

const std::string& TMessageLib::DefaultLineEndForbidden()
{
    // "([{<（「〔［｛〈《『【＜"
    static const std::string list = "\x28\x5b\x7b\x3c\x81\x69\x81\x75\x81\x6b\x81\x6d\x81\x6f"
                                    "\x81\x71\x81\x73\x81\x77\x81\x79\x81\x83";
    return list;
}

const std::string& TMessageLib::DefaultIndentExempt()
{
    static const std::string list = "\x81\x75\x81\x69"; // "「（"
    return list;
}

TMessageLib::TMessageLib(TImageLibContext context, TMessageServices services,
                         TMessageOptions options)
    : TImageLib(std::move(context)), services_(services), options_(options)
{
    // The constructor starts from an empty 8 x 8 surface. Reset instead sizes the surface from the
    // area it has just emptied, which gives 4 x 4.
    ResetMessage();
    surface_.SetSize(8, 8);
    FillSurface();
}

TMessageLib::~TMessageLib() = default;

void TMessageLib::ResetMessage()
{
    area_ = TRect{};
    vertical_ = false;
    text_.clear();
    readPos_ = 0;
    insert_.clear();
    insertPos_ = 0;
    pending_.clear();
    style_ = TStyle{};
    pen_ = TPen{};
    state_ = Idle;
    accumulator_ = 0;
    waitTimer_ = 0;
    speedOverride_ = -1;
    flushing_ = clearing_ = relayout_ = false;
    lineStart_ = DefaultLineStartForbidden();
    lineEnd_ = DefaultLineEndForbidden();
    reservedColumns_ = 1;
    rulesOff_ = false;
    indent_ = 0;
    indentExempt_ = DefaultIndentExempt();
    countsForAuto_ = autoScroll_ = false;
    speaker_.clear();
    voiceFile_.clear();
    voiceVolume_ = 255;
    voiceOffset_ = voiceQuiet_ = voiceGain_ = 0;
    tagLocks_ = 0;
    // Dropping the generated animation makes the next ShowSurface build a new one.
    surfaceAnimation_.reset();
}

void TMessageLib::Reset()
{
    TImageLib::Reset();
    ResetMessage();
    ResizeSurface();
}

// --- Settings ---------------------------------------------------------------------

void TMessageLib::SetIndentExempt(std::string_view characters)
{
    indentExempt_ = Clamped(characters, NameCapacity);
}

void TMessageLib::SetReservedColumns(int columns)
{
    // The reserved column count is kept within 0..255.
    reservedColumns_ = std::clamp(columns, 0, 255);
}

void TMessageLib::SetSpeaker(std::string_view name)
{
    speaker_ = Clamped(name, NameCapacity);
}

void TMessageLib::SetVoiceVolume(int volume)
{
    // The voice volume is kept within 0..255, where 255 plays a voice at the character's full
    // volume.
    voiceVolume_ = std::clamp(volume, 0, 255);
}

// --- Text ---------------------------------------------------------------------------

void TMessageLib::AppendText(std::string_view text)
{
    std::string prepared;
    prepared.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r') {
            prepared += "[n]";
            ++i; // the byte after it goes too
            continue;
        }
        prepared += c;
        // Two-byte characters are copied whole, so a trail byte equal to '\r' is not turned into a
        // tag.
        if (IsLeadByte(c) && i + 1 < text.size()) prepared += text[++i];
    }
    text_ += prepared;
    // pending_ collects the text added since the last backlog commit.
    pending_ += prepared;
    state_ = Typing;
    // An interval of 0 means there is no typing pace, so the text is shown at once.
    if (Interval() == 0) Flush();
}

void TMessageLib::AppendTag(std::string_view body)
{
    AppendText("[" + LowerText(body) + "]");
}

bool TMessageLib::HasPendingCharacters() const
{
    // Only characters outside brackets count. For example, "[n][c,1]" has none and "[n]a" has one.
    int depth = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        const char c = pending_[i];
        if (c == '[') {
            ++depth;
        } else if (c == ']' && depth > 0) {
            --depth;
        } else if (depth == 0) {
            return true;
        }
        if (IsLeadByte(c)) ++i;
    }
    return false;
}

int TMessageLib::Interval() const
{
    // A speed override of 0 or more wins. Next comes the host's text speed when followTextSpeed is
    // set, and otherwise the default. A negative result counts as 0.
    int interval = options_.defaultInterval;
    if (speedOverride_ >= 0)
        interval = speedOverride_;
    else if (options_.followTextSpeed && services_.host)
        interval = services_.host->Settings().textSpeed;
    return std::max(interval, 0);
}

void TMessageLib::Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs)
{
    // The surface is attached before the base update so the update sees the current one.
    ShowSurface();
    TImageLib::Update(drawContext, elapsedMs);
    AddTextAreaHit();
    if (state_ == Typing && waitTimer_ == 0) {
        const int64_t interval = Interval();
        accumulator_ += elapsedMs;
        // Each interval of elapsed time buys one step, up to MaxStepsPerUpdate. For example,
        // interval 30 with 100 ms gives 3 steps and leaves 10 ms.
        for (int steps = 0; accumulator_ >= interval && steps < MaxStepsPerUpdate; ++steps) {
            accumulator_ -= interval;
            Step();
            if (state_ != Typing) {
                // Leftover time is dropped when typing stops, so it cannot release a burst of
                // characters later.
                accumulator_ = 0;
                break;
            }
        }
    } else if (waitTimer_ > 0) {
        // A running wait counts down and stops at 0. Typing resumes only on the update after it
        // ends.
        waitTimer_ = static_cast<int>(std::max<int64_t>(0, int64_t{waitTimer_} - elapsedMs));
    }
    const int onScroll = Animation().FindMotion("*OnScroll");
    if (state_ == WaitingForScroll) {
        // The scroll motion shows while waiting for a click, and gives way to "*OffScroll" once
        // the wait is over.
        SetMotionByLabel("*OnScroll", false);
    } else if (onScroll >= 0 && CurrentMotion() == onScroll) {
        SetMotionByLabel("*OffScroll", false);
    }
}

// Without an animation file of its own the window is hit anywhere in its
// text area, not only on the letters it shows.
void TMessageLib::AddTextAreaHit()
{
    if (!FileName(0).empty() || !Drawn()) return;
    // An area with no width or no height gives no hit.
    if (area_.x1 == area_.x2 || area_.y1 == area_.y2) return;
    AddHitRectangle(Animation(), ElementTransform(), area_.x1, area_.y1, area_.x2, area_.y2, Z(), this);
}

void TMessageLib::Draw(TARGB8888CellDraw& drawContext, uint32_t drawMask, float viewAngle,
                       float viewZoomX, float viewZoomY, float negViewY, float negViewX)
{
    ShowSurface();
    TImageLib::Draw(drawContext, drawMask, viewAngle, viewZoomX, viewZoomY, negViewY, negViewX);
}

void TMessageLib::Restore()
{
    TImageLib::Restore();
    ShowSurface();
}

void TMessageLib::Flush()
{
    flushing_ = true;
    // Steps are bounded by MaxFlushSteps, so a text that keeps making no progress cannot hang the
    // flush.
    for (int steps = 0; steps < MaxFlushSteps && HasUnread(); ++steps) Step();
    flushing_ = false;
    if (!HasUnread() && state_ == Typing) state_ = Idle;
}

void TMessageLib::Click(uint32_t inputMask, bool force)
{
    // Unless forced, only inputs in this element's mask count.
    if (!force && (inputMask & InputMask()) == 0) return;
    // While typing, a click shows the rest at once. While waiting, it scrolls one line and typing
    // goes on.
    if (state_ == Typing) {
        Flush();
    } else if (state_ == WaitingForScroll) {
        ScrollLine();
        state_ = Typing;
    }
}

void TMessageLib::Clear()
{
    // The current text is typed to the end before the surface is emptied.
    Flush();
    FillSurface();
    text_.clear();
    readPos_ = 0;
    insert_.clear();
    insertPos_ = 0;
    pending_.clear();
    const TStyle s = style_;
    pen_ = TPen{};
    waitTimer_ = 0;
    state_ = Idle;
    // The style survives the clear: it is re-applied as tags, which open the
    // new full text (so that a save laid out again starts from it).
    char tags[640];
    // The current style and speed are written as tags into the new full text, and the flush below
    // applies them like any other text.
    std::snprintf(tags, sizeof tags,
                  "[p,0,%d][spd,%d][f,%d][c,%lld][pi,%d,%d][s,%d,%d][rf,%d][rc,%lld][rpi,%d,%d]"
                  "[rs,%d,%d][rp,%d,%d]",
                  s.pitchY, speedOverride_, s.font, static_cast<long long>(s.colour), s.pitchX,
                  s.pitchY, s.charW, s.charH, s.rubyFont, static_cast<long long>(s.rubyColour),
                  s.rubyPitchX, s.rubyPitchY, s.rubyW, s.rubyH, s.rubyOffsetX, s.rubyOffsetY);
    text_ = tags;
    // clearing_ is set only while the style tags are being applied.
    clearing_ = true;
    Flush();
    clearing_ = false;
    // Applying the tags changes the current fields. The prev values are taken back from the copy,
    // so they stay as they were before the clear.
    style_.prevCharW = s.prevCharW;
    style_.prevCharH = s.prevCharH;
    style_.prevPitchX = s.prevPitchX;
    style_.prevPitchY = s.prevPitchY;
    style_.prevColour = s.prevColour;
    style_.prevFont = s.prevFont;
    style_.prevRubyColour = s.prevRubyColour;
    // The first character after a clear takes the hanging indent, as after an explicit line.
    pen_.indentNext = true;
    // The speaker's voices fade only if a voice was set for this text.
    if (!voiceFile_.empty() && !speaker_.empty() && services_.sound)
        services_.sound->FadeOutVoices(speaker_, VoiceFadeMs);
    voiceFile_.clear();
}

void TMessageLib::SetTextArea(int x1, int y1, int x2, int y2)
{
    const TRect rect{x1, y1, x2, y2};
    const bool changed = !(rect == area_);
    area_ = rect;
    // The generated animation is rebuilt at the new position. If the area changed, ResizeSurface
    // below drops it again, so the next ShowSurface rebuilds it at the new size.
    if (FileName(0).empty() && (x1 != 0 || y1 != 0 || x2 != 0 || y2 != 0)) {
        surfaceAnimation_.reset();
        ShowSurface();
    }
    if (!changed) return;
    ResizeSurface();
    // Clearing lays the kept style out again on the new surface.
    Clear();
}

void TMessageLib::SetVertical(bool vertical)
{
    vertical_ = vertical;
    // The window is cleared even when the direction has not changed.
    Clear();
}

void TMessageLib::CommitToBacklog()
{
    // Only text with visible characters goes to the backlog, but pending_ is emptied either way.
    if (HasPendingCharacters() && options_.backlog && services_.backlog) {
        TBacklogEntry entry;
        entry.text = pending_;
        entry.name = speaker_;
        entry.voiceFile = voiceFile_;
        entry.volume = voiceVolume_;
        entry.startOffset = voiceOffset_;
        entry.quietLevel = voiceQuiet_;
        entry.gain = voiceGain_;
        services_.backlog->AddEntry(entry);
    }
    pending_.clear();
}

void TMessageLib::SetVoice(std::string_view file, bool play)
{
    // The name is kept for the backlog even when it does not resolve and nothing plays.
    voiceFile_ = Clamped(file, NameCapacity);
    const std::string resolved =
        Context().data ? Context().data->ResolveName(voiceFile_) : std::string{};
    if (resolved.empty()) return;
    TSoundInterface* sound = services_.sound;
    // The stream channel is stopped even when play is false.
    if (sound) sound->StopChannel(StreamChannel());
    const int characterVolume =
        services_.host ? services_.host->CharacterVoiceVolume(speaker_) : 256;
    const bool skipping = services_.host && services_.host->Skipping();
    // A negative character volume means the voice stays silent, as it also does while skipping.
    if (!play || !sound || characterVolume < 0 || skipping) return;
    TVoiceRequest request;
    request.channel = StreamChannel();
    request.file = resolved;
    request.character = speaker_;
    // For example, character volume 256 and voice volume 128 give 256 * 128 / 255 = 128.
    request.volume = characterVolume * voiceVolume_ / 255;
    request.startOffset = voiceOffset_;
    request.quietLevel = voiceQuiet_;
    request.gain = voiceGain_;
    sound->PlayVoice(request);
}

// --- The surface --------------------------------------------------------------------

void TMessageLib::ResizeSurface()
{
    const auto side = [](int a, int b) {
        // The length is taken in 64 bits, so reversed corners work. For example, x1 100 and x2 40
        // give 60, a length below 5 gives 4, and any length is capped at MaxSurfaceSide.
        const int64_t length = std::llabs(int64_t{b} - a);
        return length < MinSurfaceSide ? 4 : static_cast<int>(std::min<int64_t>(length, MaxSurfaceSide));
    };
    surface_.SetSize(side(area_.x1, area_.x2), side(area_.y1, area_.y2));
    FillSurface();
    surfaceAnimation_.reset();
}

void TMessageLib::FillSurface()
{
    surface_.FillRect(0, 0, EmptyColour, surface_.Height(), surface_.Width());
    surface_.Touch();
}

void TMessageLib::ShowSurface()
{
    const bool anyArea = area_.x1 != 0 || area_.y1 != 0 || area_.x2 != 0 || area_.y2 != 0;
    // This is the same condition as in SetTextArea: no animation file and some non-zero corner.
    if (FileName(0).empty() && anyArea) {
        if (!surfaceAnimation_)
            surfaceAnimation_ = SurfaceAnimation(area_.x1, area_.y1, surface_.Width(), surface_.Height());
        // The data is replaced only when a different one is set, for example after a rebuild.
        if (&Animation().Data() != surfaceAnimation_.get()) Animation().SetData(surfaceAnimation_);
    }
    // The surface is attached on every call, including to an animation loaded from a file.
    SetMessageSurface(Animation(), &surface_);
}

void TMessageLib::ReportUnknownTag(std::string_view name)
{
    // Unknown tags are not reported while laying out again, so the same tag is not reported twice.
    if (relayout_ || !services_.host) return;
    std::string message(UnknownTagHead);
    message += name;
    message += ']';
    services_.host->ReportError(message);
}

} // namespace tsukimi

#pragma once
// TMessageLib: an image element that types text into its own ARGB surface
// one character at a time. Tags in square brackets set the pen, size,
// colour, font, spacing, speed, waits, ruby and alignment; lines wrap with
// the Japanese line-breaking rules; a full page scrolls by itself or waits
// for a click; each message's text is kept for the backlog with its
// speaking character and voice. Message objects use it as it is, buttons
// print their labels through it.
//
// Layout works in line coordinates: x along the line, y across lines. In
// vertical writing lines run down the surface and follow one another to
// the left, so a line position (x, y) lands on surface pixel
// (surface width - y - height, x).
#include "graphics/ARGB8888.h"
#include "graphics/TextRun.h"
#include "scene/ImageLib.h"
#include "scene/MessageServices.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tsukimi {

class TABMPData10;
struct TMessageRecord;

class TMessageLib : public TImageLib
{
public:
    enum TypingState : uint8_t { Idle = 0, Typing = 1, WaitingForScroll = 2 };

    static constexpr int MaxStepsPerUpdate = 4096;
    static constexpr int MaxFlushSteps = 4097;
    // Surfaces are at most this wide and high (larger text areas are cut).
    static constexpr int MaxSurfaceSide = 4096;
    static constexpr uint32_t EmptyColour = 0x00888888;
    static constexpr size_t NameCapacity = 127;

    // The tag-lock bits: a tag whose bit is set is skipped.
    enum TagLock : uint32_t {
        LockNewLine = 1u << 0, LockWrapLine = 1u << 1, LockPitch = 1u << 2, LockColour = 1u << 3,
        LockSize = 1u << 4, LockPosition = 1u << 5, LockFont = 1u << 6, LockWait = 1u << 7,
        LockSpeed = 1u << 8, LockRubyPitch = 1u << 9, LockRubySize = 1u << 10,
        LockRuby = 1u << 11, LockRubyOffset = 1u << 12, LockRubyFont = 1u << 13,
        LockRubyColour = 1u << 14, LockIndent = 1u << 16, LockCentre = 1u << 17,
        LockRight = 1u << 18, LockLimit = 1u << 20,
    };

    // "メッセージ：未定義の文字命令を検知：[" in Shift-JIS; the tag's name and
    // "]" follow.
    static constexpr std::string_view UnknownTagHead =
        "\x83\x81\x83\x62\x83\x5a\x81\x5b\x83\x57\x81\x46\x96\xa2\x92\xe8\x8b\x60\x82\xcc\x95"
        "\xb6\x8e\x9a\x96\xbd\x97\xdf\x82\xf0\x8c\x9f\x92\x6d\x81\x46\x5b";

    // Sizes, spacing, colours (-1: the font's own) and fonts: what the
    // style tags set, with the values before their last change.
    struct TStyle
    {
        int charW = 32, charH = 32, prevCharW = 32, prevCharH = 32;
        int pitchX = 0, pitchY = 0, prevPitchX = 0, prevPitchY = 0;
        int64_t colour = -1, prevColour = -1;
        int font = 0, prevFont = 0;
        int rubyW = 12, rubyH = 12;
        int64_t rubyColour = -1, prevRubyColour = -1; // -1: the text colour
        int rubyFont = 7;
        int rubyPitchX = 0, rubyPitchY = 0;
        int rubyOffsetX = 0, rubyOffsetY = -8;
    };

    TMessageLib(TImageLibContext context, TMessageServices services, TMessageOptions options = {});
    ~TMessageLib() override;

    // --- TImageLib.
    void Reset() override;
    void Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs) override;
    void Draw(TARGB8888CellDraw& drawContext, uint32_t drawMask, float viewAngle, float viewZoomX,
              float viewZoomY, float negViewY, float negViewX) override;
    void Restore() override;
    void SaveToStream(TMemoryStream& stream) override;
    void LoadFromStream(TMemoryStream& stream) override;

    // --- Text ("\t", "\o" and the tag commands).
    // Carriage returns become "[n]" (the byte after each is dropped); the
    // text goes to the full text and the pending backlog text and starts
    // typing; at an interval of 0 it is laid out at once.
    void AppendText(std::string_view text);
    // "[" + lower-cased body + "]", appended like text.
    void AppendTag(std::string_view body);
    // "\cc": lays out what is unread, empties the surface and the texts and
    // re-applies the current style.
    void Clear();
    // "\mc": ignored unless forced or `inputMask` shares a bit with the
    // element's. Typing: lays out everything at once. Waiting: scrolls one
    // line and types on.
    void Click(uint32_t inputMask, bool force);
    // "\ts": the text area within the element.
    void SetTextArea(int x1, int y1, int x2, int y2);
    // "\tlt": vertical writing; clears the window.
    void SetVertical(bool vertical);
    // "\lg": a backlog entry from the pending text when it holds any
    // character outside tags; the pending text is emptied either way.
    void CommitToBacklog();
    // "\wf": the voice file of the current message, played on the element's
    // streamed channel when `play` is set and the player allows it.
    void SetVoice(std::string_view file, bool play);

    // --- State.
    TypingState State() const { return state_; }
    const TARGB8888& Surface() const { return surface_; }
    TARGB8888& Surface() { return surface_; }
    const TStyle& Style() const { return style_; }
    int WaitTimer() const { return waitTimer_; }
    int SpeedOverride() const { return speedOverride_; }
    int PenX() const { return pen_.x; }
    int PenY() const { return pen_.y; }
    bool Vertical() const { return vertical_; }
    const std::string& FullText() const { return text_; }
    size_t ReadPosition() const { return readPos_; }
    const std::string& PendingText() const { return pending_; }
    // "\gt": the pending text holds a character outside tags.
    bool HasPendingCharacters() const;
    int AreaX1() const { return area_.x1; }
    int AreaY1() const { return area_.y1; }
    int AreaX2() const { return area_.x2; }
    int AreaY2() const { return area_.y2; }

    int Indent() const { return indent_; }
    void SetIndent(int width) { indent_ = width; }
    const std::string& IndentExempt() const { return indentExempt_; }
    void SetIndentExempt(std::string_view characters);
    const std::string& LineStartForbidden() const { return lineStart_; }
    void SetLineStartForbidden(std::string_view characters) { lineStart_ = characters; }
    const std::string& LineEndForbidden() const { return lineEnd_; }
    void SetLineEndForbidden(std::string_view characters) { lineEnd_ = characters; }
    bool RulesOff() const { return rulesOff_; }
    void SetRulesOff(bool off) { rulesOff_ = off; }
    int ReservedColumns() const { return reservedColumns_; }
    void SetReservedColumns(int columns);
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool on) { autoScroll_ = on; }
    bool CountsForAutoMode() const { return countsForAuto_; }
    void SetCountsForAutoMode(bool on) { countsForAuto_ = on; }
    uint32_t TagLocks() const { return tagLocks_; }
    void SetTagLocks(uint32_t mask) { tagLocks_ = mask; }

    const std::string& Speaker() const { return speaker_; }
    void SetSpeaker(std::string_view name);
    const std::string& VoiceFile() const { return voiceFile_; }
    int VoiceVolume() const { return voiceVolume_; }
    void SetVoiceVolume(int volume);
    int VoiceStartOffset() const { return voiceOffset_; }
    void SetVoiceStartOffset(int ms) { voiceOffset_ = ms; }
    int VoiceQuietLevel() const { return voiceQuiet_; }
    void SetVoiceQuietLevel(int level) { voiceQuiet_ = level; }
    int VoiceGain() const { return voiceGain_; }
    void SetVoiceGain(int value) { voiceGain_ = value; }

    const TMessageOptions& Options() const { return options_; }
    const TMessageServices& Services() const { return services_; }

    // The default line-breaking lists and indent-exempt characters.
    static const std::string& DefaultLineStartForbidden();
    static const std::string& DefaultLineEndForbidden();
    static const std::string& DefaultIndentExempt();

protected:
    // The interval in ms between two typed characters now.
    int Interval() const;
    // One typing step: tags up to the next character, then that character.
    void Step();
    // Lays out everything unread at once (up to MaxFlushSteps steps).
    void Flush();
    // The style the next characters take, for windows that set it
    // themselves rather than through tags.
    TStyle& MutableStyle() { return style_; }

private:
    struct TRect
    {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        bool operator==(const TRect&) const = default;
    };
    struct TPen
    {
        int x = 0, y = 0;
        int lineWidth = 0;  // width used on the line
        int tallest = 0;    // the line's tallest character
        int characters = 0; // characters on the line
        int lineStartX = 0; // where the line began
        int limit = 0;      // width limit (0: none)
        int limitUsed = 0;  // width accumulated against it
        bool indentNext = true; // the next character takes the hanging indent
    };
    struct TToken
    {
        bool tag = false;
        bool fromInsert = false;
        size_t start = 0;
        std::string text;
    };
    // Along and across the line, with layout size of the area.
    struct TLayoutArea
    {
        int width = 0, height = 0;
    };
    enum class TTagResult { Done, Retry };

    void ResetMessage();
    // Tokens.
    bool HasUnread() const;
    bool ReadToken(TToken& token);
    void Unread(const TToken& token);
    void Insert(std::string_view text);
    // Laying a loaded save out again has reached where typing stood.
    bool RelayoutDone() const;
    // Tags.
    TTagResult HandleTag(const std::string& token);
    bool Locked(uint32_t bit) const { return !clearing_ && (tagLocks_ & bit) != 0; }
    void NewLine(int feed, bool explicitLine);
    int DefaultFeed() const;
    int RunWidth(std::string_view text) const;
    TTagResult Ruby(std::string_view base, std::string_view ruby);
    TTagResult UprightRun(std::string_view text);
    // Placement.
    TLayoutArea Area() const;
    bool FreshLine() const;
    bool NeedsLineBreak(uint32_t code) const;
    bool NeedsPageBreak(int across) const;
    void BreakLine();
    void BreakPage();
    void ScrollLine();
    // The surface moved by a line's feed, the freed part emptied.
    void ShiftSurface(int feed);
    bool Place(std::string_view character, uint32_t code);
    void TakeIndent(uint32_t code);
    TTextSize MeasureAlong(std::string_view character, int width, int height, int font) const;
    static uint32_t TextColour(int64_t colour);
    void DrawAt(int x, int y, int across, std::string_view character, int font, int64_t colour,
                int width, int height, bool vertical);
    void Advance(int along, int across);
    // The surface and the animation that shows it.
    void ResizeSurface();
    void FillSurface();
    void ShowSurface();
    void AddTextAreaHit();
    void ReportUnknownTag(std::string_view name);
    // Save block.
    TMessageRecord BuildRecord() const;

    TMessageServices services_;
    TMessageOptions options_;

    TARGB8888 surface_;
    std::shared_ptr<TABMPData10> surfaceAnimation_;
    TRect area_;
    bool vertical_ = false;

    std::string text_;
    size_t readPos_ = 0;
    std::string insert_;
    size_t insertPos_ = 0;
    std::string pending_;

    TStyle style_;
    TPen pen_;

    TypingState state_ = Idle;
    int64_t accumulator_ = 0;
    int waitTimer_ = 0;
    int speedOverride_ = -1;
    bool flushing_ = false;
    bool clearing_ = false;
    bool relayout_ = false; // a loaded save's text is laid out again
    size_t stopRead_ = 0, stopUnread_ = 0; // where the relayout stops
    // Only the line and page breaks the next character causes happen.
    bool breaksOnly_ = false;

    std::string lineStart_, lineEnd_;
    int reservedColumns_ = 1;
    bool rulesOff_ = false;
    int indent_ = 0;
    std::string indentExempt_;
    bool countsForAuto_ = false, autoScroll_ = false;

    std::string speaker_, voiceFile_;
    int voiceVolume_ = 255, voiceOffset_ = 0, voiceQuiet_ = 0, voiceGain_ = 0;
    uint32_t tagLocks_ = 0;
};

} // namespace tsukimi

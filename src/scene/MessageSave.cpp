// The message window's save block: the image element's block, the state
// record, then the full text, the pending backlog text and the two
// line-breaking lists. Reading lays the saved text out again up to the saved
// read position, which rebuilds the surface.
#include "scene/MessageLib.h"

#include "data/TextHelpers.h"
#include "scene/MessageRecord.h"

#include <algorithm>
#include <cstdint>

namespace tsukimi {

TMessageRecord TMessageLib::BuildRecord() const
{
    TMessageRecord r;
    r.state = state_;
    r.vertical = vertical_ ? 1 : 0;
    r.font = style_.font;
    r.previousFont = style_.prevFont;
    r.area = {area_.x1, area_.y1, area_.x2, area_.y2};
    r.pen = {pen_.x, pen_.y};
    r.pitch = {style_.pitchX, style_.pitchY};
    r.previousPitch = {style_.prevPitchX, style_.prevPitchY};
    r.charSize = {style_.charW, style_.charH};
    r.previousCharSize = {style_.prevCharW, style_.prevCharH};
    r.readPosition = static_cast<int32_t>(std::min<size_t>(readPos_, INT32_MAX));
    r.colour = static_cast<int32_t>(style_.colour);
    r.previousColour = static_cast<int32_t>(style_.prevColour);
    r.rubySize = {style_.rubyW, style_.rubyH};
    r.rubyColour = static_cast<int32_t>(style_.rubyColour);
    r.previousRubyColour = static_cast<int32_t>(style_.prevRubyColour);
    r.rubyFont = style_.rubyFont;
    r.rubyPitch = {style_.rubyPitchX, style_.rubyPitchY};
    r.rubyOffset = {style_.rubyOffsetX, style_.rubyOffsetY};
    r.waitTimer = waitTimer_;
    r.speaker = speaker_;
    r.voiceFile = voiceFile_;
    r.voiceVolume = voiceVolume_;
    r.voiceQuiet = voiceQuiet_;
    r.voiceOffset = voiceOffset_;
    r.voiceGain = voiceGain_;
    r.indent = indent_;
    r.indentExempt = indentExempt_;
    r.speedOverride = speedOverride_;
    r.autoScroll = autoScroll_ ? 1 : 0;
    r.countsForAuto = countsForAuto_ ? 1 : 0;
    r.rulesOff = rulesOff_ ? 1 : 0;
    r.listsFlag = 1;
    r.reservedColumns = static_cast<uint8_t>(std::clamp(reservedColumns_, 0, 255));
    const size_t unread = insertPos_ < insert_.size() ? insert_.size() - insertPos_ : 0;
    r.insertUnread = static_cast<int32_t>(std::min<size_t>(unread, INT32_MAX));
    return r;
}

void TMessageLib::SaveToStream(TMemoryStream& stream)
{
    TImageLib::SaveToStream(stream);
    BuildRecord().Write(stream);
    WriteString(stream, text_);
    WriteString(stream, pending_);
    WriteString(stream, lineStart_);
    WriteString(stream, lineEnd_);
}

void TMessageLib::LoadFromStream(TMemoryStream& stream)
{
    TImageLib::LoadFromStream(stream);
    const TMessageRecord r = TMessageRecord::Read(stream);
    std::string text = ReadString(stream);
    std::string pending = ReadString(stream);
    std::string lineStart = ReadString(stream);
    std::string lineEnd = ReadString(stream);

    ResetMessage();
    area_ = TRect{r.area[0], r.area[1], r.area[2], r.area[3]};
    vertical_ = r.vertical != 0;
    indent_ = r.indent;
    SetIndentExempt(r.indentExempt);
    SetSpeaker(r.speaker);
    voiceFile_ = r.voiceFile;
    SetVoiceVolume(r.voiceVolume);
    voiceQuiet_ = r.voiceQuiet;
    voiceOffset_ = r.voiceOffset;
    voiceGain_ = r.voiceGain;
    autoScroll_ = r.autoScroll != 0;
    rulesOff_ = r.rulesOff != 0;
    countsForAuto_ = r.countsForAuto != 0;
    reservedColumns_ = r.version < 2 ? 1 : r.reservedColumns;
    if (r.listsFlag != 0) {
        lineStart_ = std::move(lineStart);
        lineEnd_ = std::move(lineEnd);
    }
    ResizeSurface();

    // The text laid out again up to where typing stood (a position past the
    // text is taken as its end), waits cancelled and full pages scrolled.
    stopRead_ = std::min<size_t>(static_cast<size_t>(std::max(r.readPosition, 0)), text.size());
    stopUnread_ = static_cast<size_t>(std::max(r.insertUnread, 0));
    text_ = std::move(text);
    relayout_ = true;
    flushing_ = true;
    // Each step reads at least one token or breaks a line or a page, and a
    // character is placed after at most two breaks.
    const size_t bound = 3 * (text_.size() + 1) * 4;
    for (size_t steps = 0; !RelayoutDone() && steps < bound; ++steps) Step();
    // The next character may already have broken its line or scrolled its
    // page before the save (its own step came later): those breaks happen
    // again until the pen stands where it stood.
    stopRead_ = SIZE_MAX;
    breaksOnly_ = true;
    for (int i = 0; i < 4 && (pen_.x != r.pen[0] || pen_.y != r.pen[1]) && HasUnread(); ++i) Step();
    breaksOnly_ = false;
    flushing_ = false;
    // A window saved at a full page stops at that same page break.
    if (r.state == WaitingForScroll && HasUnread()) Step();
    relayout_ = false;
    pending_ = std::move(pending);
    speedOverride_ = r.speedOverride;
    state_ = static_cast<TypingState>(std::min<uint8_t>(r.state, WaitingForScroll));
    if (state_ != Idle && !HasUnread() && state_ == Typing) state_ = Idle;
    ShowSurface();
}

} // namespace tsukimi

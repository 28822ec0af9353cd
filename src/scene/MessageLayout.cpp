// The message window's typing: tokens from the insertion buffer and the
// full text, one step per character, and where each character goes - the
// width limit, line and page breaks, the hanging indent, drawing and the
// pen's advance.
#include "scene/MessageLib.h"

#include "graphics/FontTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tsukimi {
namespace {

// Whether the character `code` is one of `list`'s characters.
bool InList(std::string_view list, uint32_t code)
{
    // NextCharCode advances pos past one character, so the loop compares whole characters rather
    // than bytes.
    size_t pos = 0;
    while (pos < list.size())
        if (NextCharCode(list, pos) == code) return true;
    return false;
}

// The end of the token starting at `start`: one character, or a bracketed
// tag with its nested brackets (an unclosed tag runs to the end).
size_t TokenEnd(std::string_view text, size_t start)
{
    // A token outside brackets is exactly one character.
    if (text[start] != '[') {
        size_t pos = start;
        NextCharCode(text, pos);
        return pos;
    }
    // Depth counts nested brackets, so "[a[b]c]" ends after its last ']' at 7 instead of after the
    // first ']' at 5.
    int depth = 0;
    size_t pos = start;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == '[') ++depth;
        if (c == ']' && --depth == 0) return pos + 1;
        // A lead byte skips its trail byte, so a trail equal to a bracket is not counted. The
        // bound keeps a lead byte at the very end from stepping past the text.
        pos += IsLeadByte(c) && pos + 1 < text.size() ? 2 : 1;
    }
    return text.size();
}

int Saturate(int64_t value)
{
    // Pen and area sums pass through here, so an overflowing addition stops at the int limits
    // instead of wrapping.
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

} // namespace

// --- Tokens -------------------------------------------------------------------------

bool TMessageLib::HasUnread() const
{
    return insertPos_ < insert_.size() || readPos_ < text_.size();
}

bool TMessageLib::ReadToken(TToken& token)
{
    // A used-up insertion buffer is dropped, so reading falls back to the full text.
    if (insertPos_ >= insert_.size() && !insert_.empty()) {
        insert_.clear();
        insertPos_ = 0;
    }
    // The insertion buffer takes priority over the full text until it is used up.
    const bool fromInsert = insertPos_ < insert_.size();
    const std::string& source = fromInsert ? insert_ : text_;
    size_t& pos = fromInsert ? insertPos_ : readPos_;
    if (pos >= source.size()) return false;
    const size_t end = TokenEnd(source, pos);
    token.tag = source[pos] == '[';
    token.fromInsert = fromInsert;
    // The start is kept so that Unread can put the token back exactly.
    token.start = pos;
    token.text.assign(source, pos, end - pos);
    pos = end;
    return true;
}

void TMessageLib::Unread(const TToken& token)
{
    if (token.fromInsert) {
        // The min guards against an insertion buffer that has shrunk since the token was read.
        insertPos_ = std::min(token.start, insert_.size());
    } else {
        readPos_ = token.start;
    }
}

bool TMessageLib::RelayoutDone() const
{
    // This is true only during a relayout, once the full text has been read up to stopRead_ and no
    // more than stopUnread_ insertion bytes remain.
    if (!relayout_) return false;
    const size_t unread = insertPos_ < insert_.size() ? insert_.size() - insertPos_ : 0;
    return readPos_ >= stopRead_ && unread <= stopUnread_;
}

void TMessageLib::Insert(std::string_view text)
{
    // New text goes in front of the unread rest of the buffer, and bytes already read are dropped.
    // For example, buffer "abc" at position 1 with Insert("X") becomes "Xbc" at position 0.
    insert_ = std::string(text) + insert_.substr(std::min(insertPos_, insert_.size()));
    insertPos_ = 0;
}

// --- Steps --------------------------------------------------------------------------

void TMessageLib::Step()
{
    if (!HasUnread()) {
        state_ = Idle;
        return;
    }
    state_ = Typing;
    // While a wait runs nothing is typed, unless a flush is under way, which cancels the wait.
    if (waitTimer_ > 0) {
        if (!flushing_) return;
        waitTimer_ = 0;
    }
    TToken token;
    // Tags are handled in a loop until one character is tried, so each step shows at most one
    // character.
    while (!RelayoutDone() && ReadToken(token)) {
        if (token.tag) {
            // A tag that asks to be retried is put back and read again on the next step.
            if (HandleTag(token.text) == TTagResult::Retry) {
                Unread(token);
                break;
            }
            // Typing stops after a tag that started a wait (when not flushing) or changed the
            // state, for example to waiting for a scroll.
            if ((waitTimer_ > 0 && !flushing_) || state_ != Typing) break;
            continue;
        }
        size_t pos = 0;
        const uint32_t code = NextCharCode(token.text, pos);
        // A character that made a break, or that breaksOnly_ held back, is put back and placed on
        // a later step.
        if (!Place(token.text, code)) Unread(token);
        break;
    }
    if (state_ == Typing && !HasUnread()) state_ = Idle;
}

// --- Placing a character ---------------------------------------------------------------

uint32_t TMessageLib::TextColour(int64_t colour)
{
    // For example, 0x00FF0000 becomes 0xFFFF0000, while 0x80FF0000 stays as it is.
    const auto argb = static_cast<uint32_t>(colour);
    // A colour written without alpha bits is opaque.
    return (argb & 0xFF000000u) == 0 ? argb | 0xFF000000u : argb;
}

TMessageLib::TLayoutArea TMessageLib::Area() const
{
    // The differences are taken in 64 bits. In vertical mode the two sides are swapped, so width
    // always runs along the line.
    const int width = Saturate(int64_t{area_.x2} - area_.x1);
    const int height = Saturate(int64_t{area_.y2} - area_.y1);
    return vertical_ ? TLayoutArea{height, width} : TLayoutArea{width, height};
}

bool TMessageLib::FreshLine() const
{
    return pen_.characters == 0 && pen_.x <= pen_.lineStartX;
}

bool TMessageLib::NeedsLineBreak(uint32_t code) const
{
    const int64_t unit = int64_t{style_.charW} + style_.pitchX;
    // Without a positive character width nothing ever fills the line; and a
    // fresh line gains nothing from breaking again.
    if (unit <= 0 || FreshLine()) return false;
    // free counts the whole characters that still fit. For example, width 300, pen at 260 and unit
    // 20 give 2.
    const int64_t free = (int64_t{Area().width} - pen_.x) / unit;
    if (free <= 0) return true;
    const int64_t reserved = reservedColumns_;
    // A character that may not start a line never causes a break, even inside the reserved
    // columns. One that may not end a line needs one more free column. With reserved 1 and free 2,
    // such a character breaks (2 <= 2), while an ordinary one stays.
    if (!rulesOff_ && InList(lineStart_, code)) return false;
    if (!rulesOff_ && InList(lineEnd_, code)) return free <= reserved + 1;
    return free <= reserved;
}

bool TMessageLib::NeedsPageBreak(int across) const
{
    if (!options_.paging) return false;
    const int64_t feed = int64_t{style_.charH} + style_.pitchY;
    // Only a scroll that leaves the line on the surface helps.
    return int64_t{pen_.y} + across > Area().height && feed > 0 && pen_.y - feed >= 0;
}

int TMessageLib::DefaultFeed() const
{
    // The line advance uses the tallest character on the line, or the style height if that is
    // larger, plus the vertical pitch.
    return Saturate(int64_t{std::max(pen_.tallest, style_.charH)} + style_.pitchY);
}

void TMessageLib::NewLine(int feed, bool explicitLine)
{
    pen_.x = 0;
    pen_.y = Saturate(int64_t{pen_.y} + feed);
    pen_.lineWidth = pen_.tallest = pen_.characters = pen_.limitUsed = 0;
    pen_.lineStartX = 0;
    // Only an explicit new line makes the next character take the hanging indent.
    pen_.indentNext = explicitLine;
}

void TMessageLib::BreakLine()
{
    NewLine(DefaultFeed(), false);
    // An automatic break starts at the indent, with a negative indent counting as 0, and marks
    // that spot as the line start so FreshLine holds there.
    pen_.x = pen_.lineStartX = std::max(indent_, 0);
}

void TMessageLib::ScrollLine()
{
    // The scroll moves by one style line, not by the tallest character, and the pen moves back by
    // the same amount.
    const int feed = Saturate(int64_t{style_.charH} + style_.pitchY);
    // Lines follow one another downward across, leftward down: the page
    // moves the other way.
    ShiftSurface(feed);
    surface_.Touch();
    pen_.y = Saturate(int64_t{pen_.y} - feed);
    state_ = Typing;
}

void TMessageLib::ShiftSurface(int feed)
{
    TALSGBitmap* buffer = surface_.Buffer();
    if (!buffer || feed <= 0) return;
    const int width = buffer->Width(), height = buffer->Height();
    if (vertical_) {
        // Right by `feed`, the freed columns on the left emptied.
        const int keep = std::max(width - feed, 0);
        for (int y = 0; y < height; ++y) {
            uint32_t* row = buffer->Row(y);
            // memmove is used because the source and destination overlap within the row.
            std::memmove(row + (width - keep), row, static_cast<size_t>(keep) * 4);
            std::fill(row, row + (width - keep), EmptyColour);
        }
    } else {
        // Up by `feed`, the freed rows at the bottom emptied.
        for (int y = 0; y < height; ++y) {
            uint32_t* row = buffer->Row(y);
            // Rows are copied top down, so each source row below has not yet been overwritten.
            if (y + feed < height)
                std::memcpy(row, buffer->Row(y + feed), static_cast<size_t>(width) * 4);
            else
                std::fill(row, row + width, EmptyColour);
        }
    }
    buffer->SetTransparent(true);
}

void TMessageLib::BreakPage()
{
    // When flushing or auto-scrolling, the page scrolls at once. Otherwise typing waits for a
    // click.
    if (flushing_ || autoScroll_) {
        ScrollLine();
        return;
    }
    state_ = WaitingForScroll;
    // Auto-mode delay is added only in normal typing, never while laying out again.
    if (countsForAuto_ && services_.host && !relayout_)
        services_.host->AddAutoDelay(services_.host->Settings().autoPageTime);
}

void TMessageLib::TakeIndent(uint32_t code)
{
    if (!pen_.indentNext) return;
    pen_.indentNext = false;
    // The indent is taken once, after an explicit line. Exempt characters stay at the line start.
    if (!InList(indentExempt_, code)) pen_.x = Saturate(int64_t{pen_.x} + indent_);
}

TTextSize TMessageLib::MeasureAlong(std::string_view character, int width, int height,
                                    int font) const
{
    if (!services_.fonts) return {};
    const TTextSize m = services_.fonts->MeasureChar(character, width, vertical_, height, font);
    // The measured size is swapped so that width runs along the line in vertical mode too.
    return vertical_ ? TTextSize{m.height, m.width} : m;
}

void TMessageLib::DrawAt(int x, int y, int across, std::string_view character, int font,
                         int64_t colour, int width, int height, bool vertical)
{
    if (!services_.fonts) return;
    int sx = x, sy = y;
    if (vertical_) {
        // In vertical mode, lines run from the right edge of the surface. For example, surface
        // width 400, pen y 0 and across 24 give sx 376.
        sx = Saturate(int64_t{surface_.Width()} - y - across);
        sy = x;
    }
    services_.fonts->DrawText(surface_, sx, sy, vertical, font, TextColour(colour), height, width, character);
}

void TMessageLib::Advance(int along, int across)
{
    const int step = Saturate(int64_t{along} + style_.pitchX);
    pen_.x = Saturate(int64_t{pen_.x} + step);
    pen_.limitUsed = Saturate(int64_t{pen_.limitUsed} + step);
    pen_.lineWidth = Saturate(int64_t{pen_.lineWidth} + step);
    pen_.tallest = std::max(pen_.tallest, across);
    ++pen_.characters;
    if (countsForAuto_ && services_.host && !relayout_) {
        const TMessageSettings settings = services_.host->Settings();
        // The delay added is the larger of the per-character auto time and the text speed.
        services_.host->AddAutoDelay(std::max(settings.autoCharTime, settings.textSpeed));
    }
}

bool TMessageLib::Place(std::string_view character, uint32_t code)
{
    const TLayoutArea area = Area();
    // With no area, the character is dropped as if placed. Under breaksOnly_, false is returned
    // instead, so it is put back.
    if (area.width <= 0 || area.height <= 0) return !breaksOnly_;
    const double unit = double(style_.charW) + style_.pitchX;
    // The same happens when less than one and a half units of the line limit are left. For
    // example, limit 100, used 80 and unit 20 drop it, since 100 < 80 + 30.
    if (pen_.limit > 0 && pen_.limit < pen_.limitUsed + 1.5 * unit) return !breaksOnly_;
    if (NeedsLineBreak(code)) {
        BreakLine();
        return false;
    }
    if (NeedsPageBreak(style_.charH)) {
        BreakPage();
        return false;
    }
    // Under breaksOnly_, only the breaks are made, and the character is always put back.
    if (breaksOnly_) return false;
    const TTextSize size = MeasureAlong(character, style_.charW, style_.charH, style_.font);
    // The indent is applied before drawing so that the first character lands at the indent.
    TakeIndent(code);
    DrawAt(pen_.x, pen_.y, style_.charH, character, style_.font, style_.colour, style_.charW,
           style_.charH, vertical_);
    Advance(size.width, size.height);
    return true;
}

} // namespace tsukimi

// The message window's tags: "[name,argument,...]" tokens that set the
// style and the pen, wait, change the speed, centre or right-align a run,
// and set ruby over a base text. Each tag has a bit in the tag-lock mask.
#include "scene/MessageLib.h"

#include "graphics/FontTable.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace tsukimi {
namespace {

// Packs up to the first four bytes of the name into an integer, first byte lowest, so tag names
// can be switch cases; "pi" becomes 'p' | 'i' << 8, and names that share their first four bytes
// get the same code.
constexpr uint32_t Tag(std::string_view name)
{
    uint32_t code = 0;
    for (size_t i = 0; i < name.size() && i < 4; ++i)
        code |= static_cast<uint32_t>(static_cast<uint8_t>(name[i])) << (8 * i);
    return code;
}

// Strips every byte at or below a space from both ends, which covers tabs, line breaks and other
// control bytes.
std::string_view Trim(std::string_view text)
{
    while (!text.empty() && static_cast<uint8_t>(text.front()) <= ' ') text.remove_prefix(1);
    while (!text.empty() && static_cast<uint8_t>(text.back()) <= ' ') text.remove_suffix(1);
    return text;
}

// The parts of a tag's body split at commas outside nested brackets.
std::vector<std::string_view> SplitTag(std::string_view body)
{
    // Always returns at least one part (an empty body gives one empty part), so HandleTag can read
    // parts[0]; e.g. "pc,[c,$FF]ab,cd" splits into "pc", "[c,$FF]ab" and "cd".
    std::vector<std::string_view> parts;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        // The byte after a lead byte is skipped so that a trail byte equal to '[', ']' or ',' is
        // not read as structure.
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (c == '[') ++depth;
        if (c == ']') --depth;
        if (c == ',' && depth == 0) {
            parts.push_back(body.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(body.substr(start));
    return parts;
}

// A decimal number (a "%" after it is allowed), or with `hex` also "$" or
// "0x" hexadecimal; none when it is not one.
std::optional<int64_t> Number(std::string_view text, bool hex = false)
{
    // A trailing "%" is dropped before the sign, so "50%" reads as 50 and, with `hex`, "-$1F"
    // reads as -31.
    text = Trim(text);
    if (!text.empty() && text.back() == '%') text = Trim(text.substr(0, text.size() - 1));
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (hex && !text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    } else if (hex && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars must use the whole text, so "12px" gives none; a value too big for 64 bits is a
    // range error and also gives none.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // A value at or above 2^63 keeps only its low 63 bits before the sign is applied.
    const auto magnitude = static_cast<int64_t>(value & 0x7FFFFFFFFFFFFFFFull);
    return negative ? -magnitude : magnitude;
}

int ToInt(int64_t value)
{
    // Saturates at the int32 bounds instead of wrapping.
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int Int(std::string_view text, int fallback)
{
    // Decimal only; an empty or unparsable text gives `fallback`.
    const auto value = Number(text);
    return value ? ToInt(*value) : fallback;
}

// `value` percent of `of`, truncated toward zero.
int Percent(int of, std::string_view percent)
{
    // E.g. of 24 and "150" gives 36; of 10 and "33" gives 3.3, truncated to 3. An unparsable
    // percent counts as 0.
    return ToInt(static_cast<int64_t>(double(of) * Int(percent, 0) / 100.0));
}

// A pair tag ("s", "pi"): without both values the previous pair comes
// back; with them the current pair becomes the previous one.
void SetPair(int& x, int& y, int& previousX, int& previousY, size_t parts, std::string_view newX,
             std::string_view newY)
{
    // Fewer than three parts means the tag came without both values; the previous pair is left as
    // it was, so a second bare tag gives the same pair again.
    if (parts < 3) {
        x = previousX;
        y = previousY;
        return;
    }
    previousX = x;
    previousY = y;
    // A value that is not a number becomes 32.
    x = Int(newX, 32);
    y = Int(newY, 32);
}

// Its percent form ("sp", "pip"): percentages of the current pair.
void ScalePair(int& x, int& y, int& previousX, int& previousY, std::string_view percentX,
               std::string_view percentY)
{
    // The pair before scaling is saved, so a later bare "s" or "pi" tag returns to it.
    previousX = x;
    previousY = y;
    x = Percent(previousX, percentX);
    y = Percent(previousY, percentY);
}

} // namespace

// Strips the outer brackets, splits the body, lower-cases the name and dispatches on its packed
// code. Each case does nothing when its lock bit is set. Only "rb" and "tcy" can return something
// other than Done: they pass on the result of Ruby or UprightRun.
TMessageLib::TTagResult TMessageLib::HandleTag(const std::string& token)
{
    std::string_view body = Trim(token);
    if (!body.empty() && body.front() == '[') body.remove_prefix(1);
    if (!body.empty() && body.back() == ']') body.remove_suffix(1);
    const std::vector<std::string_view> parts = SplitTag(body);
    const std::string_view name = Trim(parts[0]);
    const uint32_t code = Tag(LowerText(name, LowerMode::Ascii));
    const size_t n = parts.size();
    // Past the last part an empty view comes back, which Number and Int treat as not a number, so
    // each tag's default applies.
    auto arg = [&](size_t i) { return i < n ? parts[i] : std::string_view{}; };
    TStyle& s = style_;
    // Taken once; "p" and "pp" clamp the pen to it, and "pc" and "pr" align against its width.
    const TLayoutArea area = Area();

    switch (code) {
    case Tag("c"):
        if (Locked(LockColour)) break;
        if (n < 2) {
            s.colour = s.prevColour;
        } else {
            s.prevColour = s.colour;
            // Hexadecimal with "$" or "0x" is accepted; a colour that is not a number becomes -1.
            s.colour = Number(arg(1), true).value_or(-1);
        }
        break;
    case Tag("f"):
        if (Locked(LockFont)) break;
        if (n < 2) {
            s.font = s.prevFont;
        } else if (const auto f = Number(arg(1)); f && *f >= 0 && *f <= 7) {
            s.prevFont = s.font;
            s.font = static_cast<int>(*f);
        }
        break;
    case Tag("s"):
        if (Locked(LockSize)) break;
        SetPair(s.charW, s.charH, s.prevCharW, s.prevCharH, n, arg(1), arg(2));
        break;
    case Tag("sp"):
        // The percent form needs both values, unlike "s", whose bare form restores the previous
        // pair.
        if (Locked(LockSize) || n < 3) break;
        ScalePair(s.charW, s.charH, s.prevCharW, s.prevCharH, arg(1), arg(2));
        break;
    case Tag("pi"):
        if (Locked(LockPitch)) break;
        SetPair(s.pitchX, s.pitchY, s.prevPitchX, s.prevPitchY, n, arg(1), arg(2));
        break;
    case Tag("pip"):
        if (Locked(LockPitch) || n < 3) break;
        ScalePair(s.pitchX, s.pitchY, s.prevPitchX, s.prevPitchY, arg(1), arg(2));
        break;
    case Tag("p"):
        if (Locked(LockPosition)) break;
        if (n < 3) {
            // A "p" without both coordinates puts the pen at the area's origin.
            pen_.x = pen_.y = 0;
        } else {
            // A negative area size clamps to 0, so the pen cannot go negative.
            pen_.x = std::clamp(Int(arg(1), 0), 0, std::max(area.width, 0));
            pen_.y = std::clamp(Int(arg(2), 0), 0, std::max(area.height, 0));
        }
        break;
    case Tag("pp"):
        if (Locked(LockPosition) || n < 3) break;
        // E.g. an area 640 wide with "[pp,50,0]" puts the pen at x 320.
        pen_.x = std::clamp(Percent(area.width, arg(1)), 0, std::max(area.width, 0));
        pen_.y = std::clamp(Percent(area.height, arg(2)), 0, std::max(area.height, 0));
        break;
    case Tag("i"):
        if (Locked(LockIndent) || n < 2) break;
        // The sum is taken in 64 bits, so a huge indent saturates instead of wrapping; a negative
        // indent can move the pen back, but not below 0.
        pen_.x = std::max(0, ToInt(int64_t{pen_.x} + Int(arg(1), 0)));
        break;
    case Tag("ip"):
        if (Locked(LockIndent) || n < 2) break;
        // A percent of one character cell (width plus pitch); e.g. charW 24, pitchX 2 and
        // "[ip,200]" move the pen 52 right.
        pen_.x = std::max(0, ToInt(int64_t{pen_.x} + Percent(ToInt(int64_t{s.charW} + s.pitchX), arg(1))));
        break;
    case Tag("n"): {
        if (Locked(LockNewLine)) break;
        // A missing, unparsable or non-positive height uses DefaultFeed; "n" and "nn" differ only
        // in NewLine's second argument and in their lock bit.
        const int h = n < 2 ? 0 : Int(arg(1), 0);
        NewLine(h <= 0 ? DefaultFeed() : h, true);
        break;
    }
    case Tag("np"):
        if (Locked(LockNewLine) || n < 2) break;
        // Unlike "nnp", a result of zero or less is passed on as it is rather than replaced by
        // DefaultFeed.
        NewLine(Percent(ToInt(int64_t{s.charH} + s.pitchY), arg(1)), true);
        break;
    case Tag("nn"): {
        if (Locked(LockWrapLine)) break;
        const int h = n < 2 ? 0 : Int(arg(1), 0);
        NewLine(h <= 0 ? DefaultFeed() : h, false);
        break;
    }
    case Tag("nnp"): {
        if (Locked(LockWrapLine) || n < 2) break;
        const int h = Percent(ToInt(int64_t{s.charH} + s.pitchY), arg(1));
        NewLine(h <= 0 ? DefaultFeed() : h, false);
        break;
    }
    case Tag("w"):
        if (Locked(LockWait)) break;
        // While flushing_ is set the wait is always 0; otherwise it defaults to 100 ms, and
        // negative values become 0.
        waitTimer_ = flushing_ ? 0 : std::max(0, n < 2 ? 100 : Int(arg(1), 100));
        break;
    case Tag("spd"):
        if (Locked(LockSpeed) || n < 2) break;
        // Values below -1, and text that is not a number, become -1.
        speedOverride_ = std::max(-1, Int(arg(1), -1));
        break;
    case Tag("lim"):
        if (Locked(LockLimit)) break;
        // Setting a limit, or clearing it with a bare "lim", also restarts the count used against
        // it.
        pen_.limit = n < 2 ? 0 : std::max(0, Int(arg(1), 0));
        pen_.limitUsed = 0;
        break;
    case Tag("pc"):
    case Tag("pr"): {
        const bool centre = code == Tag("pc");
        if (Locked(centre ? LockCentre : LockRight) || n < 2) break;
        // The run is everything after the first comma, further commas and nested tags included; it
        // is sliced from the body so that "[pc,a,b]" places "a,b".
        const std::string_view text = body.substr(static_cast<size_t>(arg(1).data() - body.data()));
        const int width = RunWidth(text);
        // E.g. an area 640 wide and a run 200 wide: "pc" puts the pen at 220; "pr" with
        // reservedColumns_ 0 and charW 24 leaves one character cell at the right, giving 416.
        const int64_t x = centre ? (int64_t{area.width} - width) / 2
                                 : int64_t{area.width} - width -
                                       (int64_t{reservedColumns_} + 1) * s.charW;
        pen_.x = ToInt(x);
        Insert(text);
        break;
    }
    case Tag("rb"):
        if (Locked(LockRuby) || n < 2) break;
        // Without a third part the ruby text is empty and only the base is typed.
        return Ruby(arg(1), arg(2));
    case Tag("rs"):
        if (Locked(LockRubySize)) break;
        // A bare "rs" gives 12x12; with only a width, the missing height is not a number and
        // becomes 32.
        s.rubyW = n < 2 ? 12 : Int(arg(1), 32);
        s.rubyH = n < 2 ? 12 : Int(arg(2), 32);
        break;
    case Tag("rc"):
        if (Locked(LockRubyColour)) break;
        s.prevRubyColour = s.rubyColour;
        // -1 means the ruby follows the base colour; Ruby uses s.colour in that case.
        s.rubyColour = n < 2 ? -1 : Number(arg(1), true).value_or(-1);
        break;
    case Tag("rf"):
        if (Locked(LockRubyFont)) break;
        if (n < 2) {
            // A bare "rf" selects font 7; an index outside 0..7 is ignored.
            s.rubyFont = 7;
        } else if (const auto f = Number(arg(1)); f && *f >= 0 && *f <= 7) {
            s.rubyFont = static_cast<int>(*f);
        }
        break;
    case Tag("rpi"):
        if (Locked(LockRubyPitch)) break;
        // Missing values become 0.
        s.rubyPitchX = Int(arg(1), 0);
        s.rubyPitchY = Int(arg(2), 0);
        break;
    case Tag("rp"):
        if (Locked(LockRubyOffset)) break;
        s.rubyOffsetX = n < 2 ? 0 : Int(arg(1), 0);
        // A bare "rp" gives offset (0, -12); with arguments, a missing y becomes 0.
        s.rubyOffsetY = n < 2 ? -12 : Int(arg(2), 0);
        break;
    case Tag("tcy"):
        if (n < 2) break;
        // Like "pc", the run is everything after the first comma.
        return UprightRun(body.substr(static_cast<size_t>(arg(1).data() - body.data())));
    default:
        // Unknown names are reported and the tag is otherwise ignored.
        ReportUnknownTag(name);
        break;
    }
    return TTagResult::Done;
}

// Two-byte characters count a character width, one-byte ones half of it,
// each with the pitch; tags inside the run take no room.
int TMessageLib::RunWidth(std::string_view text) const
{
    // Nested tags are skipped by counting brackets, two bytes at a time after a lead byte; e.g.
    // with charW 24 and pitchX 2, "A" takes 14 and a two-byte character 26.
    int64_t width = 0;
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == '[') {
            int depth = 0;
            do {
                if (text[pos] == '[') ++depth;
                if (text[pos] == ']') --depth;
                pos += IsLeadByte(text[pos]) && pos + 1 < text.size() ? 2 : 1;
            } while (pos < text.size() && depth > 0);
            continue;
        }
        const uint32_t code = NextCharCode(text, pos);
        width += (code > 0xFF ? style_.charW : style_.charW / 2) + int64_t{style_.pitchX};
    }
    return static_cast<int>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

// Ruby over a base text: the ruby is drawn at once above the base, which is
// then typed as usual. Returns Retry when a line or page break came first.
TMessageLib::TTagResult TMessageLib::Ruby(std::string_view base, std::string_view ruby)
{
    base = Trim(base);
    ruby = Trim(ruby);
    // An empty base draws nothing and types nothing.
    if (base.empty()) return TTagResult::Done;
    const TStyle& s = style_;
    size_t pos = 0;
    const uint32_t first = NextCharCode(base, pos);
    const TLayoutArea area = Area();
    // With no drawing area nothing is measured or drawn, but the base is still typed below.
    if (area.width > 0 && area.height > 0) {
        // The group breaks as its first character would, and also when the
        // whole base would run past the line.
        std::vector<int> baseWidths;
        double baseWidth = 0;
        for (pos = 0; pos < base.size();) {
            const size_t start = pos;
            NextCharCode(base, pos);
            const int w = MeasureAlong(base.substr(start, pos - start), s.charW, s.charH, s.font).width;
            baseWidths.push_back(w);
            // Each base character counts its measured width plus the pitch, so baseWidth includes
            // a trailing pitch.
            baseWidth += double(w) + s.pitchX;
        }
        // Retry asks the caller to handle the same tag again once the break has been made.
        if (NeedsLineBreak(first) || (!FreshLine() && pen_.x + baseWidth > area.width)) {
            BreakLine();
            return TTagResult::Retry;
        }
        if (NeedsPageBreak(s.charH)) {
            BreakPage();
            return TTagResult::Retry;
        }
        // When only breaks are being worked out, the tag stops here with Retry, after the break
        // checks and before anything is drawn.
        if (breaksOnly_) return TTagResult::Retry;
        TakeIndent(first);
        struct TRubyChar
        {
            std::string text;
            int width;
        };
        std::vector<TRubyChar> chars;
        for (pos = 0; pos < ruby.size();) {
            const size_t start = pos;
            NextCharCode(ruby, pos);
            const std::string c(ruby.substr(start, pos - start));
            chars.push_back({c, MeasureAlong(c, s.rubyW, s.rubyH, s.rubyFont).width});
        }
        const int spaceWidth = MeasureAlong(" ", s.rubyW, s.rubyH, s.rubyFont).width;
        // One space plus ruby pitch is counted at each end as padding around the ruby characters.
        double rubyWidth = 2.0 * (spaceWidth + s.rubyPitchX);
        for (const TRubyChar& c : chars) rubyWidth += double(c.width) + s.rubyPitchX;

        const double left = double(pen_.x) + s.rubyOffsetX;
        const int y = ToInt(int64_t{pen_.y} + s.rubyOffsetY + s.rubyPitchY);
        const int64_t colour = s.rubyColour == -1 ? s.colour : s.rubyColour;
        std::vector<double> xs(chars.size());
        // One ruby character per base character: each is centred over its own base character; e.g.
        // base widths 24, pitch 2 and ruby width 12 give left+6 and left+32.
        if (chars.size() == baseWidths.size()) {
            double at = left;
            for (size_t i = 0; i < chars.size(); ++i) {
                xs[i] = at + (baseWidths[i] - chars[i].width) / 2.0;
                at += double(baseWidths[i]) + s.pitchX;
            }
        } else if (rubyWidth - baseWidth >= 4) {
            const double shift = (rubyWidth - baseWidth) / 2.0;
            pen_.x = static_cast<int>(std::trunc(pen_.x + shift));
            double at = left + spaceWidth + s.rubyPitchX;
            for (size_t i = 0; i < chars.size(); ++i) {
                xs[i] = at;
                at += double(chars[i].width) + s.rubyPitchX;
            }
        } else if (chars.size() == 1) {
            xs[0] = left + (baseWidth - chars[0].width) / 2.0;
        } else {
            // Otherwise the ruby is spread evenly: the first starts at left and the last ends at
            // left + baseWidth; e.g. three characters take t = 0, 0.5 and 1.
            for (size_t i = 0; i < chars.size(); ++i) {
                const double t = double(i) / double(chars.size() - 1);
                xs[i] = left + t * (baseWidth - chars[i].width);
            }
        }
        for (size_t i = 0; i < chars.size(); ++i)
            DrawAt(static_cast<int>(std::trunc(xs[i])), y, s.rubyH, chars[i].text, s.rubyFont, colour,
                   s.rubyW, s.rubyH, vertical_);
    }
    // The ruby has already been drawn, so the base goes through the usual typing path and advances
    // the pen.
    Insert(base);
    return TTagResult::Done;
}

// "[tcy,text]": in vertical writing up to three half-width characters stand
// upright side by side in one character cell, squeezed to fit across it;
// across the line the text is typed plainly.
TMessageLib::TTagResult TMessageLib::UprightRun(std::string_view text)
{
    int halves = 0;
    // E.g. "12" counts 2 halves, and one two-byte character counts 2.
    for (size_t pos = 0; pos < text.size();) halves += NextCharCode(text, pos) > 0xFF ? 2 : 1;
    // Only vertical writing with one to three halves is set upright; anything else is typed as
    // plain text.
    if (!vertical_ || halves == 0 || halves > 3) {
        Insert(text);
        return TTagResult::Done;
    }
    size_t pos = 0;
    const uint32_t first = NextCharCode(text, pos);
    const TLayoutArea area = Area();
    // With no drawing area nothing is drawn and nothing is typed.
    if (area.width <= 0 || area.height <= 0) return TTagResult::Done;
    if (NeedsLineBreak(first)) {
        BreakLine();
        return TTagResult::Retry;
    }
    if (NeedsPageBreak(style_.charH)) {
        BreakPage();
        return TTagResult::Retry;
    }
    if (breaksOnly_) return TTagResult::Retry;
    TakeIndent(first);
    const TStyle& s = style_;
    // Half-width characters advance half the width they are drawn with.
    const int width = std::max(1, 2 * s.charH / std::max(halves, 2));
    int run = 0;
    if (services_.fonts)
        for (pos = 0; pos < text.size();) {
            const size_t start = pos;
            NextCharCode(text, pos);
            run += services_.fonts->MeasureChar(text.substr(start, pos - start), width, false, s.charW, s.font).width;
        }
    // The pen's y picks the column, counted in from the right edge, and the run is centred across
    // the cell; e.g. surface 800, pen y 100, charH 24 and a run of 20 give x 678. The pen's x
    // becomes the draw call's y.
    const int x = ToInt(int64_t{surface_.Width()} - pen_.y - s.charH + (s.charH - run) / 2);
    if (services_.fonts)
        services_.fonts->DrawText(surface_, x, pen_.x, false, s.font, TextColour(s.colour), s.charW, width, text);
    // The whole run takes one character cell, however many characters it holds.
    Advance(s.charW, s.charH);
    return TTagResult::Done;
}

} // namespace tsukimi

/*
 * Turns the growing text of message windows into log lines. For each window name a cursor into the
 * window's full text is kept, and Message sends only the part after the cursor, passed through
 * PlainText. Cleared moves the cursor to the end of the text without writing anything. Every entry
 * point does nothing while no sink is set.
 */
#include "objects/TextLog.h"

#include "data/TextHelpers.h"
#include "scene/MessageLib.h"

namespace tsukimi {

namespace {

constexpr std::string_view RubyOpen = "\x81\x73";  // 《
constexpr std::string_view RubyClose = "\x81\x74"; // 》

// The end of the tag opening at `start` (the "]"), or npos.
size_t TagEnd(std::string_view text, size_t start)
{
    // A lead byte of a double-byte character also skips its trail byte, so a trail byte equal to
    // "]" does not end the tag.
    for (size_t i = start + 1; i < text.size(); ++i) {
        if (text[i] == ']') return i;
        if (IsLeadByte(text[i])) ++i;
    }
    return std::string_view::npos;
}

// "[rb,base,ruby]" as base《ruby》; every other tag gives nothing.
std::string TagText(std::string_view body)
{
    const size_t first = body.find(',');
    // The tag name is compared lower-cased, so "RB" counts too; a tag with no comma gives nothing.
    if (first == std::string_view::npos || LowerText(body.substr(0, first)) != "rb") return {};
    const std::string_view rest = body.substr(first + 1);
    const size_t second = rest.find(',');
    // With no ruby part, "[rb,base]" gives just the base text.
    if (second == std::string_view::npos) return std::string(rest);
    return std::string(rest.substr(0, second)) + std::string(RubyOpen) +
           std::string(rest.substr(second + 1)) + std::string(RubyClose);
}

} // namespace

std::string TTextLog::PlainText(std::string_view tagged)
{
    std::string out;
    for (size_t i = 0; i < tagged.size(); ++i) {
        const char c = tagged[i];
        if (c == '[') {
            const size_t end = TagEnd(tagged, i);
            if (end == std::string_view::npos) break; // an unfinished tag shows nothing
            out += TagText(tagged.substr(i + 1, end - i - 1));
            i = end;
            continue;
        }
        // Line breaks inside the message are dropped, so each log line stays on one line.
        if (c == '\r' || c == '\n') continue;
        out += c;
        if (IsLeadByte(c) && i + 1 < tagged.size()) out += tagged[++i];
    }
    return out;
}

void TTextLog::Message(std::string_view name, const TMessageLib& window)
{
    if (!sink_) return;
    const std::string key(name);
    const std::string& full = window.FullText();
    // A window seen for the first time gets a cursor of 0, so its whole text is logged.
    size_t& cursor = cursors_[key];
    // A cursor past the end means the text is now shorter than what was logged, and logging starts
    // over from the beginning.
    if (cursor > full.size()) cursor = 0;
    const std::string text = PlainText(std::string_view(full).substr(cursor));
    cursor = full.size();
    if (!text.empty()) sink_("msg " + key + " " + text);
}

void TTextLog::Cleared(std::string_view name, const TMessageLib& window)
{
    if (sink_) cursors_[std::string(name)] = window.FullText().size();
}

void TTextLog::Choice(const std::vector<std::pair<std::string, std::string>>& buttons)
{
    if (!sink_) return;
    std::string line = "choice ";
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) line += '|';
        line += buttons[i].first + "=" + buttons[i].second;
    }
    sink_(line);
}

void TTextLog::Chose(std::string_view name)
{
    if (sink_) sink_("chose " + std::string(name));
}

} // namespace tsukimi

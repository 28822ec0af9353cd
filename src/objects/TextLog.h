#pragma once
// The text log: a line for each message a window shows ("msg NAME TEXT",
// written when the window commits its text to the backlog or is cleared,
// with the text typed since its previous line), for each button wait
// ("choice NAME=LABEL|...", the buttons that can be chosen) and for its end
// ("chose NAME"). Texts are Shift-JIS with the tags dropped and ruby
// written as base《ruby》; the sink adds the frame and the encoding.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tsukimi {

class TMessageLib;

class TTextLog
{
public:
    using Sink = std::function<void(std::string_view line)>;

    void SetSink(Sink sink) { sink_ = std::move(sink); }
    bool Active() const { return static_cast<bool>(sink_); }

    // The window's text since its previous line, when it holds any.
    void Message(std::string_view name, const TMessageLib& window);
    // After the window was cleared: its next line starts here.
    void Cleared(std::string_view name, const TMessageLib& window);
    // A button wait began with these buttons (name, label).
    void Choice(const std::vector<std::pair<std::string, std::string>>& buttons);
    // The wait ended: the chosen button, empty when the time ran out.
    void Chose(std::string_view name);
    // Every window starts afresh (a reset).
    void Forget() { cursors_.clear(); }

    // Shift-JIS text without its tags, ruby as base《ruby》.
    static std::string PlainText(std::string_view tagged);

private:
    Sink sink_;
    std::unordered_map<std::string, size_t> cursors_;
};

} // namespace tsukimi

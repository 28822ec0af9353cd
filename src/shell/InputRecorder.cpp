/*
 * Builds a scripted-input text from one played run. Record stores each player event with its pass
 * number, and RecordAnswer stores each dialog answer the same way. Text merges both into "FRAME
 * EVENT ARGS" lines in pass order, placing a pass's answers after its events. It keeps only the
 * last mouse move of each pass and drops events that Words cannot name. The merge expects both
 * lists in non-decreasing frame order, as they are appended pass by pass.
 */
#include "shell/InputRecorder.h"

#include <cstdio>

namespace tsukimi {
namespace {

// The left button, and any other button, has no prefix, giving plain "down" and "up".
std::string_view ButtonPrefix(platform::MouseButton button)
{
    switch (button) {
    case platform::MouseButton::Right: return "r";
    case platform::MouseButton::Middle: return "m";
    default: return "";
    }
}

std::string Notches(int wheel)
{
    // Whole notches print as an integer: two notches give "2". A part notch uses %.6g, so half a
    // notch gives "0.5".
    if (wheel % platform::WheelNotch == 0) return std::to_string(wheel / platform::WheelNotch);
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", static_cast<double>(wheel) / platform::WheelNotch);
    return text;
}

// The line's event and arguments; empty for an event a script cannot say.
std::string Words(const platform::Event& e)
{
    using platform::EventKind;
    const std::string at = " " + std::to_string(e.x) + " " + std::to_string(e.y);
    switch (e.kind) {
    case EventKind::MouseMove: return "move" + at;
    case EventKind::MouseDown: return std::string(ButtonPrefix(e.button)) + "down" + at;
    case EventKind::MouseUp: return std::string(ButtonPrefix(e.button)) + "up" + at;
    case EventKind::Wheel: return "wheel " + Notches(e.wheel);
    case EventKind::Close: return "close";
    case EventKind::KeyDown:
    case EventKind::KeyUp: {
        const bool down = e.kind == EventKind::KeyDown;
        const std::string pad(platform::PadKeyName(e.key));
        // Controller names are tried first; otherwise the key's own name is used.
        if (!pad.empty()) return (down ? "paddown " : "padup ") + pad;
        const std::string name = platform::KeyName(e.key);
        // A key with no name gives an empty result and so writes no line.
        if (name.empty()) return {};
        return (down ? "keydown " : "keyup ") + name;
    }
    default: return {};
    }
}

} // namespace

void TInputRecorder::Record(uint64_t frame, const platform::Event& event)
{
    if (event.injected || event.kind == platform::EventKind::Expose) return;
    events_.emplace_back(frame, event);
}

void TInputRecorder::RecordAnswer(uint64_t frame, const platform::ModalAnswer& answer)
{
    // Dialog buttons are 0-based; the line numbers them from 1.
    const std::string word = answer.isText ? "text " : answer.isPick ? "pick " : "answer ";
    answers_.emplace_back(frame,
                          word + (answer.isText ? answer.text : std::to_string(answer.button + 1)));
}

std::string TInputRecorder::Text() const
{
    std::string out = "# Input recorded by tsukimi --record-input: FRAME EVENT ARGS.\n";
    // A dialog answered in a pass comes after that pass's events.
    size_t answer = 0;
    // `answer` persists across calls, so each answer is written once. With an answer at pass 3 and
    // events at passes 3 and 4, it is written just before the first event of pass 4.
    auto answersBefore = [&](uint64_t frame) {
        for (; answer < answers_.size() && answers_[answer].first < frame; ++answer)
            out += std::to_string(answers_[answer].first) + " " + answers_[answer].second + "\n";
    };
    for (size_t i = 0; i < events_.size(); ++i) {
        const auto& [frame, event] = events_[i];
        answersBefore(frame);
        if (event.kind == platform::EventKind::MouseMove) {
            // Only the last move of a frame is kept.
            bool later = false;
            // Only the following entries of the same pass are scanned, which relies on a pass's
            // events being contiguous.
            for (size_t j = i + 1; j < events_.size() && events_[j].first == frame; ++j)
                later = later || events_[j].second.kind == platform::EventKind::MouseMove;
            if (later) continue;
        }
        const std::string words = Words(event);
        if (!words.empty()) out += std::to_string(frame) + " " + words + "\n";
    }
    // Flushes answers later than the last event, or all answers when no events were recorded.
    answersBefore(UINT64_MAX);
    return out;
}

} // namespace tsukimi

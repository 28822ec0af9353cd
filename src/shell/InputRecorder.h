#pragma once
// Writes the player's input of a run as a scripted-input file (--input):
// one line per event, "FRAME EVENT ARGS", with at most one "move" a frame
// and keys by their SDL names, so that one played session can be replayed.
#include "platform/dialogs/ModalDialog.h"
#include "platform/window/Events.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tsukimi {

class TInputRecorder
{
public:
    // An event of the player, delivered before the pass `frame` of the loop.
    // Events the engine made itself and paint requests are not kept.
    void Record(uint64_t frame, const platform::Event& event);
    // A dialog the player answered in a window during the pass `frame`:
    // written as "text" (a confirmed text input) or "answer N".
    void RecordAnswer(uint64_t frame, const platform::ModalAnswer& answer);
    // The recorded events as a scripted-input text.
    std::string Text() const;

private:
    std::vector<std::pair<uint64_t, platform::Event>> events_;
    std::vector<std::pair<uint64_t, std::string>> answers_;
};

} // namespace tsukimi

#pragma once
// The engine's own command line:
//   tsukimi [--headless] [--frames N] [--screenshot FILE] [--input FILE]
//           [--dump-vars FILE] [--frame-hashes FILE] [--hash-every N] [--snapshot N:FILE ...]
//           [--save-at N:FILE] [--record-input FILE] [--audio-dump FILE]
//           [--local-time YYYY-MM-DDTHH:MM:SS] [--strict] [GAME_DIR]
//           [-- PARAM...]
//   tsukimi --check [GAME_DIR]
#include "platform/dialogs/ModalDialog.h"
#include "platform/process/LocalTime.h"
#include "platform/window/Events.h"
#include "shell/FrameRecorder.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tsukimi {

struct TCommandLine
{
    std::string GameDir = ".";
    bool Headless = false;
    std::optional<uint64_t> Frames;
    std::string Screenshot;
    std::string InputFile;
    std::string DumpVars;
    // Replay records: every presented frame's hash (or every HashEvery-th
    // frame's), and PNGs of chosen frames.
    std::string FrameHashes;
    uint64_t HashEvery = 1;
    std::vector<TSnapshotOption> Snapshots;
    // A test aid: at the start of frame N (1 or later) the game thread is
    // saved to "SaveData\FILE", as a quick save would; each one given is
    // taken, several on one frame in the order given.
    std::vector<TSnapshotOption> SaveAt;
    // The player's input of the run, written as a scripted-input file.
    std::string RecordInput;
    // Everything the mixer hands to the sound device, as a WAVE file.
    std::string AudioDump;
    // The game's messages and choices as they are shown, UTF-8 lines.
    std::string TextLog;
    bool Help = false;
    bool Version = false;
    // The first script error ends the run (exit status 3).
    bool Strict = false;
    // Check the game's scripts instead of running it.
    bool Check = false;
    // Where the local clock starts; none: the wall clock.
    std::optional<platform::LocalDateTime> LocalTime;
    // Everything after "--", for the game's scripts.
    std::vector<std::string> Parameters;
};

// Parses argv; on bad usage returns nullopt and fills `error`.
std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error);
const char* CommandLineUsage();

// Scripted input: one event a line, "FRAME EVENT ARGS", delivered at the
// start of frame FRAME (0-based). Events: move X Y; click, down, up X Y (the
// left button; rclick, rdown, rup the right one, mclick, mdown, mup the
// middle one); wheel N (notches, may be fractional); key, keydown, keyup
// NAME (an SDL key name); pad, paddown, padup NAME (a controller button);
// close. Dialog answers: text REST-OF-LINE (UTF-8) answers the next text
// input dialog at or after that frame with that text and OK; answer N picks
// the N-th button (1-based) of the next dialog. Blank lines and lines
// starting with "#" are skipped.
class TScriptedInput
{
public:
    // False with `error` naming the line when the text is malformed.
    bool Parse(const std::string& text, std::string* error);
    // The events of one frame, in file order.
    std::vector<platform::Event> EventsFor(uint64_t frame) const;
    // The dialog answers that become due at this frame, in file order.
    std::vector<platform::ModalAnswer> AnswersFor(uint64_t frame) const;
    bool Empty() const { return events_.empty() && answers_.empty(); }

private:
    std::multimap<uint64_t, platform::Event> events_;
    std::multimap<uint64_t, platform::ModalAnswer> answers_;
};

} // namespace tsukimi

/*
 * Turns the engine's argument list into a TCommandLine, and a scripted-input text into per-frame
 * events and dialog answers. ParseCommandLine walks the arguments once; an option may pull its
 * value from the next argument, and the walk stops at "--". TScriptedInput::Parse reads one line
 * at a time, looks the event word up in the mouse and key tables, and stores the results in two
 * frame-keyed multimaps. EventsFor and AnswersFor then return whatever one frame holds, so Parse
 * must run first. A failed Parse leaves both maps empty.
 */
#include "shell/CommandLine.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace tsukimi {
namespace {

// The whole word must be decimal digits. from_chars for an unsigned type takes no sign and reports
// overflow as an error, and the end check rejects trailing text. So "12x", "-3" and
// "99999999999999999999" all fail.
bool ParseUnsigned(const std::string& text, uint64_t& value)
{
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Same whole-word rule as ParseUnsigned, but a leading minus is accepted: "-5" gives -5, while an
// out-of-range value fails.
bool ParseInt(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// The mouse words of scripted input: which button, and whether the word
// presses, releases or both ("move" only moves).
struct TMouseWord
{
    std::string_view name;
    platform::MouseButton button;
    // down and up say which events one line yields; click words set both. move turns the down
    // event into a MouseMove.
    bool down, up, move;
};

// Matched by exact, case-sensitive name, so "Click" is an unknown event.
constexpr TMouseWord MouseWords[] = {
    {"click", platform::MouseButton::Left, true, true, false},
    {"down", platform::MouseButton::Left, true, false, false},
    {"up", platform::MouseButton::Left, false, true, false},
    {"rclick", platform::MouseButton::Right, true, true, false},
    {"rdown", platform::MouseButton::Right, true, false, false},
    {"rup", platform::MouseButton::Right, false, true, false},
    {"mclick", platform::MouseButton::Middle, true, true, false},
    {"mdown", platform::MouseButton::Middle, true, false, false},
    {"mup", platform::MouseButton::Middle, false, true, false},
    {"move", platform::MouseButton::Left, true, false, true},
};

// The key and controller words: "key" presses and releases.
struct TKeyWord
{
    std::string_view name;
    bool pad, down, up;
};

// pad selects the controller-button name lookup instead of the key-name lookup when Parse turns
// the name into a code.
constexpr TKeyWord KeyWords[] = {
    {"key", false, true, true},  {"keydown", false, true, false}, {"keyup", false, false, true},
    {"pad", true, true, true},   {"paddown", true, true, false},  {"padup", true, false, true},
};

// A linear search of the small table; nullptr lets Parse go on to the other event words.
const TMouseWord* FindMouseWord(std::string_view name)
{
    for (const TMouseWord& word : MouseWords)
        if (word.name == name) return &word;
    return nullptr;
}

const TKeyWord* FindKeyWord(std::string_view name)
{
    for (const TKeyWord& word : KeyWords)
        if (word.name == name) return &word;
    return nullptr;
}

// Notches of the wheel: a whole or decimal number.
bool ParseNotches(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    // The whole word must be consumed, and a million notches or more either way is refused. "1.5"
    // and "-2" pass; "1e7" does not.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::fabs(value) < 1e6;
}

} // namespace

const char* CommandLineUsage()
{
    // A static string literal, so the caller neither frees nor owns it.
    return "usage: tsukimi [OPTIONS] [GAME_DIR] [-- PARAM...]\n"
           "       tsukimi --check [GAME_DIR]\n"
           "  GAME_DIR           the game's folder (default: the current directory)\n"
           "  -- PARAM...        everything after '--' is handed to the game's\n"
           "                     scripts as its parameters\n"
           "  --headless         no window; virtual clock, and a sound device that\n"
           "                     records in step with it; dialogs answered with their\n"
           "                     first button (a text input with its preset text),\n"
           "                     texts on stderr\n"
           "  --frames N         close after N frames and shut down in order\n"
           "  --screenshot FILE  write the last presented frame as PNG at exit\n"
           "  --input FILE       scripted input: lines 'FRAME EVENT ARGS'; dialogs are\n"
           "                     answered by 'FRAME text TEXT' (the next text input)\n"
           "                     and 'FRAME answer N' (button N of the next dialog)\n"
           "                     and 'FRAME pick N' (line N of the next list, then OK)\n"
           "  --dump-vars FILE   write the game thread's system and game variables\n"
           "                     as JSON (UTF-8) at exit\n"
           "  --frame-hashes FILE\n"
           "                     write 'FRAME HASH' for every presented frame at exit\n"
           "                     (SHA-256 of the frame's opaque 0xAARRGGBB pixels)\n"
           "  --hash-every N     hash only the frames whose number is a multiple of N\n"
           "  --snapshot N:FILE  write frame N as PNG (may be given several times)\n"
           "  --save-at N:FILE   save the game to SaveData\\FILE at the start of frame N\n"
           "                     (may be given several times)\n"
           "  --record-input FILE\n"
           "                     write the player's input as an --input file at exit\n"
           "  --audio-dump FILE  write everything the mixer hands to the sound device\n"
           "                     as a 44100 Hz 16-bit stereo WAVE file\n"
           "  --text-log FILE    write the game's messages and choices as they are\n"
           "                     shown: 'FRAME msg NAME TEXT', 'FRAME choice\n"
           "                     NAME=LABEL|...', 'FRAME chose NAME' (UTF-8)\n"
           "  --local-time YYYY-MM-DDTHH:MM:SS\n"
           "                     the local clock starts there and moves on with the\n"
           "                     engine's clock (the game's time and save dates)\n"
           "  --strict           the first script error ends the run (exit status 3)\n"
           "  --check            check the game's scripts without running them\n"
           "                     (exit status 0 clean, 1 problems found)\n"
           "  --help             this text\n"
           "  --version          the engine's version\n";
}

std::optional<TCommandLine> ParseCommandLine(const std::vector<std::string>& args, std::string* error)
{
    TCommandLine out;
    // Records whether a positional argument was already taken; GameDir keeps its "." default until
    // then.
    bool haveDir = false;
    // Writes the message only when the caller passed an error string; either way the parse ends
    // with nullopt and no partial result.
    auto fail = [&](const std::string& message) -> std::optional<TCommandLine> {
        if (error)
            *error = message;
        return std::nullopt;
    };
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Consumes the following argument as this option's value by advancing the loop index, so
        // that value is never read again as an option or a folder. Returns false when the option
        // is the last argument.
        auto value = [&](std::string& into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        if (arg == "--") {
            // Everything after "--" goes verbatim to the scripts, even words that look like
            // options or folders.
            out.Parameters.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (arg == "--local-time") {
            std::string text;
            // A missing value and an unparsable date both leave LocalTime empty and fail with the
            // same message.
            out.LocalTime = value(text) ? platform::ParseLocalDateTime(text) : std::nullopt;
            if (!out.LocalTime)
                return fail("--local-time needs YYYY-MM-DDTHH:MM:SS");
        } else if (arg == "--help" || arg == "-h") {
            // Help, version and the flags only set fields and parsing carries on, so a later bad
            // argument still fails the whole command line.
            out.Help = true;
        } else if (arg == "--version") {
            out.Version = true;
        } else if (arg == "--strict") {
            out.Strict = true;
        } else if (arg == "--check") {
            out.Check = true;
        } else if (arg == "--headless") {
            out.Headless = true;
        } else if (arg == "--frames") {
            std::string text;
            uint64_t frames = 0;
            if (!value(text) || !ParseUnsigned(text, frames))
                return fail("--frames needs a whole number");
            // Given twice, the later value wins; the same holds for the file-name options below.
            out.Frames = frames;
        } else if (arg == "--screenshot") {
            if (!value(out.Screenshot) || out.Screenshot.empty())
                return fail("--screenshot needs a file name");
        } else if (arg == "--dump-vars") {
            if (!value(out.DumpVars) || out.DumpVars.empty())
                return fail("--dump-vars needs a file name");
        } else if (arg == "--frame-hashes") {
            if (!value(out.FrameHashes) || out.FrameHashes.empty())
                return fail("--frame-hashes needs a file name");
        } else if (arg == "--hash-every") {
            std::string text;
            // 0 is rejected, so a successful parse leaves HashEvery at 1 or more.
            if (!value(text) || !ParseUnsigned(text, out.HashEvery) || out.HashEvery == 0)
                return fail("--hash-every needs a whole number from 1");
        } else if (arg == "--audio-dump") {
            if (!value(out.AudioDump) || out.AudioDump.empty())
                return fail("--audio-dump needs a file name");
        } else if (arg == "--snapshot" || arg == "--save-at") {
            std::string text;
            TSnapshotOption snapshot;
            // Splits at the first colon: "120:shot.png" gives frame 120 and file "shot.png". A
            // value with no colon, a non-number before it or nothing after it fails.
            const size_t colon = value(text) ? text.find(':') : std::string::npos;
            // --save-at also refuses frame 0, while --snapshot accepts it.
            if (colon == std::string::npos || !ParseUnsigned(text.substr(0, colon), snapshot.Frame) ||
                colon + 1 >= text.size() || (arg == "--save-at" && snapshot.Frame == 0))
                return fail(arg + " needs FRAME:FILE");
            snapshot.File = text.substr(colon + 1);
            (arg == "--save-at" ? out.SaveAt : out.Snapshots).push_back(std::move(snapshot));
        } else if (arg == "--text-log") {
            if (!value(out.TextLog) || out.TextLog.empty())
                return fail("--text-log needs a file name");
        } else if (arg == "--record-input") {
            if (!value(out.RecordInput) || out.RecordInput.empty())
                return fail("--record-input needs a file name");
        } else if (arg == "--input") {
            if (!value(out.InputFile) || out.InputFile.empty())
                return fail("--input needs a file name");
        } else if (!arg.empty() && arg[0] == '-') {
            return fail("unknown option " + arg);
        } else if (haveDir) {
            return fail("only one game folder may be given");
        } else {
            out.GameDir = arg;
            haveDir = true;
        }
    }
    return out;
}

bool TScriptedInput::Parse(const std::string& text, std::string* error)
{
    // Clears earlier results, so a second Parse replaces the input instead of adding to it.
    events_.clear();
    answers_.clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    // Reports the 1-based line number and empties both maps, so a malformed file yields no partial
    // input.
    auto fail = [&](const std::string& why) {
        if (error)
            *error = "line " + std::to_string(number) + ": " + why;
        events_.clear();
        answers_.clear();
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        // Drops a trailing CR so files with CRLF line ends parse the same way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::vector<std::string> w;
        // Splits on any run of blanks; a stored word is never empty, so w[0][0] below always
        // exists.
        for (std::string word; words >> word;)
            w.push_back(word);
        // A first word starting with '#' marks a comment line.
        if (w.empty() || w[0][0] == '#')
            continue;
        uint64_t frame = 0;
        if (!ParseUnsigned(w[0], frame))
            return fail("the frame must be a whole number");
        if (w.size() < 2)
            return fail("missing event");
        const std::string& name = w[1];
        using platform::Event;
        using platform::EventKind;
        using platform::MouseButton;
        // Needs exactly two integers after the word: "12 click 10" and "12 click 10 20 30" both
        // fail.
        auto point = [&](int& x, int& y) { return w.size() == 4 && ParseInt(w[2], x) && ParseInt(w[3], y); };
        Event e;
        int x = 0, y = 0;
        const TMouseWord* mouse = FindMouseWord(name);
        if (mouse) {
            if (!point(x, y))
                return fail(name + " needs X Y");
            e.x = x;
            e.y = y;
            e.button = mouse->button;
            // A click line stores the down event, then the up event, under the same frame. The
            // multimap keeps equal keys in insertion order, so the release follows the press.
            if (mouse->down) {
                e.kind = mouse->move ? EventKind::MouseMove : EventKind::MouseDown;
                events_.emplace(frame, e);
            }
            if (mouse->up) {
                e.kind = EventKind::MouseUp;
                events_.emplace(frame, e);
            }
        } else if (name == "wheel") {
            double notches = 0;
            if (w.size() != 3 || !ParseNotches(w[2], notches))
                return fail("wheel needs N");
            // Fractional notches are scaled by WheelNotch and rounded; a result of 0 adds no
            // event, so a very small value is dropped.
            e.wheel = static_cast<int>(std::lround(notches * platform::WheelNotch));
            e.kind = EventKind::Wheel;
            if (e.wheel != 0)
                events_.emplace(frame, e);
        } else if (const TKeyWord* key = FindKeyWord(name)) {
            // Key names may contain spaces ("Left Shift").
            std::string keyName;
            // Joins the remaining words with single spaces, so runs of blanks collapse: "key Left
            // Shift" looks up "Left Shift".
            for (size_t i = 2; i < w.size(); ++i)
                keyName += (i > 2 ? " " : "") + w[i];
            e.key = key->pad ? platform::PadKeyFromName(keyName) : platform::VirtualKeyFromName(keyName);
            // A code of 0 is taken as an unknown name and fails the whole file.
            if (e.key == 0)
                return fail(std::string(key->pad ? "unknown button name '" : "unknown key name '") + keyName + "'");
            if (key->down) {
                e.kind = EventKind::KeyDown;
                events_.emplace(frame, e);
            }
            if (key->up) {
                e.kind = EventKind::KeyUp;
                events_.emplace(frame, e);
            }
        } else if (name == "close") {
            e.kind = EventKind::Close;
            events_.emplace(frame, e);
        } else if (name == "text") {
            // The rest of the line after the word and one space, spaces kept.
            size_t at = line.find_first_of(" \t", line.find_first_not_of(" \t"));
            // Trace of "12 text hello world": the word "text" starts at 3, +4 lands on the space
            // at 7, and that space is skipped, leaving "hello world". For "12 text" alone at
            // equals the size and the answer is empty. This branch never fails.
            at = line.find_first_not_of(" \t", at) + 4;
            if (at < line.size()) ++at;
            answers_.emplace(frame, platform::ModalAnswer{true, line.substr(at), 0});
        } else if (name == "answer") {
            int button = 0;
            // Button numbers are 1-based in the file and stored 0-based: "answer 2" stores index
            // 1.
            if (w.size() != 3 || !ParseInt(w[2], button) || button < 1)
                return fail("answer needs a button number from 1");
            answers_.emplace(frame, platform::ModalAnswer{false, "", button - 1});
        } else if (name == "pick") {
            int line = 0;
            if (w.size() != 3 || !ParseInt(w[2], line) || line < 1)
                return fail("pick needs a line number from 1");
            // The trailing true sets a pick apart from an answer; the line index is again stored
            // 0-based.
            answers_.emplace(frame, platform::ModalAnswer{false, "", line - 1, true});
        } else {
            return fail("unknown event '" + name + "'");
        }
    }
    return true;
}

namespace {

// Copies the values stored under exactly this frame, in insertion order; items under a frame that
// is never asked for are never delivered.
template <typename T> std::vector<T> DueAt(const std::multimap<uint64_t, T>& items, uint64_t frame)
{
    std::vector<T> out;
    const auto [first, last] = items.equal_range(frame);
    for (auto it = first; it != last; ++it)
        out.push_back(it->second);
    return out;
}

} // namespace

std::vector<platform::ModalAnswer> TScriptedInput::AnswersFor(uint64_t frame) const
{
    return DueAt(answers_, frame);
}

// Neither lookup changes the maps, so asking for the same frame twice returns the same items
// again.
std::vector<platform::Event> TScriptedInput::EventsFor(uint64_t frame) const
{
    return DueAt(events_, frame);
}

} // namespace tsukimi

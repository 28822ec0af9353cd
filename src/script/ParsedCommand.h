#pragma once
// The parsed form of one command: its code, its arguments split once, the
// handler that took it on its first run and the compiled forms of its
// arguments. The reader keeps one with each command of each loaded line
// (TScriptLine), made by the interpreter the first time the command runs;
// commands that come from elsewhere (event labels, "\exop" texts, lines the
// transforms changed) are kept by the interpreter by their text.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

// Which of the interpreter's handlers takes a command; Unknown until its
// first run. "\end" and "\cal", the commands of every loop, have their own.
enum class TCommandHandler : uint8_t {
    Unknown,
    Block,
    End,
    Jump,
    Label,
    Wait,
    Calculate,
    Variable,
    String,
    Control,
    Global,
    Targets
};

struct TParsedCommand
{
    // The arguments are padded to this many entries (the command token is
    // entry 0), so handlers index the first eight arguments freely.
    static constexpr size_t MinEntries = 9;

    uint32_t Code = 0;
    TCommandHandler Handler = TCommandHandler::Unknown;
    std::vector<std::string> Args;
    size_t ArgEnd = 0; // after the last non-empty argument
    // The evaluator's compiled forms of the arguments, made on first use
    // (index as Args; entries past the first nine are not kept).
    std::vector<std::shared_ptr<void>> Compiled;
    // The command as parsed (control bytes trimmed); it views text that
    // lives as long as this form: the reader's line or the cache's key.
    std::string_view Text;
};

} // namespace tsukimi

#pragma once
// Every command name of the script language: the commands that need no
// object (blocks, jumps, declarations, waits, text functions) and the
// commands of each object kind. The script checker knows commands from
// here; the names are packed like the interpreter packs them, so only the
// first four letters after the backslash count.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

struct TCommandSet
{
    // The kind names taking these commands, space separated; empty: the
    // commands that need no object.
    std::string_view Kinds;
    // The names without their backslash, space separated.
    std::string_view Names;
};

std::span<const TCommandSet> CommandSets();

// The names of one set, or of every set (each name once).
std::vector<std::string_view> CommandNames(const TCommandSet& set);
std::vector<std::string_view> AllCommandNames();

// Whether some command packs to `code`. Objects of the kinds "tcp" and those
// of script object DLLs accept any command; they are not counted here.
bool IsKnownCommandCode(uint32_t code);

} // namespace tsukimi

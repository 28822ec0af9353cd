#pragma once
// The commands of "misc": identifiers, checksums and text coding, the
// clock and calendar, the command line, the languages, folders, the parts
// of paths, files on disk (exists, digest, copy out of the game data,
// open), the data packs and the machine's answers.
#include "objects/ObjectCommandContext.h"

#include <array>
#include <cstdint>
#include <string>

namespace tsukimi {

struct TObjectCommandSite;

bool RunMiscCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens);

// "\id": the 16 bytes as four little-endian words, each through a
// one-to-one 32-bit mix, as 32 upper-case hexadecimal digits.
std::string IdentifierText(const std::array<uint8_t, 16>& bytes);

// "\info": the answer for `key`; byte counts of the memory and drive keys
// in whole mebibytes.
std::string InformationText(std::string_view key, std::string answer);

} // namespace tsukimi

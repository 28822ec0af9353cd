#pragma once
// The commands of the file reader "file": load a game-data text file of
// name=value lines, forget it, and answer values by name, lines by number,
// the line count and the file's name.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanObjectDataFile;

bool RunFileReaderCommand(TObjectCommandContext& context, TZanObjectDataFile& file, uint32_t code,
                          const TCommandTokens& tokens);

} // namespace tsukimi

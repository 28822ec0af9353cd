#pragma once
// Commands of the "path" object: edit the interpreter's folder list and the
// script flag of its path resolver.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanPath;

// True when `code` is one of the "path" object's commands.
bool RunPathCommand(TObjectCommandContext& context, TZanPath& path, uint32_t code,
                    const TCommandTokens& tokens);

} // namespace tsukimi

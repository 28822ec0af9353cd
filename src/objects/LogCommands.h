#pragma once
// Commands of the "log" object: add to, empty and read the backlog.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanLogData;

// True when `code` is one of the "log" object's commands.
bool RunLogCommand(TObjectCommandContext& context, TZanLogData& backlog, uint32_t code,
                   const TCommandTokens& tokens);

} // namespace tsukimi

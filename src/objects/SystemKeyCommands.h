#pragma once
// Commands of the built-in objects "skey" (the interpreter's key map),
// "llog" (the read-text log) and "flog" (the file log).
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanScript;

// `owner`: the interpreter the object belongs to (the partner's with the
// partner-objects switch on). Each is true when `code` is one of the
// object's commands.
bool RunSystemKeyCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                         const TCommandTokens& tokens);
bool RunReadLogCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                       const TCommandTokens& tokens);
bool RunFileLogCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                       const TCommandTokens& tokens);

} // namespace tsukimi

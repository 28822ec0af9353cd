#pragma once
// The commands of the "sys" object that unlock the game: the lock bits
// ("\lk", "\?lk"), the play mode ("\p", "\?p") and the masks of custom
// actions and custom system buttons ("\lkc", "\?lkc", "\ckc", "\?ckc").
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanScript;

// True when `code` is one of these commands (it has then been carried
// out on `owner`, the interpreter whose objects received it).
bool RunSystemObjectCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                            const TCommandTokens& tokens);

} // namespace tsukimi

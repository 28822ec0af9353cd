#pragma once
// Commands of the built-in object "dlg": the interpreter's text input
// dialog (caption, prompt, preset text, byte limit, show).
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanScript;

// `owner`: the interpreter whose dialog it is (the partner's with the
// partner-objects switch on). True when `code` is one of the commands.
bool RunTextDialogCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                          const TCommandTokens& tokens);

} // namespace tsukimi

#pragma once
// The commands a message window answers beyond the common visual ones:
// appending text, the text area, clearing, the click action and its state,
// and vertical writing. Buttons, being message windows too, answer them.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TMessageLib;

// True when `code` is one of these commands (it has then been carried out).
bool RunMessageCommand(TObjectCommandContext& context, TMessageLib& window, uint32_t code,
                       const TCommandTokens& tokens);

} // namespace tsukimi

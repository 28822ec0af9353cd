#pragma once
// The commands of the timer "timer": its label and option, interval,
// enable state, input and output masks and counting mode, the questions
// about them, and a reset to the defaults.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanTimer;

bool RunTimerCommand(TObjectCommandContext& context, TZanTimer& timer, uint32_t code,
                     const TCommandTokens& tokens);

} // namespace tsukimi

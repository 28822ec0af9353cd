#pragma once
// The commands only buttons answer: the programmatic click and its
// countdown ("\bc", "\?bc"), checked ("\ck", "\?ck") and locked ("\lk",
// "\?lk").
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TButtonLib;

// True when `code` is one of these commands (it has then been carried out).
bool RunButtonCommand(TObjectCommandContext& context, TButtonLib& button, uint32_t code,
                      const TCommandTokens& tokens);

} // namespace tsukimi

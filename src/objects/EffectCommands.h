#pragma once
// Commands of the "eff" object: freezes, fades, rule wipes, colour fades
// and animation transitions on an interpreter's screen, its background
// colour, afterimage and the transition element's sound settings.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanScript;

// True when `code` is one of the "eff" object's commands. `owner` is the
// interpreter whose screen they act on.
bool RunEffectCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                      const TCommandTokens& tokens);

} // namespace tsukimi

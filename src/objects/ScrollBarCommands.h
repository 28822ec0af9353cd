#pragma once
// The commands of "bar" objects: loading the parts, motion and fade, the
// value, range and glide, visibility, masks, lock, exclusivity, user
// values, the parts' sound settings and the hit query. The common visual
// commands do not apply to this kind.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TImageScrollBar;

// True when `code` is one of these commands (it has then been carried out,
// or reported). "\?hit" takes the pointer through `view` about the centre
// of a `screenWidth` x `screenHeight` screen.
bool RunScrollBarCommand(TObjectCommandContext& context, TImageScrollBar& bar,
                         const TObjectView& view, int screenWidth, int screenHeight, uint32_t code,
                         const TCommandTokens& tokens);

} // namespace tsukimi

#pragma once
// The commands of "clip": text, a list's lines and images to and from the
// clipboard. Lines travel with CR LF after each.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

struct TObjectCommandSite;

bool RunClipCommand(const TObjectCommandSite& site, uint32_t code, const TCommandTokens& tokens);

} // namespace tsukimi

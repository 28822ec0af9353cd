#pragma once
// The commands of "rep": the script reader's replacement table, its line
// transforms switch and its two line prefixes (of the interpreter the
// object belongs to, so of the partner with the partner switch on).
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanReader;

bool RunReplaceCommand(TObjectCommandContext& context, TZanReader& reader, uint32_t code,
                       const TCommandTokens& tokens);

} // namespace tsukimi

#pragma once
// The commands of the string list "list": lines appended, inserted, split
// in, set by name, resized, deleted, exchanged, sorted, loaded from the
// game data, written to disk, copied from another list, and the questions
// about them. Names and texts are compared ignoring case.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

struct TObjectCommandSite;
class TZanObjectDataStringList;

bool RunListCommand(const TObjectCommandSite& site, TZanObjectDataStringList& list, uint32_t code,
                    const TCommandTokens& tokens);

} // namespace tsukimi

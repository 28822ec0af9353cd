#pragma once
// The handler chain of each object kind: which command sets a line sent to
// an object of that kind is offered, in order.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TZanObjectDataCustom;
class TZanObjectManager;
class TZanScript;

struct TObjectScreen
{
    int width = 0, height = 0;
};

// Where a command runs: `context` is the interpreter running it, `owner`
// the interpreter the object belongs to (its path resolver) and `objects`
// that interpreter's objects (for commands that name another object).
struct TObjectCommandSite
{
    TObjectCommandContext& context;
    TZanScript& owner;
    TZanObjectManager& objects;
    TObjectScreen screen;
};

// True when a handler of the object's kind took the command.
bool RunObjectCommand(const TObjectCommandSite& site, TZanObjectDataCustom& object, uint32_t code,
                      const TCommandTokens& tokens);

} // namespace tsukimi

#include "objects/SystemObjectCommands.h"

#include "script/CommandCodes.h"
#include "script/ZanScript.h"

namespace tsukimi {

namespace {

void Answer(TObjectCommandContext& context, uint32_t value)
{
    context.ClearResults(true, true, true);
    context.SetResultInt(0, static_cast<int32_t>(value));
}

uint32_t Mask(TObjectCommandContext& context, const TCommandTokens& tokens)
{
    return static_cast<uint32_t>(context.Argument(tokens, 1).Number);
}

} // namespace

bool RunSystemObjectCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                            const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("lk"): {
        const bool empty = tokens.size() < 2 || tokens[1].empty();
        owner.LockFlags = empty ? TZanScript::AllLocks : Mask(context, tokens);
        return true;
    }
    case PackCommand("?lk"):
        Answer(context, owner.LockFlags);
        return true;
    case PackCommand("p"): {
        const int32_t mode = context.Argument(tokens, 1).Number;
        if (mode >= 1 && mode <= 4)
            owner.SetPlayMode(mode);
        else if (mode == 0)
            owner.CancelPlayMode(true);
        return true;
    }
    case PackCommand("?p"):
        Answer(context, owner.PlayModeValue);
        return true;
    case PackCommand("lkc"):
        owner.CustomMask = Mask(context, tokens);
        return true;
    case PackCommand("?lkc"):
        Answer(context, owner.CustomMask);
        return true;
    case PackCommand("ckc"):
        owner.CustomCheckMask = Mask(context, tokens);
        return true;
    case PackCommand("?ckc"):
        Answer(context, owner.CustomCheckMask);
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

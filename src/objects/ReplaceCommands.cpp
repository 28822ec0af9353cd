/*
 * Maps each "rep" command code to one call on the TZanReader. Text arguments are evaluated through
 * BraceTextArgument, and codes it does not know return false.
 */
#include "objects/ReplaceCommands.h"

#include "objects/CommandArguments.h"
#include "script/CommandCodes.h"
#include "script/ZanReader.h"

namespace tsukimi {

bool RunReplaceCommand(TObjectCommandContext& context, TZanReader& reader, uint32_t code,
                       const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("a"): {
        // The search text is evaluated before the replacement, in argument order.
        const std::string search = BraceTextArgument(context, tokens, 1);
        const std::string replacement = BraceTextArgument(context, tokens, 2);
        reader.AddReplacement(search, replacement, ArgumentInt(context, tokens, 3));
        return true;
    }
    case PackCommand("d"):
        reader.RemoveReplacement(BraceTextArgument(context, tokens, 1));
        return true;
    case PackCommand("i"):
        reader.ClearReplacements();
        return true;
    case PackCommand("lk"):
        // The lock is the reverse of the switch: an argument of 0 enables replacement and any
        // other value disables it, and "?lk" answers 1 only while replacement is disabled.
        reader.SetReplaceEnabled(ArgumentInt(context, tokens, 1) == 0);
        return true;
    case PackCommand("?lk"):
        context.ClearResults(true, true, true);
        if (!reader.ReplaceEnabled()) context.SetResultInt(0, 1);
        return true;
    case PackCommand("et"):
        reader.SetTextLinePrefix(BraceTextArgument(context, tokens, 1));
        return true;
    case PackCommand("nt"):
        reader.SetEmptyLinePrefix(BraceTextArgument(context, tokens, 1));
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

/*
 * Runs the "path" object's commands against a TZanPath: it adds, removes and clears folders, and
 * sets or asks the script flag. Each code it handles returns true, and any other code returns
 * false.
 */
#include "objects/PathCommands.h"

#include "script/CommandCodes.h"
#include "script/ZanPath.h"

namespace tsukimi {

namespace {

constexpr uint32_t AddFolder = PackCommand("a");
constexpr uint32_t RemoveFolder = PackCommand("d");
constexpr uint32_t ClearFolders = PackCommand("i");
constexpr uint32_t SetLock = PackCommand("lk");
constexpr uint32_t QueryLock = PackCommand("?lk");

} // namespace

bool RunPathCommand(TObjectCommandContext& context, TZanPath& path, uint32_t code,
                    const TCommandTokens& tokens)
{
    switch (code) {
    case AddFolder:
        path.Add(context.Argument(tokens, 1).Text);
        return true;
    case RemoveFolder:
        path.Remove(context.Argument(tokens, 1).Text);
        return true;
    case ClearFolders:
        path.Clear();
        return true;
    case SetLock:
        // The flag turns on only for an argument of exactly 1; any other number, 2 included, turns
        // it off.
        path.SetScriptFlag(context.Argument(tokens, 1).Number == 1);
        return true;
    case QueryLock:
        context.ClearResults(true, true, true);
        if (path.ScriptFlag()) context.SetResultInt(0, 1);
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

/*
 * Runs the commands of the key map object and the two log objects. Each dispatcher returns false
 * for a code it does not handle. The command letters are shared, so "\a", "\d", "\i", "\lk" and
 * "\?lk" act differently depending on the object. Both log dispatchers first try the get, set and
 * empty commands common to both logs through RunLogEntryCommand, then their own switch. The file
 * log's "\a" and "\d" edit the filter's fixed array of pattern slots, where an empty string marks
 * a free slot.
 */
#include "objects/SystemKeyCommands.h"

#include "data/TextHelpers.h"
#include "script/CommandCodes.h"
#include "script/ZanScript.h"

#include <algorithm>

namespace tsukimi {

namespace {

constexpr uint32_t Add = PackCommand("a");
constexpr uint32_t Remove = PackCommand("d");
constexpr uint32_t Get = PackCommand("g");
constexpr uint32_t QueryGet = PackCommand("?g");
constexpr uint32_t Set = PackCommand("s");
constexpr uint32_t Known = PackCommand("k");
constexpr uint32_t Empty = PackCommand("cc");
constexpr uint32_t Init = PackCommand("i");
constexpr uint32_t Lock = PackCommand("lk");
constexpr uint32_t QueryLock = PackCommand("?lk");

void Answer(TObjectCommandContext& context, int32_t value)
{
    context.ClearResults(true, true, true);
    context.SetResultInt(0, value);
}

// A key map entry's target: an integer is kept as its decimal text, any
// other value ("self") as its text.
std::string TargetText(const TReturnValue& value)
{
    // For example, 12 is kept as "12".
    return value.IsInteger() ? std::to_string(value.Number) : value.Text;
}

// Lower-cased and cut to the pattern slot's width.
std::string PatternText(std::string_view text)
{
    std::string pattern = LowerText(text);
    // Lower-casing and cutting the same way in "\a" and "\d" lets a long pattern be removed with
    // the same text it was added with.
    if (pattern.size() > FileLogPatternLimit) pattern.resize(FileLogPatternLimit);
    return pattern;
}

// What both logs answer: get and set a key's value, empty the log.
bool RunLogEntryCommand(TObjectCommandContext& context, TLabelLog* log, uint32_t code,
                        const TCommandTokens& tokens)
{
    switch (code) {
    case Get:
    case QueryGet:
        // Without a log, the get answers TLabelLog::Missing; set and empty then do nothing but
        // still count as handled.
        Answer(context, log ? log->Get(context.Argument(tokens, 1).Text) : TLabelLog::Missing);
        return true;
    case Set:
        if (log) log->Store(context.Argument(tokens, 1).Text, context.Argument(tokens, 2).Number, true);
        return true;
    case Empty:
        if (log) log->Clear();
        return true;
    default:
        return false;
    }
}

} // namespace

bool RunSystemKeyCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                         const TCommandTokens& tokens)
{
    TZanSystemKey& keys = owner.KeyMap();
    switch (code) {
    case Add: {
        // The key code is taken as unsigned. Arguments 2..5 are the action, the text, the target
        // and a fifth text.
        const uint32_t key = static_cast<uint32_t>(context.Argument(tokens, 1).Number);
        const std::string action = context.Argument(tokens, 2).Text;
        const std::string text = context.Argument(tokens, 3).Text;
        const std::string target = TargetText(context.Argument(tokens, 4));
        keys.AddKey(key, action, text, target, context.Argument(tokens, 5).Text);
        return true;
    }
    case Remove:
        keys.RemoveKey(static_cast<uint32_t>(context.Argument(tokens, 1).Number));
        return true;
    case Init:
        keys.ClearKeys();
        return true;
    case Lock:
        // Only exactly 1 disables the key map; any other value enables it again.
        keys.SetDisabled(context.Argument(tokens, 1).Number == 1);
        return true;
    case QueryLock:
        Answer(context, keys.Disabled() ? 1 : 0);
        return true;
    default:
        return false;
    }
}

bool RunReadLogCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                       const TCommandTokens& tokens)
{
    // The shared commands run first, so "\g", "\?g", "\s" and "\cc" never reach the switch below.
    if (RunLogEntryCommand(context, owner.ReadLog(), code, tokens)) return true;
    switch (code) {
    case Known:
        Answer(context, owner.HasRead() ? 1 : 0);
        return true;
    case Lock:
        owner.SetReadLogLocked(context.Argument(tokens, 1).Number == 1);
        return true;
    case Init:
        // On the read log, "\i" only unlocks; emptying the log is left to "\cc".
        owner.SetReadLogLocked(false);
        return true;
    case QueryLock:
        Answer(context, owner.ReadLogLocked() ? 1 : 0);
        return true;
    default:
        return false;
    }
}

bool RunFileLogCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                       const TCommandTokens& tokens)
{
    if (RunLogEntryCommand(context, owner.FileLog(), code, tokens)) return true;
    TFileLogFilterBlock& filter = owner.FileLogFilter();
    auto& patterns = filter.Patterns;
    switch (code) {
    case Add: {
        const std::string pattern = PatternText(context.Argument(tokens, 1).Text);
        // The pattern goes into the first empty slot. An empty pattern, or no free slot, is
        // ignored without a report, and duplicates are not checked.
        const auto free = std::find(patterns.begin(), patterns.end(), std::string());
        if (!pattern.empty() && free != patterns.end()) *free = pattern;
        return true;
    }
    case Remove: {
        const std::string pattern = PatternText(context.Argument(tokens, 1).Text);
        // Every slot equal to the pattern is emptied, so all duplicates of it go at once.
        std::replace(patterns.begin(), patterns.end(), pattern, std::string());
        return true;
    }
    case Lock:
        // Logging is switched off only for exactly 1.
        filter.LoggingOff = context.Argument(tokens, 1).Number == 1 ? 1 : 0;
        return true;
    case Init:
        filter.Reset();
        return true;
    case QueryLock:
        Answer(context, filter.LoggingOff != 0 ? 1 : 0);
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

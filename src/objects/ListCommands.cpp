/*
 * Runs a string-list object's commands on its lines. RunListCommand tries edit commands, then file
 * commands, then queries, and each group returns false for codes it does not own. Edits change
 * list.Lines() in place; most out-of-range indexes are ignored without a report, but "\s", "\?s"
 * and "\?n" report OutOfRangeLine with the argument as written. File commands load through the
 * owning interpreter's reader source, write through WriteDiskFile, and copy another list found by
 * name.
 */
#include "objects/ListCommands.h"

#include "data/TextHelpers.h"
#include "objects/CommandArguments.h"
#include "objects/DataObjectMessages.h"
#include "objects/DiskPaths.h"
#include "objects/ObjectDataServices.h"
#include "objects/ObjectDispatch.h"
#include "objects/TextLines.h"
#include "objects/ZanObjectManager.h"
#include "script/CommandCodes.h"
#include "script/ZanScript.h"

#include <string>
#include <vector>

namespace tsukimi {

namespace messages = data_object_messages;

namespace {

using TLines = std::vector<std::string>;

// An index argument inside 0 .. count - 1; nullopt otherwise.
std::optional<size_t> LineIndex(const TLines& lines, int32_t index)
{
    // With 3 lines, 0 to 2 are valid, while 3 and -1 give nullopt.
    if (index < 0 || static_cast<size_t>(index) >= lines.size()) return std::nullopt;
    return static_cast<size_t>(index);
}

void ReportOutOfRange(TObjectCommandContext& context, std::string_view command,
                      const TCommandTokens& tokens)
{
    // The message is the command prefix, then OutOfRangeLine, then argument 1 as it was written
    // rather than its evaluated value.
    context.Report(std::string(command) + std::string(messages::OutOfRangeLine) +
                   std::string(ArgumentAsWritten(tokens, 1)));
}

// "\v": the first line named `name` becomes name=value; an empty value
// deletes it; without such a line name=value is appended.
void SetNamedValue(TLines& lines, const std::string& name, const std::string& value)
{
    // A negative result means no line has that name.
    const int found = FindNamedLine(lines, name);
    if (value.empty()) {
        // An empty value with no matching line changes nothing.
        if (found >= 0) lines.erase(lines.begin() + found);
        return;
    }
    std::string line = name + "=" + value;
    if (found >= 0)
        lines[static_cast<size_t>(found)] = std::move(line);
    else
        lines.push_back(std::move(line));
}

// "\ad": the items of a split text appended.
void AppendSplit(TObjectCommandContext& context, TLines& lines, const TCommandTokens& tokens)
{
    const std::string separator = ArgumentText(context, tokens, 1);
    const std::string text = ArgumentText(context, tokens, 2);
    const bool skipBlanks = ArgumentInt(context, tokens, 3) == 1;
    const bool stopAtComment = ArgumentInt(context, tokens, 4) == 1;
    // The minimum item count is capped at the list's MaxLines before splitting.
    const int32_t minCount =
        std::min<int32_t>(ArgumentInt(context, tokens, 5), TZanObjectDataStringList::MaxLines);
    // All arguments are read first; an empty separator then adds nothing.
    if (separator.empty()) return;
    for (std::string& item : SplitText(separator, text, skipBlanks, minCount, stopAtComment))
        lines.push_back(std::move(item));
}

// "\c": exactly n lines; a negative n, or one beyond the list's limit,
// changes nothing.
void Resize(TLines& lines, int32_t n)
{
    // n equal to MaxLines is accepted. Shrinking drops lines from the end, and growing adds empty
    // lines.
    if (n < 0 || static_cast<uint32_t>(n) > TZanObjectDataStringList::MaxLines) return;
    lines.resize(static_cast<size_t>(n));
}

void Swap(TLines& lines, int32_t i, int32_t j)
{
    const auto a = LineIndex(lines, i), b = LineIndex(lines, j);
    // Both indexes must be valid or nothing changes; equal indexes leave the list as it was.
    if (a && b) std::swap(lines[*a], lines[*b]);
}

bool RunEditCommand(TObjectCommandContext& context, TLines& lines, uint32_t code,
                    const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("a"):
        lines.push_back(ArgumentText(context, tokens));
        return true;
    case PackCommand("aa"): {
        const int32_t index = ArgumentInt(context, tokens, 1);
        std::string text = ArgumentText(context, tokens, 2);
        // With 3 lines, index 10 inserts at 3, the end, and -2 inserts at 0.
        const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), lines.size());
        lines.insert(lines.begin() + static_cast<ptrdiff_t>(at), std::move(text));
        return true;
    }
    case PackCommand("ad"):
        AppendSplit(context, lines, tokens);
        return true;
    case PackCommand("s"): {
        const auto index = LineIndex(lines, ArgumentInt(context, tokens, 1));
        std::string text = ArgumentText(context, tokens, 2);
        if (index)
            lines[*index] = std::move(text);
        else
            ReportOutOfRange(context, "\\s:", tokens);
        return true;
    }
    case PackCommand("v"):
        SetNamedValue(lines, ArgumentText(context, tokens, 1), ArgumentText(context, tokens, 2));
        return true;
    case PackCommand("c"):
        Resize(lines, ArgumentInt(context, tokens, 1));
        return true;
    case PackCommand("d"):
        if (!lines.empty()) lines.pop_back();
        return true;
    case PackCommand("dd"):
        // An out-of-range index is ignored without a report, unlike "\s".
        if (const auto index = LineIndex(lines, ArgumentInt(context, tokens, 1)))
            lines.erase(lines.begin() + static_cast<ptrdiff_t>(*index));
        return true;
    case PackCommand("sw"):
        Swap(lines, ArgumentInt(context, tokens, 1), ArgumentInt(context, tokens, 2));
        return true;
    case PackCommand("i"):
        lines.clear();
        return true;
    case PackCommand("sort"):
        SortLines(lines);
        return true;
    default:
        return false;
    }
}

// "\asn": a copy of another list's lines.
void Assign(const TObjectCommandSite& site, TZanObjectDataStringList& list,
            const TCommandTokens& tokens)
{
    const std::string name = ArgumentText(site.context, tokens, 1);
    TZanObjectDataCustom* other = site.objects.FindObject(name, true);
    const std::string written(ArgumentAsWritten(tokens, 1));
    if (!other) {
        site.context.Report(std::string(messages::AssignMissing) + written);
        return;
    }
    auto* source = dynamic_cast<TZanObjectDataStringList*>(other);
    // The other object must be a string list of the same Kind as this one, so another kind of
    // object is refused.
    if (!source || other->Kind() != list.Kind()) {
        site.context.Report(std::string(messages::AssignOtherKind) + written);
        return;
    }
    // Assigning a list to itself is skipped, so its lines are not copied onto themselves.
    if (source != &list) list.Lines() = source->Lines();
}

bool RunFileCommand(const TObjectCommandSite& site, TZanObjectDataStringList& list, uint32_t code,
                    const TCommandTokens& tokens)
{
    TObjectCommandContext& context = site.context;
    switch (code) {
    case PackCommand("l"): {
        const std::string name = ArgumentText(context, tokens, 1);
        // The name is resolved through the context and read through the owning interpreter's
        // reader source.
        auto lines = LoadTextLines(site.owner.Reader().Source(), context.ResolveFile(name));
        if (lines)
            list.Lines() = std::move(*lines);
        else
            context.Report(std::string(messages::LoadFailed) + name);
        return true;
    }
    case PackCommand("stf"): {
        const std::string text = LinesWithBreaks(list.Lines());
        // The lines are joined with line breaks and written as raw bytes; the command reports
        // nothing either way.
        WriteDiskFile(site.objects.Environment().utility, ArgumentText(context, tokens, 1),
                      std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        return true;
    }
    case PackCommand("asn"):
        Assign(site, list, tokens);
        return true;
    default:
        return false;
    }
}

// A line's integer value: the whole text as a number, else 0.
void AnswerLine(TObjectCommandContext& context, std::string_view text)
{
    // Results are not cleared here; each caller clears them first.
    context.SetResultStr(0, text);
    context.SetResultInt(0, ScriptTextToInt(text));
}

bool RunQuery(TObjectCommandContext& context, const TLines& lines, uint32_t code,
              const TCommandTokens& tokens)
{
    switch (code) {
    case PackCommand("?c"):
        AnswerInt(context, static_cast<int32_t>(lines.size()));
        return true;
    case PackCommand("?s"):
    case PackCommand("?n"): {
        const auto index = LineIndex(lines, ArgumentInt(context, tokens, 1));
        // Results are cleared before the range check, so after an out-of-range report no older
        // answer remains.
        context.ClearResults(true, true, true);
        const bool name = code == PackCommand("?n");
        if (!index)
            ReportOutOfRange(context, name ? "\\?n:" : "\\?s:", tokens);
        else if (name)
            context.SetResultStr(0, LineName(lines[*index]));
        else
            AnswerLine(context, lines[*index]);
        return true;
    }
    case PackCommand("?v"): {
        const int found = FindNamedLine(lines, ArgumentText(context, tokens, 1));
        context.ClearResults(true, true, true);
        // A name with no line leaves the results empty.
        if (found >= 0) AnswerLine(context, LineValue(lines[static_cast<size_t>(found)]));
        return true;
    }
    case PackCommand("idx"):
        AnswerInt(context, FindLine(lines, ArgumentText(context, tokens, 1)));
        return true;
    case PackCommand("idxn"):
        AnswerInt(context, FindNamedLine(lines, ArgumentText(context, tokens, 1)));
        return true;
    case PackCommand("txt"):
        // The lines are joined with argument 1 as the separator.
        AnswerText(context, JoinLines(lines, ArgumentText(context, tokens, 1)));
        return true;
    default:
        return false;
    }
}

} // namespace

bool RunListCommand(const TObjectCommandSite& site, TZanObjectDataStringList& list, uint32_t code,
                    const TCommandTokens& tokens)
{
    // The groups are tried in this order, and the first that owns the code ends the search. Edits
    // and queries act directly on list.Lines().
    return RunEditCommand(site.context, list.Lines(), code, tokens) ||
           RunFileCommand(site, list, code, tokens) ||
           RunQuery(site.context, list.Lines(), code, tokens);
}

} // namespace tsukimi

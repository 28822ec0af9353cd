/*
 * Runs the commands of the three save data objects on the owning TZanScript. "dat" and "sdat" hand
 * file names to the interpreter's save calls. "mdat" keeps saves as byte blocks in the
 * interpreter's memory slots and reads and writes them through TMemoryStream and TZanSaveData. All
 * three share the command codes below and the helpers that gather text arguments, clear results
 * and answer success in ResultInt 0 as 1 or 0.
 */
#include "objects/SaveDataCommands.h"

#include "script/CommandCodes.h"
#include "script/SaveDate.h"
#include "script/ZanSaveData.h"
#include "script/ZanScript.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tsukimi {

namespace {

// The three objects share these codes, and each Run function accepts only the ones its object has.
constexpr uint32_t Save = PackCommand("s");
constexpr uint32_t Load = PackCommand("l");
constexpr uint32_t Exists = PackCommand("g");
constexpr uint32_t QueryExists = PackCommand("?g");
constexpr uint32_t Header = PackCommand("gd");
constexpr uint32_t QueryHeader = PackCommand("?gd");
constexpr uint32_t Describe = PackCommand("c");
constexpr uint32_t Remove = PackCommand("d");
constexpr uint32_t Copy = PackCommand("cp");
constexpr uint32_t Init = PackCommand("i");

// The texts a slot's header query answers and "mdat" "\c" replaces.
constexpr size_t SlotTextCount = 4;

// Arguments 1 .. count as texts, evaluated in order.
std::vector<std::string> Texts(TObjectCommandContext& context, const TCommandTokens& tokens,
                               size_t count)
{
    std::vector<std::string> texts;
    for (size_t i = 1; i <= count; ++i)
        texts.push_back(context.Argument(tokens, i).Text);
    return texts;
}

void Clear(TObjectCommandContext& context)
{
    // All three kinds of result are cleared, so a query that answers nothing leaves only cleared
    // results.
    context.ClearResults(true, true, true);
}

void Answer(TObjectCommandContext& context, bool success)
{
    context.SetResultInt(0, success ? 1 : 0);
}

// The save time in ResultInt 0..5 and `texts` description texts from
// ResultStr 0.
void AnswerHeader(TObjectCommandContext& context, const TZanSaveData& save, size_t texts)
{
    // The stored date is turned into civil fields and written as year, month, day, hour, minute
    // and second into ResultInt 0 to 5.
    const TSaveDateTime time = SaveDateToCivil(save.Date());
    const std::array<int, 6> parts = {time.Year, time.Month,  time.Day,
                                      time.Hour, time.Minute, time.Second};
    for (size_t i = 0; i < parts.size(); ++i)
        context.SetResultInt(static_cast<int>(i), parts[i]);
    // Only the first `texts` descriptions are answered: "dat" passes
    // TZanSaveData::DescriptionCount and "mdat" passes SlotTextCount.
    for (size_t i = 0; i < texts; ++i)
        context.SetResultStr(static_cast<int>(i), save.Description(static_cast<int>(i)));
}

// A memory slot's save read as asked; nothing for a missing slot or one
// that does not read as a save.
std::optional<TZanSaveData> ReadSlot(TZanScript& owner, std::string_view name, bool whole)
{
    const TZanStackSaveData::TEntry* entry = owner.MemorySlots().Find(name);
    if (!entry) return std::nullopt;
    TMemoryStream stream(entry->Bytes);
    // The save is read with the owner's configured CodeKey. `whole` goes to both read flags: it is
    // false for the existence and header queries, and true when the save will be written back.
    TZanSaveData save(owner.Config().CodeKey);
    if (!save.ReadFromStream(stream, whole, whole)) return std::nullopt;
    return save;
}

bool SaveToSlot(TZanScript& owner, std::string_view name)
{
    TMemoryStream stream;
    // When the save fails, the slot table is not touched, so an older slot of that name stays.
    if (!owner.SaveGameToStream(stream, true)) return false;
    owner.MemorySlots().Store(name, stream.TakeBytes());
    return true;
}

// Loading replaces the slots, this one included: it is read from a copy.
bool LoadFromSlot(TZanScript& owner, std::string_view name)
{
    const TZanStackSaveData::TEntry* entry = owner.MemorySlots().Find(name);
    if (!entry) return false;
    // The bytes are copied into the stream before LoadGameFromStream runs, because that call may
    // replace the slot table and this entry with it.
    TMemoryStream stream(std::vector<uint8_t>(entry->Bytes));
    return owner.LoadGameFromStream(stream);
}

// A slot that does not read as a save is left alone, as are all others.
bool DescribeSlot(TZanScript& owner, std::string_view name, std::span<const std::string> texts)
{
    std::optional<TZanSaveData> save = ReadSlot(owner, name, true);
    if (!save) return false;
    save->ReplaceDescriptions(texts);
    TMemoryStream stream;
    // The rewritten save is stored back only if it writes completely; otherwise the old bytes
    // stay.
    if (!save->WriteToStream(stream, true, true)) return false;
    owner.MemorySlots().Store(name, stream.TakeBytes());
    return true;
}

bool CopySlot(TZanScript& owner, std::string_view from, std::string_view to)
{
    const TZanStackSaveData::TEntry* entry = owner.MemorySlots().Find(from);
    if (!entry) return false;
    // The copy of the source bytes is built as Store's argument, so it exists before Store changes
    // the table. Copying to the same name stores the same bytes again and answers 1.
    owner.MemorySlots().Store(to, std::vector<uint8_t>(entry->Bytes));
    return true;
}

} // namespace

bool RunSaveFileCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                        const TCommandTokens& tokens)
{
    switch (code) {
    case Save:
    case Load:
    case Exists:
    case QueryExists:
    case Remove: {
        // The argument is evaluated before the results are cleared, so earlier results stay in
        // place while it is evaluated.
        const std::string file = context.Argument(tokens, 1).Text;
        Clear(context);
        // "\g" and "\?g" both answer whether the file is readable as a save, not merely whether it
        // exists.
        const bool done = code == Save     ? owner.SaveGame(file, true)
                          : code == Load   ? owner.LoadGame(file)
                          : code == Remove ? owner.DeleteSaveFile(file)
                                           : owner.SaveFileReadable(file);
        Answer(context, done);
        return true;
    }
    case Header:
    case QueryHeader: {
        const std::string file = context.Argument(tokens, 1).Text;
        Clear(context);
        // A header that cannot be read answers nothing beyond the cleared results.
        if (const std::optional<TZanSaveData> save = owner.ReadSaveHeader(file))
            AnswerHeader(context, *save, TZanSaveData::DescriptionCount);
        return true;
    }
    case Describe: {
        // Argument 1 names the file, and the next DescriptionCount arguments are the new texts.
        // All of them are evaluated before anything is cleared.
        const std::vector<std::string> args =
            Texts(context, tokens, 1 + TZanSaveData::DescriptionCount);
        Clear(context);
        Answer(context, owner.RewriteSaveDescriptions(args[0], std::span(args).subspan(1)));
        return true;
    }
    case Copy: {
        const std::vector<std::string> args = Texts(context, tokens, 2);
        Clear(context);
        // If either name is empty, the command reports an error and answers nothing, without
        // calling CopySaveFile.
        if (args[0].empty() || args[1].empty()) {
            context.Report(CopyNeedsNames);
            return true;
        }
        Answer(context, owner.CopySaveFile(args[0], args[1]));
        return true;
    }
    default:
        return false;
    }
}

bool RunSystemDataCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                          const TCommandTokens& tokens)
{
    // "\i" empties the system variable store at once, without evaluating arguments or clearing
    // results.
    if (code == Init) {
        owner.Calculation().SystemStore().ClearStore();
        return true;
    }
    if (code != Save && code != Load && code != Exists && code != QueryExists && code != Remove)
        return false;
    std::string file = context.Argument(tokens, 1).Text;
    Clear(context);
    if (code == Remove) {
        // Removal has no default name: an empty one answers 0 without calling DeleteSaveFile.
        Answer(context, !file.empty() && owner.DeleteSaveFile(file));
        return true;
    }
    if (file.empty()) file = DefaultSystemDataFile;
    const bool done = code == Save   ? owner.SaveSystemData(file)
                      : code == Load ? owner.LoadSystemData(file)
                                     : owner.SaveFileExists(file);
    Answer(context, done);
    return true;
}

bool RunMemorySlotCommand(TObjectCommandContext& context, TZanScript& owner, uint32_t code,
                          const TCommandTokens& tokens)
{
    TZanStackSaveData& slots = owner.MemorySlots();
    switch (code) {
    case Save:
    case Load:
    case Exists:
    case QueryExists:
    case Remove: {
        const std::string name = context.Argument(tokens, 1).Text;
        Clear(context);
        const bool done = code == Save     ? SaveToSlot(owner, name)
                          : code == Load   ? LoadFromSlot(owner, name)
                          : code == Remove ? slots.Remove(name)
                                           : ReadSlot(owner, name, false).has_value();
        Answer(context, done);
        return true;
    }
    case Header:
    case QueryHeader: {
        const std::string name = context.Argument(tokens, 1).Text;
        Clear(context);
        if (const std::optional<TZanSaveData> save = ReadSlot(owner, name, false))
            AnswerHeader(context, *save, SlotTextCount);
        return true;
    }
    case Describe: {
        const std::vector<std::string> args = Texts(context, tokens, 1 + SlotTextCount);
        Clear(context);
        Answer(context, DescribeSlot(owner, args[0], std::span(args).subspan(1)));
        return true;
    }
    case Copy: {
        const std::vector<std::string> args = Texts(context, tokens, 2);
        Clear(context);
        // Unlike "dat", empty slot names are not reported; a missing source slot simply answers 0.
        Answer(context, CopySlot(owner, args[0], args[1]));
        return true;
    }
    case Init:
        // "\i" drops every memory slot without touching the results.
        slots.Clear();
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

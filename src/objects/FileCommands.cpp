/*
 * Runs the file reader's commands on its TFileIOLib. "\l" loads a file resolved through the
 * context from the data file's source; on failure it reports LoadFailed followed by the name as
 * given, and the reader is left as it was. "\i" empties the reader, and the other commands answer
 * a value by name, a line by number, the line count or the loaded name. Codes it does not own
 * return false.
 */
#include "objects/FileCommands.h"

#include "objects/CommandArguments.h"
#include "objects/DataObjectMessages.h"
#include "objects/ObjectDataFile.h"
#include "script/CommandCodes.h"
#include "script/ReturnValue.h"

namespace tsukimi {

namespace {

// Clears the results, then answers a text and its integer value.
void AnswerValue(TObjectCommandContext& context, std::string_view text)
{
    context.ClearResults(true, true, true);
    context.SetResultStr(0, text);
    context.SetResultInt(0, ScriptTextToInt(text));
}

} // namespace

bool RunFileReaderCommand(TObjectCommandContext& context, TZanObjectDataFile& file, uint32_t code,
                          const TCommandTokens& tokens)
{
    TFileIOLib& reader = file.Reader();
    switch (code) {
    case PackCommand("l"): {
        const std::string name = ArgumentText(context, tokens, 1);
        if (!reader.Load(file.Source(), context.ResolveFile(name)))
            context.Report(std::string(data_object_messages::LoadFailed) + name);
        return true;
    }
    case PackCommand("i"):
        reader.Clear();
        return true;
    case PackCommand("g"):
        // A name with no line answers an empty text and that text's integer value.
        AnswerValue(context, reader.Value(ArgumentText(context, tokens, 1)).value_or(""));
        return true;
    case PackCommand("gl"): {
        const int32_t n = ArgumentInt(context, tokens, 1);
        const auto& lines = reader.Lines();
        // An index outside the lines answers empty text with no report; "\?s" in the list object
        // reports this case instead.
        const bool inside = n >= 0 && static_cast<size_t>(n) < lines.size();
        AnswerValue(context, inside ? std::string_view(lines[static_cast<size_t>(n)]) : "");
        return true;
    }
    case PackCommand("c"):
        AnswerInt(context, static_cast<int32_t>(reader.Lines().size()));
        return true;
    case PackCommand("?l"):
        AnswerText(context, reader.FileName());
        return true;
    default:
        return false;
    }
}

} // namespace tsukimi

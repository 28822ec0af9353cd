#pragma once
// The script reader: loads a script and everything it includes into one
// list of lines (comments removed), registers the labels, and hands out one
// command at a time. Lines are rewritten on the way by the line transform,
// the replacement table and the two prefixes, except under "@@!" labels.
#include "script/ParsedCommand.h"
#include "script/ScriptSettings.h"
#include "script/ScriptSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tsukimi {

struct TLabelData
{
    std::string Name; // the trimmed label line, lower-cased
    uint32_t Hash = 0;
    int32_t Line = 0; // index in the reader's lines
    std::string File; // lower-cased name of the file holding it
    int32_t FileLine = 0;
    uint32_t Raw = 0; // 1 for "@@!": lines taken verbatim
    std::string Key;  // File + Name, as OnLabelLine is given it
};

struct TReplaceData
{
    std::string Search, Replacement;
    int32_t Kind = 0; // 0 text; 1 match, 2 and 4 substitution, 3 split (patterns)
};

// The regular-expression operations behind replacement kinds 1-4.
class TReplacePatterns
{
public:
    virtual ~TReplacePatterns() = default;
    virtual bool Match(std::string_view pattern, std::string_view subject) = 0;
    // The result of the substitution expression; nullopt when it fails.
    virtual std::optional<std::string> Substitute(std::string_view expression,
                                                  std::string_view subject) = 0;
    virtual std::vector<std::string> Split(std::string_view pattern, std::string_view subject,
                                           int limit) = 0;
};

class TZanReader
{
public:
    static constexpr size_t ShortCapacity = 127;
    static constexpr size_t StateBlockSize = 521;
    static constexpr size_t MaxFiles = 100;

    // Called for every line read under an ordinary label with the label's
    // file + name and the lines since it.
    std::function<void(std::string_view labelKey, int linesSinceLabel)> OnLabelLine;
    // Called when a loaded state resumes at another offset under its label
    // than the one saved, because the saved line moved in the script.
    std::function<void(std::string_view label, int offset, int savedOffset)> OnResumeMoved;

    TZanReader(TScriptSource* source, TScriptErrorReport report, TScriptSettings settings = {});
    // The current line views the reader's own lines.
    TZanReader(const TZanReader&) = delete;
    TZanReader& operator=(const TZanReader&) = delete;

    void SetErrorReport(TScriptErrorReport report) { report_ = std::move(report); }
    // The game's line transform library; empty: none.
    void SetLineTransform(std::function<std::string(std::string_view)> transform);
    // Null: replacement kinds 1-4 leave lines unchanged.
    void SetReplacePatterns(TReplacePatterns* patterns) { patterns_ = patterns; }
    // Where scripts (and the text files of list and file objects) are read.
    TScriptSource* Source() const { return source_; }

    void Clear();
    bool LoadScript(std::string_view name, bool force);
    bool LoadAndJump(std::string_view name, std::string_view label);

    // A view into the current line: valid until the reader moves again.
    std::string_view ReadCommand()
    {
        if (const TLineCommand* command = NextPlainCommand()) [[likely]]
            return {lineText_.data() + command->TextStart,
                    static_cast<size_t>(command->TextLength)};
        return ReadAnyCommand();
    }
    // Where the parsed form of the command just read is kept with the
    // loaded line (empty until the interpreter first runs it); null when
    // the command does not stand in the line as loaded (the transforms
    // changed the line, or the column is not where a command starts).
    // Valid until the reader moves again; the form lives as long as the
    // loaded script (see HoldLines).
    std::unique_ptr<TParsedCommand>* LastCommandSlot() const { return lastSlot_; }
    // While held, loading or clearing keeps the replaced lines, their parsed
    // commands and views of their text until the last hold ends: a command
    // that loads another script runs to its end on its own arguments.
    void HoldLines() { ++holds_; }
    void ReleaseLines()
    {
        if (--holds_ == 0 && !retired_.empty()) FreeRetired();
    }
    // Called before lines and their parsed commands are freed, so that
    // whatever views them can take a copy.
    void SetBeforeLinesFreed(std::function<void()> handler)
    {
        beforeLinesFreed_ = std::move(handler);
    }
    bool NextLine()
    {
        ++linesSinceLabel_;
        return GotoLine(lineIndex_ + 1, 0);
    }
    bool GotoLine(int index, int column)
    {
        // Without transforms and prefixes the line is read as it was loaded.
        if (transforming_ || !hasLines_ || index < 0 || index >= static_cast<int>(lines_.size()))
            [[unlikely]]
            return GotoChangedLine(index, column);
        if (OnLabelLine) [[unlikely]]
            TellLabelLine();
        lineIndex_ = index;
        column_ = column;
        lineText_ = lines_[static_cast<size_t>(index)];
        form_ = &forms_[static_cast<size_t>(index)];
        next_ = 0;
        return true;
    }
    bool AtEnd() const
    {
        return lineIndex_ >= static_cast<int>(lines_.size()) - 1 &&
               column_ >= static_cast<int>(lineText_.size());
    }

    int FindLabel(std::string_view name) const;
    bool JumpToLabel(std::string_view name, int lineOffset, int column);
    // The same for a label index FindLabel gave while LabelsStamp() had
    // its present value (the stamp changes whenever a script is loaded).
    bool JumpToLabelIndex(int index, int lineOffset, int column)
    {
        if (index < 0 || index >= static_cast<int>(labels_.size())) return false;
        currentLabel_ = index;
        linesSinceLabel_ = lineOffset;
        // An offset from a save may point anywhere: past the lines it fails.
        const int64_t line = int64_t{labels_[static_cast<size_t>(index)].Line} + lineOffset;
        return GotoLine(line >= 0 && line <= INT32_MAX ? static_cast<int>(line) : -1, column);
    }
    uint64_t LabelsStamp() const { return labelsStamp_; }
    std::string CurrentLabelName() const;
    int LineOffsetFromLabel() const;
    int CurrentColumn() const { return column_; }
    const std::string& CurrentFileName() const { return fileName_; }
    int LabelFileLine(std::string_view name) const;
    std::string LabelFile(std::string_view name) const;

    bool AddReplacement(std::string_view search, std::string_view replacement, int32_t kind);
    bool RemoveReplacement(std::string_view search);
    void ClearReplacements();
    void SetReplaceEnabled(bool on) { replaceEnabled_ = on; }
    bool ReplaceEnabled() const { return replaceEnabled_; }
    void SetTextLinePrefix(std::string_view prefix);
    void SetEmptyLinePrefix(std::string_view prefix);
    const std::string& TextLinePrefix() const { return textLinePrefix_; }
    const std::string& EmptyLinePrefix() const { return emptyLinePrefix_; }
    const std::vector<TReplaceData>& Replacements() const { return replacements_; }

    // Nothing for a null stream.
    void SaveState(TMemoryStream* stream);
    // Reads the state, then reloads the script and jumps to the saved place.
    // False for a null or short stream (nothing changed) or a failed jump.
    bool LoadState(TMemoryStream* stream);

    void ReportError(std::string_view message) const;
    // Where line `index` of Lines() came from; an empty place outside them.
    TSourcePlace PlaceOf(int index) const;
    // Where a message reported now points: while loading, the line being
    // read (an include); otherwise the line of the command last read.
    TSourcePlace ErrorPlace() const;

    bool HasLines() const { return hasLines_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    int LineCount() const { return static_cast<int>(lines_.size()); }
    const std::vector<TLabelData>& Labels() const { return labels_; }
    int CurrentLabel() const { return currentLabel_; }
    int LinesSinceLabel() const { return linesSinceLabel_; }
    int LineIndex() const { return lineIndex_; }
    std::string_view LineText() const { return lineText_; }
    int PrevLineIndex() const { return prevLineIndex_; }
    int PrevColumn() const { return prevColumn_; }
    const std::string& PrevFileName() const { return prevFileName_; }

private:
    // One command of a loaded line, as the reader finds it scanning the
    // line from its start.
    struct TLineCommand
    {
        int32_t Column = 0, End = 0;           // the column it starts at; where the next starts
        int32_t TextStart = 0, TextLength = 0; // the command, trimmed of spaces
        int32_t Label = -1;                    // a label line: the label it passes (FindLabel)
        std::unique_ptr<TParsedCommand> Parsed;
    };
    // Where each line came from: an index into originFiles_ (names as read,
    // kept for the reader's life) and the 0-based line in that file.
    struct TLineOrigin
    {
        uint32_t File = 0;
        int32_t Line = -1;
    };
    // What the reader keeps with each loaded line besides its text.
    struct TLineForm
    {
        TLineOrigin Origin;
        bool Split = false; // Commands found
        std::vector<TLineCommand> Commands;
    };
    struct TRetiredLines
    {
        std::vector<std::string> Lines;
        std::vector<TLineForm> Forms;
    };

    bool ReadFile(const std::string& fileName);
    void IncludeFile(std::string_view includeName, bool once, const std::string& including);
    std::string StripComments(std::string_view line);
    std::string ApplyReplacements(std::string text) const;
    const TLabelData* Label(int index) const;
    // GotoLine through the transforms, or failing.
    bool GotoChangedLine(int index, int column);
    // OnLabelLine for a line about to be read under the current label.
    void TellLabelLine();
    // Empties the lines: freed at once, or kept until the holds end.
    void DropLines();
    void FreeRetired();
    void UpdateTransforming();
    // Where the command that starts at `start` ends, and its trimmed text.
    size_t ScanEnd(std::string_view text, size_t start) const;
    void SplitLine(int index);
    TLineCommand* CommandAt(TLineForm& form, int column);
    // Line `index` as it reads when made current under `label` (null:
    // none): a view of the loaded line, or of `owned` when changed.
    std::string_view CurrentForm(int index, const TLabelData* label, std::string& owned) const;
    // The line offset under the label to resume a save at.
    int AnchoredOffset(int labelIndex, int savedOffset, std::string_view savedLine) const;
    std::string_view FinishCommand(std::string_view command);
    // ReadCommand's usual step: the next command when it stands in a line
    // read as loaded, where the reader is or at the start of the next line
    // (read, moved to and returned); null, and nothing changed, otherwise.
    const TLineCommand* NextPlainCommand()
    {
        if (!form_ || prevFileNameStamp_ != fileNameStamp_) return nullptr;
        TLineForm* form = form_;
        int line = lineIndex_;
        int column = column_;
        size_t next = next_;
        if (column >= static_cast<int>(lineText_.size())) {
            if (transforming_ || line + 1 >= static_cast<int>(lines_.size())) return nullptr;
            ++line;
            form = &forms_[static_cast<size_t>(line)];
            column = 0;
            next = 0;
        }
        if (!form->Split || next >= form->Commands.size()) return nullptr;
        TLineCommand& command = form->Commands[next];
        if (command.Column != column) return nullptr;
        prevLineIndex_ = lineIndex_;
        prevColumn_ = column_;
        if (line != lineIndex_) {
            ++linesSinceLabel_;
            if (OnLabelLine) [[unlikely]]
                TellLabelLine();
            lineIndex_ = line;
            lineText_ = lines_[static_cast<size_t>(line)];
            form_ = form;
        }
        next_ = next + 1;
        column_ = command.End;
        commandLine_ = line;
        lastSlot_ = &command.Parsed;
        if (command.Label >= 0) {
            currentLabel_ = command.Label;
            linesSinceLabel_ = 0;
        }
        return &command;
    }
    // ReadCommand in every other case.
    std::string_view ReadAnyCommand();
    // ReadCommand of a line the transforms changed, or at an odd column.
    std::string_view ScanCommand();

    TScriptSource* source_;
    TScriptErrorReport report_;
    TScriptSettings settings_;
    std::function<std::string(std::string_view)> lineTransform_;
    TReplacePatterns* patterns_ = nullptr;
    // Some transform or prefix may change lines as they are read.
    bool transforming_ = false;

    bool hasLines_ = false;
    std::vector<std::string> lines_;
    std::vector<TLineForm> forms_; // one for each line
    std::vector<TLabelData> labels_;
    std::unordered_map<std::string, int> labelIndex_; // first label of each name
    mutable std::string lastLabelQuery_;
    mutable int lastLabelIndex_ = -1;
    int currentLabel_ = -1;
    int linesSinceLabel_ = 0;
    int lineIndex_ = -1;
    int column_ = 0;
    int prevLineIndex_ = -1, prevColumn_ = 0;
    std::string prevFileName_;
    // Counts changes of fileName_, so that ReadCommand copies it only then.
    uint64_t fileNameStamp_ = 0, prevFileNameStamp_ = 0;
    uint64_t labelsStamp_ = 1;
    std::vector<TReplaceData> replacements_;
    std::string fileName_, labelName_;
    int32_t savedLineOffset_ = 0, savedColumn_ = 0;
    bool replaceEnabled_ = true;
    std::string textLinePrefix_, emptyLinePrefix_;
    // The current line: a view of the loaded line, or of ownedLine_ when
    // transformed or prefixed.
    std::string_view lineText_;
    std::string ownedLine_;
    // The current line's form while it is read as loaded (else null), and
    // the index in its commands of the one expected at column_.
    TLineForm* form_ = nullptr;
    size_t next_ = 0;
    std::unique_ptr<TParsedCommand>* lastSlot_ = nullptr;
    int holds_ = 0;
    std::vector<TRetiredLines> retired_;
    std::function<void()> beforeLinesFreed_;

    std::vector<std::string> originFiles_;
    // The line of the command last read; when its line is gone (or none
    // was read), the place it had.
    int commandLine_ = -1;
    TLineOrigin commandOrigin_;
    TLineOrigin CommandOrigin() const;
    uint32_t OriginFile(const std::string& name);

    // While loading.
    std::vector<std::string> files_;
    bool inBlockComment_ = false;
    bool loading_ = false;
    TLineOrigin loadingOrigin_;
};

} // namespace tsukimi

/*
 * Loads a script and every file it includes into one list of comment-free lines, records each
 * label line with its place, and hands out commands one at a time. LoadScript drives ReadFile,
 * which strips comments line by line and recurses through IncludeFile. Reading moves through
 * GotoLine or GotoChangedLine, where CurrentForm applies the transform, the replacement table and
 * the prefixes. Commands come from each loaded line's cached split (SplitLine, CommandAt) or, for
 * changed lines, from ScanCommand. Lines replaced by a load are retired, not freed, while holds
 * are open. SaveState and LoadState keep a label-relative place that AnchoredOffset re-aims by the
 * saved line's text.
 */
#include "script/ZanReader.h"

#include "data/TextHelpers.h"
#include "script/ScriptMessages.h"
#include "script/ScriptText.h"

#include <algorithm>
#include <cstdlib>

namespace tsukimi {

namespace {

// Keeps at most ShortCapacity (127) bytes, so names and prefixes fit the fixed fields
// WriteShortString writes.
std::string Truncated(std::string_view text)
{
    return std::string(text.substr(0, TZanReader::ShortCapacity));
}

// The folder part of a name, with its final separator.
std::string_view FolderOf(std::string_view name)
{
    // One past the last separator seen; it stays 0 without one, giving an empty view. Example:
    // "a\\b/c.txt" gives "a\\b/".
    size_t end = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        // A lead byte takes its trail byte with it, so a trail byte equal to '\\' is never taken
        // for a separator.
        if (IsLeadByte(name[i])) {
            ++i;
            continue;
        }
        if (name[i] == '\\' || name[i] == '/') end = i + 1;
    }
    return name.substr(0, end);
}

// Every occurrence of `search` replaced, letters compared without case.
std::string ReplaceIgnoringCase(const std::string& text, std::string_view search,
                                std::string_view replacement)
{
    // Matching runs on the lowered copy but copies bytes from the original, so the two must have
    // equal lengths byte for byte.
    std::string lowered = LowerText(text);
    std::string loweredSearch = LowerText(search);
    // Full lower-casing changed some byte length, so positions would no longer line up; lowering
    // only ASCII letters keeps every length.
    if (lowered.size() != text.size() || loweredSearch.size() != search.size()) {
        lowered = LowerText(text, LowerMode::Ascii);
        loweredSearch = LowerText(search, LowerMode::Ascii);
    }
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        // Matches are taken left to right without overlap. An empty search would match everywhere
        // without advancing; ApplyReplacements skips such entries before calling.
        if (lowered.compare(i, loweredSearch.size(), loweredSearch) == 0) {
            result += replacement;
            i += loweredSearch.size();
            continue;
        }
        // A lead byte is copied together with its trail byte, so no match can begin on a trail
        // byte.
        const size_t step = IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
        result.append(text, i, step);
        i += step;
    }
    return result;
}

// Always writes ShortCapacity + 1 = 128 bytes: a length byte, the text, then zeros. The state
// block therefore has fixed offsets whatever the text lengths.
void WriteShortString(TMemoryStream& stream, std::string_view text)
{
    char field[TZanReader::ShortCapacity + 1] = {};
    const size_t length = std::min(text.size(), TZanReader::ShortCapacity);
    field[0] = static_cast<char>(length);
    std::copy_n(text.data(), length, field + 1);
    stream.WriteBytes(field, sizeof field);
}

// Reads the whole 128-byte field. The length byte is capped at 127, so a stored value above that
// cannot reach past the field.
std::string ReadShortString(TMemoryStream& stream)
{
    char field[TZanReader::ShortCapacity + 1];
    stream.ReadBytes(field, sizeof field);
    const size_t length =
        std::min<size_t>(static_cast<uint8_t>(field[0]), TZanReader::ShortCapacity);
    return std::string(field + 1, length);
}

} // namespace

// Clear and ClearReplacements leave an empty reader with replacement enabled and transforming_
// recomputed.
TZanReader::TZanReader(TScriptSource* source, TScriptErrorReport report, TScriptSettings settings)
    : source_(source), report_(std::move(report)), settings_(settings)
{
    Clear();
    ClearReplacements();
}

void TZanReader::SetLineTransform(std::function<std::string(std::string_view)> transform)
{
    lineTransform_ = std::move(transform);
    // Every change to the transform, the table or a prefix must recompute the flag; otherwise
    // GotoLine would take its fast path and skip the rewriting.
    UpdateTransforming();
}

void TZanReader::UpdateTransforming()
{
    // replaceEnabled_ is not part of this test. With replacement switched off, lines still go
    // through GotoChangedLine, where CurrentForm returns the loaded line unchanged and its form is
    // kept.
    transforming_ = lineTransform_ || !replacements_.empty() || !textLinePrefix_.empty() ||
                    !emptyLinePrefix_.empty();
}

void TZanReader::ReportError(std::string_view message) const
{
    // Without a report callback the message is dropped.
    if (!report_) return;
    std::string text(script_messages::ReaderPrefix);
    text += message;
    report_(text);
}

TSourcePlace TZanReader::PlaceOf(int index) const
{
    // Line numbers in a place are 1-based; origins are stored 0-based.
    if (index < 0 || index >= static_cast<int>(forms_.size())) return {};
    const TLineOrigin& origin = forms_[static_cast<size_t>(index)].Origin;
    return {originFiles_[origin.File], origin.Line + 1};
}

TZanReader::TLineOrigin TZanReader::CommandOrigin() const
{
    // A live line's origin is preferred. Once DropLines has reset commandLine_ to -1, the origin
    // it saved is used.
    if (commandLine_ >= 0 && commandLine_ < static_cast<int>(forms_.size()))
        return forms_[static_cast<size_t>(commandLine_)].Origin;
    return commandOrigin_;
}

TSourcePlace TZanReader::ErrorPlace() const
{
    // While loading, the line being read is blamed, for example an include line naming a missing
    // file.
    const TLineOrigin& origin = loading_ ? loadingOrigin_ : CommandOrigin();
    // Line -1 means no command has been read yet, so the place is empty.
    if (origin.Line < 0 || origin.File >= originFiles_.size()) return {};
    return {originFiles_[origin.File], origin.Line + 1};
}

// Entries are never removed, so an index handed out here stays valid across reloads for the
// reader's life.
uint32_t TZanReader::OriginFile(const std::string& name)
{
    const auto it = std::find(originFiles_.begin(), originFiles_.end(), name);
    if (it != originFiles_.end()) return static_cast<uint32_t>(it - originFiles_.begin());
    originFiles_.push_back(name);
    return static_cast<uint32_t>(originFiles_.size() - 1);
}

// Resets the place, the file name and both prefixes, but keeps the replacement table. The stamp
// bump makes the next ReadCommand copy the emptied name.
void TZanReader::Clear()
{
    hasLines_ = false;
    DropLines();
    commandOrigin_ = {};
    commandLine_ = -1;
    fileName_.clear();
    ++fileNameStamp_;
    labelName_.clear();
    textLinePrefix_.clear();
    emptyLinePrefix_.clear();
    UpdateTransforming();
    savedLineOffset_ = savedColumn_ = 0;
    lineIndex_ = -1;
    column_ = 0;
    currentLabel_ = -1;
}

void TZanReader::DropLines()
{
    // The place of the command last read outlives its line.
    commandOrigin_ = CommandOrigin();
    commandLine_ = -1;
    lineText_ = {};
    ownedLine_.clear();
    form_ = nullptr;
    next_ = 0;
    lastSlot_ = nullptr;
    // There is nothing to retire when no lines are loaded.
    if (lines_.empty() && forms_.empty()) return;
    // Moving the vectors keeps their elements (and the text parsed forms
    // view) where they are.
    retired_.push_back({std::move(lines_), std::move(forms_)});
    // A moved-from vector is valid but unspecified, so it is cleared to make it certainly empty.
    lines_.clear();
    forms_.clear();
    // Without holds the lines are freed now; otherwise ReleaseLines frees them when the last hold
    // ends.
    if (holds_ == 0) FreeRetired();
}

void TZanReader::FreeRetired()
{
    // The handler runs while the retired lines still exist, so it can copy what views them.
    if (beforeLinesFreed_) beforeLinesFreed_();
    retired_.clear();
}

// --- Loading

bool TZanReader::LoadScript(std::string_view name, bool force)
{
    // SameTextLower returns 0 on equality. A matching name without force reloads nothing and
    // reports success.
    if (!force && SameTextLower(name, fileName_) == 0) return true;
    // A name the source cannot resolve fails before anything changes.
    if (!source_ || source_->ResolveName(name).empty()) return false;
    hasLines_ = true;
    // A file that cannot be read is blamed on the command that loads it.
    loadingOrigin_ = CommandOrigin();
    DropLines();
    currentLabel_ = -1;
    labels_.clear();
    labelIndex_.clear();
    // Label indices cached from FindLabel before this load no longer match labels_; the stamp
    // tells callers so.
    ++labelsStamp_;
    // The cached lookup is dropped because the labels are rebuilt.
    lastLabelQuery_.clear();
    lastLabelIndex_ = -1;
    files_.clear();
    inBlockComment_ = false;
    loading_ = true;
    const bool ok = ReadFile(std::string(name));
    loading_ = false;
    // files_ records every file read during this load and is never popped. Reaching MaxFiles (100)
    // reads is reported as a loop, whether or not names repeat. The lines read so far stay loaded,
    // and fileName_ is not updated.
    const bool looped = files_.size() >= MaxFiles;
    files_.clear();
    if (looped) {
        ReportError(script_messages::IncludeLoop);
        return ok;
    }
    // On failure fileName_ keeps its old value.
    if (!ok) {
        ReportError(script_messages::ReadFailed);
        return false;
    }
    // The name is truncated to fit the 128-byte field SaveState writes.
    fileName_ = Truncated(name);
    ++fileNameStamp_;
    return true;
}

bool TZanReader::LoadAndJump(std::string_view name, std::string_view label)
{
    // "self", with case ignored, jumps within the loaded script without reading it again.
    if (SameTextLower(name, "self") == 0) return JumpToLabel(label, 0, 0);
    // The load is forced, so even the current file is read again before the jump.
    if (!LoadScript(name, true)) return false;
    return JumpToLabel(label, 0, 0);
}

bool TZanReader::ReadFile(const std::string& fileName)
{
    // A read is refused only past MaxFiles; LoadScript already treats reaching MaxFiles as a loop.
    if (files_.size() > MaxFiles) return false;
    files_.push_back(fileName);
    const std::optional<TMemoryStream> data = source_->LoadData(fileName);
    if (!data) {
        ReportError(std::string(script_messages::FileNotFound) + fileName + "(in:" + fileName_ +
                    ")");
        return false;
    }
    // This view points into data, which lives until the function returns, so every line is copied
    // into lines_ before then.
    const std::string_view bytes(reinterpret_cast<const char*>(data->Data()), data->Size());
    // Block-comment state starts fresh in each file.
    inBlockComment_ = false;
    const std::string lowerFile = LowerText(fileName);
    const uint32_t origin = OriginFile(fileName);
    // The including line's origin is saved and restored at the end, so errors after an include
    // still point at the outer file.
    const TLineOrigin outer = loadingOrigin_;
    int32_t number = 0;
    for (const std::string_view line : SplitLines(bytes)) {
        // Numbers are 0-based within this file; PlaceOf adds 1.
        const int32_t lineNumber = number++;
        loadingOrigin_ = {origin, lineNumber};
        std::string stripped = StripComments(line);
        const std::string_view t = TrimControls(stripped);
        // "@@@name" includes a file, and "@@@!name" includes it only if this load has not read it
        // yet. The include line itself is not added to lines_.
        if (t.size() >= 4 && t.substr(0, 3) == "@@@") {
            if (t[3] != '!') {
                IncludeFile(t.substr(3), false, fileName);
            } else {
                IncludeFile(t.substr(4), true, fileName);
            }
            continue;
        }
        // A label line is stored as a line too, so reading passes over it and its command sets the
        // current label.
        if (t.size() >= 2 && t.substr(0, 2) == "@@") {
            TLabelData label;
            // The whole trimmed line, "@@" included, is lower-cased, so "@@Start" and "@@start"
            // are one label.
            label.Name = LowerText(t);
            label.Hash = StringHash(label.Name);
            // The index is into the combined list. Example: outer lines "a", "@@@inc" (inc has 2
            // lines), then "@@x" give lines a, inc1, inc2, @@x, so Line is 3 and FileLine is 2.
            label.Line = static_cast<int32_t>(lines_.size());
            label.File = lowerFile;
            label.FileLine = lineNumber;
            label.Raw = t.size() >= 3 && t[2] == '!' ? 1 : 0;
            label.Key = label.File + label.Name;
            // emplace keeps the first label of a name; a later duplicate stays in labels_ but
            // FindLabel never returns it.
            labelIndex_.emplace(label.Name, static_cast<int>(labels_.size()));
            labels_.push_back(std::move(label));
        }
        lines_.push_back(std::move(stripped));
        // forms_ stays parallel to lines_, one entry for each line, unsplit until first read.
        forms_.emplace_back().Origin = {origin, lineNumber};
    }
    loadingOrigin_ = outer;
    return true;
}

void TZanReader::IncludeFile(std::string_view includeName, bool once, const std::string& including)
{
    // The name is tried relative to the including file's folder first, then as given.
    std::string resolved = source_->ResolveName(std::string(FolderOf(including)) += includeName);
    if (resolved.empty()) resolved = source_->ResolveName(includeName);
    if (resolved.empty()) {
        ReportError(std::string(script_messages::IncludeNotFound) + std::string(includeName) +
                    std::string(script_messages::IncludeNotFoundIn) + including + ")");
        return;
    }
    // Only a file including itself directly is caught here; longer cycles end at the MaxFiles
    // limit.
    if (SameTextLower(resolved, including) == 0) {
        ReportError(std::string(script_messages::SelfInclude) + resolved);
        return;
    }
    // "Once" compares against the files read so far in this load, with case ignored.
    if (once && std::any_of(files_.begin(), files_.end(), [&](const std::string& f) {
            return SameTextLower(f, resolved) == 0;
        })) {
        return;
    }
    ReadFile(resolved);
}

std::string TZanReader::StripComments(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    bool quoted = false;
    for (size_t i = 0; i < line.size();) {
        const char c = line[i];
        // A lead byte and its trail byte are kept or dropped as a pair; substr stops at the end of
        // the line.
        if (IsLeadByte(c)) {
            if (!inBlockComment_) out += line.substr(i, 2);
            i += 2;
            continue;
        }
        if (c == '\t') {
            ++i;
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && c != '"' && i + 1 < line.size()) {
            const char next = line[i + 1];
            if (c == '/' && next == '/') break;
            if ((c == '/' && next == '*') || (c == '*' && next == '/')) {
                inBlockComment_ = c == '/';
                i += 2;
                continue;
            }
        }
        if (!inBlockComment_) out += c;
        ++i;
    }
    return out;
}

// --- Reading

const TLabelData* TZanReader::Label(int index) const
{
    if (index < 0 || index >= static_cast<int>(labels_.size())) return nullptr;
    return &labels_[static_cast<size_t>(index)];
}

bool TZanReader::GotoChangedLine(int index, int column)
{
    // The current line is cleared first, so a failed move leaves no stale view behind.
    lineText_ = {};
    form_ = nullptr;
    if (!hasLines_ || index < 0 || index >= static_cast<int>(lines_.size())) return false;
    // The label is told about the line being left before lineIndex_ changes.
    if (OnLabelLine) TellLabelLine();
    const TLabelData* label = Label(currentLabel_);
    lineIndex_ = index;
    column_ = column;
    next_ = 0;
    // A line the transforms leave as it was loaded is read in place, with
    // its parsed commands; a changed one is an owned copy.
    lineText_ = CurrentForm(index, label, ownedLine_);
    // CurrentForm returns a view of the loaded string only when nothing changed it. The pointer
    // test detects that case, so the cached commands and parsed forms are used again.
    if (lineText_.data() == lines_[static_cast<size_t>(index)].data())
        form_ = &forms_[static_cast<size_t>(index)];
    return true;
}

void TZanReader::TellLabelLine()
{
    const TLabelData* label = Label(currentLabel_);
    // Lines under "@@!" labels are not reported.
    if (label && label->Raw != 1) OnLabelLine(label->Key, linesSinceLabel_);
}

std::string_view TZanReader::CurrentForm(int index, const TLabelData* label,
                                         std::string& owned) const
{
    const std::string& loaded = lines_[static_cast<size_t>(index)];
    std::string_view text = loaded;
    // Under a "@@!" label the line is taken verbatim: no transform, table or prefix.
    if (label && label->Raw == 1) return text;
    // The transform runs first, then the table. The result is kept only if it differs, so a
    // transform returning the same text keeps the line read as loaded.
    if (replaceEnabled_ && (lineTransform_ || !replacements_.empty())) {
        std::string changed(text);
        if (lineTransform_) changed = lineTransform_(changed);
        changed = ApplyReplacements(std::move(changed));
        if (changed != loaded) {
            owned = std::move(changed);
            text = owned;
        }
    }
    // The empty-line prefix fills an empty line, and the text-line prefix may then be put before
    // it. Example: prefixes "x" and "T" turn an empty line into "Tx".
    if (text.empty() && !emptyLinePrefix_.empty()) {
        owned = emptyLinePrefix_;
        text = owned;
    }
    if (!text.empty()) {
        const char c = text[0];
        // Lines starting with a tab, a space, '/', '@' or '\\' are not treated as text lines and
        // get no prefix.
        if (c != '\t' && c != ' ' && c != '/' && c != '@' && c != '\\' &&
            !textLinePrefix_.empty()) {
            std::string joined = textLinePrefix_;
            joined += text;
            owned = std::move(joined);
            text = owned;
        }
    }
    return text;
}

std::string TZanReader::ApplyReplacements(std::string text) const
{
    if (!replaceEnabled_ || replacements_.empty()) return text;
    // With OldScriptReplaceAddReturnCode and any pattern entry, "\r\n" is appended so patterns can
    // see the end of the line. Every CR LF pair is removed afterwards.
    const bool addLineBreak = settings_.OldScriptReplaceAddReturnCode &&
                              std::any_of(replacements_.begin(), replacements_.end(),
                                          [](const TReplaceData& r) { return r.Kind > 0; });
    if (addLineBreak) text += "\r\n";
    for (const TReplaceData& entry : replacements_) {
        if (entry.Search.empty()) continue;
        // Kind 0 replaces the text wherever it occurs, with case ignored.
        if (entry.Kind == 0) {
            text = ReplaceIgnoringCase(text, entry.Search, entry.Replacement);
            continue;
        }
        // Without a patterns object, kinds 1 to 4 leave the line as it is.
        if (!patterns_) continue;
        switch (entry.Kind) {
        case 1:
            // Kind 1 puts the replacement before the whole line when the pattern matches.
            if (patterns_->Match(entry.Search, text)) text = entry.Replacement + text;
            break;
        case 2:
        case 4:
            if (auto result = patterns_->Substitute(entry.Search, text)) text = std::move(*result);
            break;
        case 3: {
            // The line is split into at most 32 pieces, each led by the replacement. Example:
            // pieces "a" and "b" with "X" give "XaXb".
            const std::vector<std::string> pieces = patterns_->Split(entry.Search, text, 32);
            if (pieces.empty()) break;
            std::string joined;
            for (const std::string& piece : pieces)
                joined += entry.Replacement + piece;
            text = std::move(joined);
            break;
        }
        default:
            break;
        }
    }
    if (addLineBreak) {
        // Every CR LF pair is removed, not only the appended one; a lone CR or LF is kept.
        std::string cleaned;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
                continue;
            }
            cleaned += text[i];
        }
        text = std::move(cleaned);
    }
    return text;
}

std::string_view TZanReader::ReadAnyCommand()
{
    // The previous place is recorded before anything moves.
    prevLineIndex_ = lineIndex_;
    prevColumn_ = column_;
    // The file name is copied only when its stamp changed since the last copy.
    if (prevFileNameStamp_ != fileNameStamp_) [[unlikely]] {
        prevFileName_ = fileName_;
        prevFileNameStamp_ = fileNameStamp_;
    }
    lastSlot_ = nullptr;
    if (!hasLines_) return {};
    // When the line is used up, the reader moves to the next line. Past the end, GotoChangedLine
    // empties lineText_, and an empty view is returned.
    if (column_ >= static_cast<int>(lineText_.size())) NextLine();
    // ErrorPlace uses this line to point at the command being run.
    if (lineIndex_ >= 0) commandLine_ = lineIndex_;
    if (lineText_.empty()) return {};
    // A line read as loaded is walked command by command.
    if (form_) [[likely]] {
        // Null when the column is not a command start; the text is then scanned.
        if (TLineCommand* found = CommandAt(*form_, column_)) [[likely]] {
            TLineCommand& command = *found;
            column_ = command.End;
            lastSlot_ = &command.Parsed;
            if (command.Label >= 0) {
                currentLabel_ = command.Label;
                linesSinceLabel_ = 0;
            }
            return lineText_.substr(static_cast<size_t>(command.TextStart),
                                    static_cast<size_t>(command.TextLength));
        }
    }
    return ScanCommand();
}

// The command of the current line that starts at `column`; null when none
// does (a column from a save that is not a command's start).
TZanReader::TLineCommand* TZanReader::CommandAt(TLineForm& form, int column)
{
    // Each line is split lazily, on its first read as loaded.
    if (!form.Split) [[unlikely]]
        SplitLine(lineIndex_);
    std::vector<TLineCommand>& commands = form.Commands;
    // next_ normally names the expected command. Otherwise the command is found by binary search,
    // since SplitLine appends commands in rising column order.
    if (next_ >= commands.size() || commands[next_].Column != column) [[unlikely]] {
        const auto it =
            std::lower_bound(commands.begin(), commands.end(), column,
                             [](const TLineCommand& c, int value) { return c.Column < value; });
        if (it == commands.end() || it->Column != column) return nullptr;
        next_ = static_cast<size_t>(it - commands.begin());
    }
    return &commands[next_++];
}

// A command ends at the second unquoted backslash from start, which also begins the next command.
// Example: for \a\b scanned from 0, the backslashes at 0 and 2 give end 2, so the command is "\a".
// With OldStringWordEnable, text inside braces is skipped whole.
size_t TZanReader::ScanEnd(std::string_view text, size_t start) const
{
    int braces = 0, backslashes = 0;
    bool quoted = false;
    for (size_t i = start; i < text.size(); ++i) {
        const char c = text[i];
        if (IsLeadByte(c)) {
            ++i;
            continue;
        }
        if (settings_.OldStringWordEnable) {
            if (c == '{') ++braces;
            if (c == '}') --braces;
            if (c == '{' || c == '}' || braces != 0) continue;
        }
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c == '\\' && ++backslashes == 2) {
            return i;
        }
    }
    return text.size();
}

// Finds every command of a loaded line, as ReadCommand meets them reading
// it from its start.
void TZanReader::SplitLine(int index)
{
    // The split uses the loaded text and ScanEnd, as ScanCommand would when reading from column 0,
    // so the stored columns agree with scanning.
    const std::string_view text = lines_[static_cast<size_t>(index)];
    TLineForm& form = forms_[static_cast<size_t>(index)];
    form.Split = true;
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(ScanEnd(text, start), text.size());
        // TrimSpaces gives a view inside text, so TextStart comes from the pointer difference.
        const std::string_view command = TrimSpaces(text.substr(start, end - start));
        TLineCommand& entry = form.Commands.emplace_back();
        entry.Column = static_cast<int32_t>(start);
        entry.End = static_cast<int32_t>(end);
        entry.TextStart = static_cast<int32_t>(command.data() - text.data());
        entry.TextLength = static_cast<int32_t>(command.size());
        // Each label command is looked up once here, so later reads set the current label without
        // a lookup.
        if (command.size() >= 2 && command[0] == '@' && command[1] == '@')
            entry.Label = FindLabel(command);
        // ScanEnd never returns start itself (a backslash at start counts only 1), so the loop
        // always advances.
        start = end;
    }
}

std::string_view TZanReader::ScanCommand()
{
    const std::string_view text = lineText_;
    // A negative column counts as 0 and one past the end as the end.
    const auto start = std::min(static_cast<size_t>(std::max(column_, 0)), text.size());
    const size_t end = std::min(ScanEnd(text, start), text.size());
    const std::string_view command = TrimSpaces(text.substr(start, end - start));
    column_ = static_cast<int>(end);
    return FinishCommand(command);
}

std::string_view TZanReader::FinishCommand(std::string_view command)
{
    if (command.size() >= 2 && command[0] == '@' && command[1] == '@') {
        // A label line the transforms changed may find no label; the current label then stays as
        // it was.
        if (const int index = FindLabel(command); index >= 0) {
            currentLabel_ = index;
            linesSinceLabel_ = 0;
        }
    }
    return command;
}

// --- Labels

int TZanReader::FindLabel(std::string_view name) const
{
    // Loops jump to the same label again and again: remember the last
    // query as written.
    if (lastLabelIndex_ >= 0 && name == lastLabelQuery_) return lastLabelIndex_;
    // Lookup is by the lowered text; the cache is filled only on success, so a miss is looked up
    // again each time.
    const auto it = labelIndex_.find(LowerText(name));
    if (it == labelIndex_.end()) return -1;
    lastLabelQuery_.assign(name);
    lastLabelIndex_ = it->second;
    return it->second;
}

bool TZanReader::JumpToLabel(std::string_view name, int lineOffset, int column)
{
    return JumpToLabelIndex(FindLabel(name), lineOffset, column);
}

std::string TZanReader::CurrentLabelName() const
{
    const TLabelData* label = Label(currentLabel_);
    return label ? label->Name : std::string();
}

int TZanReader::LineOffsetFromLabel() const
{
    const TLabelData* label = Label(currentLabel_);
    return label ? lineIndex_ - label->Line : 0;
}

int TZanReader::LabelFileLine(std::string_view name) const
{
    const TLabelData* label = Label(FindLabel(name));
    return label ? label->FileLine : -1;
}

std::string TZanReader::LabelFile(std::string_view name) const
{
    const TLabelData* label = Label(FindLabel(name));
    return label ? label->File : std::string();
}

// --- Replacement table

bool TZanReader::AddReplacement(std::string_view search, std::string_view replacement, int32_t kind)
{
    // An existing search text (case ignored) is updated in place and keeps its position.
    for (TReplaceData& entry : replacements_) {
        if (SameTextLower(entry.Search, search) == 0) {
            entry.Replacement = replacement;
            entry.Kind = kind;
            return true;
        }
    }
    replacements_.push_back({std::string(search), std::string(replacement), kind});
    UpdateTransforming();
    // Longest search text first; entries of equal length keep their order.
    std::stable_sort(replacements_.begin(), replacements_.end(),
                     [](const TReplaceData& a, const TReplaceData& b) {
                         return a.Search.size() > b.Search.size();
                     });
    return true;
}

bool TZanReader::RemoveReplacement(std::string_view search)
{
    // An empty table counts as success; a search not found in a non-empty table returns false.
    if (replacements_.empty()) return true;
    for (auto it = replacements_.begin(); it != replacements_.end(); ++it) {
        if (SameTextLower(it->Search, search) == 0) {
            replacements_.erase(it);
            UpdateTransforming();
            return true;
        }
    }
    return false;
}

void TZanReader::ClearReplacements()
{
    replacements_.clear();
    textLinePrefix_.clear();
    emptyLinePrefix_.clear();
    // Clearing also switches replacement back on.
    replaceEnabled_ = true;
    UpdateTransforming();
}

void TZanReader::SetTextLinePrefix(std::string_view prefix)
{
    textLinePrefix_ = Truncated(prefix);
    UpdateTransforming();
}

void TZanReader::SetEmptyLinePrefix(std::string_view prefix)
{
    emptyLinePrefix_ = Truncated(prefix);
    UpdateTransforming();
}

// --- State

void TZanReader::SaveState(TMemoryStream* stream)
{
    // The place is stored relative to its label, so lines added above the label do not move it.
    // The fixed part is four 128-byte fields, two int32 values and one byte: 521 bytes,
    // StateBlockSize. The current line and the table follow it.
    if (!stream) return;
    labelName_ = Truncated(CurrentLabelName());
    savedLineOffset_ = LineOffsetFromLabel();
    savedColumn_ = column_;
    WriteShortString(*stream, fileName_);
    WriteShortString(*stream, labelName_);
    stream->WriteI32(savedLineOffset_);
    stream->WriteI32(savedColumn_);
    stream->WriteU8(replaceEnabled_ ? 1 : 0);
    WriteShortString(*stream, textLinePrefix_);
    WriteShortString(*stream, emptyLinePrefix_);
    // The line as read, after transforms, is saved so that AnchoredOffset can compare it with
    // CurrentForm.
    WriteString(*stream, lineText_);
    stream->WriteI32(static_cast<int32_t>(replacements_.size()));
    for (const TReplaceData& entry : replacements_) {
        WriteString(*stream, entry.Search);
        WriteString(*stream, entry.Replacement);
        stream->WriteI32(entry.Kind);
    }
}

bool TZanReader::LoadState(TMemoryStream* stream)
{
    if (!stream) return false;
    std::string fileName, labelName, textPrefix, emptyPrefix, savedLine;
    int32_t lineOffset = 0, column = 0;
    bool enabled = true;
    std::vector<TReplaceData> table;
    // On failure the stream is rewound here and the reader is left unchanged.
    const size_t start = stream->Position();
    try {
        fileName = ReadShortString(*stream);
        labelName = ReadShortString(*stream);
        lineOffset = stream->ReadI32();
        column = stream->ReadI32();
        enabled = stream->ReadU8() != 0;
        textPrefix = ReadShortString(*stream);
        emptyPrefix = ReadShortString(*stream);
        savedLine = ReadString(*stream); // the line is rebuilt from the script
        const int32_t count = stream->ReadI32();
        // Each entry holds at least two string lengths and its kind.
        if (count < 0 || static_cast<uint64_t>(count) * 8 > stream->Remaining()) {
            stream->Seek(start);
            return false;
        }
        table.resize(static_cast<size_t>(count));
        for (TReplaceData& entry : table) {
            entry.Search = ReadString(*stream);
            entry.Replacement = ReadString(*stream);
            entry.Kind = stream->ReadI32();
        }
    } catch (const StreamError&) {
        stream->Seek(start);
        return false;
    }
    // Members change only after the whole state has been read.
    fileName_ = std::move(fileName);
    ++fileNameStamp_;
    labelName_ = std::move(labelName);
    savedLineOffset_ = lineOffset;
    savedColumn_ = column;
    replaceEnabled_ = enabled;
    textLinePrefix_ = std::move(textPrefix);
    emptyLinePrefix_ = std::move(emptyPrefix);
    replacements_ = std::move(table);
    UpdateTransforming();
    // The result is not checked. If the script did not load, the label is not found and the jump
    // below fails.
    LoadScript(fileName_, true);
    const int label = FindLabel(labelName_);
    // When the label is missing, no anchoring is tried, and JumpToLabelIndex returns false for the
    // index -1.
    const int offset =
        label >= 0 ? AnchoredOffset(label, savedLineOffset_, savedLine) : savedLineOffset_;
    if (offset != savedLineOffset_ && OnResumeMoved)
        OnResumeMoved(labelName_, offset, savedLineOffset_);
    return JumpToLabelIndex(label, offset, savedColumn_);
}

// A game updated after the save may have lines added or removed above the
// saved place. When the line there no longer reads as it did, the nearest
// line under the same label that does is taken (the later on a tie);
// without one, or with an empty saved line, the saved offset stands.
int TZanReader::AnchoredOffset(int labelIndex, int savedOffset, std::string_view savedLine) const
{
    // The label's range runs from its own line to the next label in labels_, whose order is line
    // order, or to the last line. It holds at least one line.
    const TLabelData& label = labels_[static_cast<size_t>(labelIndex)];
    const int first = label.Line;
    const size_t next = static_cast<size_t>(labelIndex) + 1;
    const int end = next < labels_.size() ? std::max(labels_[next].Line, first + 1)
                                          : static_cast<int>(lines_.size());
    std::string owned;
    auto matches = [&](int offset) {
        const int index = first + offset;
        // Offsets outside the label's range never match; owned is reused for each changed line.
        return index >= first && index < end && CurrentForm(index, &label, owned) == savedLine;
    };
    // An empty saved line, or one that still matches at the saved place, keeps the saved offset.
    if (savedLine.empty() || first + savedOffset < 0 ||
        (first + savedOffset < static_cast<int>(lines_.size()) &&
         CurrentForm(first + savedOffset, &label, owned) == savedLine))
        return savedOffset;
    // The search widens one step at a time, testing the later line first. Example: saved offset 5
    // with matches at 3 and 7 returns 7 at distance 2. The bound reaches the whole range from any
    // saved offset.
    for (int distance = 1; distance < end - first + std::abs(savedOffset) + 1; ++distance) {
        if (matches(savedOffset + distance)) return savedOffset + distance;
        if (matches(savedOffset - distance)) return savedOffset - distance;
    }
    return savedOffset;
}

} // namespace tsukimi

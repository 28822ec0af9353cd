/*
 * Statically checks a game's packed scripts and reports each problem with a file and line.
 * CheckGame opens the packs and applies Game.dat settings. It then gives every ".s" entry to
 * TScriptChecker::CheckAll, which checks each file's bytes for Shift-JIS and loads each script
 * through a TZanReader. Loading follows includes, and holders_ records which scripts contain each
 * file. CheckAll then walks the lines of each loaded script: it matches \if, \for and \case blocks
 * with \end, and checks command names, object kinds, jump targets and asset literals. Findings
 * take the spelling recorded for their file, are sorted and deduplicated, and CheckGame prints
 * them.
 */
#include "shell/ScriptChecker.h"

#include "data/SettingsText.h"
#include "data/TextHelpers.h"
#include "data/Utf8Text.h"
#include "objects/CommandCatalog.h"
#include "objects/ObjectKinds.h"
#include "platform/files/FileSystem.h"
#include "platform/system/TextCodec.h"
#include "script/CommandCodes.h"
#include "script/MessageGlosses.h"
#include "script/ScriptSource.h"
#include "script/ScriptText.h"
#include "script/ZanPath.h"
#include "script/ZanScript.h"
#include "shell/AuthorFileName.h"
#include "shell/LooseScriptNotice.h"
#include "shell/NearMiss.h"
#include "shell/ScriptErrorLine.h"
#include "shell/SystemConfig.h"
#include "shell/SystemData.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <tuple>

namespace tsukimi {

struct TScriptChecker::TLoaded
{
    // The name as first passed to Load; loaded_ keys it in lower case.
    std::string Name; // as the packs hold it
    std::unique_ptr<TZanReader> Reader;
    // Whether LoadScript found the script. Only found scripts are walked, and a jump to an unfound
    // one is reported.
    bool Found = false;
    // The object the last `\scp` above named (lower-cased), in file order.
    std::string Selected;
};

namespace {

constexpr uint32_t C(std::string_view name)
{
    // Constexpr, so command names can be case labels in CheckCommand's switch.
    return PackCommand(name);
}

std::string Utf8(std::string_view sjis)
{
    return platform::SjisToUtf8(sjis);
}

bool IsLabelLiteral(std::string_view text)
{
    // Needs at least one letter after "@@", so "@@" alone is no label.
    return text.size() > 2 && text[0] == '@' && text[1] == '@';
}

// The text of an argument written as one string literal; nullopt for any
// other expression (whose value only a run can tell).
std::optional<std::string_view> StringLiteral(std::string_view argument)
{
    argument = TrimSpaces(argument);
    // `"a" + "b"` fails below, because its inner text still holds a quote.
    if (argument.size() < 2 || argument.front() != '"' || argument.back() != '"')
        return std::nullopt;
    const std::string_view inner = argument.substr(1, argument.size() - 2);
    if (inner.find('"') != std::string_view::npos) return std::nullopt;
    return inner;
}

// A label argument taken literally, or a string literal naming a label.
std::optional<std::string> LiteralLabel(std::string_view argument)
{
    argument = TrimSpaces(argument);
    if (IsLabelLiteral(argument)) return std::string(argument);
    const auto literal = StringLiteral(argument);
    // Both @@top and "@@top" count as literal labels.
    if (literal && IsLabelLiteral(*literal)) return std::string(*literal);
    return std::nullopt;
}

// Whether a literal names a file: it ends in a dot and one to five letters
// or digits. Movies are looked up on disk beside the packs, not in them.
bool LooksLikeDataFile(std::string_view name)
{
    const size_t dot = name.rfind('.');
    // "bg.png" passes, while "x.config" (six letters) and "name." fail.
    if (dot == std::string_view::npos || dot + 1 >= name.size() || name.size() - dot - 1 > 5)
        return false;
    // Lower-cased so that "BG.PNG" and "INTRO.MPG" compare correctly against the movie list.
    const std::string extension = LowerText(name.substr(dot + 1), LowerMode::Ascii);
    if (!std::all_of(extension.begin(), extension.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return false;
    for (const char* movie : {"ogv", "mpg", "mpeg", "avi", "wmv", "swf", "mp4"})
        if (extension == movie) return false;
    return true;
}

std::vector<std::string_view> KindNames(const std::vector<std::string>& dllKinds)
{
    // Built-in kinds come first, then the catalog's named kinds, then the DLL kinds, which
    // CheckGame has already lower-cased.
    std::vector<std::string_view> names = {"int", "str", "obj"};
    for (const TObjectKindInfo& kind : ObjectKinds())
        if (!kind.name.empty()) names.push_back(kind.name);
    for (const std::string& kind : dllKinds)
        names.push_back(kind);
    return names;
}

std::string Suggestion(std::string_view name, bool command)
{
    // An empty name adds nothing. A command name is shown with its backslash.
    return name.empty()
               ? std::string()
               : std::string("; did you mean `") + (command ? "\\" : "") + std::string(name) + "`?";
}

} // namespace

TScriptChecker::TScriptChecker(TGameData& data, TScriptSettings settings,
                               std::vector<std::string> dllKinds)
    : data_(data), source_(std::make_unique<TGameDataScriptSource>(data)), settings_(settings),
      dllKinds_(std::move(dllKinds))
{}

TScriptChecker::~TScriptChecker() = default;

void TScriptChecker::Add(const TSourcePlace& place, std::string problem)
{
    // Keeps the place's own spelling of the file; CheckAll replaces it later.
    findings_.push_back({place.File, place.Line, std::move(problem)});
}

void TScriptChecker::NoteSpelling(const std::string& name)
{
    const std::string key = LowerText(name);
    // For "StartUp.s" the key is "startup.s". Names already in lower case are not stored, and
    // emplace keeps the first spelling seen for a key.
    if (name != key) spellings_.emplace(key, name);
}

std::vector<TCheckFinding> TScriptChecker::CheckAll(const std::vector<std::string>& scriptNames)
{
    // The names the engine starts scripts by.
    NoteSpelling("StartUp.s");
    // Noted before any script is loaded, so these spellings win over later ones.
    NoteSpelling("SysStartUp.s");
    std::set<std::string> encodingChecked;
    for (const std::string& name : scriptNames) {
        CheckEncoding(name);
        // Stored lower-cased so that an included file with the same name is not checked a second
        // time below.
        encodingChecked.insert(LowerText(name));
        Load(name);
    }
    // Included files need not end in ".s".
    for (const auto& [file, holders] : holders_) {
        // insert().second is true only for a file not yet checked.
        if (encodingChecked.insert(file).second) CheckEncoding(file);
    }
    // A snapshot of the scripts loaded so far. Scripts that CheckJump loads later are not walked.
    std::vector<TLoaded*> order;
    for (auto& [key, loaded] : loaded_)
        order.push_back(loaded.get());
    for (TLoaded* loaded : order) {
        if (loaded->Found) CheckLines(*loaded);
    }
    for (TCheckFinding& finding : findings_)
        if (const auto spelled = spellings_.find(LowerText(finding.File));
            spelled != spellings_.end())
            finding.File = spelled->second;
    std::sort(findings_.begin(), findings_.end(),
              [](const TCheckFinding& a, const TCheckFinding& b) {
                  // Sorts by lower-cased file, then line, then text. std::cref avoids copying each
                  // Problem.
                  return std::make_tuple(LowerText(a.File), a.Line, std::cref(a.Problem)) <
                         std::make_tuple(LowerText(b.File), b.Line, std::cref(b.Problem));
              });
    // TrackBlock and ReportOpenBlocks run on an included file once for each script that includes
    // it, so a finding can recur. The sort puts equal findings next to each other for unique.
    findings_.erase(std::unique(findings_.begin(), findings_.end(),
                                [](const TCheckFinding& a, const TCheckFinding& b) {
                                    return a.File == b.File && a.Line == b.Line &&
                                           a.Problem == b.Problem;
                                }),
                    findings_.end());
    return findings_;
}

TScriptChecker::TLoaded* TScriptChecker::Load(const std::string& name)
{
    const std::string key = LowerText(name);
    // Memoized by lower-case name; a script that was not found is returned as well.
    if (const auto it = loaded_.find(key); it != loaded_.end()) return it->second.get();
    auto loaded = std::make_unique<TLoaded>();
    TLoaded* raw = loaded.get();
    raw->Name = name;
    // The reader's own messages (missing and self includes, include loops)
    // point at the line being read.
    raw->Reader = std::make_unique<TZanReader>(
        source_.get(),
        [this, raw](std::string_view message) {
            // raw stays valid because loaded_ owns the TLoaded for the checker's lifetime.
            TSourcePlace place = raw->Reader->ErrorPlace();
            if (place.File.empty()) place = {raw->Name, 1};
            Add(place, Utf8(message));
        },
        settings_);
    loaded_.emplace(key, std::move(loaded));
    raw->Found = raw->Reader->LoadScript(name, true);
    const auto& lines = raw->Reader->Lines();
    std::string lastFile;
    // The lines include those of included files. A run of lines from one file is handled once, and
    // holders_ lists each script once per file.
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        const std::string named = raw->Reader->PlaceOf(i).File;
        const std::string file = LowerText(named);
        // Only the previous line's file is compared, so a file that reappears after an include is
        // seen again. The std::find below keeps holders_ free of duplicates.
        if (file == lastFile) continue;
        NoteSpelling(named);
        lastFile = file;
        auto& holders = holders_[file];
        if (std::find(holders.begin(), holders.end(), raw) == holders.end()) holders.push_back(raw);
    }
    return raw;
}

void TScriptChecker::CheckEncoding(const std::string& name)
{
    // Missing or unreadable data reports nothing here.
    const std::optional<TMemoryStream> data = data_.LoadData(name);
    if (!data) return;
    const std::string_view bytes(reinterpret_cast<const char*>(data->Data()), data->Size());
    if (LooksLikeUtf8Text(bytes)) {
        Add({name, 1},
            "the file is UTF-8 text packed as it is; the engine reads Shift-JIS (CP932): "
            "pack it with tsukimi-pack create, which converts it");
        return;
    }
    int number = 0;
    for (std::string_view line : SplitLines(bytes)) {
        ++number;
        // The offset is zero-based and is reported one-based: a bad byte at offset 4 reads "byte
        // 5".
        if (const auto bad = platform::FirstNonSjisByte(line)) {
            char problem[96];
            std::snprintf(problem, sizeof problem,
                          "not Shift-JIS (CP932) text: byte 0x%02X at byte %zu of the line",
                          static_cast<unsigned>(static_cast<uint8_t>(line[*bad])), *bad + 1);
            Add({name, number}, problem);
        }
    }
}

void TScriptChecker::CheckLines(TLoaded& loaded)
{
    TZanReader& reader = *loaded.Reader;
    // Line indexes of labels. A label closes the blocks opened above it.
    std::set<int> labelLines;
    for (const TLabelData& label : reader.Labels())
        labelLines.insert(label.Line);
    TBlockTracker blocks;
    const int count = static_cast<int>(reader.Lines().size());
    for (int i = 0; i < count; ++i) {
        const TSourcePlace place = reader.PlaceOf(i);
        if (labelLines.count(i)) {
            ReportOpenBlocks(blocks);
            // Remembered so that ReportOpenBlocks can name the label.
            blocks.label = std::string(TrimControls(reader.Lines()[i]));
            continue;
        }
        // Keyed by lower-case file and line. Commands of an included line are checked only the
        // first time, while blocks are tracked in every script that includes the line.
        const bool unchecked = checkedLines_.insert({LowerText(place.File), place.Line}).second;
        if (!reader.GotoLine(i, 0)) continue;
        // The reader's own command splitting: quotes, braces and the text
        // before a line's first command as the interpreter sees them.
        while (reader.LineIndex() == i &&
               reader.CurrentColumn() < static_cast<int>(reader.LineText().size())) {
            const std::string command(reader.ReadCommand());
            TrackBlock(blocks, place, command);
            if (unchecked) CheckCommand(loaded, place, command);
        }
    }
    ReportOpenBlocks(blocks);
}

void TScriptChecker::TrackBlock(TBlockTracker& blocks, const TSourcePlace& place,
                                std::string_view command)
{
    const std::string_view text = TrimControls(command);
    if (text.empty() || text[0] != '\\') return;
    // The name runs up to the first comma; with no comma, find gives npos and min takes the whole
    // text.
    const std::string name(text.substr(0, std::min(text.find(','), text.size())));
    const uint32_t code = TZanScript::CommandCode(name);
    // \if, \for and \case open a block, and \end closes the innermost one.
    if (code == command::If || code == command::For || code == command::Case) {
        blocks.open.push_back({place, name});
    } else if (code == command::End) {
        if (blocks.open.empty())
            Add(place, "`" + Utf8(name) +
                           "` closes no block: no `\\if`, `\\for` or `\\case` is open here");
        else
            blocks.open.pop_back();
    }
}

// Blocks never span a label: the interpreter skips to the block's `\end`, so
// a block left open makes the rest of its label a skipped region.
void TScriptChecker::ReportOpenBlocks(TBlockTracker& blocks)
{
    // An empty label means the blocks were opened before the file's first label.
    const std::string where = blocks.label.empty()
                                  ? std::string("the end of the file")
                                  : "the end of the label `" + Utf8(blocks.label) + "`";
    for (const TBlockTracker::TOpen& block : blocks.open)
        Add(block.place,
            "`" + Utf8(block.command) + "` is never closed: no `\\end` before " + where);
    // Cleared so that each open block is reported once.
    blocks.open.clear();
}

void TScriptChecker::CheckCommand(TLoaded& loaded, const TSourcePlace& place,
                                  std::string_view command)
{
    const std::string_view text = TrimControls(command);
    if (text.empty()) return;
    if (text[0] == '@') {
        // "@@" text is a label line.
        if (text.size() >= 2 && text[1] == '@') return; // a label
        const std::string word(text.substr(0, text.find(',')));
        Add(place,
            "`" + Utf8(word) + "` is no command: labels start with `@@`, commands with `\\`");
        return;
    }
    // Text without a backslash is message text and is not checked.
    if (text[0] != '\\') return; // text for the message handling
    const std::vector<std::string> a = SplitArguments(text, ',', 9, settings_.OldStringWordEnable);
    const uint32_t code = TZanScript::CommandCode(a[0]);
    if (!IsKnownCommandCode(code)) {
        const std::string written = LowerText(std::string_view(a[0]).substr(1));
        std::vector<std::string_view> names;
        for (std::string_view name : AllCommandNames())
            if ((name[0] == '?') == (!written.empty() && written[0] == '?')) names.push_back(name);
        std::string near = NearestName(written, names);
        // For "\scpxyz", "scpxyz" has no name within two steps, so "scpx" is tried with a limit of
        // 1 and finds "scp".
        if (near.empty() && written.size() > 4) near = NearestName(written.substr(0, 4), names);
        Add(place, "unknown command `" + Utf8(a[0]) + "`" + Suggestion(near, true));
        return;
    }
    const std::string_view name = a[0];
    switch (code) {
    // The object kind is the first argument.
    case C("var"):
    case C("gvar"):
    case C("svar"):
        CheckKind(place, name, a[1]);
        break;
    // The label is in a[1] and the script in a[2]; an empty script means this one.
    case C("go"):
    case C("jmp"):
    case C("sub"):
    case C("subr"):
        CheckJump(loaded, place, name, a[1], a[2]);
        break;
    // The label is in a[3] and is always in the running script.
    case C("clk"):
    case C("time"):
    case C("sndt"):
        CheckJump(loaded, place, name, a[3], {});
        break;
    case C("stop"):
        CheckJump(loaded, place, name, a[1], {});
        break;
    case C("scp"):
        // Lines are walked in file order, so a later \l sees the object selected here, lower-cased
        // as ASCII.
        loaded.Selected = LowerText(TrimSpaces(a[1]), LowerMode::Ascii);
        break;
    case C("l"):
        // The save objects load saves and memory slots, not pack files.
        if (loaded.Selected == "dat" || loaded.Selected == "sdat" || loaded.Selected == "mdat")
            break;
        // Every argument of \l can name a file.
        for (size_t i = 1; i < a.size(); ++i)
            CheckAsset(place, name, a[i]);
        break;
    case C("l2"):
        // Only the first three arguments of \l2 are checked.
        for (size_t i = 1; i <= 3; ++i)
            CheckAsset(place, name, a[i]);
        break;
    case C("li"):
    case C("ls"):
        CheckAsset(place, name, a[2]);
        break;
    case C("wf"):
    case C("cb"):
    case C("ptof"):
        CheckAsset(place, name, a[1]);
        break;
    default:
        break;
    }
}

void TScriptChecker::CheckKind(const TSourcePlace& place, std::string_view command,
                               std::string_view kind)
{
    // An empty kind is not checked. Kinds compare in lower case, like the DLL kinds.
    const std::string lower = LowerText(TrimSpaces(kind));
    if (lower.empty()) return;
    const std::vector<std::string_view> kinds = KindNames(dllKinds_);
    if (std::find(kinds.begin(), kinds.end(), lower) != kinds.end()) return;
    Add(place, "unknown object kind `" + Utf8(lower) + "` in `" + Utf8(command) + "`" +
                   Suggestion(NearestName(lower, kinds), false));
}

bool TScriptChecker::SelfLabelExists(const std::string& originFile, std::string_view label) const
{
    // True when any script whose lines include this file has the label.
    const auto it = holders_.find(originFile);
    if (it == holders_.end()) return false;
    return std::any_of(it->second.begin(), it->second.end(), [&](const TLoaded* holder) {
        return holder->Reader->FindLabel(label) >= 0;
    });
}

std::string TScriptChecker::ResolveScript(const std::string& from, std::string_view name) const
{
    // The interpreter's path resolver: the running script's folder, then the
    // name itself (folders a script adds to the "path" object at run time
    // are not known here).
    const TZanPath path([this](std::string_view n) { return !data_.ResolveName(n).empty(); },
                        [folder = FolderOfName(from)] { return folder; }, nullptr, nullptr, true);
    // An empty result means the name was not found.
    return path.Resolve(name, false, false);
}

void TScriptChecker::CheckJump(TLoaded& loaded, const TSourcePlace& place, std::string_view command,
                               std::string_view label, std::string_view file)
{
    const std::optional<std::string> target = LiteralLabel(label);
    const std::string_view fileText = TrimSpaces(file);
    // An empty file argument or "self", in any case, means the running script.
    const bool self = fileText.empty() || SameTextLower(fileText, "self") == 0;
    std::optional<std::string_view> fileName;
    if (!self) {
        fileName = StringLiteral(fileText);
        // A non-literal or empty file name cannot be checked.
        if (!fileName || fileName->empty()) return; // chosen at run time
    }
    const std::string head = "`" + Utf8(command) + "`";
    if (self) {
        // Only a literal label is checked; a computed one is left alone.
        if (target && !SelfLabelExists(LowerText(place.File), *target))
            Add(place, head + ": no label `" + Utf8(*target) + "` in this script");
        return;
    }
    const std::string resolved = ResolveScript(loaded.Name, *fileName);
    // Noted before Load, so findings in that script use the resolved spelling.
    if (!resolved.empty()) NoteSpelling(resolved);
    // May load a script that was not in the first list; Load returns the same entry on later
    // calls.
    TLoaded* other = resolved.empty() ? nullptr : Load(resolved);
    // A name that resolves but fails LoadScript is reported as missing as well.
    if (!other || !other->Found) {
        Add(place, head + ": no pack holds the script `" + Utf8(*fileName) + "`");
        return;
    }
    if (target && other->Reader->FindLabel(*target) < 0)
        Add(place, head + ": no label `" + Utf8(*target) + "` in `" + Utf8(other->Name) + "`");
}

void TScriptChecker::CheckAsset(const TSourcePlace& place, std::string_view command,
                                std::string_view argument)
{
    const auto literal = StringLiteral(argument);
    // Only literals shaped like data file names are checked.
    if (!literal || !LooksLikeDataFile(*literal)) return;
    // Relative to the script that runs, as the interpreter resolves it.
    const auto holders = holders_.find(LowerText(place.File));
    // An included file resolves from its first holder's folder. A file not in holders_ resolves
    // from itself.
    const std::string from = holders != holders_.end() && !holders->second.empty()
                                 ? holders->second.front()->Name
                                 : place.File;
    // The script resolver also serves for assets; a non-empty result means a pack holds the file.
    if (!ResolveScript(from, *literal).empty()) return;
    Add(place, "`" + Utf8(command) + "`: no pack holds `" + Utf8(*literal) + "`");
}

// --- tsukimi --check

int CheckGame(const std::string& gameDir)
{
    // Passing ec makes filesystem errors set ec instead of throwing.
    std::error_code ec;
    if (!std::filesystem::is_directory(gameDir, ec)) {
        std::fprintf(stderr, "tsukimi: %s: no such folder\n", gameDir.c_str());
        // Exit code 2 means the check could not run, 1 means problems were found, and 0 means none
        // were.
        return 2;
    }
    const std::string root = std::filesystem::canonical(gameDir, ec).string();
    const auto files = platform::CreateNativeFileSystem(root);
    TGameData data(*files);
    data.SetLooseScriptNotice(LooseScriptNoticeToStderr(*files));
    // No pack opened: a generic message if the error says no pack was found or is empty, otherwise
    // the error itself, converted from Shift-JIS.
    if (data.OpenPacks("GameData\\") == 0) {
        const std::string& why = data.LastError();
        if (why.find("no pack found") != std::string::npos || why.empty())
            std::fprintf(stderr,
                         "tsukimi: no pack found in %s/GameData (data0.pack .. data15.pack)\n",
                         root.c_str());
        else
            std::fprintf(stderr, "tsukimi: %s: %s\n", root.c_str(), Utf8(why).c_str());
        return 2;
    }
    bool problems = false;
    TGameDefinition game;
    // A missing Game.dat is a problem, but checking goes on with default settings.
    if (auto definition = data.LoadData("System\\etc\\Game.dat")) {
        ReadGameDefinition(
            TSettingsText(std::string_view(reinterpret_cast<const char*>(definition->Data()),
                                           definition->Size())),
            game);
    } else {
        std::fprintf(stderr, "tsukimi: no pack in %s/GameData holds System\\etc\\Game.dat\n",
                     root.c_str());
        problems = true;
    }
    // Must be set before the checker lowers any name, since LowerText depends on this mode.
    SetLowerTextMode(game.OldFilePackMBCSMode ? LowerMode::Ansi : LowerMode::Ascii);
    TScriptSettings settings;
    settings.OldStringWordEnable = game.OldStringWordEnable;
    settings.OldScriptReplaceAddReturnCode = game.OldScriptReplaceAddReturnCode;
    std::vector<std::string> dllKinds;
    for (const auto& dll : game.DLLObject)
        if (!dll.Parameter.empty()) dllKinds.push_back(LowerText(dll.Parameter));

    std::vector<std::string> scripts;
    for (const std::string& name : data.EntryNames()) {
        // "X.S" counts as a script; a name of just ".s" does not.
        const std::string lower = LowerText(name, LowerMode::Ascii);
        if (lower.size() > 2 && lower.compare(lower.size() - 2, 2, ".s") == 0)
            scripts.push_back(name);
    }
    TScriptChecker checker(data, settings, dllKinds);
    std::vector<TCheckFinding> findings = checker.CheckAll(scripts);

    // The engine starts at "@@top" of "StartUp.s" and resets to "@@reset".
    TGameDataScriptSource source(data);
    // This reader has no message callback, so its own messages are dropped.
    TZanReader startUp(&source, nullptr, settings);
    if (!startUp.LoadScript("StartUp.s", true)) {
        std::fprintf(stderr,
                     "tsukimi: no pack in %s/GameData holds StartUp.s, where the game starts\n",
                     root.c_str());
        problems = true;
    } else {
        // label[2] tells "@@top" ('t') from "@@reset".
        for (const char* label : {"@@top", "@@reset"})
            if (startUp.FindLabel(label) < 0)
                findings.push_back({"StartUp.s", 1,
                                    std::string("no label `") + label + "`, where the engine " +
                                        (label[2] == 't' ? "starts the game" : "resets it")});
    }
    const bool glosses = WantsEnglishGlosses();
    for (const TCheckFinding& finding : findings) {
        // A message of the engine's reader is in Japanese, with its gloss.
        const std::string_view gloss = glosses ? EnglishGloss(finding.Problem) : std::string_view();
        // Prints "file:line: problem"; the gloss and its parentheses appear only when a gloss
        // exists.
        std::printf("%s:%d: %s%s%s%s\n", AuthorFileName(*files, finding.File).c_str(), finding.Line,
                    finding.Problem.c_str(), gloss.empty() ? "" : " (", std::string(gloss).c_str(),
                    gloss.empty() ? "" : ")");
    }
    // Any finding, or a missing Game.dat or StartUp.s, gives exit code 1.
    return problems || !findings.empty() ? 1 : 0;
}

} // namespace tsukimi

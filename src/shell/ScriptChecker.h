#pragma once
// The script checker: reads every script the game's packs hold, without
// running them, and finds what would fail when they run: unknown commands
// and object kinds, jumps, calls and includes to labels or files that do not
// exist, literal file names that no pack holds, text that is not Shift-JIS
// and files packed as UTF-8. It reads scripts with the interpreter's own
// reader and packs command names like the interpreter does, so it sees the
// lines the engine sees. It also finds blocks left open at the end of their
// label. It never writes anything.
#include "data/GameData.h"
#include "script/ScriptSettings.h"
#include "script/ScriptSource.h"
#include "script/ZanReader.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

struct TCheckFinding
{
    std::string File;    // engine form, as the packs hold it
    int Line = 0;        // 1-based
    std::string Problem; // UTF-8
};

class TScriptChecker
{
public:
    // `data` has its packs open. `dllKinds`: the lower-cased class names of
    // the game's script object DLLs, which are object kinds too.
    TScriptChecker(TGameData& data, TScriptSettings settings,
                   std::vector<std::string> dllKinds = {});
    ~TScriptChecker();

    // Every ".s" entry of the packs and what they include; the findings in
    // file and line order.
    std::vector<TCheckFinding> CheckAll(const std::vector<std::string>& scriptNames);

private:
    struct TLoaded;

    TLoaded* Load(const std::string& name);
    void CheckEncoding(const std::string& name);
    // The blocks (`\if`, `\for`, `\case`) open in the label being read.
    struct TBlockTracker
    {
        struct TOpen
        {
            TSourcePlace place;
            std::string command; // as written
        };
        std::string label; // as written; empty before the first label
        std::vector<TOpen> open;
    };

    void CheckLines(TLoaded& loaded);
    void TrackBlock(TBlockTracker& blocks, const TSourcePlace& place, std::string_view command);
    void ReportOpenBlocks(TBlockTracker& blocks);
    void CheckCommand(TLoaded& loaded, const TSourcePlace& place, std::string_view command);
    void CheckJump(TLoaded& loaded, const TSourcePlace& place, std::string_view command,
                   std::string_view label, std::string_view file);
    void CheckKind(const TSourcePlace& place, std::string_view command, std::string_view kind);
    void CheckAsset(const TSourcePlace& place, std::string_view command, std::string_view argument);
    bool SelfLabelExists(const std::string& originFile, std::string_view label) const;
    std::string ResolveScript(const std::string& from, std::string_view name) const;
    void Add(const TSourcePlace& place, std::string problem);
    // Packs hold names lower-cased; findings name a file as a script (or
    // the engine) spells it when one does.
    void NoteSpelling(const std::string& name);

    TGameData& data_;
    std::unique_ptr<TScriptSource> source_;
    TScriptSettings settings_;
    std::vector<std::string> dllKinds_;
    std::map<std::string, std::unique_ptr<TLoaded>> loaded_; // by lower-cased name
    // The loaded scripts whose lines hold each file (lower-cased).
    std::map<std::string, std::vector<TLoaded*>> holders_;
    std::set<std::pair<std::string, int>> checkedLines_;
    std::vector<TCheckFinding> findings_;
    std::map<std::string, std::string> spellings_; // by lower-cased name
};

// `tsukimi --check GAME_DIR`: prints "FILE:LINE: PROBLEM" lines in UTF-8 and
// returns the exit status: 0 clean, 1 problems found, 2 no game to check.
int CheckGame(const std::string& gameDir);

} // namespace tsukimi

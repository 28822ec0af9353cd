#pragma once
// The game data locator: every data file the engine reads by a game-relative
// name ("System\etc\Game.dat", a script, an image) is found here, as a loose
// file below the game folder, in one of the packs "data0.pack" ..
// "data15.pack" (searched from 15 down to 0), or as one of the engine's
// virtual files, and handed out as a memory stream. Pack entries of up to
// 4 MiB are kept in a byte-budgeted cache after their first read.
#include "data/Cache.h"
#include "data/HashFilePack.h"
#include "data/MemoryStream.h"
#include "platform/files/FileSystem.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace tsukimi {

class TGameData
{
public:
    static constexpr int PackSlots = 16;
    // Pack entries up to this size are cached.
    static constexpr size_t CachedEntryLimit = 4194304;

    // Told once per name that a loose script file hides it (`packed`: a pack
    // holds a script of that name, which the loose file hides).
    using LooseScriptNotice = std::function<void(const std::string& name, bool packed)>;
    using VirtualExists = std::function<bool(std::string_view name)>;
    using VirtualLoad = std::function<std::optional<TMemoryStream>(std::string_view name)>;

    // Loose files and packs are read through `files`, which must outlive this.
    explicit TGameData(platform::FileSystem& files);

    // Opens "data0.pack" .. "data15.pack" (with their ".hash" indexes) in
    // `folder` (engine form, e.g. "GameData\"). Returns the number opened;
    // 0 when none exists or one is bad (then every pack is closed and
    // LastError() names the file and what is wrong).
    int OpenPacks(std::string_view folder);
    void ClosePacks();
    bool PackExists(int number) const;
    // The entry names of the open packs, each once, from pack 0 up.
    std::vector<std::string> EntryNames() const;
    const std::string& LastError() const { return error_; }
    // Native path of the folder the packs were found in; empty when none.
    const std::string& GameFolder() const { return gameFolder_; }

    // "/" to "\", no leading "\", no doubled "\", ".." items removed with
    // the item before them (leading ".." items stay).
    static std::string NormaliseName(std::string_view name);
    // The normalised name when it can be loaded, else empty. `packNumber`
    // -1 searches every pack, else only that one. A loose ".s" file makes
    // the name unresolvable.
    std::string ResolveName(std::string_view name, int packNumber = -1);
    // The data, positioned at 0; nullopt when not found or unreadable.
    std::optional<TMemoryStream> LoadData(std::string_view name, int packNumber = -1);
    // The same bytes without a copy: a cached pack entry is handed out as it
    // is kept (and stays alive while held). Null when not found or
    // unreadable.
    std::shared_ptr<const TMemoryStream> LoadShared(std::string_view name, int packNumber = -1);

    // Pack entry checksums (the CRCCheck setting); on by default.
    void SetCrcCheck(bool on);
    // Called with the entry name when a checksum fails; the engine ends the
    // process from it. Applies to packs open now and opened later.
    void SetCrcFailure(TFilePack::CrcFailure callback);
    // The engine's virtual files ("$$$" names). Once the load hook is set,
    // loose files are no longer read from disk. Empty functions clear them.
    void SetVirtualFileHooks(VirtualExists exists, VirtualLoad load);
    void ClearVirtualFileHooks() { SetVirtualFileHooks(nullptr, nullptr); }

    // The authors' warning of a loose script file (scripts are read only from
    // packs, so the loose file makes its name unresolvable).
    void SetLooseScriptNotice(LooseScriptNotice notice) { looseScriptNotice_ = std::move(notice); }

    TFileMemoryCache& Cache() { return cache_; }

private:
    struct Resolution
    {
        std::string asked;
        int packArgument = -1;
        std::string resolved;
        int pack = -1;
    };

    bool LooseFileExists(const std::string& name);
    void NoticeLooseScript(const std::string& name);
    // The data and whether the cache holds it too.
    struct TLoaded
    {
        std::shared_ptr<TMemoryStream> stream;
        bool cached = false;
    };
    TLoaded Load(std::string_view name, int packNumber);
    TLoaded LoadFromPack(const std::string& name, int pack, bool cacheIt);

    platform::FileSystem& files_;
    std::array<std::unique_ptr<THashFilePack>, PackSlots> packs_;
    std::string gameFolder_;
    std::string error_;
    Resolution last_;
    TFileMemoryCache cache_;
    bool crcCheck_ = true;
    TFilePack::CrcFailure crcFailure_;
    VirtualExists virtualExists_;
    VirtualLoad virtualLoad_;
    LooseScriptNotice looseScriptNotice_;
    std::unordered_set<std::string> noticedScripts_; // lower-cased
};

} // namespace tsukimi

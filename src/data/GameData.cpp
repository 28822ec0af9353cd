/*
 * Maps a requested file name to data, trying loose files first, then the open packs from the
 * highest slot down, then the virtual-file hooks. ResolveName records in last_ which pack (if any)
 * answered, and Load relies on that record, so the two must run in that order. Pack entries read
 * without a pack restriction go through a shared cache. OpenPacks must run before loads can reach
 * packs, and ClosePacks drops packs, cache and remembered state together.
 */
#include "data/GameData.h"

#include "data/TextHelpers.h"

#include <unordered_set>
#include <vector>

namespace tsukimi {

namespace {

// Scripts are never taken from loose files. ".s" at the end is always the
// extension: '.' is never the second byte of a two-byte character.
bool IsScriptName(std::string_view name)
{
    // Example: "a.s" and "A.S" count as scripts; "s" and "a.ss" do not.
    return name.size() >= 2 && name[name.size() - 2] == '.' &&
           (name.back() == 's' || name.back() == 'S');
}

// Items between "\" separators, stepping over two-byte characters.
std::vector<std::string> SplitItems(std::string_view name)
{
    // A lead byte is copied with its trail byte, so a trail byte equal to '\\' never splits. A
    // lone lead byte at the very end is copied as an ordinary byte. Example: "a\\b" gives {"a",
    // "b"}, and an empty name gives {""}.
    std::vector<std::string> items(1);
    for (size_t i = 0; i < name.size(); ++i) {
        if (IsLeadByte(name[i]) && i + 1 < name.size()) {
            items.back() += name.substr(i, 2);
            ++i;
        } else if (name[i] == '\\') {
            items.emplace_back();
        } else {
            items.back() += name[i];
        }
    }
    return items;
}

std::string RemoveParentItems(std::string_view name)
{
    std::vector<std::string> kept;
    for (std::string& item : SplitItems(name)) {
        // A ".." removes the item before it, unless nothing is kept yet or that item is itself
        // "..". Example: "a\\b\\..\\c" becomes "a\\c", while "..\\x" stays as it is.
        if (item == ".." && !kept.empty() && kept.back() != "..")
            kept.pop_back();
        else
            kept.push_back(std::move(item));
    }
    std::string joined;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (i > 0) joined += '\\';
        joined += kept[i];
    }
    return joined;
}

} // namespace

TGameData::TGameData(platform::FileSystem& files) : files_(files) {}

// '/' becomes '\\', leading separators are dropped and runs of separators collapse to one; a
// trailing separator is kept. Example: "/a//b/" becomes "a\\b\\".
std::string TGameData::NormaliseName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    bool afterSeparator = false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (IsLeadByte(c) && i + 1 < name.size()) {
            out += name.substr(i, 2);
            ++i;
            afterSeparator = false;
            continue;
        }
        if (c == '/') c = '\\';
        if (c == '\\') {
            if (out.empty() || afterSeparator) continue;
            afterSeparator = true;
        } else {
            afterSeparator = false;
        }
        out += c;
    }
    // Any ".." substring triggers the split, but a name with no item exactly ".." (such as "a..b")
    // is joined back unchanged.
    if (out.find("..") != std::string::npos) return RemoveParentItems(out);
    return out;
}

int TGameData::OpenPacks(std::string_view folder)
{
    // Reopening always starts from scratch, so packs from an earlier folder never mix with new
    // ones.
    ClosePacks();
    std::string prefix(folder);
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
    int count = 0;
    for (int n = 0; n < PackSlots; ++n) {
        const std::string base = prefix + "data" + std::to_string(n);
        // Missing slots are skipped, so the numbers need not be contiguous.
        if (!LooseFileExists(base + ".pack")) continue;
        gameFolder_ = files_.Resolve(folder).value_or(files_.RootPath());
        auto pack = std::make_unique<THashFilePack>(files_, base);
        // One bad pack fails the whole set: every pack opened so far is closed, and its reason is
        // kept as the error.
        if (pack->Bad()) {
            const std::string reason = pack->Error();
            ClosePacks();
            error_ = reason;
            return 0;
        }
        // Packs take the CRC settings stored earlier, so setters called before OpenPacks still
        // take effect.
        pack->SetCrcCheck(crcCheck_);
        pack->SetCrcFailure(crcFailure_);
        packs_[n] = std::move(pack);
        ++count;
    }
    if (count == 0) error_ = prefix + "data0.pack: no pack found (data0.pack .. data15.pack)";
    return count;
}

std::vector<std::string> TGameData::EntryNames() const
{
    std::vector<std::string> names;
    std::unordered_set<std::string> seen;
    // Lower slots are listed first, and a name found in several packs appears once.
    for (const auto& pack : packs_) {
        if (!pack || !pack->Pack()) continue;
        for (const TPackEntry& entry : pack->Pack()->Entries())
            if (seen.insert(entry.name).second) names.push_back(entry.name);
    }
    return names;
}

void TGameData::ClosePacks()
{
    for (auto& pack : packs_)
        pack.reset();
    gameFolder_.clear();
    error_.clear();
    last_ = Resolution{};
    cache_.Clear();
    // With the limit at 0, the cache no longer holds entries after packs close.
    cache_.SetLimit(0);
}

bool TGameData::PackExists(int number) const
{
    return number >= 0 && number < PackSlots && packs_[number] != nullptr;
}

bool TGameData::LooseFileExists(const std::string& name)
{
    return !name.empty() && files_.Exists(name) && !files_.IsFolder(name);
}

std::string TGameData::ResolveName(std::string_view name, int packNumber)
{
    if (name.empty()) return {};
    const Resolution previous = last_;
    // The fields are the name as asked, the pack argument, the resolved name (still empty) and
    // pack -1. Early returns leave this record unresolved.
    last_ = Resolution{std::string(name), packNumber, {}, -1};
    const std::string normal = NormaliseName(name);
    if (normal.empty()) return {};
    if (LooseFileExists(normal)) {
        // A loose script resolves to nothing at all, even when a pack holds the same name.
        if (IsScriptName(normal)) {
            NoticeLooseScript(normal);
            return {};
        }
        last_.resolved = normal;
        return normal;
    }
    // Highest slot first, so a later pack overrides an earlier one for the same name. A packNumber
    // other than -1 limits the search to that slot.
    for (int n = PackSlots - 1; n >= 0; --n) {
        if (packNumber != -1 && n != packNumber) continue;
        if (packs_[n] && packs_[n]->Exists(normal)) {
            last_.resolved = normal;
            last_.pack = n;
            return normal;
        }
    }
    if (virtualExists_ && virtualExists_(normal)) {
        last_.resolved = normal;
        return normal;
    }
    // When nothing is found now but the same name and pack argument were asked just before, that
    // earlier answer is reused.
    if (previous.asked == name && previous.packArgument == packNumber) {
        last_.resolved = previous.resolved;
        last_.pack = previous.pack;
    }
    return last_.resolved;
}

void TGameData::NoticeLooseScript(const std::string& name)
{
    // Reported at most once per name, compared in lower case.
    if (!looseScriptNotice_ || !noticedScripts_.insert(LowerText(name)).second) return;
    bool packed = false;
    for (const auto& pack : packs_)
        packed = packed || (pack && pack->Exists(name));
    looseScriptNotice_(name, packed);
}

std::optional<TMemoryStream> TGameData::LoadData(std::string_view name, int packNumber)
{
    TLoaded loaded = Load(name, packNumber);
    if (!loaded.stream) return std::nullopt;
    // A cached stream is shared with the cache, so the caller gets a separate stream over its
    // bytes, and the caller's reads do not move the shared one.
    if (!loaded.cached) return std::move(*loaded.stream);
    return TMemoryStream(loaded.stream->Data(), loaded.stream->Size());
}

std::shared_ptr<const TMemoryStream> TGameData::LoadShared(std::string_view name, int packNumber)
{
    return Load(name, packNumber).stream;
}

TGameData::TLoaded TGameData::Load(std::string_view name, int packNumber)
{
    const std::string resolved = ResolveName(name, packNumber);
    if (resolved.empty()) return {};
    const int pack = last_.pack;
    if (pack >= 0 && packs_[pack]) {
        const bool anyPack = packNumber == -1;
        // The cache is read and filled only for unrestricted loads, so a load tied to one pack
        // slot always reads that pack.
        if (anyPack) {
            if (auto hit = cache_.Get(resolved, false, true)) return {std::move(hit), true};
        }
        return LoadFromPack(resolved, pack, anyPack);
    }
    const auto owned = [](TMemoryStream stream) {
        return TLoaded{std::make_shared<TMemoryStream>(std::move(stream)), false};
    };
    // Once a virtual loader is set, it alone serves names that no pack answered; loose files are
    // not read here.
    if (virtualLoad_) {
        auto stream = virtualLoad_(resolved);
        return stream ? owned(std::move(*stream)) : TLoaded{};
    }
    if (IsScriptName(resolved) || !LooseFileExists(resolved)) return {};
    auto bytes = files_.ReadAll(resolved);
    if (!bytes) return {};
    return owned(TMemoryStream(std::move(*bytes)));
}

TGameData::TLoaded TGameData::LoadFromPack(const std::string& name, int pack, bool cacheIt)
{
    auto stream = packs_[pack]->Load(name);
    if (!stream) return {};
    // The cache keeps the loaded bytes themselves.
    TLoaded loaded{std::make_shared<TMemoryStream>(std::move(*stream)), false};
    loaded.stream->Rewind();
    // Entries over CachedEntryLimit, or that the cache refuses, are returned uncached and owned
    // only by the caller.
    if (cacheIt && loaded.stream->Size() <= CachedEntryLimit && cache_.Add(loaded.stream, name)) {
        cache_.Release(loaded.stream);
        loaded.cached = true;
    }
    return loaded;
}

void TGameData::SetCrcCheck(bool on)
{
    // Stored as well as applied, so packs opened later get the same setting.
    crcCheck_ = on;
    for (auto& pack : packs_) {
        if (pack) pack->SetCrcCheck(on);
    }
}

void TGameData::SetCrcFailure(TFilePack::CrcFailure callback)
{
    crcFailure_ = std::move(callback);
    for (auto& pack : packs_) {
        if (pack) pack->SetCrcFailure(crcFailure_);
    }
}

void TGameData::SetVirtualFileHooks(VirtualExists exists, VirtualLoad load)
{
    virtualExists_ = std::move(exists);
    virtualLoad_ = std::move(load);
}

} // namespace tsukimi

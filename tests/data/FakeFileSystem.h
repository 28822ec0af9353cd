/*
 * Keeps each file as bytes in an ordered map under a folded key, so every lookup, write and delete
 * goes through Key and ignores case and slash direction. Folders are not stored: a name is a
 * folder when some key starts with it plus a backslash, and Exists accepts folders as well as
 * files. Writes replace a whole entry. Append always fails, MakeFolders always succeeds and List
 * always comes back empty. The public reads counter lets a caller see how many whole-file reads
 * were made.
 */
#pragma once
// An in-memory game folder for locator and pack tests: names compare without
// ASCII case and with "/" taken as "\", as the real file system resolves them.
#include "data/MemoryFile.h"
#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

namespace tsukimi::testing {

class FakeFileSystem : public platform::FileSystem
{
public:
    void Put(std::string_view name, std::vector<uint8_t> bytes)
    {
        files_[Key(name)] = std::move(bytes);
    }
    void Put(std::string_view name, std::string_view text)
    {
        Put(name, std::vector<uint8_t>(text.begin(), text.end()));
    }
    void Remove(std::string_view name) { files_.erase(Key(name)); }
    // Only ReadAll raises this; OpenRead leaves it alone, so whole-file reads can be told apart
    // from opened streams.
    int reads = 0;

    std::optional<std::string> Resolve(std::string_view name) override
    {
        // The path is "/game/" plus the folded key, e.g. "Sys/Game.DAT" gives
        // "/game/sys\game.dat".
        if (Exists(name) || IsFolder(name)) return "/game/" + Key(name);
        return std::nullopt;
    }
    bool Exists(std::string_view name) override
    {
        return files_.count(Key(name)) || IsFolder(name);
    }
    bool IsFolder(std::string_view name) override
    {
        std::string prefix = Key(name);
        // The backslash keeps "sys" from matching a file "system.dat". An empty name keeps an
        // empty prefix, which every key starts with, so the root is a folder as soon as any file
        // is stored.
        if (!prefix.empty() && prefix.back() != '\\') prefix += '\\';
        return std::any_of(files_.begin(), files_.end(),
                           [&](const auto& f) { return f.first.rfind(prefix, 0) == 0; });
    }
    std::optional<std::vector<uint8_t>> ReadAll(std::string_view name) override
    {
        ++reads;
        auto it = files_.find(Key(name));
        if (it == files_.end()) return std::nullopt;
        // Building the optional from the map's value copies the bytes, so a caller can change its
        // copy without touching the stored file.
        return it->second;
    }
    std::unique_ptr<platform::RandomAccessFile> OpenRead(std::string_view name) override
    {
        auto it = files_.find(Key(name));
        if (it == files_.end()) return nullptr;
        return std::make_unique<TMemoryFile>(it->second);
    }
    bool MakeFolders(std::string_view) override { return true; }
    bool Delete(std::string_view name) override { return files_.erase(Key(name)) > 0; }
    bool Append(std::string_view, std::span<const uint8_t>) override { return false; }
    bool Replace(std::string_view name, std::span<const uint8_t> bytes) override
    {
        Put(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return true;
    }
    bool Replace(const ReplaceItem& first, const ReplaceItem& second) override
    {
        // The first item is applied before the second. An item without bytes removes its name, so
        // one call can write one name and drop another.
        for (const ReplaceItem* item : {&first, &second}) {
            if (item->bytes)
                Put(item->name, std::vector<uint8_t>(item->bytes->begin(), item->bytes->end()));
            else
                Remove(item->name);
        }
        return true;
    }
    std::vector<std::string> List(std::string_view) override { return {}; }
    std::string RootPath() const override { return "/game"; }

private:
    // The cast to unsigned char keeps std::tolower defined for bytes above 0x7F.
    static std::string Key(std::string_view name)
    {
        std::string key(name);
        for (char& c : key) {
            if (c == '/') c = '\\';
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return key;
    }
    // The map is ordered, but IsFolder still scans every key.
    std::map<std::string, std::vector<uint8_t>> files_;
};

} // namespace tsukimi::testing

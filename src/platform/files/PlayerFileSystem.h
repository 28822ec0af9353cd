#pragma once
// The game folder with the player's files possibly elsewhere: until
// RedirectWrites is called everything goes to the game folder; after it,
// writes go to the player's folder and reads look there first, so a game
// installed where it cannot write keeps its saves and settings beside the
// player's other data while its packs are read where they are.
#include "platform/files/FileSystem.h"

namespace tsukimi::platform {

class PlayerFileSystem final : public FileSystem
{
public:
    explicit PlayerFileSystem(std::unique_ptr<FileSystem> game);

    std::optional<std::string> Resolve(std::string_view name) override;
    bool Exists(std::string_view name) override;
    bool IsFolder(std::string_view name) override;
    std::optional<std::vector<uint8_t>> ReadAll(std::string_view name) override;
    std::unique_ptr<RandomAccessFile> OpenRead(std::string_view name) override;
    bool MakeFolders(std::string_view name) override { return Writes().MakeFolders(name); }
    bool Delete(std::string_view name) override { return Writes().Delete(name); }
    bool Append(std::string_view name, std::span<const uint8_t> bytes) override;
    bool Replace(std::string_view name, std::span<const uint8_t> bytes) override;
    bool Replace(const ReplaceItem& first, const ReplaceItem& second) override;
    // Both folders' entries, the player's first, each name once.
    std::vector<std::string> List(std::string_view folder) override;
    std::string RootPath() const override { return game_->RootPath(); }
    bool RootWritable() override { return game_->RootWritable(); }
    bool RedirectWrites(const std::string& folder) override;
    // Where Replace makes its temporary files.
    int RemoveStaleTemporaries(std::string_view folder) override
    {
        return Writes().RemoveStaleTemporaries(folder);
    }

private:
    FileSystem& Writes() { return player_ ? *player_ : *game_; }
    // Where a name is read from: the player's folder when it has it.
    FileSystem& Reads(std::string_view name);
    // Before a file is added to the player's folder, its folder is made there
    // when the game folder has it.
    void PrepareFolder(std::string_view name);

    std::unique_ptr<FileSystem> game_;
    std::unique_ptr<FileSystem> player_;
};

} // namespace tsukimi::platform

/*
 * Layers an optional player folder over the game folder behind the FileSystem interface. Until
 * RedirectWrites succeeds, player_ is null and every call goes to the game folder. After it, a
 * name is read from the player folder when that folder has it and from the game folder otherwise,
 * while writes, deletes, folder making and temporary clean-up go to the player folder. Before a
 * write, PrepareFolder makes the parent folder in the player folder when only the game folder has
 * it. List merges both folders' entries and compares names in folded form.
 */
#include "platform/files/PlayerFileSystem.h"

#include "platform/files/NameFold.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tsukimi::platform {

PlayerFileSystem::PlayerFileSystem(std::unique_ptr<FileSystem> game) : game_(std::move(game)) {}

// Fails when the folder cannot be made or is not a folder afterwards, and then leaves any earlier
// redirection as it was; a second successful call replaces the player folder.
bool PlayerFileSystem::RedirectWrites(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder, error)) return false;
    player_ = CreateNativeFileSystem(folder);
    return true;
}

FileSystem& PlayerFileSystem::Reads(std::string_view name)
{
    // A copy in the player folder shadows the game's file of the same name; a name the player
    // folder lacks falls through to the game folder.
    return player_ && player_->Exists(name) ? *player_ : *game_;
}

std::optional<std::string> PlayerFileSystem::Resolve(std::string_view name)
{
    return Reads(name).Resolve(name);
}

bool PlayerFileSystem::Exists(std::string_view name)
{
    return (player_ && player_->Exists(name)) || game_->Exists(name);
}

bool PlayerFileSystem::IsFolder(std::string_view name)
{
    return (player_ && player_->IsFolder(name)) || game_->IsFolder(name);
}

std::optional<std::vector<uint8_t>> PlayerFileSystem::ReadAll(std::string_view name)
{
    return Reads(name).ReadAll(name);
}

std::unique_ptr<RandomAccessFile> PlayerFileSystem::OpenRead(std::string_view name)
{
    return Reads(name).OpenRead(name);
}

void PlayerFileSystem::PrepareFolder(std::string_view name)
{
    if (!player_) return;
    // The parent is all parts but the last, joined with backslashes: parts {"save", "data",
    // "a.sav"} give "save\data", and a one-part name gives an empty folder, so nothing is made.
    const std::vector<std::string> parts = SplitEngineName(name);
    std::string folder;
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        folder += (i ? "\\" : "") + parts[i];
    // A folder is made only when the game folder has it and the player folder lacks it; any other
    // parent is left to the write itself.
    if (!folder.empty() && !player_->IsFolder(folder) && game_->IsFolder(folder))
        player_->MakeFolders(folder);
}

bool PlayerFileSystem::Append(std::string_view name, std::span<const uint8_t> bytes)
{
    PrepareFolder(name);
    return Writes().Append(name, bytes);
}

bool PlayerFileSystem::Replace(std::string_view name, std::span<const uint8_t> bytes)
{
    PrepareFolder(name);
    return Writes().Replace(name, bytes);
}

bool PlayerFileSystem::Replace(const ReplaceItem& first, const ReplaceItem& second)
{
    // Both parents are prepared before the paired replace, so each target's folder exists in the
    // player folder first.
    PrepareFolder(first.name);
    PrepareFolder(second.name);
    return Writes().Replace(first, second);
}

std::vector<std::string> PlayerFileSystem::List(std::string_view folder)
{
    // The player's names come first, and a game name is added only when no listed name folds to
    // the same form, so the player's spelling wins. Each check scans the whole list, so the merge
    // is quadratic in its size.
    std::vector<std::string> names = player_ ? player_->List(folder) : std::vector<std::string>{};
    for (std::string& name : game_->List(folder)) {
        const bool seen = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
            return FoldName(n) == FoldName(name);
        });
        if (!seen) names.push_back(std::move(name));
    }
    return names;
}

} // namespace tsukimi::platform

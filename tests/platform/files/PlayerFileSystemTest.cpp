/*
 * Tests the player file system, which wraps a native file system rooted at the game folder. Before
 * RedirectWrites, every write lands in the game folder. After it, writes go to the player folder,
 * reads look there first and fall back to the game folder, and listings merge both. The game
 * folder's files are never changed after the redirect, and RootPath keeps naming the game folder.
 */
#include "platform/files/PlayerFileSystem.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tsukimi::platform {
namespace {

std::span<const uint8_t> Bytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Text(const std::optional<std::vector<uint8_t>>& bytes)
{
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
}

TEST(PlayerFileSystem, WritesGoToThePlayersFolderAndReadsFindThemFirst)
{
    testing::TempDir game, player;
    game.Write("GameData/data0.pack", "pack");
    game.Write("GameData/System/config.txt", "shipped");
    game.Write("SaveData/old.svd", "old save");
    PlayerFileSystem files(CreateNativeFileSystem(game.Str()));

    // Before the redirect the game folder takes everything.
    ASSERT_TRUE(files.Replace("readme.txt", Bytes("here")));
    EXPECT_EQ(game.Read("readme.txt"), "here");

    // This folder does not exist yet; RedirectWrites has to create it.
    const std::string folder = (player.Path() / "tsukimi" / "Moon-00000000").string();
    ASSERT_TRUE(files.RedirectWrites(folder));
    EXPECT_EQ(Text(files.ReadAll("GameData\\System\\config.txt")), "shipped") << "read where it is";
    // The missing GameData\System chain is created in the player folder, not the game folder.
    ASSERT_TRUE(files.Replace("GameData\\System\\config.txt", Bytes("mine"))) << "its folder is made";
    EXPECT_EQ(Text(files.ReadAll("gamedata\\system\\CONFIG.TXT")), "mine");
    EXPECT_EQ(game.Read("GameData/System/config.txt"), "shipped") << "the game folder is left alone";

    ASSERT_TRUE(files.MakeFolders("SaveData"));
    ASSERT_TRUE(files.Replace("SaveData\\SystemData.dat", Bytes("sys")));
    ASSERT_TRUE(files.Append("ERRORLOG.txt", Bytes("line")));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "SaveData" / "SystemData.dat"));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(folder) / "ERRORLOG.txt"));
    auto saves = files.List("SaveData");
    // Sorted first, since the merge order of the two folders is not part of what is checked.
    std::sort(saves.begin(), saves.end());
    EXPECT_EQ(saves, (std::vector<std::string>{"SystemData.dat", "old.svd"}));
    EXPECT_EQ(Text(files.ReadAll("SaveData\\old.svd")), "old save");
    ASSERT_TRUE(files.OpenRead("GameData\\data0.pack"));
    EXPECT_EQ(files.RootPath(), game.Str());

    // A path that passes through an existing file cannot be created, so the redirect fails.
    EXPECT_FALSE(PlayerFileSystem(CreateNativeFileSystem(game.Str())).RedirectWrites(game.Str() + "/readme.txt/x"))
        << "a folder that cannot be made";
}

} // namespace
} // namespace tsukimi::platform

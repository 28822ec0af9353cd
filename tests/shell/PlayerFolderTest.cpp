/*
 * Checks how the player's data folder is named and placed. PlayerFolderName turns the game title
 * into a safe name and appends a dash and eight hex digits derived from the game path.
 * PlayerDataFolder puts that name under XDG_DATA_HOME or the home folder.
 */
#include "shell/PlayerFolder.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

TEST(PlayerFolder, TitleMadeSafeWithAHashOfTheGamePath)
{
    const std::string name = PlayerFolderName("Moon", "/usr/share/games/moon");
    // Four title bytes, the dash and eight hex digits make 13.
    ASSERT_EQ(name.size(), 4u + 1 + 8);
    EXPECT_EQ(name.substr(0, 5), "Moon-");
    EXPECT_EQ(name.find_first_not_of("0123456789abcdef", 5), std::string::npos) << name;
    EXPECT_EQ(PlayerFolderName("Moon", "/usr/share/games/moon"), name) << "the same game, the same folder";
    EXPECT_NE(PlayerFolderName("Moon", "/media/cdrom/moon"), name) << "another copy, another folder";

    struct Case
    {
        std::string title, prefix;
    } cases[] = {
        {"a/b\\c:d*e?f", "a_b_c_d_e_f-"},
        {"../..", "_-"},
        {"  .hidden. ", "hidden-"},
        {"", "game-"},
        {"tab\there", "tab_here-"},
        {"\x8c\x8e\x8c\xa9", "\xe6\x9c\x88\xe8\xa6\x8b-"}, // the Shift-JIS title in UTF-8
        {std::string(80, 'x'), std::string(64, 'x') + "-"},
    };
    // Separators and reserved characters become '_', and spaces and dots are trimmed from the
    // ends. An empty title becomes "game", and titles are cut to 64 bytes.
    for (const auto& c : cases)
        EXPECT_EQ(PlayerFolderName(c.title, "/g").substr(0, c.prefix.size()), c.prefix) << c.title;
    // A long title is cut between characters, never inside one.
    std::string moons;
    for (int i = 0; i < 30; ++i)
        moons += "\x8c\x8e";
    // Thirty two-byte characters come out as 90 bytes. 21 characters of three bytes make 63, and a
    // 22nd would pass 64, so the dash sits at index 63.
    EXPECT_EQ(PlayerFolderName(moons, "/g").find('-'), 63u) << "21 characters of three bytes";
}

TEST(PlayerFolder, UnderXdgDataHomeOrTheHomeFolder)
{
    const std::string name = PlayerFolderName("Moon", "/g");
    EXPECT_EQ(PlayerDataFolder("Moon", "/g", "/data", "/home/p"), "/data/tsukimi/" + name);
    EXPECT_EQ(PlayerDataFolder("Moon", "/g", "", "/home/p"), "/home/p/.local/share/tsukimi/" + name);
    EXPECT_EQ(PlayerDataFolder("Moon", "/g", "relative", "/home/p"), "/home/p/.local/share/tsukimi/" + name)
        << "a relative XDG_DATA_HOME is ignored";
    // With neither folder known, the result is empty.
    EXPECT_EQ(PlayerDataFolder("Moon", "/g", "", ""), "");
}

} // namespace
} // namespace tsukimi

// A game installed where the player cannot write runs, and its player's
// files go to $XDG_DATA_HOME/tsukimi/GAME.
#include "support/EngineProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tsukimi::testing::BuiltProgram;
using tsukimi::testing::TempDir;

TEST(ReadOnlyGame, RunsAndSavesToThePlayersDataFolder)
{
    // Root writes anywhere: the engine then runs as "nobody".
    const bool root = geteuid() == 0;
    // A root engine could write into the read-only folders, so as root the engine is started as
    // uid and gid 65534 through setpriv; without that tool the test skips instead of checking
    // nothing.
    if (root && !fs::exists("/usr/bin/setpriv"))
        GTEST_SKIP() << "running as root without setpriv: no folder can be read-only to the engine";
    TempDir game, data, scratch;
    // The title contains a slash, and the folder-name check below expects it back as an
    // underscore, giving "Moon_Game-".
    game.Write("src/System/etc/Game.dat", "GameTitle=Moon/Game\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    game.Write("src/StartUp.s", "@@reset\r\n@@top\r\n\\svar,int,Seen\r\n\\cal,Seen=1\r\n\\clk\r\n");
    fs::create_directories(game.Path() / "GameData");
    const std::string pack = BuiltProgram("tsukimi-pack") + " create '" + (game.Path() / "GameData/data0.pack").string() +
                             "' '" + (game.Path() / "src").string() + "'";
    ASSERT_EQ(std::system(pack.c_str()), 0) << pack;
    // Once packed, the sources are removed, so the game folder holds only GameData/data0.pack, the
    // state the read-only run sees.
    fs::remove_all(game.Path() / "src");
    // The game folder and GameData become r-x for owner, group and others, so no account can
    // create files there, including the unprivileged one used under root.
    for (const auto& p : {game.Path(), game.Path() / "GameData"})
        fs::permissions(p, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The data folder must stay writable to every user, because under root the engine writes its
    // saves and settings there as another account.
    fs::permissions(data.Path(), fs::perms::all);
    fs::permissions(scratch.Path(), fs::perms::all);

    const std::string err = (scratch.Path() / "err.txt").string();
    // setpriv switches the real and effective ids and clears supplementary groups before env sets
    // XDG_DATA_HOME; the stderr redirection belongs to the outer shell, not the engine.
    const std::string command = std::string(root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
                                "env XDG_DATA_HOME='" + data.Str() + "' '" + BuiltProgram("tsukimi") +
                                "' --headless --frames 5 '" + game.Str() + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    const std::string errors = scratch.Read("err.txt");
    EXPECT_EQ(status, 0) << errors;

    const fs::path base = data.Path() / "tsukimi";
    ASSERT_TRUE(fs::is_directory(base)) << errors;
    // Exactly one folder may appear under tsukimi/; only its prefix is checked, so whatever
    // follows the dash is left free.
    std::vector<fs::path> folders(fs::directory_iterator(base), fs::directory_iterator{});
    ASSERT_EQ(folders.size(), 1u);
    const std::string name = folders[0].filename().string();
    EXPECT_EQ(name.rfind("Moon_Game-", 0), 0u) << name;
    EXPECT_TRUE(fs::exists(folders[0] / "GameData/System/config.txt")) << errors;
    EXPECT_TRUE(fs::exists(folders[0] / "SaveData/SystemData.dat")) << errors;
    EXPECT_FALSE(fs::exists(game.Path() / "SaveData")) << "nothing was written into the game folder";
    // The notice must name the very folder that was created, as a full path, so the player is told
    // where the files went.
    EXPECT_NE(errors.find("cannot be written; saves and settings go to " + folders[0].string()), std::string::npos)
        << errors;

    // The writable game folder behaves as before: no notice, files in place.
    for (const auto& p : {game.Path(), game.Path() / "GameData"})
        fs::permissions(p, fs::perms::all);
    // Same command without setpriv and with the game folder writable again: the save file lands in
    // the game's own SaveData and stderr has no "cannot be written" notice.
    const std::string again = "env XDG_DATA_HOME='" + data.Str() + "' '" + BuiltProgram("tsukimi") +
                              "' --headless --frames 5 '" + game.Str() + "' 2>'" + err + "'";
    EXPECT_EQ(std::system(again.c_str()), 0);
    EXPECT_TRUE(fs::exists(game.Path() / "SaveData/SystemData.dat"));
    EXPECT_EQ(scratch.Read("err.txt").find("cannot be written"), std::string::npos);
}

} // namespace

// Termination signals end a windowed engine in order on a real X server: at
// any frame, and while the quit confirmation is open.
#include "support/EngineProcess.h"
#include "support/TempDir.h"
#include "support/XDisplay.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace std::chrono_literals;
using tsukimi::testing::BuiltProgram;
using tsukimi::testing::SpawnEngine;
using tsukimi::testing::TempDir;
using tsukimi::testing::XDisplay;
using tsukimi::testing::XvfbServer;

void MakeGame(const TempDir& dir)
{
    dir.Write("src/System/etc/Game.dat",
              "GameTitle=SigGame\r\nFormCaption=SigMain\r\nScreenWidth=64\r\nScreenHeight=48\r\n");
    dir.Write("src/System/etc/Message.txt",
              "APPCLOSE_Text=Quit?\r\nAPPCLOSE_Exit=Quit\r\nAPPCLOSE_Reset=Title\r\nAPPCLOSE_Cancel=Cancel\r\nOK=OK\r\n");
    dir.Write("src/StartUp.s", "@@reset\r\n@@top\r\n\\svar,int,Seen\r\n\\cal,Seen=1\r\n@@loop\r\n\\clk\r\n\\jmp,@@loop\r\n");
    std::filesystem::create_directories(dir.Path() / "GameData");
    const std::string command = BuiltProgram("tsukimi-pack") + " create '" + (dir.Path() / "GameData/data0.pack").string() +
                                "' '" + (dir.Path() / "src").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Sends `signal` and waits for the exit: the status (-1 when killed), and
// how long it took.
std::pair<int, std::chrono::milliseconds> SignalAndWait(pid_t pid, int signal)
{
    const auto start = std::chrono::steady_clock::now();
    kill(pid, signal);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > 10s) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, took};
}

bool WaitForWindow(const std::string& title)
{
    XDisplay x;
    for (int i = 0; i < 200 && x.Open(); ++i) {
        if (x.WindowsTitled(title) > 0)
            return true;
        std::this_thread::sleep_for(50ms);
    }
    return false;
}

TEST(SignalShutdown, EndsInOrderAtAFrameAndWithTheQuitConfirmationOpen)
{
    XvfbServer server("640x480x24");
    if (!server.Running())
        GTEST_SKIP() << "Xvfb is not installed: signals to a windowed engine are not tried";
    struct Case
    {
        const char* name;
        int signal;
        const char* input; // scripted input; the close opens the confirmation
        bool dialog;
    } cases[] = {
        {"SIGTERM at a frame", SIGTERM, "", false},
        {"SIGINT at a frame", SIGINT, "", false},
        {"SIGHUP at a frame", SIGHUP, "", false},
        {"SIGTERM in the quit confirmation", SIGTERM, "60 close\n", true},
    };
    for (const auto& c : cases) {
        TempDir game, scratch;
        MakeGame(game);
        game.Write("input.txt", c.input);
        const pid_t pid = SpawnEngine({"--input", (game.Path() / "input.txt").string(), game.Str()},
                                      (scratch.Path() / "err.txt").string(),
                                      // The X and GL libraries keep what they allocate to the
                                      // end: no leak report of theirs in a sanitized build.
                                      {"SDL_VIDEODRIVER=x11", "ASAN_OPTIONS=detect_leaks=0"});
        ASSERT_GT(pid, 0);
        // The main window's caption turns to "SigMain" after a second of
        // frames; the confirmation, opened at frame 60, carries the game's
        // title.
        EXPECT_TRUE(WaitForWindow("SigMain")) << c.name << ": " << scratch.Read("err.txt");
        if (c.dialog)
            EXPECT_TRUE(WaitForWindow("SigGame")) << c.name << ": " << scratch.Read("err.txt");
        const auto [status, took] = SignalAndWait(pid, c.signal);
        EXPECT_EQ(status, 0) << c.name << ": " << scratch.Read("err.txt");
        EXPECT_LT(took, 2000ms) << c.name;
        EXPECT_TRUE(std::filesystem::exists(game.Path() / "GameData/System/config.txt")) << c.name;
        EXPECT_TRUE(std::filesystem::exists(game.Path() / "SaveData/SystemData.dat")) << c.name;
    }
}

} // namespace

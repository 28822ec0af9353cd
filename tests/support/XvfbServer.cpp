#include "support/XvfbServer.h"

#include "support/XDisplay.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tsukimi::testing {

namespace {

pid_t Spawn(const char* exe, std::vector<std::string> args)
{
    std::vector<char*> argv = {const_cast<char*>(exe)};
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 1, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe, &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// The window manager has taken the screen once it names itself on the root.
bool WaitForWindowManager(pid_t pid)
{
    for (int i = 0; i < 300; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return false;
        if (XDisplay().HasWindowManager())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

} // namespace

XvfbServer::XvfbServer(const std::string& screen, bool windowManager)
{
    const char* exe = "/usr/bin/Xvfb";
    if (!std::filesystem::exists(exe))
        return;
    // A display number of our own, away from the usual ones.
    for (int attempt = 0; attempt < 20 && pid_ <= 0; ++attempt) {
        const int display = 200 + (static_cast<int>(getpid()) * 7 + attempt * 13) % 700;
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
        if (std::filesystem::exists(socket) || std::filesystem::exists("/tmp/.X" + std::to_string(display) + "-lock"))
            continue;
        const std::string name = ":" + std::to_string(display);
        const pid_t pid = Spawn(exe, {name, "-screen", "0", screen, "-nolisten", "tcp"});
        if (pid <= 0)
            return;
        for (int i = 0; i < 100 && !std::filesystem::exists(socket); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!std::filesystem::exists(socket)) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
            continue;
        }
        pid_ = pid;
        setenv("DISPLAY", name.c_str(), 1);
    }
    const char* openbox = "/usr/bin/openbox";
    if (pid_ > 0 && windowManager && std::filesystem::exists(openbox)) {
        wmPid_ = Spawn(openbox, {"--sm-disable"});
        if (wmPid_ > 0 && !WaitForWindowManager(wmPid_)) {
            Stop(wmPid_);
            wmPid_ = -1;
        }
    }
}

XvfbServer::~XvfbServer()
{
    Stop(wmPid_);
    Stop(pid_);
}

} // namespace tsukimi::testing

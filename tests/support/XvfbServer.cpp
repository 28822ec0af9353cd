/*
 * Starts a private Xvfb server, and optionally openbox on it, then stops both when the object
 * dies. The constructor reads the display number from Xvfb through a pipe, points DISPLAY at it,
 * and waits for the window manager to announce itself. A pid of -1 marks a process that is not
 * running.
 */
#include "support/XvfbServer.h"

#include "support/XDisplay.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace tsukimi::testing {

namespace {

// `args` is taken by value so its strings can supply the mutable char* that posix_spawn wants;
// stdout and stderr go to /dev/null. Returns -1 on failure.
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
    // Terminates the child and then reaps it, so no zombie is left.
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// The window manager has taken the screen once it names itself on the root.
bool WaitForWindowManager(pid_t pid)
{
    // Up to 300 checks 50 ms apart, about 15 seconds, each on a fresh connection; a window manager
    // that exits ends the wait at once.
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
    // Xvfb picks a free display number itself and writes it to a pipe:
    // choosing one here would race with other test processes starting
    // their own servers at the same moment.
    int fds[2];
    if (pipe(fds) != 0)
        return;
    const pid_t pid = Spawn(exe, {"-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"});
    // Closing the parent's write end lets read see end of file if Xvfb exits without writing.
    close(fds[1]);
    std::string number;
    if (pid > 0) {
        pollfd wait = {fds[0], POLLIN, 0};
        char c = 0;
        // Waits at most 10 seconds for each byte, stopping at the newline.
        while (poll(&wait, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
    }
    close(fds[0]);
    if (pid <= 0)
        return;
    // Anything but a non-empty run of digits leaves the server unusable, so it is stopped.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    pid_ = pid;
    // Changes DISPLAY for the whole process, so later connections, XDisplay included, reach this
    // server.
    setenv("DISPLAY", (":" + number).c_str(), 1);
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
    // The window manager goes first, before the server it is a client of.
    Stop(wmPid_);
    Stop(pid_);
}

} // namespace tsukimi::testing

/*
 * Opens a path for the player. A regular executable file is started directly with posix_spawnp,
 * with the split parameters as its arguments; anything else goes to xdg-open without them. Each
 * child is waited for on a detached thread so it is reaped when it ends, while the call itself
 * returns at once.
 */
#include "platform/process/Shell.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

extern char** environ;

namespace tsukimi::platform {

namespace {

bool IsProgram(const std::string& path)
{
    struct stat info
    {};
    // stat follows symbolic links, and access checks execute permission for this process's real
    // user.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

// Starts the program and reaps it on a detached thread when it ends.
void Spawn(const std::vector<std::string>& arguments)
{
    // The argv entries point into `arguments`' strings, which outlive the spawn call.
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp searches PATH when argv[0] has no slash, which is how "xdg-open" is found.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        std::fprintf(stderr, "tsukimi: could not start %s\n", argv[0]);
        return;
    }
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
}

class DesktopShell final : public Shell
{
public:
    void Open(const std::string& path, std::string_view parameters) override
    {
        if (IsProgram(path)) {
            std::vector<std::string> arguments{path};
            for (std::string& argument : SplitParameters(parameters))
                arguments.push_back(std::move(argument));
            Spawn(arguments);
            return;
        }
        // Parameters are only reported, never passed, when the path is not a program.
        if (!SplitParameters(parameters).empty())
            std::fprintf(stderr, "tsukimi: %s opens without its parameters\n", path.c_str());
        Spawn({"xdg-open", path});
    }
};

} // namespace

std::vector<std::string> SplitParameters(std::string_view parameters)
{
    std::vector<std::string> arguments;
    size_t at = 0;
    while (at < parameters.size()) {
        // Only spaces separate arguments; tabs stay inside them. For example, "  -a  b " gives
        // "-a" and "b".
        const size_t start = parameters.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(parameters.find(' ', start), parameters.size());
        arguments.emplace_back(parameters.substr(start, end - start));
        at = end;
    }
    return arguments;
}

std::unique_ptr<Shell> CreateDesktopShell()
{
    return std::make_unique<DesktopShell>();
}

} // namespace tsukimi::platform

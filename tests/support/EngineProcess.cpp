/*
 * Starts the built engine as a child process with posix_spawn and collects its exit status. The
 * child's environment starts from this process's environ, drops every variable that a change
 * names, and then appends the changes that carry a value. The string vectors become
 * null-terminated pointer arrays, which must stay alive until the spawn returns.
 */
#include "support/EngineProcess.h"

#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>

extern char** environ;

namespace tsukimi::testing {

namespace {

std::string_view VariableName(std::string_view entry)
{
    // With no '=', find gives npos and the whole entry is the name, so a bare NAME change matches
    // NAME=value.
    return entry.substr(0, entry.find('='));
}

std::vector<std::string> ChildEnvironment(const std::vector<std::string>& changes)
{
    std::vector<std::string> out;
    for (char** e = environ; *e; ++e) {
        const std::string_view entry(*e);
        bool changed = false;
        for (const std::string& change : changes)
            changed = changed || VariableName(change) == VariableName(entry);
        if (!changed) out.emplace_back(entry);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) out.push_back(change);
    return out;
}

std::vector<char*> Pointers(std::vector<std::string>& texts)
{
    // These pointers into texts stay valid only while texts is neither destroyed nor resized.
    std::vector<char*> out;
    for (std::string& text : texts)
        out.push_back(text.data());
    // Arrays in the exec style end with a null pointer.
    out.push_back(nullptr);
    return out;
}

} // namespace

std::string BuiltProgram(const std::string& name)
{
    const char* bin = std::getenv("TSUKIMI_BIN");
    // An empty TSUKIMI_BIN counts as unset.
    return std::string(bin && *bin ? bin : "build/bin") + "/" + name;
}

pid_t SpawnEngine(const std::vector<std::string>& args, const std::string& errFile,
                  const std::vector<std::string>& environment)
{
    std::vector<std::string> argTexts = {BuiltProgram("tsukimi")};
    argTexts.insert(argTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = ChildEnvironment(environment);
    std::vector<char*> argv = Pointers(argTexts);
    std::vector<char*> envp = Pointers(envTexts);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard error goes to errFile, which is created or truncated; standard output goes to
    // /dev/null.
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn takes argv[0] as a path and does not search PATH. On failure pid is set to -1
    // explicitly, because its value is not specified after an error.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int WaitForExit(pid_t pid)
{
    // Refusing 0 and -1 matters, because waitpid given either would wait for any child instead of
    // this one.
    if (pid <= 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    // A child killed by a signal gives -1, the same as a failed wait.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace tsukimi::testing

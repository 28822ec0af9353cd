#pragma once
// What every authoring tool shares: the manners of its command line
// (--help prints the usage and exits 0, --version the engine's version, an
// unknown option or command is one line naming it with the usage hint and
// exit 2, before anything is done), one failure type whose message names the
// file and the problem ("TOOL: FILE: PROBLEM"), whole-file reads and writes,
// and the exit statuses (0 done, 1 failed, 2 bad usage).
#include "shell/Version.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace tsukimi::tools {

// A failure: "FILE: PROBLEM".
struct ToolError
{
    std::string message;
};

// Bad usage found by a command (a missing argument, a bad option value).
struct UsageError
{
    std::string message;
};

inline constexpr int ExitFailure = 1;
inline constexpr int ExitUsage = 2;

// Refuses a missing file and one above `maxSize` bytes.
inline std::vector<uint8_t> ReadToolFile(const std::filesystem::path& path,
                                         uintmax_t maxSize = uintmax_t{1} << 32)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) throw ToolError{path.string() + ": no such file"};
    if (std::filesystem::file_size(path, ec) > maxSize) throw ToolError{path.string() + ": too large"};
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ToolError{path.string() + ": cannot be read"};
    return bytes;
}

inline void WriteToolFile(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw ToolError{path.string() + ": cannot be written"};
}

using ToolCommand = std::function<int(const std::vector<std::string>& args)>;

struct ToolCommandSpec
{
    std::string name; // empty: the tool has no command word
    ToolCommand run;
    // The options the command takes ("--format"); each may be written
    // "--format VALUE" or "--format=VALUE".
    std::vector<std::string> options = {};
};

namespace detail {

inline int Usage(const char* tool, const std::string& problem)
{
    std::cerr << tool << ": " << problem << " (run " << tool << " --help for usage)\n";
    return ExitUsage;
}

// An argument that is an option ("-x", "--x"); "-" alone is a name.
inline bool IsOption(const std::string& arg)
{
    return arg.size() > 1 && arg[0] == '-';
}

inline int Run(const char* tool, const ToolCommandSpec& command, const std::vector<std::string>& args)
{
    for (const std::string& arg : args) {
        if (!IsOption(arg)) continue;
        const std::string name = arg.substr(0, arg.find('='));
        bool known = false;
        for (const std::string& option : command.options) known = known || option == name;
        if (!known) return Usage(tool, "unknown option " + arg);
    }
    try {
        return command.run(args);
    } catch (const UsageError& e) {
        return Usage(tool, e.message);
    } catch (const ToolError& e) {
        std::cerr << tool << ": " << e.message << '\n';
    } catch (const std::exception& e) {
        std::cerr << tool << ": " << e.what() << '\n';
    }
    return ExitFailure;
}

} // namespace detail

// The whole of a tool's main(): answers --help and --version anywhere on the
// line, then runs the command named by the first argument (or the one
// command of a tool without command words) after checking its options.
inline int RunTool(const char* tool, const char* usage, int argc, char** argv,
                   const std::vector<ToolCommandSpec>& commands)
{
    const std::vector<std::string> all(argv + 1, argv + argc);
    for (const std::string& arg : all) {
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        }
        if (arg == "--version") {
            std::cout << tool << " " << EngineVersion() << '\n';
            return 0;
        }
    }
    if (commands.size() == 1 && commands[0].name.empty()) return detail::Run(tool, commands[0], all);
    if (all.empty()) {
        std::cerr << usage;
        return ExitUsage;
    }
    const std::vector<std::string> args(all.begin() + 1, all.end());
    for (const ToolCommandSpec& command : commands)
        if (command.name == all[0]) return detail::Run(tool, command, args);
    return detail::Usage(tool, (detail::IsOption(all[0]) ? "unknown option " : "unknown command ") + all[0]);
}

} // namespace tsukimi::tools

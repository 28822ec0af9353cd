// The author's reference documents every command the demo game uses: a
// demo chapter that starts using a new command needs its entry in
// docs/scripting.md.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#ifndef TSUKIMI_TEST_SOURCE_DIR
#define TSUKIMI_TEST_SOURCE_DIR "."
#endif

namespace tsukimi {
namespace {

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(DocCoverage, TheScriptingReferenceNamesEveryCommandTheDemoUses)
{
    const char* source = std::getenv("TSUKIMI_SOURCE");
    const std::filesystem::path root = source && *source ? source : TSUKIMI_TEST_SOURCE_DIR;
    const std::string reference = ReadAll(root / "docs" / "scripting.md");
    ASSERT_FALSE(reference.empty());
    // A command: a backslash and a name; comments and texts in double quotes
    // (file names) are dropped first.
    const std::regex command(R"(\\(\??[A-Za-z][A-Za-z0-9]*))");
    const std::regex quoted(R"("[^"]*")");
    std::set<std::string> used;
    std::error_code ec;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root / "demo" / "data", ec)) {
        if (entry.path().extension() != ".s") continue;
        std::istringstream lines(ReadAll(entry.path()));
        for (std::string line; std::getline(lines, line);) {
            line = std::regex_replace(line.substr(0, line.find("//")), quoted, "\"\"");
            for (std::sregex_iterator it(line.begin(), line.end(), command), end; it != end; ++it)
                used.insert((*it)[1]);
        }
    }
    ASSERT_FALSE(used.empty());
    for (const std::string& name : used)
        EXPECT_NE(reference.find("`\\" + name), std::string::npos) << "\\" << name << " is not in docs/scripting.md";
}

} // namespace
} // namespace tsukimi

// Every program of the build has the same manners: --help prints the usage
// and exits 0, --version prints the engine's version and exits 0, and an
// unknown option is one line naming it with the usage hint, exit 2, and no
// action (nothing appears in the working folder).
#include "shell/Version.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

namespace tsukimi {
namespace {

namespace fs = std::filesystem;

// Every regular file in the tool folder whose name starts with "tsukimi" is checked. They are
// sorted, so failures always come in the same order.
TEST(ToolManners, EveryProgramAnswersHelpVersionAndRefusesAnUnknownOption)
{
    const char* bin = std::getenv("TSUKIMI_BIN");
    const fs::path folder = bin ? bin : "bin";
    std::vector<fs::path> programs;
    std::error_code ec;
    // The error_code form makes a missing folder yield no entries, which leads to a skip instead
    // of a throw.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().filename().string().rfind("tsukimi", 0) == 0)
            programs.push_back(entry.path());
    if (programs.empty()) GTEST_SKIP() << "nothing built in " << folder;
    std::sort(programs.begin(), programs.end());

    const testing::TempDir dir;
    const fs::path scratch = dir.Path();
    for (const fs::path& program : programs) {
        const std::string name = program.filename().string();
        const struct
        {
            const char* argument;
            int status;
            std::string out, errPart;
        } cases[] = {
            {"--help", 0, "usage: " + name, ""},
            {"--version", 0, name + " " + EngineVersion() + "\n", ""},
            {"--no-such-option", 2, "", name + ": unknown option --no-such-option (run " + name + " --help for usage)\n"},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(name + " " + c.argument);
            // Each case starts in an emptied work folder, which must still be empty afterwards.
            fs::remove_all(scratch / "work");
            fs::create_directories(scratch / "work");
            const std::string command = "cd '" + (scratch / "work").string() + "' && '" + program.string() + "' " +
                                        c.argument + " >'" + (scratch / "out").string() + "' 2>'" +
                                        (scratch / "err").string() + "'";
            const int raw = std::system(command.c_str());
            // A program killed by a signal fails here, before its exit code is read.
            ASSERT_TRUE(WIFEXITED(raw));
            EXPECT_EQ(WEXITSTATUS(raw), c.status);
            const std::string out = dir.Read("out"), err = dir.Read("err");
            if (c.status == 0) {
                // Only a prefix is compared: "usage: " with the name for --help, and the whole
                // first line for --version.
                EXPECT_EQ(out.substr(0, c.out.size()), c.out) << out;
                EXPECT_EQ(err, "");
            } else {
                // For the unknown option, standard error must be exactly one line and standard
                // output empty.
                EXPECT_EQ(err, c.errPart);
                EXPECT_EQ(out, "");
            }
            EXPECT_TRUE(fs::is_empty(scratch / "work")) << "the program acted";
        }
    }
}

} // namespace
} // namespace tsukimi

// `make install` (cmake --install underneath) into a scratch prefix: the
// engine and the authoring tools land in bin/ and work from there, each with
// its man page, and the author's documents beside them.
#include "support/EngineProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#if !defined(TSUKIMI_TEST_BINARY_DIR) || !defined(TSUKIMI_CMAKE_COMMAND)
#error "the install test needs the build folder and the cmake program"
#endif

namespace tsukimi {
namespace {

using testing::TempDir;

// Reads the whole file as raw bytes; if the file cannot be opened the stream yields nothing and
// the result is an empty string, so the log readers below still work when a command never wrote
// its log.
std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// On POSIX, std::system returns a raw wait status, and WIFEXITED/WEXITSTATUS turn it into the
// program's own exit code; a program killed by a signal becomes -1, so it can never pass a check
// for 0.
int Shell(const std::string& command)
{
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(Install, PutsWorkingProgramsTheirManPagesAndTheDocumentsIntoThePrefix)
{
    TempDir prefix, work;
    const std::string log = (work.Path() / "log.txt").string();
    // Installs the configured build folder into the empty scratch prefix, sending both output
    // streams to the log so that a failed install prints its reason.
    ASSERT_EQ(Shell(std::string("'") + TSUKIMI_CMAKE_COMMAND + "' --install '" +
                    TSUKIMI_TEST_BINARY_DIR + "' --prefix '" + prefix.Str() + "' >'" + log +
                    "' 2>&1"),
              0)
        << ReadAll(log);

    // Each program must run from the prefix's bin folder, and each must have a man page in
    // share/man/man1 named after it.
    for (const std::string program : {"tsukimi", "tsukimi-pack", "tsukimi-anim", "tsukimi-font",
                                      "tsukimi-rule", "tsukimi-model", "tsukimi-motion"}) {
        SCOPED_TRACE(program);
        const std::filesystem::path installed = prefix.Path() / "bin" / program;
        ASSERT_EQ(Shell("'" + installed.string() + "' --version >'" + log + "' 2>&1"), 0)
            << ReadAll(log);
        // rfind at position 0 tests only for a prefix, and the trailing space matters: output
        // beginning "tsukimi-pack " passes for tsukimi-pack, while the same text would not pass
        // for plain tsukimi.
        EXPECT_EQ(ReadAll(log).rfind(program + " ", 0), 0u) << ReadAll(log);
        // The page's .TH header is looked up with the name upper-cased, e.g. tsukimi-pack becomes
        // TSUKIMI-PACK; the cast to unsigned char keeps toupper defined for every byte value.
        std::string title = program;
        for (char& c : title)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const std::string page =
            ReadAll(prefix.Path() / "share" / "man" / "man1" / (program + ".1"));
        EXPECT_NE(page.find(".TH " + title + " "), std::string::npos)
            << "a man page for " << program;
        // In the C++ source "\\-\\-help" is the roff text \-\-help, which is --help written with
        // escaped hyphens.
        EXPECT_NE(page.find("\\-\\-help"), std::string::npos) << "made from the program's --help";
    }
    for (const char* document : {"README.md", "docs/first-game.md", "docs/scripting.md"})
        EXPECT_TRUE(std::filesystem::exists(prefix.Path() / "share" / "doc" / "tsukimi" / document))
            << document;

    // The guide's first commands, with the installed programs on PATH.
    const std::string path = "PATH='" + (prefix.Path() / "bin").string() + "':/usr/bin:/bin";
    // PATH holds only the prefix's bin plus the system folders, so the bare names resolve to the
    // installed copies; inside sh -c the && chain stops at the first step that fails, and that
    // failure becomes the nonzero status.
    EXPECT_EQ(Shell("cd '" + work.Str() + "' && " + path +
                    " sh -c 'tsukimi-pack init mygame && cd mygame && tsukimi-pack create "
                    "GameData/data0.pack data "
                    "&& tsukimi --headless --strict --frames 5 .' >'" +
                    log + "' 2>&1"),
              0)
        << ReadAll(log);
}

} // namespace
} // namespace tsukimi

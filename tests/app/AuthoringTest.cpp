// What the engine tells an author: script errors with their line on
// standard error, --strict, English lines for boot failures, and the script
// checker's exit statuses.
#include "platform/system/TextCodec.h"
#include "support/EngineProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace tsukimi {
namespace {

using testing::BuiltProgram;
using testing::SpawnEngine;
using testing::TempDir;
using testing::WaitForExit;

// Reads the whole file as bytes; a file that cannot be opened gives an empty string, so a missing
// capture compares as empty output rather than throwing.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What one program run left behind: its exit status and the captured standard output and standard
// error.
struct TRun
{
    // Stays -1 when the program did not exit normally (for example, killed by a signal), so no
    // expected status of 0 to 3 can match it.
    int status = -1;
    std::string out, err;
};

// Runs a built program with its standard output and error captured, in the
// environment given ("NAME=VALUE ...").
TRun RunProgram(const std::string& program, const std::vector<std::string>& args,
                const std::string& environment = "LC_ALL=C")
{
    TempDir scratch;
    // The env prefix sets the variables for this one program only, and single quotes keep paths
    // with spaces whole through the shell.
    std::string command = "env " + environment + " '" + BuiltProgram(program) + "'";
    for (const std::string& arg : args)
        command += " '" + arg + "'";
    command += " >'" + (scratch.Path() / "out").string() + "' 2>'" +
               (scratch.Path() / "err").string() + "'";
    TRun run;
    // std::system returns a wait status rather than the exit code, hence the WIFEXITED/WEXITSTATUS
    // decoding below.
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(scratch.Path() / "out");
    run.err = ReadFile(scratch.Path() / "err");
    return run;
}

// A game folder whose pack is built by tsukimi-pack from UTF-8 sources.
void MakeGame(const TempDir& game, const std::string& startUp, bool withDefinition = true)
{
    // Without the definition, the pack holds only StartUp.s; the boot-failure test relies on this
    // to get "no pack holds System\etc\Game.dat".
    if (withDefinition)
        game.Write("src/System/etc/Game.dat", "GameTitle=Test\nScreenWidth=64\nScreenHeight=48\n");
    game.Write("src/StartUp.s", startUp);
    const TRun packed =
        RunProgram("tsukimi-pack", {"create", (game.Path() / "GameData/data0.pack").string(),
                                    (game.Path() / "src").string()});
    // A failed ASSERT in this void helper only returns from MakeGame; the calling test goes on,
    // and the engine then reports its own boot failure.
    ASSERT_EQ(packed.status, 0) << packed.err;
}

TEST(Authoring, StrictEndsTheRunAtTheFirstScriptErrorAfterANormalShutdown)
{
    const std::string clean = "@@reset\n\\go,@@top\n@@top\n\\clk\n";
    const std::string failing = "@@reset\n\\go,@@top\n@@top\n\\gvar,int,n\n\\cal,n=(\n\\clk\n";
    const struct
    {
        const char* what;
        const std::string& script;
        bool strict;
        // Expected exit status: 3 only when --strict meets a script error; without --strict the
        // same error still exits 0.
        int status;
        bool errorLine;
    } cases[] = {
        {"clean, strict", clean, true, 0, false},
        {"an error, not strict: the run goes on", failing, false, 0, true},
        {"an error, strict", failing, true, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir game;
        MakeGame(game, c.script);
        std::vector<std::string> args = {"--headless", "--frames", "30", game.Str()};
        // --strict goes before --headless so that every other argument stays in the same place for
        // all cases.
        if (c.strict) args.insert(args.begin(), "--strict");
        const TRun run = RunProgram("tsukimi", args);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.find("StartUp.s:5: ") != std::string::npos, c.errorLine) << run.err;
        // Checked in every case, the strict failure included: the settings file must still be
        // written, because the run ends through the normal shutdown.
        EXPECT_TRUE(std::filesystem::exists(game.Path() / "GameData/System/config.txt"))
            << "the settings are written at a normal shutdown";
    }
}

TEST(Authoring, BootFailuresAddOneEnglishLineNamingWhatIsMissingAndWhere)
{
    const struct
    {
        const char* what;
        // Setup 0 writes nothing, so the game folder stays empty.
        int setup; // 0 empty folder, 1 a pack without Game.dat, 2 a damaged pack
        std::string expected;
    } cases[] = {
        {"no pack", 0, "tsukimi: no pack found in GAME/GameData"},
        {"no game definition", 1, "tsukimi: no pack in GAME/GameData holds System\\etc\\Game.dat"},
        {"a damaged pack", 2, "tsukimi: GAME/GameData/data0.pack: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir game;
        if (c.setup == 1) MakeGame(game, "@@top\n", false);
        if (c.setup == 2) game.Write("GameData/data0.pack", "not a pack at all");
        const TRun run = RunProgram("tsukimi", {"--headless", "--frames", "3", game.Str()});
        // Every boot failure exits with status 1, whatever is missing.
        EXPECT_EQ(run.status, 1);
        std::string expected = c.expected;
        // The engine prints the resolved folder, so "GAME" is replaced by the canonical path
        // (symbolic links in the temporary folder resolved) before the search.
        expected.replace(expected.find("GAME"), 4,
                         std::filesystem::canonical(game.Path()).string());
        EXPECT_NE(run.err.find(expected), std::string::npos) << run.err;
    }
}

TEST(Authoring, ALooseScriptFileIsNamedOnceByTheEngineAndTheChecker)
{
    // A loose StartUp.s hides the packed one; a loose more.s, which no pack
    // holds, is called on every frame and never read.
    TempDir hidden, unpacked;
    MakeGame(hidden, "@@reset\n\\go,@@top\n@@top\n\\clk\n");
    hidden.Write("StartUp.s", "@@top\n");
    // The loop calls more.s, waits 10 frames and jumps back, so the engine meets the loose file
    // again and again; the case checks that the notice still appears only once.
    MakeGame(unpacked, "@@reset\n\\go,@@top\n@@top\n\\sub,@@a,\"more.s\"\n\\wait,10\n\\go,@@top\n");
    unpacked.Write("more.s", "@@a\n\\ret\n");
    const auto line = [](const TempDir& game, const std::string& name, const std::string& what) {
        return "tsukimi: " + name + ": the loose file " +
               std::filesystem::canonical(game.Path()).string() + "/" + name + what;
    };
    const struct
    {
        const TempDir& game;
        std::string mode;
        std::string expected;
    } cases[] = {
        {hidden, "--headless",
         line(hidden, "StartUp.s", " hides the script of that name in the packs")},
        {hidden, "--check",
         line(hidden, "StartUp.s", " hides the script of that name in the packs")},
        {unpacked, "--headless", line(unpacked, "more.s", " is not read")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode + " " + c.expected);
        std::vector<std::string> args = {c.mode, c.game.Str()};
        // For --headless the arguments become {--headless, --frames, 30, folder}; --check takes no
        // frame count.
        if (c.mode == "--headless") args.insert(args.begin() + 1, {"--frames", "30"});
        const TRun run = RunProgram("tsukimi", args);
        const size_t first = run.err.find(c.expected);
        EXPECT_NE(first, std::string::npos) << run.err;
        // A second search starting just past the first match must find nothing: each name is
        // reported once.
        EXPECT_EQ(run.err.find(c.expected, first + 1), std::string::npos) << "once per name:\n"
                                                                          << run.err;
    }
}

TEST(Authoring, EngineAndCheckerNameAFileAsTheDataFolderSpellsItAndGlossTheEnginesJapanese)
{
    // The script names "scene/Chapter.s" otherwise than the author wrote it;
    // the pack holds it lower-cased.
    TempDir game;
    // The sources live in a folder named "data"; the engine and the checker use it to spell file
    // names as the author wrote them, until it is renamed below.
    game.Write("data/System/etc/Game.dat", "GameTitle=Test\nScreenWidth=64\nScreenHeight=48\n");
    // The call spells the file "SCENE\chapter.s", in another case than data/scene/Chapter.s.
    game.Write("data/StartUp.s",
               "@@reset\n\\go,@@top\n@@top\n\\sub,@@a,\"SCENE\\chapter.s\"\n\\clk\n");
    game.Write("data/scene/Chapter.s", "@@a\n\\clkk\n\\ret\n");
    const std::string pack = (game.Path() / "GameData/data0.pack").string();
    ASSERT_EQ(RunProgram("tsukimi-pack", {"create", pack, (game.Path() / "data").string()}).status,
              0);
    const std::string place = "scene\\Chapter.s:2: ";
    // The engine's own Japanese message, kept unchanged in every locale; only an English gloss may
    // follow it.
    const std::string error = place + "未定義の命令：\\clkk";
    const std::vector<std::string> play = {"--headless", "--frames", "5", game.Str()};

    // LC_ALL and LC_MESSAGES are emptied so that LANG alone picks the language of the messages.
    const TRun english = RunProgram("tsukimi", play, "LC_ALL= LC_MESSAGES= LANG=en_GB.UTF-8");
    EXPECT_NE(english.err.find(error + " (unknown command)\n"), std::string::npos) << english.err;
    const TRun japanese = RunProgram("tsukimi", play, "LC_ALL= LC_MESSAGES= LANG=ja_JP.UTF-8");
    EXPECT_NE(japanese.err.find(error + "\n"), std::string::npos) << japanese.err;
    // The log and the overlay keep the engine's own text.
    const std::string log = ReadFile(game.Path() / "ERRORLOG.txt");
    // The error log is written in Shift JIS, so the expected text is converted before the search,
    // and the log carries no English gloss.
    EXPECT_NE(log.find(platform::Utf8ToSjis("未定義の命令：\\clkk")), std::string::npos);
    EXPECT_EQ(log.find("unknown command"), std::string::npos);

    const TRun checked = RunProgram("tsukimi", {"--check", game.Str()});
    // The checker writes to standard output with its own English wording and suggests the closest
    // known command.
    EXPECT_EQ(checked.out, place + "unknown command `\\clkk`; did you mean `\\clk`?\n");

    // Without the data folder: as the script names the file, in both.
    std::filesystem::rename(game.Path() / "data", game.Path() / "source");
    EXPECT_NE(RunProgram("tsukimi", play).err.find("SCENE\\chapter.s:2: "), std::string::npos);
    // rfind with position 0 only matches at the start, so this checks that the checker's output
    // begins with the place.
    EXPECT_EQ(RunProgram("tsukimi", {"--check", game.Str()}).out.rfind("SCENE\\chapter.s:2: ", 0),
              0u);
}

TEST(Authoring, CheckExitsZeroWhenCleanOneWithFindingsTwoForBadUsage)
{
    // "empty" gets no pack at all, which the checker treats as bad usage (status 2), the same as a
    // missing folder after --frames.
    TempDir clean, faulty, empty;
    MakeGame(clean, "@@reset\n\\go,@@top\n@@top\n\\clk\n");
    MakeGame(faulty, "@@reset\n\\go,@@top\n@@top\n\\clkk\n");
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string out;
    } cases[] = {
        {{"--check", clean.Str()}, 0, ""},
        {{"--check", faulty.Str()},
         1,
         "StartUp.s:4: unknown command `\\clkk`; did you mean `\\clk`?\n"},
        {{"--check", empty.Str()}, 2, ""},
        {{"--check", "--frames"}, 2, ""},
    };
    for (const auto& c : cases) {
        const TRun run = RunProgram("tsukimi", c.args);
        // The last argument names the case in a failure message.
        EXPECT_EQ(run.status, c.status) << c.args.back() << ": " << run.err;
        EXPECT_EQ(run.out, c.out);
    }
    // Checking a clean game must not create save data in the game folder.
    EXPECT_FALSE(std::filesystem::exists(clean.Path() / "SaveData"))
        << "the checker changes nothing";
}

} // namespace
} // namespace tsukimi

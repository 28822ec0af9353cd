// Runs the engine binary the way players and tools do.
#include "data/HashTable.h"
#include "support/EngineProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using tsukimi::testing::BuiltProgram;
using tsukimi::testing::SpawnEngine;
using tsukimi::testing::TempDir;
using tsukimi::testing::WaitForExit;

// Outcome of one engine run: `status` is whatever WaitForExit gives back and stays -1 until it is
// set, while `err` holds all the run wrote to standard error.
struct Result
{
    int status = -1;
    std::string err;
};

// Spawns the engine with `args`, waits for it to end, and only then reads the captured standard
// error. Each call writes to the same stderr.txt in `scratch`.
Result RunEngine(const std::vector<std::string>& args, const TempDir& scratch)
{
    const std::string errFile = (scratch.Path() / "stderr.txt").string();
    Result r;
    r.status = WaitForExit(SpawnEngine(args, errFile));
    std::ifstream in(errFile);
    // A missing stderr file leaves the stream failed, so `err` comes back empty rather than
    // throwing.
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

// A game folder whose one pack holds a small game definition and `startup`.
void MakeGame(const TempDir& dir, const std::string& startup = "@@reset\r\n@@top\r\n",
              const std::string& moreDefinitions = "")
{
    // `moreDefinitions` is appended right after the last line, so it must be whole lines with CR
    // LF ends, as "ScriptMemoryLimit=…\r\n" below is.
    dir.Write("src/System/etc/Game.dat", "GameTitle=Test\r\nScreenWidth=64\r\nScreenHeight=48\r\n" + moreDefinitions);
    dir.Write("src/StartUp.s", startup);
    std::filesystem::create_directories(dir.Path() / "GameData");
    // Packs the src folder into GameData/data0.pack with the built packing tool. The paths are
    // single-quoted because the command runs through the shell.
    const std::string command = BuiltProgram("tsukimi-pack") + " create '" + (dir.Path() / "GameData/data0.pack").string() + "' '" +
                                (dir.Path() / "src").string() + "'";
    // An ASSERT here returns from MakeGame only, not from the calling test.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(EngineProcess, UsageHelpAndBootFailureStatuses)
{
    TempDir scratch, empty;
    // Expected statuses: 0 for help, 2 for bad arguments (a non-numeric --frames, an --input file
    // that does not exist), and 1 when booting fails.
    EXPECT_EQ(RunEngine({"--help"}, scratch).status, 0);
    EXPECT_EQ(RunEngine({"--frames", "x"}, scratch).status, 2);
    EXPECT_EQ(RunEngine({"--headless", "--input", (scratch.Path() / "none.txt").string(), empty.Str()}, scratch).status,
              2);

    // An empty folder has no packs, so the boot fails and the message must reach standard error.
    const Result noPacks = RunEngine({"--headless", "--frames", "3", empty.Str()}, scratch);
    EXPECT_EQ(noPacks.status, 1);
    EXPECT_NE(noPacks.err.find("起動に必要なパッケージデータがみつかりません。"), std::string::npos) << noPacks.err;
}

TEST(EngineProcess, HeadlessRunWritesAnOpaqueScreenshot)
{
    TempDir scratch, game;
    MakeGame(game);
    const std::string shot = (scratch.Path() / "shot.png").string();
    // Ten headless frames, then the screen is written as PNG to `shot`.
    const Result r = RunEngine({"--headless", "--frames", "10", "--screenshot", shot, game.Str()}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    std::ifstream in(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 8u);
    // A PNG signature is byte 0x89 followed by "PNG", so bytes 1 to 3 are checked.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Byte 25 is the IHDR colour type: 8 signature + 4 length + 4 "IHDR" + 4 width + 4 height + 1
    // bit depth = 25. Type 2 is truecolour with no alpha channel.
    EXPECT_EQ(static_cast<unsigned char>(bytes[25]), 2u); // colour type RGB: opaque
}

// Binary read of a whole file. A missing file gives an empty string, which the tests below treat
// as "not written".
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(EngineProcess, DumpVarsWritesBothStoresAsUtf8Json)
{
    TempDir scratch, game;
    // "月" in code page 932, and a byte pair that is not a character.
    MakeGame(game, "@@reset\r\n@@top\r\n\\svar,int,seen\r\n\\gvar,int,clicks,grid[2,3]\r\n"
                   "\\gvar,str,moon,bad\r\n\\cal,moon=\"\x8c\x8e\",bad=\"\x85\x40\"\r\n"
                   "\\cal,grid[1,2]=5,seen=-1\r\n\\scp,skey\r\n\\a,65537,\"click\"\r\n\\a,13,\"keyclick\"\r\n"
                   "@@loop\r\n\\clk\r\n\\cal,clicks=clicks+1\r\n\\jmp,@@loop\r\n");
    // The input's first 150 ms report nothing.
    game.Write("input.txt", "13 click 5 5\n19 key Return\n25 click 1 1\n");
    const std::string dump = (scratch.Path() / "vars.json").string();
    // Input events at frames 13, 19 and 25 (two clicks and the Return key) wake the script's \clk
    // loop three times, so `clicks` must end at 3 within 34 frames.
    const Result r = RunEngine({"--headless", "--frames", "34", "--input", (game.Path() / "input.txt").string(),
                                "--dump-vars", dump, game.Str()},
                               scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string json = ReadFile(dump);
    // rfind(…, 0) == 0 is a starts-with test: the system store must be the JSON's first key.
    EXPECT_EQ(json.rfind("{\n  \"system\": {", 0), 0u) << json;
    EXPECT_NE(json.find("\"seen\": {\"type\": \"int\", \"dims\": [1, 1, 1, 1], \"values\": [-1]}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"clicks\": {\"type\": \"int\", \"dims\": [1, 1, 1, 1], \"values\": [3]}"),
              std::string::npos)
        << json;
    // grid[2,3] is dumped with dims [3, 2, 1, 1], and grid[1,2] lands at flat index 5 = 1 * 3 + 2,
    // so the second subscript varies fastest.
    EXPECT_NE(json.find("\"grid\": {\"type\": \"int\", \"dims\": [3, 2, 1, 1], \"values\": [0, 0, 0, 0, 0, 5]}"),
              std::string::npos)
        << "flat index order: " << json;
    EXPECT_NE(json.find("\"moon\": {\"type\": \"str\", \"dims\": [1, 1, 1, 1], \"values\": [\"\xe6\x9c\x88\"]}"),
              std::string::npos)
        << json;
    // The invalid byte pair must turn into EF BF BD, the UTF-8 replacement character. Only that
    // prefix is matched.
    EXPECT_NE(json.find("\"bad\": {\"type\": \"str\", \"dims\": [1, 1, 1, 1], \"values\": [\"\xef\xbf\xbd"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"ResultInt\": {\"type\": \"int\""), std::string::npos) << "predefined variables are in the game store";
}

// Every --save-at of a run is taken: two on one frame and one later.
TEST(EngineProcess, EverySaveAtOfARunIsWritten)
{
    TempDir scratch, game;
    MakeGame(game, "@@reset\r\n@@top\r\n\\gvar,int,n\r\n@@loop\r\n\\cal,n=n+1\r\n\\wait,1\r\n\\jmp,"
                   "@@loop\r\n");
    // Two saves on frame 4 and one on frame 9. Each file name is relative to the game's SaveData
    // folder.
    const Result r = RunEngine({"--headless", "--frames", "12", "--save-at", "4:A.svd", "--save-at",
                                "4:B.svd", "--save-at", "9:C.svd", game.Str()},
                               scratch);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string a = ReadFile(game.Path() / "SaveData/A.svd");
    const std::string c = ReadFile(game.Path() / "SaveData/C.svd");
    EXPECT_FALSE(a.empty());
    EXPECT_FALSE(ReadFile(game.Path() / "SaveData/B.svd").empty())
        << "the second save of the same frame";
    EXPECT_FALSE(c.empty());
    // `n` goes up once per \wait,1 pass of the loop, so the frame-9 save must hold different bytes
    // from the frame-4 one.
    EXPECT_NE(a, c) << "a later frame saves a later game";
}

TEST(EngineProcess, OneInstancePerGameFolder)
{
    TempDir scratch, gameA, gameB;
    MakeGame(gameA);
    MakeGame(gameB);
    // A run in real time (SDL's dummy video driver, 40 frames a second)
    // holds game A for ten seconds at most, however fast the machine is.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    const pid_t first = SpawnEngine({"--frames", "400", gameA.Str()}, (scratch.Path() / "first.txt").string());
    // Gives the first instance time to claim game A before the second one starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));

    const std::string refusedShot = (scratch.Path() / "a.png").string();
    const auto start = std::chrono::steady_clock::now();
    // The refused run must exit 0, write nothing to standard error and take no screenshot.
    const Result second =
        RunEngine({"--headless", "--frames", "3", "--screenshot", refusedShot, gameA.Str()}, scratch);
    const auto took = std::chrono::steady_clock::now() - start;
    int status = 0;
    // WNOHANG returns 0 while the child has not yet exited, so this proves the refusal did not
    // stop the first instance.
    EXPECT_EQ(waitpid(first, &status, WNOHANG), 0) << "the first instance is still running";
    EXPECT_EQ(second.status, 0);
    EXPECT_TRUE(second.err.empty()) << second.err;
    EXPECT_FALSE(std::ifstream(refusedShot).good()) << "the second instance must not run";
    EXPECT_LT(took, std::chrono::seconds(5));

    const std::string shot = (scratch.Path() / "b.png").string();
    const Result other = RunEngine({"--headless", "--frames", "3", "--screenshot", shot, gameB.Str()}, scratch);
    EXPECT_EQ(other.status, 0) << other.err;
    EXPECT_TRUE(std::ifstream(shot).good()) << "the other game ran";

    // Ends and reaps the first instance so that it holds game A no longer than this test.
    kill(first, SIGTERM);
    WaitForExit(first);
}

// A script whose subroutine declares 64 MB and calls itself, under a limit
// of the address space and with a memory budget far above it: the machine
// runs short first. The command that finds no memory is reported, the run
// ends normally and the system data is written.
TEST(EngineProcess, AScriptThatExhaustsMemoryIsReportedAndTheGameGoesOn)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer needs an unlimited address space";
#endif
    TempDir scratch, game;
    MakeGame(game,
             "@@reset\r\n@@top\r\n\\svar,int,seen\r\n\\cal,seen=1\r\n\\sub,@@deep\r\n"
             "@@deep\r\n\\var,int,x[16000000]\r\n\\wait,1\r\n\\sub,@@deep\r\n",
             "ScriptMemoryLimit=1048576\r\n");
    const std::string err = (scratch.Path() / "stderr.txt").string();
    // ulimit -v counts KiB, so the cap is about 1.5 GB of address space. exec puts the engine in
    // the shell's place, so `status` is the engine's own exit status.
    const std::string command = "ulimit -v 1500000 && exec '" + BuiltProgram("tsukimi") +
                                "' --headless --frames 60 '" + game.Str() + "' 2>'" + err + "'";
    const int status = std::system(command.c_str());
    // WIFEXITED fails if the engine was killed by a signal, such as an abort when an allocation
    // fails.
    ASSERT_TRUE(WIFEXITED(status)) << ReadFile(err);
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(err);
    EXPECT_TRUE(std::filesystem::exists(game.Path() / "SaveData/SystemData.dat"));
    // メモリが不足しています：\var,int,x[16000000]
    const std::string refusal = "\x83\x81\x83\x82\x83\x8a\x82\xaa\x95\x73\x91\xab\x82\xb5\x82\xc4\x82\xa2\x82\xdc"
                                "\x82\xb7\x81\x46\\var,int,x[16000000]";
    // Searched as raw bytes because the log holds the Shift-JIS text, not UTF-8.
    EXPECT_NE(ReadFile(game.Path() / "ERRORLOG.txt").find(refusal), std::string::npos);
}

// Files a replace left behind when its run was killed go at the next start;
// nothing else does.
TEST(EngineProcess, StartRemovesTheTemporaryFilesOfKilledRuns)
{
    TempDir scratch, game;
    MakeGame(game);
    // The child exits at once and is reaped, so `ended` names a process that no longer runs, which
    // is what marks its temporary files as left behind.
    const pid_t ended = fork();
    if (ended == 0) _exit(0);
    waitpid(ended, nullptr, 0);
    const std::string stale = ".tsukimi-" + std::to_string(ended) + "-1.tmp";
    const std::vector<std::string> removed = {"SaveData/" + stale, "GameData/System/" + stale, stale};
    // Kept files: an ordinary save, a .tmp without the engine's prefix, and a temporary named with
    // this test's pid, which is still alive.
    const std::vector<std::string> kept = {"SaveData/SaveData1.svd", "SaveData/notes.tmp",
                                           "SaveData/.tsukimi-" + std::to_string(getpid()) + "-1.tmp"};
    for (const auto& file : removed) game.Write(file, "half a save");
    for (const auto& file : kept) game.Write(file, "keep");
    const Result r = RunEngine({"--headless", "--frames", "3", game.Str()}, scratch);
    EXPECT_EQ(r.status, 0) << r.err;
    for (const auto& file : removed) EXPECT_FALSE(std::filesystem::exists(game.Path() / file)) << file;
    for (const auto& file : kept) EXPECT_EQ(ReadFile(game.Path() / file), "keep") << file;
}

// A ".hash" index that does not load stops the start as a bad pack does,
// and standard error names the file and what is wrong with it.
TEST(EngineProcess, ADamagedHashIndexIsNamedWithWhatIsWrong)
{
    // Builds a saved index holding one entry, "startup.s" with two zero bytes. The length 2 is
    // given explicitly because the data is all NULs.
    const auto index = [](uint32_t buckets) {
        tsukimi::THashTable table(buckets);
        table.Add("startup.s", "\0\0", 2);
        tsukimi::TMemoryStream saved;
        table.SaveToStream(saved);
        return std::string(saved.Bytes().begin(), saved.Bytes().end());
    };
    // The engine accepts only `right`. `small` has the wrong bucket count and must be refused as
    // damaged.
    const std::string small = index(256), right = index(512);
    const struct
    {
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"", "shorter than the 32-byte header"},
        {std::string(64, 'x'), "not a hash table"},
        {small, "has 256 buckets, not 512"},
        {right.substr(0, right.size() - 3), "cut short"},
    };
    for (const auto& c : cases) {
        // Each case gets fresh folders, so no index or pack carries over from the case before it.
        TempDir scratch, game;
        MakeGame(game);
        game.Write("GameData/data0.hash", c.bytes);
        const Result r = RunEngine({"--headless", "--frames", "3", game.Str()}, scratch);
        EXPECT_EQ(r.status, 1) << c.reason;
        // The message must name the file by its path relative to the game folder, followed by the
        // specific reason.
        EXPECT_NE(r.err.find("GameData/data0.hash: the name index "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    }
}

} // namespace

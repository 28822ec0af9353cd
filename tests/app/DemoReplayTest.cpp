// Replays of the demo game: every demo/replay/NAME.replay describes one
// headless run with the scripted input NAME.input, and the run is checked
// against the expected files beside it:
//   NAME.hashes         the frame hashes of every HASH-EVERY-th frame;
//   NAME-FRAME.png      snapshots, reduced to a quarter of their size;
//   NAME.vars           optional: "VARIABLE VALUES" lines, where VALUES is the
//                       variable's "values" array exactly as --dump-vars
//                       writes it (e.g. "Clicks [4]").
//   NAME.audio          with "audio" in NAME.replay: "SECOND HASH" lines, the
//                       SHA-256 of each second of --audio-dump's samples.
//   NAME.textlog        with "text-log" in NAME.replay: the run's --text-log.
//
// NAME.replay holds "KEY VALUE..." lines ('#' starts a comment):
//   frames N            frames to run (required)
//   hash-every N        frames whose hashes are kept (default 10)
//   snapshots F F ...   frames kept as pictures
//   start CHAPTER       play only "scene\CHAPTER.s" after the shared setup,
//                       through a second pack whose "StartUp.s" calls it
//   args ARG ...        more engine arguments
//   kernels LEVEL ...   the pixel-kernel levels to run at (TSUKIMI_KERNELS =
//                       scalar, sse2, avx2); by default every level this
//                       machine has, the highest first. Every run must give
//                       the same expected files; the first hashes every
//                       frame (every frame must be presented), the others
//                       only the frames the hashes file keeps. With
//                       TSUKIMI_REPLAY_TOP_LEVEL=1 (the sanitizer build,
//                       where the lower levels' runs cost minutes and find
//                       no memory fault the top level would not) only the
//                       highest listed level runs
//   save-at FRAME       the runs above save the game at the start of FRAME
//                       (--save-at FRAME:QuickSaveData.svd), and one more
//                       run without the save must give the same expected
//                       files: a save changes nothing on the screen
//   font FAMILY         an installed face the run draws text with; its
//                       file's SHA-256 is kept in NAME.fonts, and a
//                       different file fails the replay with "font
//                       differs: FILE" before any hash is compared
//   runs N              play N times on the same game folder (what the
//                       game keeps in SaveData\ carries over); the last
//                       run is checked
//   audio               check the sound the run hands to the device
//   text-log            check the run's --text-log against NAME.textlog
//
// The demo game is built by the ctest fixture "demo.build"; each replay is a
// ctest of its own (`ctest -R demo.replay`), which hands the game folder over
// in TSUKIMI_DEMO_GAME. With TSUKIMI_UPDATE_REPLAY=1 the run writes the
// expected files into the source tree instead of checking them.
#include "data/Sha256.h"
#include "graphics/PixelKernels.h"
#include "platform/system/TextCodec.h"
#include "support/EngineProcess.h"
#include "support/FontPins.h"
#include "support/GoldenFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#ifndef TSUKIMI_TEST_SOURCE_DIR
#define TSUKIMI_TEST_SOURCE_DIR "."
#endif

namespace tsukimi {
namespace {

using testing::TempDir;
using testing::TGoldenImage;

constexpr int kReduce = 4; // snapshots are kept at 1/4 of the size

std::string Env(const char* name, const char* fallback = "")
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

bool UpdateRequested()
{
    const std::string value = Env("TSUKIMI_UPDATE_REPLAY");
    return !value.empty() && value != "0";
}

std::filesystem::path ReplayDir()
{
    return std::filesystem::path(Env("TSUKIMI_SOURCE", TSUKIMI_TEST_SOURCE_DIR)) / "demo" /
           "replay";
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One replay's description, from NAME.replay.
struct TReplay
{
    std::string name;
    uint64_t frames = 0;
    uint64_t hashEvery = 10;
    std::vector<uint64_t> snapshots;
    std::string start;
    std::vector<std::string> args;
    std::vector<std::string> kernels;
    uint64_t saveAt = 0; // 0: no save
    std::vector<std::string> fonts;
    uint64_t runs = 1;
    bool audio = false;
    bool textLog = false;
    std::string error; // what is wrong with the file, if anything
};

// One run of a replay: the kernel level asked for (empty: the default),
// whether it saves the game on the replay's save-at frame, and whether it
// hashes every frame or only those the hashes file keeps.
struct TReplayRun
{
    std::string kernels;
    bool save = true;
    bool everyFrame = true;

    std::string Name() const
    {
        return (kernels.empty() ? std::string("default kernels") : "TSUKIMI_KERNELS=" + kernels) +
               (save ? "" : ", without the save");
    }
};

TReplay ParseReplay(const std::string& name, const std::string& text)
{
    TReplay replay;
    replay.name = name;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        std::string key;
        if (!(words >> key)) continue;
        std::vector<std::string> values;
        for (std::string word; words >> word;)
            values.push_back(word);
        auto number = [&](const std::string& text, uint64_t& out) {
            try {
                size_t used = 0;
                out = std::stoull(text, &used);
                if (used != text.size()) replay.error = "not a number: " + text;
            } catch (...) {
                replay.error = "not a number: " + text;
            }
        };
        if (key == "frames" && values.size() == 1)
            number(values[0], replay.frames);
        else if (key == "hash-every" && values.size() == 1)
            number(values[0], replay.hashEvery);
        else if (key == "snapshots")
            for (const auto& value : values)
                number(value, replay.snapshots.emplace_back());
        else if (key == "start" && values.size() == 1)
            replay.start = values[0];
        else if (key == "runs" && values.size() == 1)
            number(values[0], replay.runs);
        else if (key == "args")
            replay.args.insert(replay.args.end(), values.begin(), values.end());
        else if (key == "kernels" && !values.empty())
            replay.kernels.insert(replay.kernels.end(), values.begin(), values.end());
        else if (key == "save-at" && values.size() == 1)
            number(values[0], replay.saveAt);
        else if (key == "font" && values.size() == 1)
            replay.fonts.push_back(values[0]);
        else if (key == "audio" && values.empty())
            replay.audio = true;
        else if (key == "text-log" && values.empty())
            replay.textLog = true;
        else
            replay.error = "bad line: " + line;
    }
    if (replay.frames == 0 && replay.error.empty()) replay.error = "no frame count";
    if (replay.hashEvery == 0) replay.hashEvery = 1;
    return replay;
}

std::vector<std::string> ReplayNames()
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ReplayDir(), ec))
        if (entry.path().extension() == ".replay") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

// "FRAME HASH" lines; '#' lines are comments.
std::map<uint64_t, std::string> ParseHashes(const std::string& text)
{
    std::map<uint64_t, std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        uint64_t frame = 0;
        std::string hash;
        if (words >> frame >> hash) out[frame] = hash;
    }
    return out;
}

std::string ExpectedHashText(const TReplay& replay, const std::map<uint64_t, std::string>& actual)
{
    std::string text =
        "# Frame hashes of the demo replay \"" + replay.name + "\", played with " + replay.name +
        ".input for " + std::to_string(replay.frames) +
        " frames.\n"
        "# Regenerate with: TSUKIMI_UPDATE_REPLAY=1 ctest -R demo.replay (in the build folder)\n";
    for (const auto& [frame, hash] : actual)
        if (frame % replay.hashEvery == 0) text += std::to_string(frame) + " " + hash + "\n";
    return text;
}

// The "values" array of each variable line of a --dump-vars file, by name.
std::map<std::string, std::string> DumpedValues(const std::string& json)
{
    std::map<std::string, std::string> out;
    std::istringstream lines(json);
    for (std::string line; std::getline(lines, line);) {
        const size_t open = line.find('"');
        const size_t close = open == std::string::npos ? open : line.find("\": {", open + 1);
        const size_t values = line.find("\"values\": ");
        if (close == std::string::npos || values == std::string::npos) continue;
        std::string array = line.substr(values + 10);
        while (!array.empty() &&
               (array.back() == ',' || array.back() == '}' || array.back() == ' '))
            array.pop_back();
        out.emplace(line.substr(open + 1, close - open - 1), array);
    }
    return out;
}

// A second pack that replaces "StartUp.s" by one playing only the chapter.
void WriteStartPack(const std::string& chapter, const std::filesystem::path& stage,
                    const std::filesystem::path& pack)
{
    std::filesystem::create_directories(stage);
    std::ofstream(stage / "StartUp.s", std::ios::binary)
        << "@@reset\r\n\\go,@@top\r\n\r\n@@top\r\n\\sub,@@setup,\"scene\\setup.s\"\r\n\\sub,@@main,"
           "\"scene\\"
        << chapter << ".s\"\r\n\\go,@@top\r\n";
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string tool = testing::BuiltProgram("tsukimi-pack");
        execl(tool.c_str(), tool.c_str(), "create", pack.c_str(), stage.c_str(),
              static_cast<char*>(nullptr));
        _exit(127);
    }
    ASSERT_EQ(testing::WaitForExit(pid), 0) << "tsukimi-pack create " << pack;
}

// "SECOND HASH" lines for each second (176400 bytes) of a dump's samples.
std::string AudioHashText(const std::string& wave)
{
    constexpr size_t kHeader = 44, kSecond = 176400;
    std::string text;
    for (size_t at = kHeader, second = 0; at < wave.size(); at += kSecond, ++second) {
        const size_t n = std::min(kSecond, wave.size() - at);
        text += std::to_string(second) + " " +
                Sha256Hex(reinterpret_cast<const uint8_t*>(wave.data() + at), n) + "\n";
    }
    return text;
}

void CheckAudio(const TReplay& replay, const std::filesystem::path& dump)
{
    const std::string actual = AudioHashText(ReadFile(dump));
    const std::filesystem::path expectedFile = ReplayDir() / (replay.name + ".audio");
    if (UpdateRequested()) {
        std::ofstream(expectedFile, std::ios::binary | std::ios::trunc)
            << "# SHA-256 of each second of the sound of the demo replay \"" << replay.name
            << "\".\n"
            << "# Regenerate with: TSUKIMI_UPDATE_REPLAY=1 ctest -R demo.replay (in the build "
               "folder)\n"
            << actual;
        return;
    }
    std::string expected;
    std::istringstream lines(ReadFile(expectedFile));
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] != '#') expected += line + "\n";
    ASSERT_FALSE(expected.empty())
        << expectedFile << " is missing; create it with TSUKIMI_UPDATE_REPLAY=1";
    EXPECT_EQ(actual, expected) << "the sound differs";
}

class DemoReplay : public ::testing::TestWithParam<std::string>
{};

// Plays one run of the replay on a fresh copy of the game and checks it
// against the expected files (or, when updating, writes them from the first
// run).
void CheckRun(const TReplay& replay, const TReplayRun& run, bool write)
{
    SCOPED_TRACE(run.Name());
    // A fresh copy of the game: settings and saves of earlier runs must not
    // change this one.
    TempDir scratch, game;
    std::filesystem::create_directories(game.Path() / "GameData");
    std::filesystem::copy_file(std::filesystem::path(Env("TSUKIMI_DEMO_GAME")) / "GameData" /
                                   "data0.pack",
                               game.Path() / "GameData" / "data0.pack");
    // The player's settings the demo starts with.
    const std::filesystem::path settings = ReplayDir().parent_path() / "config.txt";
    if (std::filesystem::exists(settings)) {
        std::filesystem::create_directories(game.Path() / "GameData" / "System");
        std::filesystem::copy_file(settings, game.Path() / "GameData" / "System" / "config.txt");
    }
    if (!replay.start.empty())
        WriteStartPack(replay.start, scratch.Path() / "start",
                       game.Path() / "GameData" / "data1.pack");
    if (::testing::Test::HasFatalFailure()) return;

    const std::string hashFile = (scratch.Path() / "hashes.txt").string();
    const std::string varsFile = (scratch.Path() / "vars.json").string();
    std::vector<std::string> args = {"--headless",
                                     "--frames",
                                     std::to_string(replay.frames),
                                     "--input",
                                     (ReplayDir() / (replay.name + ".input")).string(),
                                     "--frame-hashes",
                                     hashFile,
                                     "--dump-vars",
                                     varsFile};
    auto snapshotName = [&](uint64_t frame) { return replay.name + "-" + std::to_string(frame); };
    for (const uint64_t frame : replay.snapshots) {
        args.push_back("--snapshot");
        args.push_back(std::to_string(frame) + ":" +
                       (scratch.Path() / (snapshotName(frame) + ".png")).string());
    }
    const std::filesystem::path audioFile = scratch.Path() / "audio.wav";
    if (replay.audio) {
        args.push_back("--audio-dump");
        args.push_back(audioFile.string());
    }
    const std::filesystem::path textLogFile = scratch.Path() / "text.log";
    if (replay.textLog) {
        args.push_back("--text-log");
        args.push_back(textLogFile.string());
    }
    args.insert(args.end(), replay.args.begin(), replay.args.end());
    if (!run.everyFrame) {
        args.push_back("--hash-every");
        args.push_back(std::to_string(replay.hashEvery));
    }
    if (run.save && replay.saveAt > 0) {
        args.push_back("--save-at");
        args.push_back(std::to_string(replay.saveAt) + ":QuickSaveData.svd");
    }
    args.push_back(game.Str());
    const std::string errFile = (scratch.Path() / "stderr.txt").string();
    std::vector<std::string> environment;
    if (!run.kernels.empty()) environment.push_back("TSUKIMI_KERNELS=" + run.kernels);
    for (uint64_t pass = 0; pass < std::max<uint64_t>(replay.runs, 1); ++pass)
        ASSERT_EQ(testing::WaitForExit(testing::SpawnEngine(args, errFile, environment)), 0)
            << "pass " << pass << ": " << ReadFile(errFile);
    const std::string scriptErrors = ReadFile(game.Path() / "ERRORLOG.txt");

    const auto actual = ParseHashes(ReadFile(hashFile));
    const uint64_t hashed =
        run.everyFrame ? replay.frames : (replay.frames + replay.hashEvery - 1) / replay.hashEvery;
    ASSERT_EQ(actual.size(), hashed) << "every frame was presented";
    const std::filesystem::path expectedFile = ReplayDir() / (replay.name + ".hashes");
    if (write) {
        std::ofstream(expectedFile, std::ios::binary | std::ios::trunc)
            << ExpectedHashText(replay, actual);
    } else {
        const auto expected = ParseHashes(ReadFile(expectedFile));
        ASSERT_FALSE(expected.empty())
            << expectedFile << " is missing; create it with TSUKIMI_UPDATE_REPLAY=1";
        std::string differing;
        int count = 0;
        for (const auto& [frame, hash] : expected) {
            const auto found = actual.find(frame);
            if (found == actual.end() || found->second != hash) {
                if (++count <= 8) differing += " " + std::to_string(frame);
            }
        }
        EXPECT_EQ(count, 0) << count << " of " << expected.size() << " frames differ:" << differing
                            << (count > 8 ? " ..." : "") << "\nscript errors of the run:\n"
                            << scriptErrors;
    }

    if (replay.audio) CheckAudio(replay, audioFile);

    if (replay.textLog) {
        const std::filesystem::path expected = ReplayDir() / (replay.name + ".textlog");
        if (UpdateRequested())
            std::filesystem::copy_file(textLogFile, expected,
                                       std::filesystem::copy_options::overwrite_existing);
        else
            EXPECT_EQ(ReadFile(textLogFile), ReadFile(expected)) << expected;
    }

    const std::filesystem::path varsExpected = ReplayDir() / (replay.name + ".vars");
    if (std::filesystem::exists(varsExpected)) {
        const auto dumped = DumpedValues(ReadFile(varsFile));
        std::istringstream lines(ReadFile(varsExpected));
        for (std::string line; std::getline(lines, line);) {
            if (line.empty() || line[0] == '#') continue;
            const size_t space = line.find(' ');
            ASSERT_NE(space, std::string::npos) << "bad line in " << varsExpected << ": " << line;
            const std::string variable = line.substr(0, space);
            const auto found = dumped.find(variable);
            ASSERT_NE(found, dumped.end()) << variable << " is not in the variable dump";
            EXPECT_EQ(found->second, line.substr(space + 1)) << variable;
        }
    }

    for (const uint64_t frame : replay.snapshots) {
        TGoldenImage shot;
        ASSERT_TRUE(testing::ReadPng(scratch.Path() / (snapshotName(frame) + ".png"), shot))
            << frame;
        const TGoldenImage small = testing::Reduced(shot, kReduce);
        const std::filesystem::path golden = ReplayDir() / (snapshotName(frame) + ".png");
        if (write) {
            EXPECT_TRUE(testing::WritePng(golden, small)) << golden;
            continue;
        }
        TGoldenImage expected;
        ASSERT_TRUE(testing::ReadPng(golden, expected))
            << golden << " is missing; create it with TSUKIMI_UPDATE_REPLAY=1";
        EXPECT_TRUE(testing::MatchesExpected(small, expected, "app", snapshotName(frame)));
    }
}

// The levels a replay names, the highest first (names the engine does not
// know keep their place after the known ones).
std::vector<std::string> HighestFirst(std::vector<std::string> levels)
{
    const auto rank = [](const std::string& name) {
        int r = -1;
        for (const TKernelLevel level :
             {TKernelLevel::Scalar, TKernelLevel::Sse2, TKernelLevel::Avx2})
            if (name == KernelLevelName(level)) r = static_cast<int>(level);
        return r;
    };
    std::stable_sort(levels.begin(), levels.end(),
                     [&](const std::string& a, const std::string& b) { return rank(a) > rank(b); });
    return levels;
}

TEST_P(DemoReplay, MatchesItsExpectedFiles)
{
    if (Env("TSUKIMI_DEMO_GAME").empty())
        GTEST_SKIP() << "the demo game is built by the ctest fixture; run `ctest -R demo.replay`";
    const TReplay replay =
        ParseReplay(GetParam(), ReadFile(ReplayDir() / (GetParam() + ".replay")));
    ASSERT_TRUE(replay.error.empty()) << GetParam() << ".replay: " << replay.error;
    const std::filesystem::path fontFile = ReplayDir() / (replay.name + ".fonts");
    const std::string fonts = testing::FontPinLines(replay.fonts);
    if (UpdateRequested() && !replay.fonts.empty())
        std::ofstream(fontFile, std::ios::binary | std::ios::trunc) << fonts;
    else if (const std::string differs = testing::FontPinDifference(ReadFile(fontFile), fonts);
             !differs.empty())
        FAIL() << differs;
    std::vector<std::string> levels = HighestFirst(replay.kernels);
    if (levels.empty()) {
        for (const TKernelLevel level : AvailableKernelLevels())
            levels.insert(levels.begin(), std::string(KernelLevelName(level)));
    }
    if (Env("TSUKIMI_REPLAY_TOP_LEVEL") == "1" && levels.size() > 1) levels.resize(1);
    std::vector<TReplayRun> runs;
    for (const std::string& level : levels)
        runs.push_back({level, true, runs.empty()});
    if (replay.saveAt > 0) runs.push_back({"", false, false});
    for (size_t i = 0; i < runs.size(); ++i) {
        CheckRun(replay, runs[i], UpdateRequested() && i == 0);
        if (HasFatalFailure()) return;
    }
}

std::string TestName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoReplay, ::testing::ValuesIn(ReplayNames()), TestName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(DemoReplay);

} // namespace
} // namespace tsukimi

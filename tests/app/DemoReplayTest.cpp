// Replays the demo game's first scene headless with the scripted input of
// demo/replay/first-scene.input and checks the frame hashes of chosen frames
// against demo/replay/first-scene.hashes and a few snapshots, reduced to a
// quarter of their size, against demo/replay/first-scene-FRAME.png.
//
// The demo game is built by the ctest fixture "demo.build"; run through
// ctest (`ctest -R demo.replay`), which hands its folder over in
// TSUKIMI_DEMO_GAME. With TSUKIMI_UPDATE_REPLAY=1 the run writes the
// expected files into the source tree instead of checking them.
#include "support/EngineProcess.h"
#include "support/GoldenFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>


#ifndef TSUKIMI_TEST_SOURCE_DIR
#define TSUKIMI_TEST_SOURCE_DIR "."
#endif

namespace tsukimi {
namespace {

using testing::TempDir;
using testing::TGoldenImage;

constexpr uint64_t kFrames = 460;     // the scene, and the title shown again
constexpr uint64_t kHashEvery = 10;   // frames whose hashes are kept
constexpr uint64_t kSnapshots[] = {40, 180, 300, 380}; // title, hover, night, half-faded
constexpr int kReduce = 4;            // snapshots are kept at 1/4 of the size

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
    return std::filesystem::path(Env("TSUKIMI_SOURCE", TSUKIMI_TEST_SOURCE_DIR)) / "demo" / "replay";
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "FRAME HASH" lines; '#' lines are comments.
std::map<uint64_t, std::string> ParseHashes(const std::string& text)
{
    std::map<uint64_t, std::string> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        uint64_t frame = 0;
        std::string hash;
        if (words >> frame >> hash)
            out[frame] = hash;
    }
    return out;
}

// Each kReduce x kReduce block becomes its average, channel by channel.
TGoldenImage Reduce(const TGoldenImage& image)
{
    TGoldenImage out(image.width / kReduce, image.height / kReduce);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            uint32_t colour = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                uint32_t sum = 0;
                for (int dy = 0; dy < kReduce; ++dy)
                    for (int dx = 0; dx < kReduce; ++dx)
                        sum += (image.At(x * kReduce + dx, y * kReduce + dy) >> shift) & 0xFF;
                colour |= ((sum + kReduce * kReduce / 2) / (kReduce * kReduce)) << shift;
            }
            out.Set(x, y, colour);
        }
    return out;
}

std::string SnapshotName(uint64_t frame)
{
    return "first-scene-" + std::to_string(frame);
}

std::string ExpectedHashText(const std::map<uint64_t, std::string>& actual)
{
    std::string text = "# Frame hashes of the demo's first scene, replayed with first-scene.input for " +
                       std::to_string(kFrames) + " frames.\n"
                       "# Regenerate with: TSUKIMI_UPDATE_REPLAY=1 ctest -R demo.replay (in the build folder)\n";
    for (const auto& [frame, hash] : actual)
        if (frame % kHashEvery == 0)
            text += std::to_string(frame) + " " + hash + "\n";
    return text;
}

TEST(DemoReplay, FirstSceneMatchesItsFrameHashesAndSnapshots)
{
    const std::string built = Env("TSUKIMI_DEMO_GAME");
    if (built.empty())
        GTEST_SKIP() << "the demo game is built by the ctest fixture; run `ctest -R demo.replay`";

    // A fresh copy of the game: settings and saves of earlier runs must not
    // change this one.
    TempDir scratch, game;
    std::filesystem::create_directories(game.Path() / "GameData");
    std::filesystem::copy_file(std::filesystem::path(built) / "GameData" / "data0.pack",
                               game.Path() / "GameData" / "data0.pack");
    const std::string hashFile = (scratch.Path() / "hashes.txt").string();
    std::vector<std::string> args = {"--headless", "--frames", std::to_string(kFrames), "--input",
                                     (ReplayDir() / "first-scene.input").string(), "--frame-hashes", hashFile};
    for (const uint64_t frame : kSnapshots) {
        args.push_back("--snapshot");
        args.push_back(std::to_string(frame) + ":" + (scratch.Path() / (SnapshotName(frame) + ".png")).string());
    }
    args.push_back(game.Str());
    const std::string errFile = (scratch.Path() / "stderr.txt").string();
    ASSERT_EQ(testing::WaitForExit(testing::SpawnEngine(args, errFile)), 0) << ReadFile(errFile);
    const std::string scriptErrors = ReadFile(game.Path() / "ERRORLOG.txt");

    const auto actual = ParseHashes(ReadFile(hashFile));
    ASSERT_EQ(actual.size(), kFrames) << "every frame was presented";
    const std::filesystem::path expectedFile = ReplayDir() / "first-scene.hashes";
    if (UpdateRequested()) {
        std::ofstream(expectedFile, std::ios::binary | std::ios::trunc) << ExpectedHashText(actual);
    } else {
        const auto expected = ParseHashes(ReadFile(expectedFile));
        ASSERT_FALSE(expected.empty()) << expectedFile << " is missing; create it with TSUKIMI_UPDATE_REPLAY=1";
        std::string differing;
        int count = 0;
        for (const auto& [frame, hash] : expected) {
            const auto found = actual.find(frame);
            if (found == actual.end() || found->second != hash) {
                if (++count <= 8)
                    differing += " " + std::to_string(frame);
            }
        }
        EXPECT_EQ(count, 0) << count << " of " << expected.size() << " frames differ:" << differing
                            << (count > 8 ? " ..." : "") << "\nscript errors of the run:\n"
                            << scriptErrors;
    }

    for (const uint64_t frame : kSnapshots) {
        TGoldenImage shot;
        ASSERT_TRUE(testing::ReadPng(scratch.Path() / (SnapshotName(frame) + ".png"), shot)) << frame;
        const TGoldenImage small = Reduce(shot);
        const std::filesystem::path golden = ReplayDir() / (SnapshotName(frame) + ".png");
        if (UpdateRequested()) {
            EXPECT_TRUE(testing::WritePng(golden, small)) << golden;
            continue;
        }
        TGoldenImage expected;
        ASSERT_TRUE(testing::ReadPng(golden, expected)) << golden << " is missing; create it with TSUKIMI_UPDATE_REPLAY=1";
        EXPECT_TRUE(testing::MatchesExpected(small, expected, "app", SnapshotName(frame)));
    }
}

} // namespace
} // namespace tsukimi

// The demo's first scene played in scaled full screen: with the pointer
// moved and clicked at the window points over the same game pixels, every
// frame equals a windowed run's with the same settings (the characters hop
// when the pointer rests on one, the clicks end the same waits). Needs the
// demo game of the ctest fixture "demo.build" (TSUKIMI_DEMO_GAME).
#include "support/EngineProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#ifndef TSUKIMI_TEST_SOURCE_DIR
#define TSUKIMI_TEST_SOURCE_DIR "."
#endif

namespace {

namespace fs = std::filesystem;
using tsukimi::testing::SpawnEngine;
using tsukimi::testing::TempDir;
using tsukimi::testing::WaitForExit;

std::string Env(const char* name, const char* fallback = "")
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// "FRAME HASH" lines without comments.
std::map<std::string, std::string> Hashes(const std::string& text)
{
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string frame, hash;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        if (line.empty() || line[0] == '#' || !(fields >> frame >> hash))
            continue;
        out[frame] = hash;
    }
    return out;
}

// Past the title's click, the hover on Tsuki and the click into the night.
constexpr int kFrames = 250;

// Every frame's hash of a headless run of the demo with this settings file
// and this input.
std::map<std::string, std::string> PlayDemo(const fs::path& demo, const std::string& settings, const std::string& input,
                                       const char* what)
{
    TempDir game, scratch;
    fs::copy(demo, game.Path(), fs::copy_options::recursive);
    game.Write("GameData/System/config.txt", settings);
    scratch.Write("input.txt", input);
    const std::string hashes = (scratch.Path() / "hashes.txt").string();
    const int status = WaitForExit(SpawnEngine({"--headless", "--frames", std::to_string(kFrames), "--input",
                                                (scratch.Path() / "input.txt").string(), "--frame-hashes", hashes,
                                                game.Str()},
                                               (scratch.Path() / "err.txt").string()));
    EXPECT_EQ(status, 0) << what << scratch.Read("err.txt");
    EXPECT_EQ(scratch.Read("err.txt").find("FullScreen"), std::string::npos) << what << scratch.Read("err.txt");
    return Hashes(ReadFile(hashes));
}

TEST(DemoFullScreen, PointerAndClicksLandOnTheSameGamePixels)
{
    const fs::path demo = Env("TSUKIMI_DEMO_GAME");
    if (demo.empty() || !fs::exists(demo / "GameData"))
        GTEST_SKIP() << "the demo game is built by the ctest fixture demo.build (ctest -R demo.fullscreen)";
    const fs::path replay = fs::path(Env("TSUKIMI_SOURCE", TSUKIMI_TEST_SOURCE_DIR)) / "demo" / "replay";
    const std::string input = ReadFile(replay / "first-scene.input");
    ASSERT_FALSE(input.empty());
    // Both runs read the same settings file but for the screen keys: the
    // windowed run is the reference.
    const std::string common = "ScriptFrameSkip=1\r\nFPSDeactiveDecay=0\r\n";
    const auto windowed = PlayDemo(demo, common, input, "windowed");
    ASSERT_EQ(windowed.size(), static_cast<size_t>(kFrames));
    // The headless desktop is 1920 x 1080; the game 1280 x 720. The input
    // uses two game points: (348, 500) on Tsuki and (640, 100) beside her.
    struct Case
    {
        const char* settings;
        const char* tsuki; // window point over game (348, 500)
        const char* aside; // over game (640, 100)
    } cases[] = {
        // Emulated at the game's size, scaled 1.5 to fill the 16:9 desktop.
        {"FullScreen=1\r\n", "522 750", "960 150"},
        // Whole-number steps: the game unscaled in the middle.
        {"FullScreen=1\r\nGraphicIntegerMode=1\r\n", "668 680", "960 280"},
        // The desktop's size, the game stretched into it (1.5).
        {"FullScreen=1\r\nNoChangeSizeFullScreenMode=1\r\nAspectStretchBlt=1\r\n", "522 750",
         "960 150"},
    };
    for (const auto& c : cases) {
        std::string moved = input;
        for (auto [from, to] : {std::pair{"348 500", c.tsuki}, std::pair{"640 100", c.aside}})
            for (size_t at = moved.find(from); at != std::string::npos; at = moved.find(from, at + 1))
                moved.replace(at, std::string(from).size(), to);
        ASSERT_NE(moved, input) << "the input no longer uses the game points this test moves";
        const auto got = PlayDemo(demo, std::string(c.settings) + common, moved, c.settings);
        int differing = 0;
        for (const auto& [frame, hash] : windowed)
            if (got.count(frame) == 0 || got.at(frame) != hash) {
                if (differing++ == 0)
                    ADD_FAILURE() << c.settings << "first differing frame " << frame;
            }
        EXPECT_EQ(differing, 0) << c.settings;
    }
}

} // namespace

// The demo's first scene played in scaled full screen: with the pointer
// moved and clicked at the window points over the same game pixels, every
// frame equals the windowed replay's (the characters hop when the pointer
// rests on one, the clicks end the same waits). Needs the demo game of the
// ctest fixture "demo.build" (TSUKIMI_DEMO_GAME).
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

TEST(DemoFullScreen, PointerAndClicksLandOnTheSameGamePixels)
{
    const fs::path demo = Env("TSUKIMI_DEMO_GAME");
    if (demo.empty() || !fs::exists(demo / "GameData"))
        GTEST_SKIP() << "the demo game is built by the ctest fixture demo.build (ctest -R demo.fullscreen)";
    const fs::path replay = fs::path(Env("TSUKIMI_SOURCE", TSUKIMI_TEST_SOURCE_DIR)) / "demo" / "replay";
    const auto expected = Hashes(ReadFile(replay / "first-scene.hashes"));
    const std::string input = ReadFile(replay / "first-scene.input");
    ASSERT_FALSE(expected.empty());
    // The headless desktop is 1920 x 1080; the game 1280 x 720. The input
    // uses two game points: (348, 500) on Tsuki and (640, 100) beside her.
    struct Case
    {
        const char* settings;
        const char* tsuki; // window point over game (348, 500)
        const char* aside; // over game (640, 100)
    } cases[] = {
        // The 4:3 mode 1280 x 960, the game unscaled in it, scaled 1.125 at 240.
        {"FullScreen=1\r\n", "632 698", "960 248"},
        // The desktop's size, the game stretched into it (1.5).
        {"FullScreen=1\r\nNoChangeSizeFullScreenMode=1\r\nAspectStretchBlt=1\r\n", "522 750", "960 150"},
    };
    for (const auto& c : cases) {
        TempDir game, scratch;
        fs::copy(demo, game.Path(), fs::copy_options::recursive);
        // The windowed replay runs without a settings file: the engine's
        // own values, where a file's missing keys would take others.
        std::string settings = std::string(c.settings) + "ScriptFrameSkip=1\r\nFPSDeactiveDecay=0\r\nMessageSpeed=10\r\n";
        for (int font = 0; font < 8; ++font) settings += "Font[" + std::to_string(font) + "].AA=0\r\n";
        game.Write("GameData/System/config.txt", settings);
        std::string moved = input;
        for (auto [from, to] : {std::pair{"348 500", c.tsuki}, std::pair{"640 100", c.aside}})
            for (size_t at = moved.find(from); at != std::string::npos; at = moved.find(from, at + 1))
                moved.replace(at, std::string(from).size(), to);
        scratch.Write("input.txt", moved);
        const std::string hashes = (scratch.Path() / "hashes.txt").string();
        const int status = WaitForExit(SpawnEngine({"--headless", "--frames", std::to_string(kFrames), "--input",
                                                    (scratch.Path() / "input.txt").string(), "--frame-hashes", hashes,
                                                    game.Str()},
                                                   (scratch.Path() / "err.txt").string()));
        ASSERT_EQ(status, 0) << c.settings << scratch.Read("err.txt");
        const auto got = Hashes(ReadFile(hashes));
        int differing = 0;
        for (const auto& [frame, hash] : expected)
            if (std::stoi(frame) < kFrames && (got.count(frame) == 0 || got.at(frame) != hash)) {
                if (differing++ == 0)
                    ADD_FAILURE() << c.settings << "first differing frame " << frame;
            }
        EXPECT_EQ(differing, 0) << c.settings;
        EXPECT_EQ(scratch.Read("err.txt").find("FullScreen"), std::string::npos) << scratch.Read("err.txt");
    }
}

} // namespace

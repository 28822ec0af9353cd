// Builds the game of docs/first-game.md the way the guide does: `tsukimi-pack
// init`, then each ```tsukimi file=PATH block written over that file in
// turn, packed with `tsukimi-pack create`, checked with --check and run
// headless with --strict (which fails on any script error). The first block
// of a file init writes must show that file as init wrote it.
//
// Each step is played as the guide tells the reader to (a click where the
// guide says to click) and its snapshots are compared with golden frames
// kept at half size in tests/app/golden/first-game-*.png, so the guide cannot
// drift from what it shows; the step with the sound checks that the chime
// rings when the choice is made. With TSUKIMI_UPDATE_GOLDEN=1 the frames are
// written instead (look at them before keeping them). The frames pin the
// font they were drawn with (tests/app/golden/first-game.fonts).
#include "support/EngineProcess.h"
#include "support/FontPins.h"
#include "support/GoldenFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#ifndef TSUKIMI_TEST_SOURCE_DIR
#define TSUKIMI_TEST_SOURCE_DIR "."
#endif

namespace tsukimi {
namespace {

using testing::BuiltProgram;
using testing::TempDir;
using testing::TGoldenImage;

struct TFileBlock
{
    int line = 0; // of the fence, 1-based
    std::string path;
    std::string text;
};

// How the test plays each block of the guide, in the guide's order.
struct TStepPlay
{
    std::string input; // --input lines
    int frames = 0;
    std::vector<std::pair<int, std::string>> snapshots; // frame, golden name
    bool chimes = false;                                // the click at ClickFrame rings the chime
};

constexpr int ClickFrame = 100;
constexpr int GoldenReduce = 2;
// The engine runs 40 frames a second on its virtual clock.
constexpr double SecondsPerFrame = 1.0 / 40;

// 月を見る, the second button of the choice.
const std::string ClickTheMoon = std::to_string(ClickFrame) + " click 620 320\n";

const std::vector<TStepPlay> Steps = {
    {"", 30, {{20, "first-game-3-background"}}},
    {"", 70, {{60, "first-game-4-character"}}},
    {std::to_string(ClickFrame) + " click 640 360\n", 190, {{180, "first-game-5-message"}}},
    {ClickTheMoon, 190, {{80, "first-game-6-choice"}, {180, "first-game-6-chosen"}}},
    {ClickTheMoon, 190, {{180, "first-game-7-sound"}}, true},
};

std::filesystem::path SourceRoot()
{
    const char* source = std::getenv("TSUKIMI_SOURCE");
    return source && *source ? source : TSUKIMI_TEST_SOURCE_DIR;
}

bool UpdateRequested()
{
    const char* flag = std::getenv("TSUKIMI_UPDATE_GOLDEN");
    return flag && std::string_view(flag) == "1";
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::vector<TFileBlock> FileBlocks(const std::string& markdown)
{
    std::vector<TFileBlock> blocks;
    std::istringstream in(markdown);
    const std::string fence = "```tsukimi file=";
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.rfind(fence, 0) != 0) continue;
        TFileBlock block{number, line.substr(fence.size()), {}};
        for (std::string body; std::getline(in, body) && body != "```";) {
            ++number;
            block.text += body + "\n";
        }
        ++number;
        blocks.push_back(block);
    }
    return blocks;
}

int Shell(const std::string& command)
{
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

std::string Quote(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

// The loudest sample of the dump (44100 Hz 16-bit stereo after a 44-byte
// header) between two times.
int Loudest(const std::string& wave, double from, double to)
{
    constexpr size_t header = 44, frameBytes = 4;
    const auto at = [&](double seconds) {
        return std::min(wave.size(), header + static_cast<size_t>(seconds * 44100) * frameBytes);
    };
    int loudest = 0;
    for (size_t i = at(from); i + 1 < at(to); i += 2) {
        const auto sample = static_cast<int16_t>(static_cast<uint8_t>(wave[i]) |
                                                 (static_cast<uint8_t>(wave[i + 1]) << 8));
        loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
    }
    return loudest;
}

void CheckSnapshot(const std::filesystem::path& file, const std::string& name)
{
    TGoldenImage shot;
    ASSERT_TRUE(testing::ReadPng(file, shot)) << file;
    EXPECT_TRUE(testing::MatchesGolden(testing::Reduced(shot, GoldenReduce), "app", name)) << name;
}

TEST(FirstGameDoc, EveryStepOfTheGuideBuildsRunsAndShowsItsGoldenFrames)
{
    const std::string guide = ReadAll(SourceRoot() / "docs" / "first-game.md");
    const std::vector<TFileBlock> blocks = FileBlocks(guide);
    ASSERT_EQ(blocks.size(), Steps.size())
        << "each file block of docs/first-game.md has its play in Steps";

    const std::filesystem::path pins =
        SourceRoot() / "tests" / "app" / "golden" / "first-game.fonts";
    const std::string fonts = testing::FontPinLines({"ＭＳ ゴシック"});
    if (UpdateRequested()) {
        std::filesystem::create_directories(pins.parent_path());
        std::ofstream(pins, std::ios::binary | std::ios::trunc) << fonts;
    } else if (const std::string differs = testing::FontPinDifference(ReadAll(pins), fonts);
               !differs.empty()) {
        FAIL() << differs << " (the golden frames were drawn with another font file)";
    }

    TempDir root;
    const std::filesystem::path game = root.Path() / "mygame";
    ASSERT_EQ(Shell(Quote(BuiltProgram("tsukimi-pack")) + " init " + Quote(game) + " >/dev/null"),
              0);

    std::set<std::string> seen;
    for (size_t step = 0; step < blocks.size(); ++step) {
        const TFileBlock& block = blocks[step];
        const TStepPlay& play = Steps[step];
        SCOPED_TRACE("docs/first-game.md:" + std::to_string(block.line));
        const std::filesystem::path file = game / block.path;
        if (seen.insert(block.path).second && std::filesystem::exists(file)) {
            EXPECT_EQ(block.text, ReadAll(file)) << "the guide shows " << block.path << " as init wrote it";
        }
        std::ofstream(file, std::ios::binary) << block.text;

        const std::string log = (root.Path() / "log.txt").string();
        ASSERT_EQ(Shell(Quote(BuiltProgram("tsukimi-pack")) + " create " + Quote(game / "GameData" / "data0.pack") +
                        " " + Quote(game / "data") + " >/dev/null 2>'" + log + "'"),
                  0)
            << ReadAll(log);
        EXPECT_EQ(Shell(Quote(BuiltProgram("tsukimi")) + " --check " + Quote(game) + " >'" + log + "' 2>&1"), 0)
            << ReadAll(log);

        const std::filesystem::path input = root.Path() / "input.txt",
                                    audio = root.Path() / "audio.wav";
        std::ofstream(input, std::ios::binary | std::ios::trunc) << play.input;
        std::string command = Quote(BuiltProgram("tsukimi")) + " --headless --strict --frames " +
                              std::to_string(play.frames) + " --input " + Quote(input) +
                              " --audio-dump " + Quote(audio);
        for (const auto& [frame, name] : play.snapshots)
            command +=
                " --snapshot " + std::to_string(frame) + ":" + Quote(root.Path() / (name + ".png"));
        ASSERT_EQ(Shell(command + " " + Quote(game) + " 2>'" + log + "'"), 0) << ReadAll(log);
        for (const auto& [frame, name] : play.snapshots)
            CheckSnapshot(root.Path() / (name + ".png"), name);

        const std::string wave = ReadAll(audio);
        const double click = ClickFrame * SecondsPerFrame;
        EXPECT_EQ(Loudest(wave, 0, click - 0.05), 0) << "silent before the choice";
        if (play.chimes)
            EXPECT_GT(Loudest(wave, click, click + 0.5), 3000)
                << "the chime rings when the choice is made";
        else
            EXPECT_EQ(Loudest(wave, 0, 60), 0) << "no sound before the sound step";
    }
}

} // namespace
} // namespace tsukimi

// Builds the game of docs/first-game.md the way the guide does: `tsukimi-pack
// init`, then each ```tsukimi file=PATH block written over that file in
// turn, packed with `tsukimi-pack create` and run headless with --strict
// (which fails on any script error) and checked with --check. The picture
// the guide asks the reader to draw (data/image/character.png) is made here.
// The first block of a file init writes must show that file as init wrote it.
#include "graphics/PngWriter.h"
#include "support/EngineProcess.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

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

struct TFileBlock
{
    int line = 0; // of the fence, 1-based
    std::string path;
    std::string text;
};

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

void WriteCharacter(const std::filesystem::path& path)
{
    constexpr int width = 160, height = 300;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0);
    for (int y = 20; y < height; ++y)
        for (int x = 30; x < width - 30; ++x) pixels[static_cast<size_t>(y) * width + x] = 0xFFE0A0C0u;
    const auto png = EncodePng(pixels.data(), width, height, width, false);
    ASSERT_TRUE(png);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                static_cast<std::streamsize>(png->size()));
}

TEST(FirstGameDoc, EveryStepOfTheGuideBuildsAndRunsWithoutAScriptError)
{
    const char* source = std::getenv("TSUKIMI_SOURCE");
    const std::string guide = ReadAll(std::filesystem::path(source && *source ? source : TSUKIMI_TEST_SOURCE_DIR) /
                                      "docs" / "first-game.md");
    const std::vector<TFileBlock> blocks = FileBlocks(guide);
    ASSERT_GE(blocks.size(), 2u) << "docs/first-game.md has its file blocks";

    TempDir root;
    const std::filesystem::path game = root.Path() / "mygame";
    ASSERT_EQ(Shell(Quote(BuiltProgram("tsukimi-pack")) + " init " + Quote(game) + " >/dev/null"), 0);
    WriteCharacter(game / "data" / "image" / "character.png");

    std::set<std::string> seen;
    for (const TFileBlock& block : blocks) {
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
        EXPECT_EQ(Shell(Quote(BuiltProgram("tsukimi")) + " --headless --strict --frames 120 " + Quote(game) + " 2>'" +
                        log + "'"),
                  0)
            << ReadAll(log);
    }
}

} // namespace
} // namespace tsukimi

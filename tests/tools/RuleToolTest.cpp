// Runs the built tsukimi-rule (found through TSUKIMI_BIN) and reads back
// the rule images it writes.
#include "support/GoldenFrame.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace tsukimi {
namespace {

namespace fs = std::filesystem;

// A missing tool skips the test. Each Run deletes rule.png first, so a failing run cannot leave an
// older picture to be read.
class RuleTool : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* bin = std::getenv("TSUKIMI_BIN");
        tool_ = fs::path(bin ? bin : "bin") / "tsukimi-rule";
        if (!fs::exists(tool_)) GTEST_SKIP() << tool_ << " not built";
    }
    // The exit status, and the picture in `image` on success.
    int Run(const std::string& pattern, testing::TGoldenImage& image, const std::string& options = "")
    {
        const fs::path out = dir_.Path() / "rule.png";
        fs::remove(out);
        // Arguments go in the order pattern, output path, options, all unquoted. Standard error is
        // discarded.
        const std::string command = "\"" + tool_.string() + "\" " + pattern + " \"" + out.string() + "\" " +
                                    options + " 2>/dev/null";
        const int status = WEXITSTATUS(std::system(command.c_str()));
        // The picture is read only on exit 0. Otherwise `image` keeps its earlier contents.
        if (status == 0) {
            EXPECT_TRUE(testing::ReadPng(out, image));
        }
        return status;
    }
    // The pixel's low byte. The rule picture is grey, so one channel is the value.
    int Value(const testing::TGoldenImage& image, int x, int y) const { return static_cast<int>(image.At(x, y) & 0xFF); }

    fs::path tool_;
    testing::TempDir dir_;
};

TEST_F(RuleTool, PatternsStartWhereTheWipeStarts)
{
    testing::TGoldenImage image;
    ASSERT_EQ(Run("linear 64 4", image), 0);
    EXPECT_EQ(image.width, 64);
    EXPECT_EQ(image.height, 4);
    // linear starts at 250 or above on the left, falls to 5 or below on the right, and never rises
    // along a row.
    EXPECT_GE(Value(image, 0, 0), 250);
    EXPECT_LE(Value(image, 63, 3), 5);
    for (int x = 1; x < 64; ++x) EXPECT_LE(Value(image, x, 2), Value(image, x - 1, 2)) << x;
    // Grey, with the order in the alpha too.
    EXPECT_EQ(image.At(20, 1), static_cast<uint32_t>(Value(image, 20, 1)) * 0x01010101u);

    // At 90 degrees with --invert, it runs dark at the top to bright at the bottom.
    ASSERT_EQ(Run("linear 4 64", image, "--angle 90 --invert"), 0);
    EXPECT_LE(Value(image, 2, 0), 5);
    EXPECT_GE(Value(image, 2, 63), 250);

    // The centre of a 33 × 33 picture is (16, 16), and it must be exactly 255.
    ASSERT_EQ(Run("radial 33 33", image), 0);
    EXPECT_EQ(Value(image, 16, 16), 255);
    EXPECT_LT(Value(image, 0, 0), 10);

    // Four stripes: the value falls four times across the picture.
    ASSERT_EQ(Run("blinds 64 2", image, "--count 4"), 0);
    int rises = 0;
    for (int x = 1; x < 64; ++x) rises += Value(image, x, 0) > Value(image, x - 1, 0) ? 1 : 0;
    // Four falling stripes make three jumps back up between them.
    EXPECT_EQ(rises, 3);

    ASSERT_EQ(Run("clock 32 32", image), 0);
    EXPECT_GT(Value(image, 17, 2), Value(image, 30, 16)) << "a quarter past comes after twelve";
    ASSERT_EQ(Run("diamond 31 31", image), 0);
    // The diamond's centre comes before its top edge.
    EXPECT_GT(Value(image, 15, 15), Value(image, 15, 0));
}

TEST_F(RuleTool, BadUsageExitsWithTwo)
{
    testing::TGoldenImage image;
    // The cases are: no pattern, an unknown pattern, zero width, non-numeric height, --angle
    // without a value, --count 0, and an unknown option.
    for (const auto& [pattern, options] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"spiral 8 8", ""}, {"linear 0 8", ""}, {"linear 8 x", ""}, {"linear 8 8", "--angle"},
             {"linear 8 8", "--count 0"}, {"linear 8 8", "--sharp"}})
        EXPECT_EQ(Run(pattern, image, options), 2) << pattern << " " << options;
}

} // namespace
} // namespace tsukimi

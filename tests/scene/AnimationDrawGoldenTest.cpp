// The golden-frame helper the drawing tests rely on.
#include "support/GoldenFrame.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tsukimi {
namespace {

using testing::TGoldenImage;

// The actual frame differs at (3, 2), half-transparent red, and at (5, 3). The message must name
// (3, 2) and give both colours in hex, and both frames must be written as PNGs that read back
// unchanged.
TEST(GoldenFrame, MismatchNamesTheFirstDifferingPixelAndWritesBothFrames)
{
    const std::string folder = "golden_selftest_mismatch";
    const std::filesystem::path dir = testing::GoldenOutputDir(folder);
    // Clearing the folder first ensures that the PNGs read below were written by this run.
    std::filesystem::remove_all(dir);
    TGoldenImage expected(6, 4, 0xFF000000);
    TGoldenImage actual = expected;
    actual.Set(3, 2, 0x80FF0000);
    actual.Set(5, 3, 0xFFFFFFFF);
    const ::testing::AssertionResult result =
        testing::MatchesExpected(actual, expected, folder, "frame");
    ASSERT_FALSE(result);
    const std::string message = result.message();
    EXPECT_NE(message.find("(3, 2)"), std::string::npos) << message;
    EXPECT_NE(message.find("0x80FF0000"), std::string::npos) << message;
    EXPECT_NE(message.find("0xFF000000"), std::string::npos) << message;
    TGoldenImage written;
    ASSERT_TRUE(testing::ReadPng(dir / "frame.actual.png", written));
    EXPECT_EQ(written.pixels, actual.pixels); // alpha kept through the PNG
    ASSERT_TRUE(testing::ReadPng(dir / "frame.expected.png", written));
    EXPECT_EQ(written.pixels, expected.pixels);
    std::filesystem::remove_all(dir);
}

// Pixel (1, 1) is off by one in red, green and blue, so tolerance 1 accepts it and 0 rejects it. A
// 2 by 3 frame fails against a 2 by 2 golden.
TEST(GoldenFrame, ToleranceAndSize)
{
    TGoldenImage expected(2, 2, 0xFF102030);
    TGoldenImage near = expected;
    near.Set(1, 1, 0xFF112131);
    EXPECT_TRUE(testing::MatchesExpected(near, expected, "golden_selftest_tolerance", "near", 1));
    EXPECT_FALSE(testing::MatchesExpected(near, expected, "golden_selftest_tolerance", "near", 0));
    EXPECT_FALSE(testing::MatchesExpected(TGoldenImage(2, 3), expected, "golden_selftest_tolerance", "size"));
    std::filesystem::remove_all(testing::GoldenOutputDir("golden_selftest_tolerance"));
}

TEST(GoldenFrame, MissingGoldenFails)
{
    // With this variable set, MatchesGolden would create the missing golden instead of failing, so
    // the check cannot run.
    if (std::getenv("TSUKIMI_UPDATE_GOLDEN")) GTEST_SKIP() << "update mode writes goldens";
    EXPECT_FALSE(testing::MatchesGolden(TGoldenImage(2, 2), "golden_selftest_missing", "no_such_golden"));
    std::filesystem::remove_all(testing::GoldenOutputDir("golden_selftest_missing"));
}

} // namespace
} // namespace tsukimi

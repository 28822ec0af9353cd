// The "math" object: its commands as a table with the saturations and
// wrap-arounds, and "\atan" over the octants, the axes, (0, 0) and equal
// magnitudes against the true angle.
#include "objects/ManagerFixture.h"
#include "objects/MathCommands.h"

#include <cmath>
#include <numbers>

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

TEST(MathObject, CommandsAsATable)
{
    MapSource source;
    ScriptedScene scene(source);
    struct Row
    {
        const char* command;
        int32_t answer;
    };
    // Angles are in thousandths of a radian, so 1571 is a quarter turn. Out-of-range results
    // saturate for \pow (2^40 becomes INT32_MAX) but wrap for \sqr: 46341² = 2147488281, and
    // 2147488281 − 2^32 = −2147479015.
    const Row rows[] = {
        {"\\sin,1571", 1000},
        {"\\cos,0", 1000},
        {"\\sin,0", 0},
        {"\\sin,-1571", -1000},
        {"\\cos,3142", -1000},
        {"\\sin,-1", 0},
        {"\\sin,524", 498}, // table steps, not exact sines
        {"\\tan,785", 999},
        {"\\tan,-785", -999},
        {"\\min,5,,3", 3},
        {"\\max,1,,9,4", 9},
        {"\\min,7", 7},
        {"\\min,-2,1,,,,,,,-9", -9},
        {"\\rnd,0", 0},
        {"\\rnd,1", 0},
        {"\\rnd,-3", 0},
        {"\\sqr,-3", 9},
        {"\\sqr,65536", 0},
        {"\\sqr,46341", -2147479015}, // 32 bits, wrapping
        {"\\sqrt,-4", 0},
        {"\\sqrt,12", 3},
        {"\\sqrt,2147483647", 46341},
        {"\\pow,2,10", 1024},
        {"\\pow,2,-1", 1},
        {"\\pow,0,0", 1},
        {"\\pow,2,40", 2147483647},
        {"\\pow,-2,33", -2147483647 - 1},
        {"\\pow,0,-1", 2147483647},
        {"\\abs,-5", 5},
        {"\\abs,-2147483648", -2147483647 - 1},
    };
    for (const Row& row : rows) {
        // Setting ResultInt[1] to 5 before each command lets the second check show that the
        // command reset the results it did not answer in.
        scene.script->ExecuteText("\\cal,ResultInt[1]=5\\scp,math");
        scene.script->ExecuteText(row.command);
        EXPECT_EQ(scene.Int("ResultInt[0]"), row.answer) << row.command;
        EXPECT_EQ(scene.Int("ResultInt[1]"), 0) << row.command << " clears the results";
    }
    // gtest streams the message only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();

    // "\rnd" draws from the interpreter's generator.
    scene.script->ExecuteText("\\rnd,1000");
    const int32_t drawn = scene.Int("ResultInt[0]");
    EXPECT_GE(drawn, 0);
    EXPECT_LT(drawn, 1000);
    scene.script->ExecuteText("\\rnd");
    // A bare \rnd, with no range given, still stays below 16777215.
    EXPECT_LT(scene.Int("ResultInt[0]"), 16777215);
}

TEST(MathObject, ArcTangentFollowsTheTrueAngleToWithinAStep)
{
    // Answers run from 0 up to a full turn of about 6283. The INT32_MIN rows show that the most
    // negative inputs still give the right octant.
    const struct
    {
        int32_t x, y, answer;
    } exact[] = {
        {0, 0, 0},
        {100, 0, 0},
        {0, 100, 1571},
        {-100, 0, 3142},
        {0, -100, 4712},
        {100, 100, 785},
        {-3, 3, 2356},
        {-7, -7, 3927},
        {9, -9, 5498},
        {INT32_MIN, INT32_MIN, 3927},
        {INT32_MIN, 0, 3142},
        {1000, -7, 6277}, // the last step before a full turn
    };
    for (const auto& e : exact)
        EXPECT_EQ(ArcTangentThousandths(e.x, e.y), e.answer) << e.x << "," << e.y;

    // One of 1024 table steps, in thousandths of a radian: 2π·1000/1024 ≈ 6.136.
    constexpr double Step = 2 * std::numbers::pi * 1000 / 1024;
    for (int degrees = 0; degrees < 360; degrees += 7) {
        const double a = degrees * std::numbers::pi / 180;
        const auto x = static_cast<int32_t>(std::lround(10000 * std::cos(a)));
        const auto y = static_cast<int32_t>(std::lround(10000 * std::sin(a)));
        // fmod moves atan2's range of −π..π into 0..2π·1000, which is the range the function
        // answers in.
        const double truth =
            std::fmod(std::atan2(y, x) * 1000 + 2000 * std::numbers::pi, 2000 * std::numbers::pi);
        double off = std::abs(ArcTangentThousandths(x, y) - truth);
        // The gap is taken the short way round the circle, so an answer of 6280 against a truth of
        // 1 counts as close.
        off = std::min(off, 2000 * std::numbers::pi - off);
        EXPECT_LE(off, Step + 1) << degrees << " degrees";
    }
}

} // namespace
} // namespace tsukimi

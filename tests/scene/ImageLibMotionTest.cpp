// Motions and fades of the image element: the easing table, interrupted
// motions, long motions, alpha and tone colour fades.
#include "scene/ImageLib.h"
#include "scene/ImageMotion.h"

#include "ImageLibTestKit.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tsukimi {
namespace {

// One row of the easing table: the curve type and its parameter, the elapsed time, and the value
// expected for a motion from 0 to 1000.
struct TEaseCase
{
    int type;
    int parameter;
    int elapsed; // of 1000 ms, from 0 to 1000
    // Expected eased value, already rounded to an integer.
    int expected;
};

class EasingTable : public ::testing::TestWithParam<TEaseCase>
{};

TEST_P(EasingTable, GivesTheCurveValueAtTheChosenTime)
{
    const TEaseCase c = GetParam();
    // MotionProgress takes the remaining time, not the elapsed time, and returns progress on a
    // 1024 scale. For example, elapsed 250 leaves 750 of 1000, which gives progress 256, and the
    // linear curve then yields 250.
    const int64_t p = MotionProgress(1000 - c.elapsed, 1000);
    EXPECT_EQ(EasedValue(c.type, c.parameter, p, 0, 1000, false, nullptr), c.expected)
        << "type " << c.type << " at " << c.elapsed;
}

// 0.5^2.4 = 0.189465: ease-out halfway is 810.5, ease-in 189.5.
INSTANTIATE_TEST_SUITE_P(ImageMotion, EasingTable,
                         ::testing::Values(TEaseCase{0, 100, 1, 1000}, TEaseCase{0, 100, 500, 1000},
                                           TEaseCase{1, 100, 500, 500}, TEaseCase{1, 100, 250, 250},
                                           TEaseCase{1, 100, 0, 0}, TEaseCase{2, 100, 500, 500},
                                           TEaseCase{2, 100, 250, 318}, TEaseCase{2, 50, 250, 284},
                                           TEaseCase{3, 100, 500, 811}, TEaseCase{4, 100, 500, 189},
                                           TEaseCase{5, 200, 250, 344}, TEaseCase{5, 100, 250, 250},
                                           TEaseCase{6, 100, 500, 811}, TEaseCase{7, 100, 250, 405},
                                           TEaseCase{7, 100, 750, 595}, TEaseCase{8, 100, 250, 95},
                                           TEaseCase{8, 100, 750, 905},
                                           TEaseCase{9, 100, 250, 1000},
                                           TEaseCase{1, 100, 1000, 1000},
                                           TEaseCase{3, 100, 1000, 1000}));

TEST(ImageMotion, EdgesOfTheProgress)
{
    // Start equals target: the start, whatever the curve.
    EXPECT_EQ(EasedValue(0, 100, 10, 7, 7, false, nullptr), 7);
    // Even type 9, which the table shows at 1000 already a quarter of the way in, returns 7 when
    // start and target match.
    EXPECT_EQ(EasedValue(9, 100, 10, 7, 7, false, nullptr), 7);
    // Negative progress keeps the start; a duration below 1 is complete.
    EXPECT_EQ(EasedValue(1, 100, -1, 5, 9, false, nullptr), 5);
    // With a zero duration, progress is the full 1024 however much time remains.
    EXPECT_EQ(MotionProgress(10, 0), 1024);
    // Half away from zero.
    EXPECT_EQ(EasedValue(1, 100, 512, 0, 1, false, nullptr), 1);
    EXPECT_EQ(EasedValue(1, 100, 512, 0, -1, false, nullptr), -1);
    EXPECT_EQ(EasedValue(1, 100, 512, 0, 3, false, nullptr), 2);
    // 64-bit progress: 5e6 * 1024 does not fit in 32 bits.
    EXPECT_EQ(MotionProgress(5000000, 10000000), 512);
    // NaN rounds to 0, and a value beyond the int range saturates at INT32_MAX instead of
    // wrapping.
    EXPECT_EQ(RoundHalfAway(std::nan("")), 0);
    EXPECT_EQ(RoundHalfAway(1e12), INT32_MAX);
}

TEST(ImageMotion, FadesWeighAlphaAndChannels)
{
    // The halfway value 127.5 comes out as 127 here, unlike EasedValue's half-away rounding.
    EXPECT_EQ(FadeAlpha(255, 0, 512), 127);
    EXPECT_EQ(FadeAlpha(0, 255, 1024), 255);
    // Negative progress keeps the source value, as it does for EasedValue.
    EXPECT_EQ(FadeAlpha(10, 20, -5), 10);
    // Weight 512 / 4 = 128 of 256 per channel.
    EXPECT_EQ(FadeColor(0xFFFFFF, 0x000000, 512), 0x7F7F7Fu);
    EXPECT_EQ(FadeColor(0x000000, 0x808080, 512), 0x404040u);
    EXPECT_EQ(FadeColor(0xFF0000, 0x00FF00, 1024), 0x00FF00u);
    // Progress 0 leaves the source colour untouched.
    EXPECT_EQ(FadeColor(0x123456, 0xFFFFFF, 0), 0x123456u);
}

// Each test gets a fresh element from its own TElementWorld, so motions and easing settings never
// carry over between tests.
class ElementMotion : public ::testing::Test
{
protected:
    test::TElementWorld world;
    std::unique_ptr<TImageLib> element = world.Element();
};

TEST_F(ElementMotion, LinearMotionIsHalfwayAtHalfTimeAndTimeZeroJumps)
{
    element->SetEasing(1, 100);
    // A motion time of 0 applies the targets at once, and the start point moves with them.
    element->StartMotion(100, 50, 0, 0, 100, 100, 0);
    EXPECT_EQ(element->X(), 100);
    EXPECT_EQ(element->Y(), 50);
    EXPECT_EQ(element->StartX(), 100);

    // The fourth argument is depth and the seventh is z, since depth reaches 20 and z reaches 5
    // halfway. Zoom arguments read back twenty times larger, so x-zoom runs 2000 to 4000 and
    // y-zoom 2000 to 1000.
    element->StartMotion(300, 250, 1000, 40, 200, 50, 10);
    // Starting a motion changes nothing until the next Update advances time.
    EXPECT_EQ(element->X(), 100); // progress 0
    element->Update(nullptr, 500);
    EXPECT_EQ(element->X(), 200);
    EXPECT_EQ(element->Y(), 150);
    EXPECT_EQ(element->Z(), 5);
    EXPECT_EQ(element->Depth(), 20);
    EXPECT_EQ(element->ZoomX(), 3000);
    EXPECT_EQ(element->ZoomY(), 1500);
    // 1100 ms overshoots the 1000 ms motion, yet the values stop exactly at the targets.
    element->Update(nullptr, 600);
    EXPECT_EQ(element->X(), 300);
    EXPECT_EQ(element->ZoomX(), 4000);
    EXPECT_EQ(element->MotionRemaining(), 0);
}

TEST_F(ElementMotion, TypeZeroJumpsToTheTargetAtOnce)
{
    element->SetEasing(0, 100);
    // Type 0 ignores the 1000 ms duration, matching the table, where it already gives 1000 one
    // millisecond in.
    element->StartMotion(80, 0, 1000, 0, 100, 100, 0);
    EXPECT_EQ(element->X(), 80);
}

TEST_F(ElementMotion, AnInterruptingMotionStartsFromTheCurrentValues)
{
    element->SetEasing(1, 100);
    element->StartMotion(1000, 0, 1000, 0, 100, 100, 0);
    element->Update(nullptr, 500);
    ASSERT_EQ(element->X(), 500);
    // The new motion starts from the interrupted position 500, so halfway back to 0 is 250.
    element->StartMotion(0, 0, 1000, 0, 100, 100, 0);
    EXPECT_EQ(element->StartX(), 500);
    element->Update(nullptr, 500);
    EXPECT_EQ(element->X(), 250);
}

TEST_F(ElementMotion, ShakeMovesOnlyXAndYAndDecays)
{
    // Type 6 follows the same ease-out curve as type 3 (811 at half time) and adds a shake on x
    // and y.
    element->SetEasing(6, 100);
    element->StartMotion(1000, 1000, 1000, 1000, 100, 100, 1000);
    bool shaken = false;
    for (int t = 100; t < 1000; t += 100) {
        element->Update(nullptr, 100);
        const double e = static_cast<double>(MotionProgress(1000 - t, 1000)) / 1024.0;
        // Reference ease-out: 1000 × (1 − (1 − e)^2.4), the curve behind the table's 811.
        const double ease = 1000 * (1 - std::pow(1 - e, 2.4));
        // z and depth follow the plain ease-out.
        EXPECT_EQ(element->Z(), RoundHalfAway(ease)) << t;
        EXPECT_EQ(element->Depth(), RoundHalfAway(ease)) << t;
        // x and y stay within the decaying amplitude 20 x (1 - e).
        const double amplitude = 20 * (1 - e) + 0.5;
        EXPECT_LE(std::abs(element->X() - ease), amplitude) << t;
        EXPECT_LE(std::abs(element->Y() - ease), amplitude) << t;
        // At least one step must leave the plain curve, or the shake would be missing.
        shaken = shaken || element->X() != RoundHalfAway(ease);
    }
    EXPECT_TRUE(shaken);
    // At t = 1000 the amplitude is zero, so x lands exactly on the target.
    element->Update(nullptr, 100);
    EXPECT_EQ(element->X(), 1000);
}

TEST_F(ElementMotion, LongMotionsDoNotFlipSign)
{
    element->SetEasing(1, 100);
    // 5e6 × 1024 overflows 32 bits; halfway must still give 500, not a negative position.
    element->StartMotion(1000, 0, 10000000, 0, 100, 100, 0);
    element->Update(nullptr, 5000000);
    EXPECT_EQ(element->X(), 500);
}

TEST_F(ElementMotion, FadesMoveAlphaAndBothToneColours)
{
    // Alpha fades from 255 to 0, the tone colour from its 0xFFFFFF default to 0, and the second
    // tone from 0 to 0x808080. Halfway therefore matches the FadeAlpha and FadeColor results
    // above.
    element->StartFade(0, 0x000000, 1000, 0x808080);
    element->Update(nullptr, 500);
    EXPECT_EQ(element->Alpha(), 127);
    EXPECT_EQ(element->ToneColor(), 0x7F7F7Fu);
    EXPECT_EQ(element->ToneColor2(), 0x404040u);
    element->Update(nullptr, 500);
    EXPECT_EQ(element->Alpha(), 0);
    EXPECT_EQ(element->ToneColor(), 0u);
    EXPECT_EQ(element->ToneColor2(), 0x808080u);

    // -1 keeps a value's target; a negative time is ignored; time 0 applies.
    element->StartFade(-1, 0xFF0000, -5, -1);
    EXPECT_EQ(element->ToneColor(), 0u);
    // Time 0 applies alpha 200 at once while both tones stay where they were.
    element->StartFade(200, -1, 0, -1);
    EXPECT_EQ(element->Alpha(), 200);
    EXPECT_EQ(element->ToneColor(), 0u);
    EXPECT_EQ(element->ToneColor2(), 0x808080u);
}

} // namespace
} // namespace tsukimi

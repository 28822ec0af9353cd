/*
 * Tests HeadlessPresenter's Present, which converts a caller's frame into the presenter's own
 * padded surface. One test checks that only rows in bands flagged as changed are converted unless
 * the request is forced. Another checks that half-line mode converts only rows of one parity. A
 * third checks that the full-screen depth chooses the surface format. Frame owns the source
 * pixels, and View hands out a view of them whose pitch is the width in pixels.
 */
#include "platform/display/Presenter.h"

#include <gtest/gtest.h>

#include <vector>

namespace tsukimi::platform {
namespace {

struct Frame
{
    Frame(int w, int h, uint32_t fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    FrameView View() const { return {pixels.data(), width, height, width}; }
    int width, height;
    std::vector<uint32_t> pixels;
};

TEST(HeadlessPresenter, OnlyChangedBandsAreConvertedUnlessForced)
{
    HeadlessPresenter presenter;
    Frame frame(13, 250, 0xFF102030u);
    PresentRequest request;
    request.frame = frame.View();
    request.dest = {0, 0, 13, 250};
    ASSERT_TRUE(presenter.Present(request));
    EXPECT_EQ(presenter.RowsConverted(), 250) << "the first present takes everything";
    EXPECT_EQ(presenter.Pitch() % 4, 0);
    EXPECT_GT(presenter.Pitch(), 13 * 4) << "a padded pitch";

    std::vector<uint8_t> bands = {0, 0, 0};
    request.force = false;
    request.bandRedraws = bands.data();
    request.bandCount = 3;
    // The source changes here, but with no band flagged the surface keeps the old colour.
    frame.pixels.assign(frame.pixels.size(), 0xFFFFFFFFu);
    request.frame = frame.View();
    presenter.Present(request);
    EXPECT_EQ(presenter.RowsConverted(), 0) << "an unchanged frame copies nothing";
    EXPECT_EQ(presenter.Pixels()[0], 0xFF102030u);

    // Band 2 covers rows 200 to 249, as the checks at rows 199 and 200 show, so 50 rows are
    // converted.
    bands[2] = 1;
    presenter.Present(request);
    EXPECT_EQ(presenter.RowsConverted(), 50);
    EXPECT_EQ(presenter.Pixels()[199 * 13], 0xFF102030u);
    EXPECT_EQ(presenter.Pixels()[200 * 13], 0xFFFFFFFFu);

    request.force = true;
    presenter.Present(request);
    EXPECT_EQ(presenter.RowsConverted(), 250);
    // Two presents were forced: the first one, which took every row, and this one.
    EXPECT_EQ(presenter.ForcedCount(), 2);
}

TEST(HeadlessPresenter, HalfLineModeLeavesTheOtherParity)
{
    HeadlessPresenter presenter;
    Frame frame(4, 6, 0xFF000000u);
    presenter.Present(frame.View(), {0, 0, 4, 6});
    frame.pixels.assign(frame.pixels.size(), 0xFFFFFFFFu);
    PresentRequest request;
    request.frame = frame.View();
    request.force = true;
    request.halfLine = true;
    // Parity 1 converts rows 1, 3 and 5 of six, so row 0 stays black.
    request.lineParity = 1;
    presenter.Present(request);
    EXPECT_EQ(presenter.Pixels()[0 * 4], 0xFF000000u);
    EXPECT_EQ(presenter.Pixels()[1 * 4], 0xFFFFFFFFu);
    EXPECT_EQ(presenter.RowsConverted(), 3);
}

TEST(HeadlessPresenter, FullScreenDepthPicksTheSurfaceFormat)
{
    HeadlessPresenter presenter;
    presenter.SetModes({{800, 600, 16, 60}, {800, 600, 32, 60}});
    EXPECT_TRUE(presenter.HasMode(800, 600, 0, 16));
    EXPECT_FALSE(presenter.HasMode(800, 600, 0, 24));
    // A width and height of 0 match any size at the given refresh rate.
    EXPECT_TRUE(presenter.HasMode(0, 0, 60, 0));
    EXPECT_FALSE(presenter.EnterFullScreen(1024, 768, 32));
    ASSERT_TRUE(presenter.EnterFullScreen(800, 600, 16));
    EXPECT_EQ(presenter.Format(), SurfaceFormat::Rgb565);
    Frame frame(3, 1, 0xFFFF8040u);
    presenter.Present(frame.View(), {0, 0, 3, 1});
    // R 0xFF becomes 31 << 11, G 0x80 becomes 32 << 5 and B 0x40 becomes 8, giving 0xFC08, stored
    // low byte first.
    EXPECT_EQ(presenter.Surface()[0] | presenter.Surface()[1] << 8, 0xFC08);
    presenter.EnterWindowed(800, 600);
    EXPECT_EQ(presenter.Format(), SurfaceFormat::Xrgb8888);
}

} // namespace
} // namespace tsukimi::platform

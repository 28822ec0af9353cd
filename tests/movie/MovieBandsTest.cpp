#include "graphics/ARGB8888CellDraw.h"
#include "movie/ARGB8888Movie.h"
#include "movie/MotionMovieWriter.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

std::vector<uint8_t> TwoColourMovie()
{
    TMotionMovieWriter w;
    for (uint32_t colour : {0xFF0000FFu, 0xFFFF0000u}) {
        TALSGBitmap frame;
        frame.SetSize(40, 40);
        frame.Fill(colour);
        w.AddPicture(MotionFrameType::Argb32,
                     *MotionFramePayload(frame, MotionFrameType::Argb32, 0));
    }
    return w.Write(200, 1);
}

// The movie is drawn over band 1 only (rows 120 .. 160) with the cell's
// source time; a new time must redraw that band in the same frame, and
// nothing else.
TEST(MovieBands, ANewSourceTimeRedrawsExactlyTheMoviesBandsThatFrame)
{
    TARGB8888Movie movie;
    ASSERT_TRUE(movie.LoadMovie(TwoColourMovie()));
    TARGB8888CellDraw draw;
    ASSERT_TRUE(draw.SetSize(64, 300));
    auto frame = [&](int time) {
        TCellStyle style;
        style.image = &movie;
        style.imageFrame = time;
        draw.AddImageQuad(RectangleCell(10, 120, 50, 160, 0, 0, 40, 40), style);
        draw.Render({});
    };
    frame(0);
    frame(0);
    EXPECT_FALSE(draw.BandChanged(1));
    frame(150);
    EXPECT_FALSE(draw.BandChanged(0));
    EXPECT_TRUE(draw.BandChanged(1));
    EXPECT_FALSE(draw.BandChanged(2));
    EXPECT_EQ(draw.Target().Buffer()->Row(140)[30], 0xFFFF0000u);
    frame(180); // the same picture: nothing to redraw
    EXPECT_FALSE(draw.BandChanged(1));
}

} // namespace
} // namespace tsukimi

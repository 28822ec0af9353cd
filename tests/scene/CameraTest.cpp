// The camera: moves, easing curves, the shake, and its saved record.
#include "scene/Camera.h"

#include "data/MTRandom.h"
#include "data/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tsukimi {
namespace {

// The values expected when an input, once scaled, lies beyond the int32 range.
constexpr int32_t Max32 = std::numeric_limits<int32_t>::max();
constexpr int32_t Min32 = std::numeric_limits<int32_t>::min();

TEST(Camera, ResetAndJumpKeepTheValuesThroughLaterUpdates)
{
    TCamera camera;
    EXPECT_EQ(camera.Record(), TCameraRecord{});
    // As the record shows, the arguments are duration, angle, zoom y, zoom x, y and x; a duration
    // of 0 jumps to the target with no move running.
    camera.MoveCamera(0, 0.25, 2, 1.5, -30, 40);
    for (int i = 0; i < 3; ++i) {
        const TCameraRecord& r = camera.Record();
        EXPECT_EQ(r.x, 40);
        EXPECT_EQ(r.y, -30);
        // Zooms and the angle are stored times 1000, so 1.5 becomes 1500 and 0.25 becomes 250,
        // while x and y are stored as given.
        EXPECT_EQ(r.zoomX, 1500);
        EXPECT_EQ(r.zoomY, 2000);
        EXPECT_EQ(r.angle, 250);
        EXPECT_EQ(r.targetX, 40);
        EXPECT_FALSE(camera.Moving());
        // Updates after a jump must leave every value where it is.
        camera.UpdateCamera(16);
    }
    const TCameraView view = camera.Current();
    EXPECT_DOUBLE_EQ(view.zoomX, 1.5);
    EXPECT_DOUBLE_EQ(view.angle, 0.25);
    camera.SetCameraEasing(7);
    // Reset returns every field, easing included, to the default record.
    camera.ResetCamera();
    EXPECT_EQ(camera.Record(), TCameraRecord{}); // easing back to 1
}

// Script and save values go through x1000 and rounding: ties to even,
// saturation, NaN as 0, zooms of 0 or less as 1.
TEST(Camera, MoveStoresRoundedSaturatedValues)
{
    const double nan = std::nan("");
    struct Case
    {
        double x, zoom, angle;
        // The stored x and y, zoom and angle after scaling and rounding.
        int32_t storedX, storedZoom, storedAngle;
    } cases[] = {
        {2.5, 0.0015, 0.0005, 2, 2, 0},  // ties to even
        {3.5, 0.0025, 0.0015, 4, 2, 2},
        {-2.5, 1, -0.0025, -2, 1000, -2},
        {0, 0, 0, 0, 1, 0},              // zoom 0 -> 0.001
        {0, -4, 0, 0, 1, 0},
        {0, 0.0004, 0, 0, 1, 0},         // rounds to 0
        {1e12, 1e12, 1e12, Max32, Max32, Max32},
        {-1e12, -1e12, -1e12, Min32, 1, Min32},
        {nan, nan, nan, 0, 1, 0},
        {INFINITY, INFINITY, -INFINITY, Max32, Max32, Min32},
    };
    // For example, zoom 0.0015 scales to 1.5 and ties to even 2, while 0.0004 scales to 0.4 and
    // rounds to 0, which a zoom of 0 or less turns into 1.
    for (const Case& c : cases) {
        TCamera camera;
        // The same value goes into x and y and into both zooms, so each column checks a pair.
        camera.MoveCamera(0, c.angle, c.zoom, c.zoom, c.x, c.x);
        const TCameraRecord& r = camera.Record();
        EXPECT_EQ(r.x, c.storedX) << c.x;
        EXPECT_EQ(r.y, c.storedX) << c.x;
        EXPECT_EQ(r.zoomX, c.storedZoom) << c.zoom;
        EXPECT_EQ(r.targetZoomY, c.storedZoom) << c.zoom;
        EXPECT_EQ(r.angle, c.storedAngle) << c.angle;
    }
}

// x from 0 to 1000 (zoom 1 -> 2, angle 0 -> 1 turn) over 1024 ms, read at
// p = 256 and 768; hand-computed with k = 3.8, halves away from zero.
TEST(Camera, EasingTypesAtChosenProgress)
{
    struct Case
    {
        int type;
        // The x expected after 256 ms and after 768 ms.
        int32_t at256, at768;
    } cases[] = {
        {0, 0, 0},      {1, 250, 750},  {2, 250, 750},  {3, 665, 995}, {4, 5, 335},
        {5, 250, 750},  {7, 464, 536},  {8, 36, 964},   {9, 250, 750}, {255, 250, 750},
    };
    // In the table, types 1, 2, 5, 9 and 255 all give the linear 250 and 750, and type 0 stays at
    // the start until the move ends.
    for (const Case& c : cases) {
        TCamera camera;
        camera.SetCameraEasing(static_cast<uint8_t>(c.type));
        // x and y go from 0 to 1000, zoom from 1000 to 2000 stored, and angle from 0 to 1000
        // stored, so each field moves by the same amount and one number checks all of them.
        camera.MoveCamera(1024, 1, 2, 2, 1000, 1000);
        // Progress p is elapsed × 1024 / duration; with a duration of 1024, p equals the elapsed
        // milliseconds.
        camera.UpdateCamera(256);
        EXPECT_EQ(camera.Record().x, c.at256) << "type " << c.type;
        EXPECT_EQ(camera.Record().y, c.at256) << "type " << c.type;
        EXPECT_EQ(camera.Record().zoomX, 1000 + c.at256) << "type " << c.type;
        EXPECT_EQ(camera.Record().angle, c.at256) << "type " << c.type;
        camera.UpdateCamera(512);
        EXPECT_EQ(camera.Record().x, c.at768) << "type " << c.type;
        // Elapsed would reach 1068 but is held at the 1024 duration, with every field on its
        // target.
        camera.UpdateCamera(300); // past the end: the target
        EXPECT_EQ(camera.Record().x, 1000) << "type " << c.type;
        EXPECT_EQ(camera.Record().elapsed, 1024);
        EXPECT_EQ(camera.Record().zoomY, 2000);
    }
    // Eased halves round away from zero: 0 -> -1 halfway is -1.
    EXPECT_EQ(CameraEasedValue(1, 512, 0, -1), -1);
    EXPECT_EQ(CameraEasedValue(1, 512, 0, 1), 1);
}

TEST(Camera, LongMoveStaysMonotonicPast35Minutes)
{
    TCamera camera;
    // A 3,000,000 ms move of x from 0 to 1,000,000, taken in 300 steps of 10,000 ms.
    camera.MoveCamera(3000000, 0, 1, 1, 0, 1000000);
    int32_t last = 0;
    // Beyond 2,097,152 ms, elapsed × 1024 no longer fits in an int32, so the later steps check
    // that x still only rises.
    for (int t = 0; t < 300; ++t) {
        camera.UpdateCamera(10000);
        ASSERT_GE(camera.Record().x, last) << "at " << (t + 1) * 10000 << " ms";
        last = camera.Record().x;
        // 2,400,000 × 1024 / 3,000,000 is 819.2, cut to 819; 819 × 1,000,000 / 1024 is 799,804.69,
        // rounded to 799,805.
        if (t + 1 == 240) {
            EXPECT_EQ(last, 799805); // p = 819 at 2,400,000 ms
        }
    }
    EXPECT_EQ(last, 1000000);
}

TEST(Camera, ShakeOfType6FadesWhileZoomAndAngleMoveLinearly)
{
    // A fixed seed gives the table the same draws on every run.
    TMTRandom generator(12345);
    TRandomTable table;
    table.Fill(generator);
    // The camera takes its shake from this table, so a copy made before an update predicts that
    // update's draws.
    TCamera camera(&table);
    camera.SetCameraEasing(6);
    camera.MoveCamera(1000, 0.5, 3, 3, 0, 200);
    bool shook = false;
    for (int t = 0; t < 1000; t += 50) {
        TRandomTable draws = table; // the draws the update will take: x, then y
        camera.UpdateCamera(50);
        const TCameraRecord& r = camera.Record();
        const int64_t p = static_cast<int64_t>(r.elapsed) * 1024 / 1000;
        if (p < 1024) {
            // The two draws are passed as the last argument of CameraEasedValue below, so x and y
            // are the type 3 curve plus the shake.
            const int32_t rx = draws.Next(-40), ry = draws.Next(-40);
            ASSERT_GE(rx, -20);
            ASSERT_LE(rx, 19);
            EXPECT_EQ(r.x, CameraEasedValue(3, p, 0, 200, rx)) << p;
            EXPECT_EQ(r.y, CameraEasedValue(3, p, 0, 0, ry)) << p;
        }
        // The bound on y shrinks linearly from 20 at p = 0 to 0 at p = 1024, with 0.5 allowed for
        // rounding; at p = 512, |y| may be at most 10.5.
        EXPECT_LE(std::abs(r.y), 20.0 * (1024 - p) / 1024 + 0.5) << p;
        shook = shook || r.y != 0;
        // Zoom and angle follow type 1, from 1000 to 3000 and from 0 to 500, while x and y are
        // eased and shaken.
        EXPECT_EQ(r.zoomX, CameraEasedValue(1, p, 1000, 3000)) << p;
        EXPECT_EQ(r.angle, CameraEasedValue(1, p, 0, 500)) << p;
    }
    EXPECT_TRUE(shook);
    EXPECT_EQ(camera.Record().x, 200);
    EXPECT_EQ(camera.Record().y, 0);
    const size_t position = table.Position();
    camera.UpdateCamera(50); // at rest: no draws, no change
    EXPECT_EQ(table.Position(), position);
    EXPECT_EQ(camera.Record().y, 0);
}

TEST(Camera, ShakeOffRunsType6AsEaseOut)
{
    TRandomTable table;
    TCamera shaken(&table), eased(&table);
    // With the shake off, type 6 must give exactly the records of type 3.
    shaken.SetShake(false);
    shaken.SetCameraEasing(6);
    eased.SetCameraEasing(3);
    for (TCamera* c : {&shaken, &eased}) c->MoveCamera(1000, 0.5, 3, 3, 100, 200);
    for (int t = 0; t < 5; ++t) {
        shaken.UpdateCamera(150);
        eased.UpdateCamera(150);
        TCameraRecord a = shaken.Record();
        // Only the easing field differs, so it is copied over before the records are compared.
        a.easing = 3;
        EXPECT_EQ(a, eased.Record());
    }
    // Neither camera drew from the shared table.
    EXPECT_EQ(table.Position(), 0u);
    EXPECT_EQ(shaken.Record().easing, 6);
}

TEST(Camera, SaveAndLoadMidMoveResumesExactly)
{
    TCamera a;
    a.SetCameraEasing(7);
    a.MoveCamera(900, -0.125, 0.5, 2.5, -300, 640);
    a.UpdateCamera(333);
    TMemoryStream stream;
    a.SaveCamera(stream);
    // The save is exactly RecordSize bytes long.
    ASSERT_EQ(stream.Size(), TCamera::RecordSize);
    EXPECT_EQ(stream.Data()[32], 7);     // easing
    EXPECT_EQ(stream.Data()[49], 0xC4);  // target zoom x 2500 = 0x9C4
    EXPECT_EQ(stream.Data()[50], 0x09);
    TCamera b;
    stream.Rewind();
    ASSERT_TRUE(b.LoadCamera(stream));
    // The loaded camera must then step in lockstep with the original for 40 updates of 17 ms,
    // running past the 900 ms end.
    EXPECT_EQ(b.Record(), a.Record());
    for (int i = 0; i < 40; ++i) {
        a.UpdateCamera(17);
        b.UpdateCamera(17);
        ASSERT_EQ(b.Record(), a.Record()) << i;
    }
}

TEST(Camera, LoadMendsOldAndDamagedRecords)
{
    {
        // An older save: every zoom field 0.
        TMemoryStream zeros(std::vector<uint8_t>(TCamera::RecordSize, 0));
        TCamera camera;
        // A move made beforehand shows that the load replaces the camera's values rather than
        // keeping them.
        camera.MoveCamera(0, 0, 3, 3, 5, 5);
        ASSERT_TRUE(camera.LoadCamera(zeros));
        const TCameraRecord& r = camera.Record();
        // Zoom fields of 0 in a record are read as 1000, a zoom of 1.
        for (int32_t zoom : {r.zoomX, r.zoomY, r.startZoomX, r.startZoomY, r.targetZoomX, r.targetZoomY})
            EXPECT_EQ(zoom, 1000);
        EXPECT_EQ(r.x, 0);
        camera.UpdateCamera(16);
        EXPECT_DOUBLE_EQ(camera.Current().zoomX, 1.0);
    }
    {
        // Elapsed beyond the duration is clamped to it, negative to 0.
        for (int32_t elapsed : {5000, -5000}) {
            TCamera source;
            source.MoveCamera(1000, 0, 1, 1, 0, 100);
            TMemoryStream stream;
            source.SaveCamera(stream);
            const auto e = static_cast<uint32_t>(elapsed);
            // Writes elapsed little-endian into the four bytes at offset 24.
            for (int i = 0; i < 4; ++i) stream.Data()[24 + i] = static_cast<uint8_t>(e >> (8 * i));
            stream.Rewind();
            TCamera camera;
            ASSERT_TRUE(camera.LoadCamera(stream));
            // 5000 is cut to the 1000 ms duration and -5000 is raised to 0, so x lands on 100 or
            // stays at 0.
            EXPECT_EQ(camera.Record().elapsed, elapsed > 0 ? 1000 : 0);
            camera.UpdateCamera(0);
            EXPECT_EQ(camera.Record().x, elapsed > 0 ? 100 : 0);
        }
    }
    {
        TMemoryStream shortStream(std::vector<uint8_t>(TCamera::RecordSize - 1, 0));
        TCamera camera;
        camera.MoveCamera(0, 0, 1, 1, 7, 7);
        // A record one byte short fails and leaves both the stream position and the camera
        // unchanged.
        EXPECT_FALSE(camera.LoadCamera(shortStream));
        EXPECT_EQ(shortStream.Position(), 0u);
        EXPECT_EQ(camera.Record().x, 7);
    }
}

} // namespace
} // namespace tsukimi

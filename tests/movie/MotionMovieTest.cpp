/*
 * Tests a frame-indexed movie format end to end: TMotionMovieWriter builds files from pictures and
 * links, and TMotionMovie loads those bytes and decodes a frame on SeekFrame or SeekTime, exposing
 * it through CurrentPicture. StepCount and DecodeCount let the tests check how many records a seek
 * walks and how many pictures it decodes. Several tests patch a written file at offsets found
 * through Header().framesStart and Index() to plant out-of-range numbers, and then expect an
 * earlier picture or none rather than a bad read. TARGB8888Movie wraps the same decoder as an
 * image that a frame hook moves between frames.
 */
#include "movie/MotionMovie.h"
#include "data/MemoryStream.h"
#include "movie/ARGB8888Movie.h"
#include "movie/MotionMovieWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace tsukimi {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Raw(uint32_t width, uint32_t height, const Bytes& pixels)
{
    // A raw frame payload is the width and the height as 32-bit words, followed by the pixel bytes
    // unchanged.
    TMemoryStream s;
    s.WriteU32(width);
    s.WriteU32(height);
    s.WriteBytes(pixels);
    return s.TakeBytes();
}

// A raw 32-bit frame of `width` x `height` pixels all `colour`.
Bytes Flat(uint32_t colour, uint32_t width = 2, uint32_t height = 2)
{
    // Each colour is written lowest byte first, so 0xAARRGGBB becomes the bytes B, G, R, A for
    // every pixel.
    Bytes pixels;
    for (uint32_t i = 0; i < width * height; ++i)
        for (int b = 0; b < 4; ++b)
            pixels.push_back(static_cast<uint8_t>(colour >> (8 * b)));
    return Raw(width, height, pixels);
}

std::unique_ptr<TALSGBitmap> FlatBitmap(uint32_t colour, int width, int height)
{
    auto b = std::make_unique<TALSGBitmap>();
    b->SetSize(width, height);
    b->Fill(colour);
    return b;
}

// `count` frames whose pixels are 0xFF000000 + frame number.
Bytes Numbered(int count, size_t indexEvery, uint32_t length = 0)
{
    // The length defaults to 100 ms per frame. indexEvery is the index spacing passed to Write.
    TMotionMovieWriter w;
    for (int i = 0; i < count; ++i)
        w.AddPicture(MotionFrameType::Argb32, Flat(0xFF000000u + i));
    return w.Write(length ? length : count * 100, indexEvery);
}

uint32_t Pixel(TMotionMovie& movie, int x = 0, int y = 0)
{
    // When there is no picture, this returns a sentinel that matches no pixel expected in these
    // tests.
    const TALSGBitmap* p = movie.CurrentPicture();
    return p ? p->Row(y)[x] : 0xDEADBEEF;
}

// The record of frame `frame` of a movie written without sound: its offset
// in the file.
size_t RecordOffset(const TMotionMovie& movie, uint32_t offset)
{
    // Index offsets are relative to the start of the frame records.
    return movie.Header().framesStart + offset;
}

void Patch32(Bytes& bytes, size_t at, uint32_t value)
{
    // The four bytes are written in host order.
    std::memcpy(bytes.data() + at, &value, 4);
}

TEST(MotionMovie, FrameTypesDecodeToExactPixels)
{
    struct Case
    {
        const char* name;
        MotionFrameType type;
        Bytes payload;
        std::vector<uint32_t> expected; // first row
        bool alpha;
    };
    // The raw cases pin down byte order. bgr24 bytes 1,2,3 give 0xFF030201, so the first byte is
    // blue. argb32 bytes 1,2,3,4 give 0x04030201.
    const std::vector<Case> cases = {
        {"565",
         MotionFrameType::Rgb565,
         Raw(3, 1, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}),
         {0xFFFB0000, 0xFF00FF00, 0xFF0000FB},
         false},
        {"4444",
         MotionFrameType::Argb4444,
         Raw(3, 1, {0x0F, 0xF0, 0x21, 0x43, 0x00, 0x00}),
         {0xFF0000FF, 0x44332211, 0x00000000},
         true},
        {"bgr24",
         MotionFrameType::Bgr24,
         Raw(3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}),
         {0xFF030201, 0xFF060504, 0xFF090807},
         false},
        {"argb32",
         MotionFrameType::Argb32,
         Raw(3, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
         {0x04030201, 0x08070605, 0x0C0B0A09},
         true},
        {"jpeg",
         MotionFrameType::Jpeg,
         *MotionFramePayload(*FlatBitmap(0xFF4080C0, 16, 16), MotionFrameType::Jpeg, 100),
         {0xFF4080C0},
         false},
        {"grey",
         MotionFrameType::GreyJpeg,
         *MotionFramePayload(*FlatBitmap(0xFF606060, 16, 16), MotionFrameType::GreyJpeg, 100),
         {0xFF606060},
         false},
        {"colour + alpha",
         MotionFrameType::JpegWithAlpha,
         *MotionFramePayload(*FlatBitmap(0x804080C0, 16, 16), MotionFrameType::JpegWithAlpha, 100),
         {0x804080C0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMotionMovieWriter w;
        w.AddPicture(c.type, c.payload);
        TMotionMovie movie;
        // Each case is a one-frame movie of 100 ms with an index entry for every frame.
        ASSERT_TRUE(movie.Load(w.Write(100, 1)));
        for (size_t x = 0; x < c.expected.size(); ++x) {
            const uint32_t got = Pixel(movie, static_cast<int>(x));
            for (int shift = 0; shift < 32; shift += 8) // JPEG may be off by one
                EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF),
                            static_cast<int>((c.expected[x] >> shift) & 0xFF), 1)
                    << std::hex << got << " at " << x;
        }
        // HasAlpha is expected to follow the frame type; the 4444 case counts even though it also
        // holds an opaque pixel.
        EXPECT_EQ(movie.HasAlpha(), c.alpha);
    }
}

TEST(MotionMovie, NewSizeStartsGreyAndUnknownTypesKeepThePicture)
{
    TMotionMovieWriter w;
    // Pixels that the 1 x 1 frame does not cover must read as TMotionMovie::Grey.
    w.AddPicture(MotionFrameType::Argb32, Flat(0xFF112233, 1, 1)); // buffer at least 2 x 2
    w.AddPicture(static_cast<MotionFrameType>(7), Flat(0xFF445566));
    TMotionMovie movie;
    ASSERT_TRUE(movie.Load(w.Write(200, 1)));
    const TALSGBitmap* p = movie.CurrentPicture();
    ASSERT_EQ(p->Width(), 2);
    EXPECT_EQ(p->Row(0)[0], 0xFF112233u);
    EXPECT_EQ(p->Row(0)[1], TMotionMovie::Grey);
    EXPECT_EQ(p->Row(1)[1], TMotionMovie::Grey);
    // Frame 1 has type 7, which decodes nothing. The picture and LastDecodedId therefore stay at
    // frame 0.
    movie.SeekFrame(1);
    EXPECT_EQ(Pixel(movie), 0xFF112233u);
    EXPECT_EQ(movie.LastDecodedId(), 0);
}

TEST(MotionMovie, SeeksStepFromTheNearestStart)
{
    TMotionMovie movie;
    // An index entry every 10 frames gives entries at frames 0, 10, 20 and 30.
    ASSERT_TRUE(movie.Load(Numbered(40, 10)));
    struct Step
    {
        int64_t to;
        uint64_t steps; // records stepped over by this seek
        int shown;
    };
    // 10 -> 11 steps one record; 14 goes from entry 10; 25 ties between 20
    // and 30 (and the current 11 is further) and takes the later entry; 27
    // steps on from the current 25; -5 and 99 clamp.
    const std::vector<Step> steps = {{10, 0, 10}, {11, 1, 11}, {14, 3, 14}, {25, 5, 25},
                                     {27, 2, 27}, {-5, 0, 0},  {99, 9, 39}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.to);
        // Subtracting the count taken before the seek measures the records walked by this seek
        // alone.
        const uint64_t before = movie.StepCount();
        movie.SeekFrame(s.to);
        EXPECT_EQ(movie.StepCount() - before, s.steps);
        EXPECT_EQ(Pixel(movie), 0xFF000000u + static_cast<uint32_t>(s.shown));
    }
}

TEST(MotionMovie, SingleEntryIndexStepsFromStartOrCurrent)
{
    TMotionMovie movie;
    // With 12 frames and spacing 100, only the entry for frame 0 exists.
    ASSERT_TRUE(movie.Load(Numbered(12, 100)));
    ASSERT_EQ(movie.Index().size(), 1u);
    movie.SeekFrame(8);
    EXPECT_EQ(movie.StepCount(), 8u);
    // Going back from 8 to 6 walks 2 records, so the total is 8 + 2 = 10 rather than 6 more steps
    // from the start.
    movie.SeekFrame(6); // nearer from the current frame
    EXPECT_EQ(movie.StepCount(), 10u);
    EXPECT_EQ(Pixel(movie), 0xFF000006u);
}

TEST(MotionMovie, SeekTimeClampsAndNeverDividesByZero)
{
    struct Case
    {
        uint32_t length;
        int64_t ms;
        int frame;
    };
    // With 10 frames over 1000 ms, each frame lasts 100 ms: 99 ms is still frame 0, 100 ms is
    // frame 1, and 1000 ms or more clamps to frame 9.
    const std::vector<Case> cases = {{1000, -20, 0},  {1000, 0, 0},   {1000, 99, 0},
                                     {1000, 100, 1},  {1000, 999, 9}, {1000, 1000, 9},
                                     {1000, 5000, 9}, {0, 700, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " " << c.ms);
        TMotionMovie movie;
        ASSERT_TRUE(movie.Load(Numbered(10, 4, c.length)));
        if (c.length == 0) { // the writer's length is patched to 0
            Bytes bytes = Numbered(10, 4);
            // The total length is stored 20 bytes before the frame records and the frame count 16
            // bytes before them. A zero length must give frame 0 with no division.
            Patch32(bytes, movie.Header().framesStart - 20, 0);
            ASSERT_TRUE(movie.Load(bytes));
        }
        movie.SeekTime(c.ms);
        EXPECT_EQ(movie.CurrentFrame(), c.frame);
        EXPECT_EQ(Pixel(movie), 0xFF000000u + static_cast<uint32_t>(c.frame));
    }
    // Length and count near 2^32: the product takes 64 bits.
    TMotionMovie big;
    Bytes bytes = Numbered(3, 1);
    ASSERT_TRUE(big.Load(bytes));
    // A length and a count of 0xFFFFFFFF each make the product with the seek time overflow 32
    // bits.
    Patch32(bytes, big.Header().framesStart - 20, 0xFFFFFFFF);
    Patch32(bytes, big.Header().framesStart - 16, 0xFFFFFFFF);
    ASSERT_TRUE(big.Load(bytes));
    big.SeekTime(0x7FFFFFFF);
    EXPECT_EQ(big.CurrentFrame(), 0x7FFFFFFF - 1);
}

TEST(MotionMovie, LinksShowTheEarlierPictureWithoutDecoding)
{
    TMotionMovieWriter w;
    w.AddPicture(MotionFrameType::Argb32, Flat(0xFF0000AA));
    w.AddPicture(MotionFrameType::Argb32, Flat(0xFF0000BB));
    w.AddLink(0); // id 0: the first frame's picture
    w.AddLink(1); // id 1
    TMotionMovie movie;
    ASSERT_TRUE(movie.Load(w.Write(400, 1)));
    // Load has already decoded the first picture, so the count starts at 1.
    EXPECT_EQ(movie.DecodeCount(), 1u);
    movie.SeekFrame(2);
    EXPECT_EQ(Pixel(movie), 0xFF0000AAu);
    EXPECT_EQ(movie.DecodeCount(), 1u); // same id as the picture shown
    movie.SeekFrame(3);
    EXPECT_EQ(Pixel(movie), 0xFF0000BBu);
    EXPECT_EQ(movie.DecodeCount(), 2u);
    movie.SeekFrame(1); // frame number 1 = the last decoded id: nothing to do
    EXPECT_EQ(movie.DecodeCount(), 2u);
}

TEST(MotionMovie, MovieWithoutFramesHasNoPicture)
{
    TMotionMovie movie;
    ASSERT_TRUE(movie.Load(TMotionMovieWriter().Write(1000, 1)));
    EXPECT_EQ(movie.CurrentPicture(), nullptr);
    movie.SeekTime(500);
    EXPECT_EQ(movie.CurrentPicture(), nullptr);
    // Twenty zero bytes end before the movie section, so Load fails.
    EXPECT_FALSE(movie.Load(Bytes(20, 0))); // cut before the movie section
}

// Each fixture would read past the region, loop or allocate without bound
// if the file's numbers were trusted; the bad frame decodes nothing.
TEST(MotionMovie, HostileNumbersDecodeNothing)
{
    TMotionMovie probe;
    // Numbered writes the same bytes each time, so offsets found in this probe hold for each
    // patched copy below.
    ASSERT_TRUE(probe.Load(Numbered(4, 1)));
    const size_t record1 = RecordOffset(probe, probe.Index()[1].offset);
    const size_t record3 = RecordOffset(probe, probe.Index()[3].offset);
    struct Case
    {
        const char* name;
        size_t index; // index spacing: 1 seeks straight to the record, 100 steps
        size_t at;    // 0: the index entry count, 1: entry 1's offset
        uint32_t value;
        int seek;
        uint32_t shown;
    };
    const std::vector<Case> cases = {
        {"payload past the region", 1, record1 + 20, 0x7FFFFFF0, 1, 0xFF000000},
        {"raw size over the payload", 1, record1 + 32, 0x10000, 1, 0xFF000000},
        {"raw size over the limits", 1, record1 + 28, 0xFFFFFFFF, 1, 0xFF000000},
        {"next step out of the region", 100, record1, 0x40000000, 2, 0xFF000000},
        {"next step of zero", 100, record1, 0, 3, 0xFF000000},
        {"previous step forward", 100, record3 + 4, 28, 2, 0xFF000003},
        {"index offset past the region", 1, 1, 0x7FFFFFFF, 1, 0xFF000000},
        {"index count huge", 1, 0, 0xFFFFFFFF, 3, 0xFF000003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = Numbered(4, c.index);
        // The index ends the file: a 4-byte count, then four 8-byte entries of (frame, offset).
        // Entry 1's offset therefore lies at count + 4 + 8 + 4 = count + 16. These two positions
        // hold only for cases with spacing 1.
        const size_t count = bytes.size() - 4 * 8 - 4;
        Patch32(bytes, c.at == 0 ? count : c.at == 1 ? count + 16 : c.at, c.value);
        TMotionMovie movie;
        ASSERT_TRUE(movie.Load(bytes));
        // The movie must first show frame 3, so that the seek to 2 walks back through the patched
        // record 3.
        if (c.seek == 2 && c.at == record3 + 4) { // shown, then one step back
            movie.SeekFrame(3);
            movie.CurrentPicture();
        }
        movie.SeekFrame(c.seek);
        // Each bad value leaves either frame 0's picture or the last good one on show.
        EXPECT_EQ(Pixel(movie), c.shown);
    }
}

TEST(MotionMovie, LinkLoopEndsWithNothing)
{
    TMotionMovie probe;
    Bytes bytes = Numbered(4, 1);
    ASSERT_TRUE(probe.Load(bytes));
    const int32_t r1 = static_cast<int32_t>(probe.Index()[1].offset);
    const int32_t r2 = static_cast<int32_t>(probe.Index()[2].offset);
    // The field at +16 of records 1 and 2 is set so that each points to the other, making a cycle
    // between them.
    Patch32(bytes, RecordOffset(probe, r2) + 16, static_cast<uint32_t>(r1 - r2));
    Patch32(bytes, RecordOffset(probe, r1) + 16, static_cast<uint32_t>(r2 - r1));
    TMotionMovie movie;
    ASSERT_TRUE(movie.Load(bytes));
    movie.SeekFrame(2);
    // Frame 2 runs into the cycle and shows frame 0's picture, which is still there from Load.
    // Frame 3 still decodes afterwards.
    EXPECT_EQ(Pixel(movie), 0xFF000000u);
    movie.SeekFrame(3);
    EXPECT_EQ(Pixel(movie), 0xFF000003u);
}

TEST(MotionMovie, IndexWithEqualFramesStartsAtItsFirstEntry)
{
    TMotionMovie probe;
    Bytes bytes = Numbered(8, 4); // entries (0, a) and (4, b)
    ASSERT_TRUE(probe.Load(bytes));
    const size_t second = bytes.size() - 8;
    // Zeroing entry (4, b) makes it equal to entry 0, so the seek to 6 must step from the first
    // entry.
    Patch32(bytes, second, 0); // d = 0
    Patch32(bytes, second + 4, 0);
    TMotionMovie movie;
    ASSERT_TRUE(movie.Load(bytes));
    movie.SeekFrame(6);
    EXPECT_EQ(Pixel(movie), 0xFF000006u);
}

TEST(MotionMovie, AlphaJpegAppliesWhereItOverlaps)
{
    const auto colour =
        *MotionFramePayload(*FlatBitmap(0xFF204060, 16, 8), MotionFrameType::Jpeg, 100);
    const auto alpha =
        *MotionFramePayload(*FlatBitmap(0xFF808080, 8, 16), MotionFrameType::GreyJpeg, 100);
    TMemoryStream s;
    // A colour-with-alpha payload is the size of the colour JPEG, that JPEG, then the size of the
    // alpha JPEG and that JPEG.
    s.WriteU32(static_cast<uint32_t>(colour.size()));
    s.WriteBytes(colour);
    s.WriteU32(static_cast<uint32_t>(alpha.size()));
    s.WriteBytes(alpha);
    TMotionMovieWriter w;
    w.AddPicture(MotionFrameType::JpegWithAlpha, s.TakeBytes());
    TMotionMovie movie;
    ASSERT_TRUE(movie.Load(w.Write(100, 1)));
    EXPECT_NEAR(static_cast<int>(Pixel(movie, 3, 3) >> 24), 0x80, 1);
    // The colour picture is 16 x 8 and the alpha picture 8 x 16. Alpha applies only where they
    // overlap, and the result takes the colour picture's height of 8.
    EXPECT_EQ(Pixel(movie, 12, 3) >> 24, 0xFFu); // beyond the alpha picture
    EXPECT_EQ(movie.CurrentPicture()->Height(), 8);
}

TEST(ARGB8888Movie, FrameHookSeeksAndSerialFollowsTheFrameId)
{
    TMotionMovieWriter w;
    w.AddPicture(MotionFrameType::Rgb565, Raw(2, 2, Bytes(8, 0)));
    w.AddPicture(MotionFrameType::Argb4444, Raw(2, 2, Bytes(8, 0x88)));
    w.AddLink(0);
    TARGB8888Movie image;
    // Three frames over 300 ms give 100 ms each: 150 ms is frame 1 (4444, bytes 0x88) and 250 ms
    // is frame 2, a link to id 0.
    ASSERT_TRUE(image.LoadMovie(w.Write(300, 1)));
    const uint32_t base = image.Serial();
    EXPECT_FALSE(image.IsTransparent());
    image.CallFrameHook(150);
    EXPECT_EQ(image.Buffer()->Row(0)[0], 0x88888888u);
    EXPECT_TRUE(image.IsTransparent());
    // The serial moves on with the frame id, masked to SerialMask, so going back to id 0 restores
    // the first serial.
    EXPECT_EQ(image.Serial(), (base + 1) & TARGB8888::SerialMask);
    image.CallFrameHook(250); // the first picture again: the first serial
    EXPECT_EQ(image.Serial(), base);
    EXPECT_EQ(image.Width(), 2);
}

} // namespace
} // namespace tsukimi

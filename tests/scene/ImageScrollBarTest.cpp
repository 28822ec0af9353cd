// The scroll bar: dragging on the track, the lock, the gauge and the glide,
// the bar's own motions, and its save block (both formats, damaged
// fields).
#include "scene/ImageScrollBar.h"

#include "scene/ImageMotion.h"

#include "ImageLibTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace tsukimi {
namespace {

using test::RectKey;

constexpr uint32_t All = 0xFFFFFFFFu;
constexpr uint32_t Down = TImageLib::MouseButtonBit;

// A face with a hit area under each of the given motion labels; with a
// length, its first layer runs that long.
std::vector<uint8_t> Face(int w, int h, const std::vector<std::string>& labels, int32_t length = 0)
{
    test::TTreeBuilder tree(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
    tree.data.length = static_cast<uint32_t>(length);
    const auto W = static_cast<int16_t>(w), H = static_cast<int16_t>(h);
    for (const std::string& label : labels) {
        std::vector<TAnimationKey> face = {RectKey(1, 0, 0, W, H)};
        if (length > 0) face.push_back(RectKey(1, 0, 0, W, H, 0xFFFFFF, length));
        tree.Motion(label, {face, {RectKey(6, 0, 0, W, H)}});
    }
    return tree.File();
}

int32_t I32At(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<int32_t>(v);
}

void PutI32(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

std::vector<uint8_t> Block(TImageLib& element)
{
    TMemoryStream stream;
    element.SaveToStream(stream);
    return stream.TakeBytes();
}

class ScrollBar : public ::testing::Test
{
protected:
    ScrollBar()
    {
        // Thumb 10 x 20 on a track 200 x 20: the thumb's centre runs from
        // 5 to 195 along the track.
        world.files.Put("thumb.b", Face(10, 20, {"0"}));
        world.files.Put("track.b", Face(200, 20, {"0", "*OnLock", "*OnLockOnMouse"}));
        world.files.Put("gauge.b", Face(200, 20, {"0", "*OnLockOnMouse"}, 1000));
    }

    std::unique_ptr<TImageScrollBar> Bar(int orientation = 0)
    {
        auto bar = std::make_unique<TImageScrollBar>(world.Context());
        bar->Load("thumb.b", "track.b", orientation, "gauge.b");
        bar->MoveTo(50, 30, 0, 0);
        bar->Enable();
        bar->Update(nullptr, 16); // records the hit areas
        return bar;
    }
    static std::string Label(const TImageLib& part)
    {
        return part.Animation().MotionName(part.CurrentMotion());
    }
    std::vector<uint8_t> Save(TImageScrollBar& bar)
    {
        TMemoryStream stream;
        bar.SaveToStream(stream);
        return stream.TakeBytes();
    }
    std::unique_ptr<TImageScrollBar> Reload(const std::vector<uint8_t>& bytes)
    {
        auto bar = std::make_unique<TImageScrollBar>(world.Context());
        TMemoryStream stream(bytes);
        bar->LoadFromStream(stream);
        EXPECT_TRUE(stream.AtEnd());
        return bar;
    }

    test::TElementWorld world;
};

TEST_F(ScrollBar, DragOnTheTrackSetsTheValueFromThePointer)
{
    struct Case
    {
        const char* what;
        int orientation;
        int pressX, pressY, moveX, moveY;
        int expected;
    };
    // Horizontal: value = 100 x (x - 50 - 5) / 190, halves away from zero.
    const Case cases[] = {
        {"press in the middle", 0, 150, 40, 150, 40, 50},
        {"press near the start", 0, 60, 35, 60, 35, 3},
        {"press then move along", 0, 150, 40, 112, 45, 30},
        {"beyond the end clamps", 0, 245, 40, 400, 40, 100},
        {"before the start clamps", 0, 52, 40, -30, 40, 0},
        {"only x counts", 0, 150, 31, 150, 49, 50},
        {"press off the track: no drag", 0, 150, 80, 150, 40, 0},
        // Vertical: the thumb's half height (10) starts the track; the
        // track is 20 long, so it runs from 10 to 11.
        {"vertical uses y", 1, 60, 31, 60, 41, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bar = Bar(c.orientation);
        bar->MouseMove(All, Down, c.pressX, c.pressY);
        bar->MouseMove(All, Down, c.moveX, c.moveY);
        EXPECT_EQ(bar->Position(), c.expected);
        EXPECT_EQ(bar->DragCountdown(), c.expected != 0 ? 4 : 0);
        bar->MouseMove(All, 0, c.moveX, c.moveY);
        bar->MouseMove(All, 0, 70, c.moveY); // released: no drag
        EXPECT_EQ(bar->Position(), c.expected);
    }
}

TEST_F(ScrollBar, DragCountdownRunsDownAndMasksGate)
{
    auto bar = Bar();
    bar->MouseMove(All, Down, 150, 40);
    for (int expected : {3, 2, 1, 0, 0}) {
        bar->Update(nullptr, 16);
        EXPECT_EQ(bar->DragCountdown(), expected);
    }
    bar->MouseMove(All, 0, 150, 40);
    bar->SetInputMask(2);
    bar->MouseMove(1, Down, 100, 40); // the input mask shares no bit
    EXPECT_EQ(bar->Position(), 50);
}

TEST_F(ScrollBar, LockedBarIgnoresDragsButItsPartsSeeTheMouse)
{
    auto bar = Bar();
    bar->SetLocked(true);
    bar->MouseMove(All, Down, 150, 40);
    bar->MouseMove(All, Down, 200, 40);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(Label(bar->Track()), "*OnLockOnMouse");
    // The gauge takes the track's motion at the next layout.
    bar->Update(nullptr, 16);
    EXPECT_EQ(Label(bar->Gauge()), "*OnLockOnMouse");
    bar->MouseMove(All, 0, 150, 40);
    bar->SetLocked(false);
    bar->MouseMove(All, Down, 150, 40);
    EXPECT_EQ(bar->Position(), 50);
}

TEST_F(ScrollBar, GaugeClockFollowsThePosition)
{
    struct Case
    {
        int range, value, expectedClock;
    };
    const Case cases[] = {{100, 30, 300}, {100, 100, 1000}, {10, 5, 500}, {100, 250, 1000}};
    for (const Case& c : cases) {
        auto bar = Bar();
        bar->SetRange(c.range);
        bar->SetPosition(c.value, false);
        bar->Update(nullptr, 500); // the paused gauge does not run on
        EXPECT_FLOAT_EQ(bar->Gauge().Animation().LayerClock(0), static_cast<float>(c.expectedClock))
            << c.range << " " << c.value;
    }
}

TEST_F(ScrollBar, GlideFollowsItsEaseOut)
{
    auto bar = Bar();
    bar->SetGlideTime(1000);
    bar->SetPosition(100, true);
    int elapsed = 0;
    for (int step : {0, 250, 250, 250, 250, 100}) {
        bar->Update(nullptr, static_cast<uint32_t>(step));
        elapsed = std::min(elapsed + step, 1000);
        const double e = elapsed / 1000.0;
        const double fraction = 1 - std::pow(1 - e, 3.8); // parameter 2.0
        const int along = RoundHalfAway(fraction * 190);
        EXPECT_EQ(bar->Thumb().X(), 50 + 5 + along - 5) << elapsed;
        EXPECT_EQ(bar->Thumb().Y(), 30);
        EXPECT_EQ(bar->Thumb().Z(), 10);
    }
    // A jump places the thumb at once.
    bar->SetPosition(50, false);
    EXPECT_EQ(bar->Thumb().X(), 50 + 95);
    EXPECT_EQ(bar->GlideStart(), 50);
}

TEST_F(ScrollBar, BarMotions)
{
    // A long motion: remaining x 1024 passes 32 bits past about 35 minutes.
    auto bar = Bar();
    bar->SetEasing(1);
    bar->MoveTo(1050, 30, 100, 3000000);
    bar->Update(nullptr, 1500000);
    EXPECT_EQ(bar->X(), 550);
    EXPECT_EQ(bar->Z(), 50);
    EXPECT_EQ(bar->Track().X(), 550);

    // Type 6 shakes about the ease-out but stays within 20 of the ends,
    // and lands on the target.
    for (int p = 0; p <= 1024; p += 16) {
        const int eased = EasedValue(3, 100, p, 0, 100, false, {});
        const int shaken = TImageScrollBar::EaseMotion(6, p, 0, 100);
        EXPECT_GE(shaken, -20);
        EXPECT_LE(shaken, 120);
        EXPECT_LE(std::abs(shaken - eased), 21) << p;
    }
    EXPECT_EQ(TImageScrollBar::EaseMotion(6, 1024, 0, 100), 100);
    EXPECT_EQ(TImageScrollBar::EaseMotion(9, 512, 0, 100), 100);

    // Fades start from the previous target and reach the parts.
    bar->FadeTo(55, 0);
    bar->FadeTo(155, 100);
    bar->Update(nullptr, 50);
    EXPECT_EQ(bar->Alpha(), 105);
    EXPECT_EQ(bar->Thumb().Alpha(), 105);
}

TEST_F(ScrollBar, RangeAndValueRules)
{
    auto bar = Bar();
    bar->SetPosition(50, false);
    bar->SetRange(0);
    bar->SetRange(-4);
    EXPECT_EQ(bar->Range(), 100);
    bar->SetRange(10);
    EXPECT_EQ(bar->Position(), 10);
    int notified = 0;
    bar->SetChangeNotification([&](TImageScrollBar&) { ++notified; });
    bar->SetPosition(10, true); // unchanged
    bar->SetPositionQuiet(3);
    bar->SetPosition(200, true);
    EXPECT_EQ(bar->Position(), 10);
    EXPECT_EQ(notified, 1);
    // Load starts from the defaults.
    bar->Load("thumb.b", "track.b", 0);
    EXPECT_EQ(bar->Position(), 0);
    EXPECT_EQ(bar->Range(), 100);
    EXPECT_EQ(bar->GaugeFile(), "");
}

TEST_F(ScrollBar, SaveBlockResumesMidGlide)
{
    auto bar = Bar();
    bar->SetGlideTime(400);
    bar->SetPosition(80, true);
    bar->Update(nullptr, 100);
    bar->SetUserString(2, "note");
    bar->SetDragCountdown(3);
    const std::vector<uint8_t> bytes = Save(*bar);
    EXPECT_EQ(I32At(bytes, 643), 1);
    EXPECT_EQ(bytes[706], 7); // record B: "gauge.b"

    auto again = Reload(bytes);
    EXPECT_EQ(again->GaugeFile(), "gauge.b");
    EXPECT_EQ(again->UserString(2), "note");
    EXPECT_EQ(again->DragCountdown(), 3);
    EXPECT_EQ(again->GlideRemaining(), 300);
    bar->Update(nullptr, 100);
    again->Update(nullptr, 100);
    EXPECT_EQ(again->Thumb().X(), bar->Thumb().X());
    EXPECT_EQ(again->Gauge().Animation().LayerClock(0), bar->Gauge().Animation().LayerClock(0));
}

TEST_F(ScrollBar, VersionZeroBlockLoadsWithoutGauge)
{
    auto bar = Bar();
    bar->SetPosition(40, false);
    std::vector<uint8_t> bytes = Save(*bar);
    bytes.resize(TImageScrollBar::RecordASize);
    PutI32(bytes, 643, 0);
    for (TImageLib* part : {static_cast<TImageLib*>(&bar->Thumb()), static_cast<TImageLib*>(&bar->Track())}) {
        const std::vector<uint8_t> block = Block(*part);
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    auto again = Reload(bytes);
    EXPECT_EQ(again->Position(), 40);
    EXPECT_EQ(again->GaugeFile(), "");
    EXPECT_EQ(again->Gauge().FileName(0), "");
    EXPECT_EQ(again->Thumb().FileName(0), "thumb.b");
    EXPECT_EQ(again->Thumb().X(), 50 + 5 + 76 - 5);
}

TEST_F(ScrollBar, DamagedFieldsAreMendedOrRefused)
{
    auto bar = Bar();
    bar->SetPosition(60, false);
    const std::vector<uint8_t> good = Save(*bar);

    struct Case
    {
        const char* what;
        size_t offset;
        int32_t value;
        int range, position;
    };
    // Range 0 would divide by zero in the layout: it becomes 1 and the
    // position is clamped to it.
    const Case mended[] = {{"range 0", 280, 0, 1, 1},
                           {"negative range", 280, -7, 1, 1},
                           {"position beyond the range", 276, 1000, 100, 100},
                           {"negative position", 276, -3, 100, 0}};
    for (const Case& c : mended) {
        std::vector<uint8_t> bytes = good;
        PutI32(bytes, c.offset, c.value);
        auto again = Reload(bytes);
        EXPECT_EQ(again->Range(), c.range) << c.what;
        EXPECT_EQ(again->Position(), c.position) << c.what;
        again->Update(nullptr, 16);
        again->MouseMove(All, Down, 150, 40);
    }

    // Length bytes beyond their fields are clamped.
    std::vector<uint8_t> bytes = good;
    bytes[20] = 255;  // thumb file
    bytes[292] = 255; // first user string
    bytes[706] = 255; // gauge file
    auto again = Reload(bytes);
    EXPECT_EQ(again->ThumbFile().size(), 127u);
    EXPECT_EQ(again->UserString(0).size(), 64u);
    EXPECT_EQ(again->GaugeFile().size(), 127u);

    // An unknown format and a block cut short fail the load.
    bytes = good;
    PutI32(bytes, 643, 2);
    TImageScrollBar other(world.Context());
    TMemoryStream unknown(bytes);
    EXPECT_THROW(other.LoadFromStream(unknown), StreamError);
    for (size_t cut : {size_t{100}, TImageScrollBar::RecordASize + 10, good.size() - 1}) {
        TMemoryStream shortStream(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(cut)));
        EXPECT_THROW(other.LoadFromStream(shortStream), StreamError) << cut;
    }
}

} // namespace
} // namespace tsukimi

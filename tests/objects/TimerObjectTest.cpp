// The timer "timer" on the interpreter's virtual time: both counting modes,
// the catch-up cap, an interval of 0, a label without "@@", the input mask
// resetting the count, a label that takes several arguments, a timer that
// deletes itself while firing, and its 922-byte save record (clamped
// fields, a record cut short).
#include "objects/ManagerFixture.h"
#include "objects/ObjectDataTimer.h"

#include <cstring>

namespace tsukimi {
namespace {

using testing::MapSource;
using testing::ScriptedScene;

// Every label the timer can call adds one to fired, so a row can count firings. @@args also stores
// how many parameters arrived and the sum of the first two, and @@gone deletes T from inside its
// own call.
constexpr const char* Script = "@@main\n"
                               "\\gvar,timer,T\n"
                               "\\gvar,int,fired,sum,count\n"
                               "\\clk\n"
                               "@@tick\n"
                               "\\cal,fired=fired+1\n"
                               "\\ret\n"
                               "@@args\n"
                               "\\cal,fired=fired+1,count=ParamCount,sum=ParamInt[0]+ParamInt[1]\n"
                               "\\ret\n"
                               "@@gone\n"
                               "\\cal,fired=fired+1\n"
                               "\\del,T\n"
                               "\\ret\n";

class TimerObjectTest : public ::testing::Test
{
protected:
    // source is declared before scene, so it is built first and Prepared can store the script in
    // it before ScriptedScene reads it. Go and a zero-length Tick then let main declare T and the
    // counters before any test sets the timer.
    TimerObjectTest() : scene(Prepared(source))
    {
        scene.Go();
        scene.Tick(0);
    }
    static MapSource& Prepared(MapSource& source)
    {
        source.Put("test.s", Script);
        return source;
    }
    void Set(std::string_view commands)
    {
        // "\i" resets T: the row "\t,5\e\i\?t" answers 0. So each call starts from a fresh timer
        // with fired at 0 before the row's own commands run.
        scene.script->ExecuteText("\\cal,fired=0\\scp,T\\i");
        scene.script->ExecuteText(commands);
    }
    TZanTimer* Timer()
    {
        // The lookup yields nullptr both when no object named "0_T,0" exists, as after \del, and
        // when the object is not a timer record.
        auto* record = dynamic_cast<TZanObjectDataTimer*>(scene.objects->FindObject("0_T,0", true));
        return record ? &record->Timer() : nullptr;
    }

    MapSource source;
    ScriptedScene scene;
};

TEST_F(TimerObjectTest, FiresAsItsModeCountsTime)
{
    // ticks are passed one by one to Tick as milliseconds. kept is the time the timer still holds
    // afterwards.
    struct Row
    {
        const char* setup;
        std::vector<uint32_t> ticks;
        int32_t fired;
        int32_t kept;
    };
    // Mode 1 with 350 ms and an interval of 100 fires at 100, 200 and 300 and keeps 50. Mode 0
    // fires once, also keeping 50, so the extra whole intervals are dropped. With three 60 ms
    // ticks in mode 0: 60, then 120 fires and leaves 20, then 20 + 60 keeps 80.
    const Row rows[] = {
        {"\\l,@@tick\\t,100\\tt,1\\e", {350}, 3, 50}, // catches up
        {"\\l,@@tick\\t,100\\e", {350}, 1, 50},       // mode 0: once per update
        {"\\l,@@tick\\t,100\\e", {60, 60, 60}, 1, 80},
        {"\\l,@@tick\\t,1\\tt,2\\e", {1000}, 256, 0},   // at most 256 firings
        {"\\l,@@tick\\t,0\\tt,1\\e", {30, 30}, 2, 0},   // interval 0: every update
        {"\\l,@@tick\\t,-5\\e", {16}, 1, 0},            // a negative interval is 0
        {"\\l,\"tick\"\\t,100\\tt,1\\e", {350}, 0, 50}, // no "@@": counts, never runs
        {"\\l,@@nowhere\\t,100\\tt,1\\e", {350}, 0, 50},
        {"\\l,@@tick\\t,100\\tt,1", {350}, 0, 0}, // not enabled
        {"\\l,@@tick\\t,100\\tt,1\\e\\d", {350}, 0, 0},
    };
    for (const Row& row : rows) {
        Set(row.setup);
        for (const uint32_t ms : row.ticks)
            scene.Tick(ms);
        EXPECT_EQ(scene.Int("fired"), row.fired) << row.setup;
        ASSERT_NE(Timer(), nullptr);
        EXPECT_EQ(Timer()->Accumulated(), row.kept) << row.setup;
    }
    // Calling a label that does not exist, @@nowhere, still reports no error.
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST_F(TimerObjectTest, ModeZeroCountsTheFramesOwnTime)
{
    // "\skip" adds time to the tick but not to the frame.
    Set("\\l,@@tick\\t,100\\e");
    scene.script->ExecuteText("\\skip,500");
    scene.Tick(40);
    EXPECT_EQ(scene.Int("fired"), 0);
    EXPECT_EQ(Timer()->Accumulated(), 40);
    // Mode 1 counts the skipped time too: 500 + 40 = 540 ms gives five 100 ms firings.
    Set("\\l,@@tick\\t,100\\tt,1\\e");
    scene.script->ExecuteText("\\skip,500");
    scene.Tick(40);
    EXPECT_EQ(scene.Int("fired"), 5);
}

TEST_F(TimerObjectTest, AnInputMaskWithoutSharedBitsRestartsTheCount)
{
    Set("\\l,@@tick\\t,100\\tt,1\\in,2\\e");
    scene.Tick(80);
    EXPECT_EQ(Timer()->Accumulated(), 80);
    scene.script->ExecuteText("\\scp,sys\\in,1");
    scene.Tick(50);
    // The sys mask 1 shares no bit with the timer's mask 2, so this update drops the 80 ms counted
    // so far instead of adding 50.
    EXPECT_EQ(Timer()->Accumulated(), 0);
    scene.script->ExecuteText("\\scp,sys\\in,3");
    scene.Tick(80);
    EXPECT_EQ(scene.Int("fired"), 0) << "a full interval again after the mask allows it";
    scene.Tick(30);
    EXPECT_EQ(scene.Int("fired"), 1);
}

TEST_F(TimerObjectTest, TheOptionIsInsertedUnquoted)
{
    // The option "20,22" becomes two separate arguments in the call, which is why count is 2 and
    // sum is 20 + 22 = 42. \?l returns the label and option in ResultStr[0] and [1].
    Set("\\l,@@args,\"20,22\"\\t,10\\e\\?l");
    EXPECT_EQ(scene.Str("ResultStr[0]"), "@@args");
    EXPECT_EQ(scene.Str("ResultStr[1]"), "20,22");
    scene.Tick(10);
    EXPECT_EQ(scene.Int("fired"), 1);
    EXPECT_EQ(scene.Int("count"), 2);
    EXPECT_EQ(scene.Int("sum"), 42);
}

TEST_F(TimerObjectTest, ATimerDeletingItselfWhileFiringStops)
{
    // At an interval of 10 ms in mode 1, a 100 ms tick would otherwise fire ten times.
    Set("\\l,@@gone\\t,10\\tt,1\\e");
    scene.Tick(100);
    EXPECT_EQ(scene.Int("fired"), 1) << "no catch-up firing after the timer is gone";
    EXPECT_EQ(Timer(), nullptr);
    scene.Tick(100);
    EXPECT_TRUE(scene.host.errors.empty()) << scene.host.errors.front();
}

TEST_F(TimerObjectTest, SettingsAndTheirQuestions)
{
    struct Row
    {
        const char* commands;
        int32_t answer;
    };
    // After the reset, both masks answer 255 and the interval, enable flag and mode answer 0. A
    // negative interval reads back as 0.
    const Row rows[] = {
        {"\\?in", 255},         {"\\?out", 255},    {"\\?t", 0},          {"\\?e", 0},
        {"\\?tt", 0},           {"\\in,6\\?in", 6}, {"\\out,9\\?out", 9}, {"\\t,-3\\?t", 0},
        {"\\t,700\\?t", 700},   {"\\e\\?e", 1},     {"\\e\\d\\?e", 0},    {"\\tt,1\\?tt", 1},
        {"\\t,5\\e\\i\\?t", 0},
    };
    for (const Row& row : rows) {
        Set(row.commands);
        EXPECT_EQ(scene.Int("ResultInt[0]"), row.answer) << row.commands;
    }
    const std::string longLabel = "@@" + std::string(200, 'a');
    Set("\\l,\"" + longLabel + "\"\\?l");
    // A label longer than its field keeps only its first 127 characters.
    EXPECT_EQ(scene.Str("ResultStr[0]"), longLabel.substr(0, 127));
}

TEST(TimerRecord, RoundTripsClampsAndRefusesShortRecords)
{
    TZanTimer timer;
    timer.SetLabel("@@star", "1,2");
    timer.SetInterval(700);
    timer.SetEnabled(true);
    timer.SetInputMask(3);
    timer.SetOutputMask(5);
    timer.SetMode(1);
    TMemoryStream stream;
    timer.SaveRecord(stream);
    ASSERT_EQ(stream.Size(), TZanTimer::RecordSize);

    TZanTimer back;
    stream.Rewind();
    ASSERT_TRUE(back.LoadRecord(stream));
    EXPECT_EQ(back.Describe(), "enable(1) interval(700) label(@@star) option(1,2) mask(3,5) ");
    EXPECT_EQ(back.Mode(), 1);

    // A label length byte beyond its field and a negative interval.
    std::vector<uint8_t> bytes(stream.Bytes().begin(), stream.Bytes().end());
    // Byte 4 is read as the label's length and bytes 388 to 391 as the interval. 200 exceeds the
    // 127 the label field holds, so loading clamps it, and -40 loads as 0.
    bytes[4] = 200;
    const int32_t negative = -40;
    std::memcpy(&bytes[388], &negative, 4);
    TMemoryStream clamped{std::vector<uint8_t>(bytes)};
    ASSERT_TRUE(back.LoadRecord(clamped));
    EXPECT_EQ(back.Label().size(), 127u);
    EXPECT_EQ(back.Interval(), 0);

    // One byte short of RecordSize makes LoadRecord fail. back keeps the state from the previous
    // load.
    TMemoryStream cut{std::vector<uint8_t>(bytes.begin(), bytes.end() - 1)};
    EXPECT_FALSE(back.LoadRecord(cut));
    EXPECT_EQ(back.Label().size(), 127u) << "a short record changes nothing";
}

} // namespace
} // namespace tsukimi

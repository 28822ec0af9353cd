// The input state on the virtual clock: events go through the headless
// window and each Frame() polls once.
#include "shell/Input.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using platform::Event;
using platform::EventKind;
namespace codes = input_codes;

// Fixture that drives TInput through a headless window on a virtual clock starting at 1000 ms.
// Tests inject events into the window and call Frame() to deliver them and poll.
class InputTest : public ::testing::Test
{
protected:
    // Input takes the window and clock, so those members must be declared before it. The 150 ms
    // frame moves past the dead time that starts when the window becomes active.
    InputTest() : clock(1000), input(window, clock)
    {
        window.Show();
        input.Poll(); // the window became active: the state starts anew
        Frame(150);   // past the first 150 ms
    }
    // The events since the last frame, then one poll `ms` later.
    void Frame(uint32_t ms = 25)
    {
        clock.Advance(ms);
        for (const Event& e : window.PollEvents()) input.Apply(e);
        input.Poll();
    }
    void Key(int key, bool down)
    {
        Event e;
        e.kind = down ? EventKind::KeyDown : EventKind::KeyUp;
        e.key = key;
        window.Inject(e);
    }
    void Mouse(EventKind kind, int x, int y, platform::MouseButton button = platform::MouseButton::Left)
    {
        Event e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.button = button;
        window.Inject(e);
    }
    void Wheel(int delta)
    {
        Event e;
        e.kind = EventKind::Wheel;
        e.wheel = delta;
        window.Inject(e);
    }

    platform::HeadlessWindow window;
    platform::VirtualClock clock;
    TInput input;
};

TEST_F(InputTest, AHeldKeyIsPressedOnceThenHeldThenRepeating)
{
    struct Case
    {
        uint32_t delay;   // 0: the default 500 ms
        int repeatFrame;  // the first frame (25 ms each) that repeats
    };
    // Settings carry over between cases, so the default case must come first. With 25 ms frames,
    // repeating starts on the first frame at or past the delay: 500/25 = 20 and 50/25 = 2, while
    // 120 needs 5 frames because 4 give only 100.
    for (const Case c : {Case{0, 20}, Case{50, 2}, Case{120, 5}}) {
        SCOPED_TRACE(c.delay);
        if (c.delay) input.SetKeyRepeatDelay(c.delay);
        Key('A', true);
        Frame();
        EXPECT_TRUE(input.Pressed('A'));
        EXPECT_TRUE(input.Test('A' | codes::PressedOrRepeating));
        for (int frame = 1; frame <= c.repeatFrame; ++frame) {
            Frame();
            EXPECT_FALSE(input.Pressed('A')) << frame;
            EXPECT_TRUE(input.Test('A' | codes::Held)) << frame;
            // Repeating is reported on that frame and on none before it.
            EXPECT_EQ(input.Test('A' | codes::Repeating), frame == c.repeatFrame) << frame;
            EXPECT_EQ(input.Test('A' | codes::PressedOrRepeating), frame == c.repeatFrame) << frame;
        }
        Key('A', false);
        Frame();
        EXPECT_TRUE(input.Released('A'));
        EXPECT_TRUE(input.Test('A' | codes::Clicked)) << "a key is clicked when released";
        EXPECT_FALSE(input.Test('A' | 0x50000)) << "an unknown kind";
        // One frame later the release is no longer reported.
        Frame();
        EXPECT_FALSE(input.Released('A'));
    }
}

TEST_F(InputTest, NothingIsReportedForTheFirst150MsAfterClear)
{
    // Clear restarts the 150 ms during which nothing is reported, even for a key held through it.
    input.Clear();
    Key('B', true);
    for (int elapsed = 25; elapsed < 150; elapsed += 25) {
        Frame();
        EXPECT_FALSE(input.Test('B' | codes::Held)) << elapsed;
    }
    // Five frames reach 125 ms. The sixth reaches 150, and the held key shows as a fresh press.
    Frame();
    EXPECT_TRUE(input.Pressed('B')) << "at 150 ms it counts as a new press";
}

TEST_F(InputTest, AClickNeedsItsReleaseWithin16PixelsOfThePress)
{
    struct Case
    {
        int dx, dy;
        bool clicked;
    };
    // 15 pixels off on both axes still clicks, but 16 on either axis does not. Index 2 is the
    // right mouse button here.
    for (const Case c : {Case{0, 0, true}, Case{15, -15, true}, Case{16, 0, false}, Case{0, -16, false}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        Mouse(EventKind::MouseDown, 100, 100, platform::MouseButton::Right);
        Frame();
        EXPECT_TRUE(input.Pressed(2));
        EXPECT_EQ(input.PressPosition(), (TPoint{100, 100}));
        Mouse(EventKind::MouseUp, 100 + c.dx, 100 + c.dy, platform::MouseButton::Right);
        Frame();
        EXPECT_TRUE(input.Released(2));
        EXPECT_EQ(input.Test(2 | codes::Clicked), c.clicked);
    }
}

TEST_F(InputTest, ModifierBitsMustMatchExactlyExceptOnModifierKeys)
{
    struct Case
    {
        std::vector<int> held;
        uint32_t code;
        bool passes;
    };
    // Holding 162 counts as Ctrl and 165 as Alt. An extra held modifier fails a code that lacks
    // it, and so does a missing one or a bit such as 0x8000 that no held key sets. A code whose
    // key is itself a modifier (17, 160, 162) passes whatever modifier bits it carries.
    const Case cases[] = {
        {{162, 'S'}, codes::Ctrl | 'S' | codes::Held, true},
        {{162, 160, 'S'}, codes::Ctrl | 'S' | codes::Held, false},
        {{162, 160, 'S'}, codes::Ctrl | codes::Shift | 'S' | codes::Held, true},
        {{'S'}, codes::Ctrl | 'S' | codes::Held, false},
        {{162, 'S'}, 'S' | codes::Held, false},
        {{165, 'S'}, codes::Alt | 'S' | codes::Held, true},
        {{162, 160}, 17 | codes::Held, true},
        {{162, 160}, 160 | codes::Held, true},
        {{162}, codes::Shift | 162 | codes::Held, true},
        {{'S'}, 0x8000 | 'S' | codes::Held, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.code));
        for (int key : c.held) Key(key, true);
        Frame();
        EXPECT_EQ(input.Test(c.code), c.passes);
        // Two frames follow the release: the first reports it and the second clears it before the
        // next case presses.
        for (int key : c.held) Key(key, false);
        Frame();
        Frame();
    }
}

TEST_F(InputTest, KeysThatNeverReport)
{
    // Each of these keys stays unreported while held. 27 and 228, next to two of them, do report.
    for (int key : {20, 21, 25, 26, 229, 255}) {
        Key(key, true);
        Frame();
        EXPECT_FALSE(input.Test(static_cast<uint32_t>(key) | codes::Held)) << key;
        Key(key, false);
    }
    // Key index 4095 lies beyond the state arrays: it never passes.
    for (uint32_t kind : {codes::Pressed, codes::Clicked, codes::Held, codes::Repeating})
        EXPECT_FALSE(input.Test(0xFFF | kind));
    Key(27, true);
    Key(228, true);
    Frame();
    EXPECT_TRUE(input.Held(27));
    EXPECT_TRUE(input.Held(228));
}

TEST_F(InputTest, TheWheelsLastEventOfAFrameWins)
{
    struct Case
    {
        std::vector<int> deltas;
        bool up, down;
        int delta;
    };
    // Only the last wheel event in a frame decides direction and delta, and a frame with no event
    // clears both.
    const Case cases[] = {
        {{120}, true, false, 120}, {{-240}, false, true, -240}, {{120, -1}, false, true, -1},
        {{-120, 60}, true, false, 60}, {{}, false, false, 0},
    };
    for (const Case& c : cases) {
        for (int delta : c.deltas) Wheel(delta);
        Frame();
        EXPECT_EQ(input.Held(TInput::WheelUpKey), c.up);
        EXPECT_EQ(input.Held(TInput::WheelDownKey), c.down);
        EXPECT_EQ(input.WheelDelta(), c.delta);
    }
}

TEST_F(InputTest, APressAndReleaseBetweenPollsReadsAsDownForOnePoll)
{
    // Press and release both land before the same poll.
    Key(13, true);
    Key(13, false);
    Mouse(EventKind::MouseDown, 5, 5);
    Mouse(EventKind::MouseUp, 5, 5);
    Frame();
    EXPECT_TRUE(input.Pressed(13));
    EXPECT_TRUE(input.Pressed(1));
    EXPECT_EQ(input.PressCount(), 1);
    // The release shows on the next poll, as a click for both the key and the button.
    Frame();
    EXPECT_TRUE(input.Test(13 | codes::Clicked));
    EXPECT_TRUE(input.Test(1 | codes::Clicked));
    Frame();
    EXPECT_FALSE(input.Released(13));
}

TEST_F(InputTest, ListActiveGivesCodesWithKindAndModifiersOrTheModifiersAlone)
{
    Key(160, true);
    Key('A', true);
    Key('C', true);
    Frame();
    using V = std::vector<uint32_t>;
    // Each pressed key, 160 included, carries the Shift bit of the held 160 and comes in ascending
    // key order.
    EXPECT_EQ(input.ListActive(codes::Pressed),
              (V{codes::Shift | 'A', codes::Shift | 'C', codes::Shift | 160}));
    Frame();
    EXPECT_EQ(input.ListActive(codes::Pressed), (V{16})) << "only the modifier is held";
    Key(164, true);
    Key(162, true);
    Frame();
    // Nothing is clicked, so the list holds only the modifier codes for the held 160, 164 and 162.
    EXPECT_EQ(input.ListActive(codes::Clicked), (V{16, 18, 17}));
    EXPECT_EQ(input.ListActive(codes::Held).size(), 5u) << "A, C and the three sided keys";
}

TEST_F(InputTest, RepeatingSurvivesTheClocksWrap)
{
    // The clock is set 16 ms short of 0x10000000. The 20 frames after the press span the default
    // 500 ms delay and wrap the masked clock back below 1000, yet repeating still starts on time.
    clock.Set(0x0FFFFFF0u);
    Frame();
    Key('R', true);
    Frame();
    EXPECT_TRUE(input.Pressed('R'));
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_LT(clock.Now() & TInput::ClockMask, 1000u) << "the clock wrapped";
    EXPECT_TRUE(input.Repeating('R'));
    Key('R', false);
    Frame();
    EXPECT_FALSE(input.Test('R' | codes::Held));
}

TEST_F(InputTest, TheCursorHidesAfterTheIdleTimeAndShowsOnMovement)
{
    input.SetMouseHideTime(100);
    struct Step
    {
        int moveX;      // -1: no movement
        uint32_t ms;
        bool hidden;
    };
    const Step steps[] = {{1, 25, false}, {-1, 50, false}, {-1, 50, true}, {-1, 50, true}, {10, 25, false},
                          {-1, 75, false}, {-1, 25, true}};
    // With a 100 ms hide time, the cursor hides once 100 ms pass after the poll that applied the
    // last move: 50 + 50 hides, 75 does not, 75 + 25 does.
    for (const Step& s : steps) {
        if (s.moveX >= 0) Mouse(EventKind::MouseMove, s.moveX, 0);
        Frame(s.ms);
        EXPECT_EQ(input.CursorHidden(), s.hidden);
        EXPECT_EQ(window.CursorShown(), !s.hidden);
    }
    input.SetMouseHideTime(0);
    Frame();
    EXPECT_FALSE(input.CursorHidden()) << "0 turns hiding off";
    input.SetMouseHideTime(-5);
    EXPECT_EQ(input.MouseHideTime(), 0) << "negative values are ignored";
    input.SetCursorAllowed(false);
    Frame();
    EXPECT_TRUE(input.CursorHidden()) << "a cursor not allowed hides at once";
    window.SetFocused(false);
    Frame();
    EXPECT_FALSE(input.CursorHidden()) << "the cursor shows while the window is inactive";
}

TEST_F(InputTest, SendKeySendsModifiersThenTheKeyByKindThroughTheWindow)
{
    struct Case
    {
        uint32_t code;
        std::vector<std::pair<EventKind, int>> events;
    };
    const auto down = EventKind::KeyDown, up = EventKind::KeyUp, wheel = EventKind::Wheel;
    // Modifiers go down Ctrl (17), Shift (16) then Alt (18) as needed, and come up in reverse. The
    // kind picks the key events: none gives a down, Clicked an up, Held a down then an up. 240
    // sends a wheel step of +1 and 241 one of -1. An index of 300 or an unknown kind sends
    // nothing.
    const Case cases[] = {
        {'S' | codes::Ctrl | codes::Shift | codes::Clicked,
         {{down, 17}, {down, 16}, {up, 'S'}, {up, 16}, {up, 17}}},
        {'A', {{down, 'A'}}},
        {'A' | codes::Held | codes::Alt, {{down, 18}, {down, 'A'}, {up, 'A'}, {up, 18}}},
        {240, {{wheel, 1}}},
        {241 | codes::Repeating, {{wheel, -1}}},
        {300, {}},
        {'A' | 0x50000, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        input.SendKey(c.code);
        // Draining the queue keeps each case's events apart, and every sent event must be marked
        // injected.
        const std::vector<Event> sent = window.PollEvents();
        ASSERT_EQ(sent.size(), c.events.size());
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_TRUE(sent[i].injected);
            EXPECT_EQ(sent[i].kind, c.events[i].first) << i;
            EXPECT_EQ(sent[i].kind == wheel ? sent[i].wheel : sent[i].key, c.events[i].second) << i;
        }
    }
}

TEST_F(InputTest, SetCursorPosMapsGameToWindowAndMovesThePointer)
{
    // The maps double and halve, so game point 30,40 puts the pointer at 60,80.
    input.SetGameToWindow([](int x, int y) { return TPoint{x * 2, y * 2}; });
    input.SetWindowToGame([](int x, int y) { return TPoint{x / 2, y / 2}; });
    input.SetCursorPos(30, 40);
    EXPECT_EQ(window.Pointer(), (platform::Point{60, 80}));
    Frame();
    // After a frame, the game position reads back through the inverse map.
    EXPECT_EQ(input.MouseGame(), (TPoint{30, 40}));
}

TEST_F(InputTest, TheControllerMirrorsKeysUnlessTheGameBindsIt)
{
    // While mirroring is on, PadA reads as key 13 and PadRightShoulder as 34, and the buttons' own
    // indexes report nothing.
    Key(platform::PadA, true);
    Key(platform::PadRightShoulder, true);
    Frame();
    EXPECT_TRUE(input.Pressed(13));
    EXPECT_TRUE(input.Pressed(34));
    EXPECT_FALSE(input.Test(platform::PadA | codes::Held));
    // Turning mirroring off releases the mirrored key on the next frame and reports the buttons
    // under their own indexes.
    input.SetPadMirror(false);
    Frame();
    EXPECT_TRUE(input.Released(13));
    EXPECT_TRUE(input.Pressed(platform::PadA)) << "the button's own index";
    EXPECT_TRUE(input.Held(platform::PadRightShoulder));
}

TEST_F(InputTest, AnActivityChangeClearsTheState)
{
    Key('K', true);
    Frame();
    EXPECT_TRUE(input.Held('K'));
    // Losing activity drops every held key at the next poll.
    window.Minimise();
    Frame();
    EXPECT_FALSE(input.Held('K'));
    window.Restore();
    // The poll after Restore sees the window active again and starts the 150 ms dead time. The key
    // then stays unreported for six frames and shows as a new press on the seventh.
    for (int elapsed = 0; elapsed < 150; elapsed += 25) {
        Frame();
        EXPECT_FALSE(input.Held('K')) << elapsed;
    }
    Frame();
    EXPECT_TRUE(input.Pressed('K')) << "still held once the dead time is over";
}

} // namespace
} // namespace tsukimi

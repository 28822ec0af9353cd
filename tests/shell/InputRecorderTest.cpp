/*
 * Checks that TInputRecorder turns the events and dialog answers of each frame into script text,
 * and that TScriptedInput parses that text back into events and answers per frame. Text() starts
 * with a line that the tests strip before comparing. The rest holds one line per kept event or
 * answer, frame number first.
 */
#include "shell/CommandLine.h"
#include "shell/InputRecorder.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using platform::Event;
using platform::EventKind;

Event Make(EventKind kind, int key = 0, int x = 0, int y = 0, int wheel = 0)
{
    Event e;
    e.kind = kind;
    e.key = key;
    e.x = x;
    e.y = y;
    e.wheel = wheel;
    return e;
}

TEST(InputRecorder, WritesAScriptThatReadsBackAsTheSameEvents)
{
    TInputRecorder recorder;
    Event right = Make(EventKind::MouseDown, 0, 7, 8);
    right.button = platform::MouseButton::Right;
    Event sent = Make(EventKind::KeyDown, 'Q');
    sent.injected = true;
    const std::vector<std::pair<uint64_t, Event>> played = {
        {3, Make(EventKind::MouseMove, 0, 1, 1)},  {3, Make(EventKind::MouseMove, 0, 2, 2)},
        {3, Make(EventKind::MouseDown, 0, 2, 2)},  {3, Make(EventKind::MouseMove, 0, 5, 6)},
        {4, Make(EventKind::MouseMove, 0, 9, 9)},  {4, Make(EventKind::KeyDown, 160)},
        {4, sent},                                 {4, Make(EventKind::KeyUp, 160)},
        {4, Make(EventKind::Wheel, 0, 0, 0, -60)}, {4, Make(EventKind::Expose)},
        {9, right},                                {9, Make(EventKind::KeyDown, platform::PadA)},
        {9, Make(EventKind::KeyUp, 0xE5)},         {9, Make(EventKind::Close)},
    };
    for (const auto& [frame, event] : played) recorder.Record(frame, event);
    const std::string text = recorder.Text();
    // Frame 3 keeps only the move after the button press. The wheel's -60 is written in steps of
    // 120 as -0.5. The Expose event is not written at all.
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "3 down 2 2\n3 move 5 6\n4 move 9 9\n4 keydown Left Shift\n4 keyup Left Shift\n"
              "4 wheel -0.5\n9 rdown 7 8\n9 paddown a\n9 close\n")
        << "one move a frame (the last), nothing sent by the engine, keys without a name left out";

    TScriptedInput input;
    std::string error;
    // The full text, its first line included, must parse.
    ASSERT_TRUE(input.Parse(text, &error)) << error;
    const auto frame4 = input.EventsFor(4);
    // Frame 4 reads back as move, key down, key up and wheel, with -0.5 turned back into -60.
    ASSERT_EQ(frame4.size(), 4u);
    EXPECT_EQ(frame4[1].key, 160);
    EXPECT_EQ(frame4[3].wheel, -60);
    const auto frame9 = input.EventsFor(9);
    ASSERT_EQ(frame9.size(), 3u);
    EXPECT_EQ(frame9[0].button, platform::MouseButton::Right);
    EXPECT_EQ(frame9[1].key, platform::PadA);
}

TEST(InputRecorder, DialogAnswersFollowTheEventsOfTheirPass)
{
    TInputRecorder recorder;
    recorder.Record(2, Make(EventKind::KeyDown, 13));
    recorder.RecordAnswer(2, platform::ModalAnswer{true, "翠 x", 0});
    recorder.RecordAnswer(6, platform::ModalAnswer{false, "", 1});
    // The fourth field set makes this a pick rather than a button answer.
    recorder.RecordAnswer(7, platform::ModalAnswer{false, "", 2, true});
    recorder.Record(3, Make(EventKind::KeyUp, 13));
    const std::string text = recorder.Text();
    // The answers for frames 6 and 7 were recorded before the frame 3 key up, yet they come out
    // after it, so lines are in frame order. Button 1 is written as 2 and a pick of 2 as 3, and
    // the text answer keeps its space.
    EXPECT_EQ(text.substr(text.find('\n') + 1),
              "2 keydown Return\n2 text 翠 x\n3 keyup Return\n6 answer 2\n7 pick 3\n");
    TScriptedInput input;
    std::string error;
    ASSERT_TRUE(input.Parse(text, &error)) << error;
    EXPECT_EQ(input.AnswersFor(2)[0].text, "翠 x");
    // Read back, the button is 1 again.
    EXPECT_EQ(input.AnswersFor(6)[0].button, 1);
}

} // namespace
} // namespace tsukimi

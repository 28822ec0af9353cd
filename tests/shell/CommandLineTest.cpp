/*
 * Tests the shell's argument parsing and its scripted input. ParseCommandLine takes the argument
 * list and an error string; on bad usage it returns an empty result and fills in the error.
 * Otherwise it yields the flags, frame count, save points, game folder and the parameters passed
 * through after --. TScriptedInput parses a script of lines, each a frame number, a verb and
 * arguments, into per-frame input events and dialog answers. EventsFor and AnswersFor read them
 * back by frame.
 */
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

TEST(CommandLine, ParsesOptionsAndTheGameFolder)
{
    std::string error;
    // Options may come before or after the single positional game folder. Each --save-at takes
    // frame:file, and the results keep the order given rather than frame order, as the 7-then-3
    // expectations show.
    auto line =
        ParseCommandLine({"--headless", "--frames", "12", "--screenshot", "s.png", "--input",
                          "in.txt", "--save-at", "7:Quick.svd", "--save-at", "3:A.svd", "game"},
                         &error);
    ASSERT_TRUE(line) << error;
    EXPECT_TRUE(line->Headless);
    EXPECT_EQ(line->Frames, 12u);
    EXPECT_EQ(line->Screenshot, "s.png");
    EXPECT_EQ(line->InputFile, "in.txt");
    EXPECT_EQ(line->GameDir, "game");
    ASSERT_EQ(line->SaveAt.size(), 2u) << "every --save-at is taken";
    EXPECT_EQ(line->SaveAt[0].Frame, 7u);
    EXPECT_EQ(line->SaveAt[0].File, "Quick.svd");
    EXPECT_EQ(line->SaveAt[1].Frame, 3u);
    EXPECT_EQ(line->SaveAt[1].File, "A.svd");

    // With no arguments the game folder defaults to the current folder and no frame count is set.
    auto defaults = ParseCommandLine({}, &error);
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->GameDir, ".");
    EXPECT_FALSE(defaults->Frames);
}

TEST(CommandLine, RejectsBadUsage)
{
    // Each is refused for a different reason: a missing value, a negative count, trailing
    // characters after the number, an unknown option, a second positional folder, save frame 0, no
    // colon, and an empty file name.
    const std::vector<std::vector<std::string>> bad = {
        {"--frames"},        {"--frames", "-1"}, {"--frames", "12x"},      {"--screenshot"},
        {"--bogus"},         {"a", "b"},         {"--save-at", "0:a.svd"}, {"--save-at", "5"},
        {"--save-at", "5:"},
    };
    for (const auto& args : bad) {
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, &error)) << args[0];
        // Every refusal must explain itself through the error string.
        EXPECT_FALSE(error.empty());
    }
}

TEST(CommandLine, ParametersAfterTheDoubleDashAndTheLocalClock)
{
    std::string error;
    // Arguments after -- are not parsed: --frames there is passed on as a parameter and leaves
    // Frames unset, and the text after it causes no error though it is not a number.
    auto line = ParseCommandLine({"--local-time", "2026-09-17T21:30:05", "game", "--", "--frames", "二",
                                  "game2"},
                                 &error);
    ASSERT_TRUE(line) << error;
    EXPECT_EQ(line->GameDir, "game");
    EXPECT_EQ(line->Parameters, (std::vector<std::string>{"--frames", "二", "game2"}))
        << "everything after -- belongs to the game";
    EXPECT_FALSE(line->Frames);
    ASSERT_TRUE(line->LocalTime);
    EXPECT_EQ(line->LocalTime->hour, 21);
    // A bare -- is allowed and yields no parameters.
    EXPECT_EQ(ParseCommandLine({"--"}, &error)->Parameters.size(), 0u);

    // The local time needs a real calendar date, a T between date and time, and an hour below 24;
    // each refusal names the option in its error.
    for (const char* bad : {"2026-02-30T00:00:00", "2026-09-17 21:30:05", "2026-09-17T24:00:00", ""}) {
        EXPECT_FALSE(ParseCommandLine({"--local-time", bad}, &error)) << bad;
        EXPECT_NE(error.find("--local-time"), std::string::npos);
    }
    EXPECT_FALSE(ParseCommandLine({"--local-time"}, &error));
}

TEST(ScriptedInput, TurnsLinesIntoEventsOfTheirFrame)
{
    TScriptedInput input;
    std::string error;
    // Lines starting with # are skipped, and a trailing carriage return is tolerated. click and
    // key each expand to a press and a release, so frame 0 yields four events, while each frame 4
    // line yields one.
    ASSERT_TRUE(input.Parse("# comment\n0 click 5 6\n0 key Return\r\n2 wheel -1\n2 rclick 1 2\n"
                            "4 move 7 8\n4 down 1 1\n4 up 1 1\n9 close\n9 key Left Shift\n",
                            &error))
        << error;
    using platform::EventKind;
    auto f0 = input.EventsFor(0);
    ASSERT_EQ(f0.size(), 4u);
    EXPECT_EQ(f0[0].kind, EventKind::MouseDown);
    EXPECT_EQ(f0[1].kind, EventKind::MouseUp);
    EXPECT_EQ(f0[1].x, 5);
    EXPECT_EQ(f0[2].kind, EventKind::KeyDown);
    EXPECT_EQ(f0[2].key, 13);
    EXPECT_EQ(f0[3].kind, EventKind::KeyUp);
    auto f2 = input.EventsFor(2);
    ASSERT_EQ(f2.size(), 3u);
    EXPECT_EQ(f2[0].wheel, -120) << "a notch is 120";
    EXPECT_EQ(f2[1].button, platform::MouseButton::Right);
    EXPECT_EQ(input.EventsFor(4).size(), 3u);
    // Frame 9 holds close as one event; the press and release of a two-word key name make the
    // other two.
    auto f9 = input.EventsFor(9);
    ASSERT_EQ(f9.size(), 3u);
    EXPECT_EQ(f9[0].kind, EventKind::Close);
    EXPECT_EQ(f9[1].key, 160) << "the left Shift key";
    // A frame with no lines gives an empty list rather than an error.
    EXPECT_TRUE(input.EventsFor(1).empty());
}

TEST(ScriptedInput, HeldKeysButtonsControllerAndFractionalWheel)
{
    TScriptedInput input;
    std::string error;
    // keydown, keyup, paddown and padup each make one event, while pad makes a press and a
    // release. rdown and mup pick the right and middle buttons. A wheel of 0.5 scales to 60 and a
    // wheel of 0 makes nothing, giving nine events in all.
    ASSERT_TRUE(input.Parse("1 keydown Left Ctrl\n1 keyup Keypad 5\n1 pad dpup\n1 paddown start\n"
                            "1 padup a\n1 rdown 3 4\n1 mup 5 6\n1 wheel 0.5\n1 wheel 0\n",
                            &error))
        << error;
    using platform::EventKind;
    struct Expected
    {
        EventKind kind;
        int key;
    };
    const Expected expected[] = {
        {EventKind::KeyDown, 162},
        {EventKind::KeyUp, 101},
        {EventKind::KeyDown, platform::PadUp},
        {EventKind::KeyUp, platform::PadUp},
        {EventKind::KeyDown, platform::PadStart},
        {EventKind::KeyUp, platform::PadA},
        {EventKind::MouseDown, 0},
        {EventKind::MouseUp, 0},
        {EventKind::Wheel, 0},
    };
    const auto events = input.EventsFor(1);
    ASSERT_EQ(events.size(), std::size(expected)) << "a wheel of 0 is no event";
    for (size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, expected[i].kind) << i;
        EXPECT_EQ(events[i].key, expected[i].key) << i;
    }
    EXPECT_EQ(events[6].button, platform::MouseButton::Right);
    EXPECT_EQ(events[7].button, platform::MouseButton::Middle);
    EXPECT_EQ(events[7].x, 5);
    EXPECT_EQ(events[8].wheel, 60);
}

TEST(ScriptedInput, DialogAnswersKeepTheRestOfTheLine)
{
    TScriptedInput input;
    std::string error;
    // text keeps everything after the single space that follows the verb, so doubled and trailing
    // spaces survive; with nothing after it, as on frame 7, the answer is empty. answer and pick
    // take a one-based number stored zero-based, so 2 gives button 1 and 4 gives 3.
    ASSERT_TRUE(input.Parse("5 text 翠  and a space\n5 answer 2\n7  text\n8 text , \n9 pick 4\n", &error))
        << error;
    const auto five = input.AnswersFor(5);
    ASSERT_EQ(five.size(), 2u);
    EXPECT_TRUE(five[0].isText);
    EXPECT_EQ(five[0].text, "翠  and a space");
    EXPECT_FALSE(five[1].isText);
    EXPECT_EQ(five[1].button, 1);
    ASSERT_EQ(input.AnswersFor(7).size(), 1u);
    EXPECT_EQ(input.AnswersFor(7)[0].text, "");
    EXPECT_EQ(input.AnswersFor(8)[0].text, ", ");
    ASSERT_EQ(input.AnswersFor(9).size(), 1u);
    EXPECT_TRUE(input.AnswersFor(9)[0].isPick);
    EXPECT_EQ(input.AnswersFor(9)[0].button, 3);
    // Answers are kept apart from events, yet they still make the input non-empty.
    EXPECT_TRUE(input.EventsFor(5).empty());
    EXPECT_FALSE(input.Empty());
}

TEST(ScriptedInput, NamesTheBadLine)
{
    // Each is wrong in one way: a frame that is not a number, a missing coordinate, an unknown
    // verb or key name, a missing or malformed wheel amount, a key name given to pad, a missing
    // coordinate for rup, and answer or pick numbers that are missing, zero, not numeric or
    // followed by extra text.
    const char* bad[] = {"x click 1 2", "1 click 1", "1 jump", "1 key NoSuchKey", "1 wheel",
                         "1 wheel 1x", "1 pad Return", "1 keydown a2", "1 rup 1",
                         "1 answer", "1 answer 0", "1 answer two", "1 answer 1 2",
                         "1 pick", "1 pick 0"};
    for (const char* text : bad) {
        TScriptedInput input;
        std::string error;
        EXPECT_FALSE(input.Parse(std::string("0 close\n") + text, &error)) << text;
        EXPECT_EQ(error.rfind("line 2:", 0), 0u) << error;
        EXPECT_TRUE(input.Empty());
    }
}

} // namespace
} // namespace tsukimi

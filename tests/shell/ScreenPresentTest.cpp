// The engine presents the screen of its interpreter: a frame that starts or
// ends a transition goes whole and without half-line mode, the others only
// the changed bands of one line parity.
#include "script/ZanScript.h"
#include "support/EngineFixture.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

TEST(ScreenPresent, TransitionsStartAndEndWithOneWholePresent)
{
    testing::EngineFixture f;
    f.WritePack({{"system\\etc\\game.dat", "GameTitle=Fades\r\nScreenWidth=64\r\nScreenHeight=48\r\n"},
                 {"startup.s", "@@reset\r\n\\go,@@top\r\n@@top\r\n\\scp,eff\r\n\\wait,100\r\n\\c\r\n"
                               "\\fdi,2,250,$FFFF0000,0\r\n\\wait,2000\r\n"},
                 {"sysstartup.s", "@@none\r\n"}});
    f.dir.Write("GameData/System/config.txt", "Interlace=1\r\n");
    f.RecreateForm();
    f.form->AppIdle();
    ASSERT_EQ(f.form->BootState(), 1u);
    for (int i = 0; i < 3; ++i) f.form->AppIdle();
    auto& screen = dynamic_cast<TZanScript&>(f.Engine().GameScript()).Screen();

    std::vector<int> forcedRows, otherRows;
    bool started = false, ended = false;
    for (int frame = 0; frame < 40; ++frame) {
        const int before = f.Presenter().ForcedCount();
        f.form->AppIdle();
        const bool running = screen.Type() != TScreenTransition::None;
        started = started || running;
        if (f.Presenter().ForcedCount() > before)
            forcedRows.push_back(f.Presenter().RowsConverted());
        else if (running)
            otherRows.push_back(f.Presenter().RowsConverted());
        ended = started && !running;
        if (ended) break;
    }
    ASSERT_TRUE(ended) << "the fade ran and ended";
    // The freeze and colour fade's frame, and the frame after its end.
    EXPECT_EQ(forcedRows, (std::vector<int>{48, 48}));
    // In between, one parity of the changed bands (nothing while the drop
    // of the loading time holds the first frame still).
    ASSERT_GE(otherRows.size(), 8u);
    EXPECT_EQ(otherRows.front(), 0);
    for (size_t i = 1; i < otherRows.size(); ++i) EXPECT_EQ(otherRows[i], 24) << i;
}

TEST(ScreenPresent, SkipTransitionsInTheSettingsEndsThemAtOnce)
{
    testing::EngineFixture f;
    f.WritePack({{"system\\etc\\game.dat", "GameTitle=Fades\r\nScreenWidth=64\r\nScreenHeight=48\r\n"},
                 {"startup.s", "@@reset\r\n\\go,@@top\r\n@@top\r\n\\scp,eff\r\n\\c\r\n\\fdi,0,5000\r\n"
                               "\\wait,10000\r\n"},
                 {"sysstartup.s", "@@none\r\n"}});
    f.dir.Write("GameData/System/config.txt", "SkipTransitions=1\r\n");
    f.RecreateForm();
    f.form->AppIdle();
    ASSERT_EQ(f.form->BootState(), 1u);
    auto& screen = dynamic_cast<TZanScript&>(f.Engine().GameScript()).Screen();
    bool seen = false;
    int frames = 0;
    for (; frames < 20 && !(seen && screen.Type() == TScreenTransition::None); ++frames) {
        f.form->AppIdle();
        seen = seen || screen.Type() == TScreenTransition::FadeIn;
    }
    EXPECT_TRUE(seen);
    EXPECT_LE(frames, 8) << "a 5-second fade ends within a frame or two";
}

TEST(ScreenPresent, TheFrameAfterADialogGoesWhole)
{
    // The dialog's window covered the game: what lay under it is presented
    // again, whole, with the frame after it closes.
    testing::EngineFixture f;
    f.WritePack({{"system\\etc\\game.dat", "GameTitle=Ask\r\nScreenWidth=64\r\nScreenHeight=48\r\n"},
                 {"startup.s", "@@reset\r\n\\go,@@top\r\n@@top\r\n\\wait,300\r\n\\scp,dlg\r\n\\e\r\n"
                               "\\wait,2000\r\n"},
                 {"sysstartup.s", "@@none\r\n"}});
    f.RecreateForm();
    f.form->AppIdle();
    ASSERT_EQ(f.form->BootState(), 1u);
    for (int i = 0; i < 3; ++i) f.form->AppIdle();
    std::vector<int> forced;
    for (int frame = 0; frame < 30; ++frame) {
        const int before = f.Presenter().ForcedCount();
        f.form->AppIdle();
        if (f.Presenter().ForcedCount() > before) forced.push_back(frame);
    }
    ASSERT_EQ(forced.size(), 1u) << "one whole frame, after the dialog";
    EXPECT_GE(forced[0], 5) << "not before the wait ended";
}

} // namespace
} // namespace tsukimi

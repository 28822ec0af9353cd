/*
 * Tests TSystemDialogs on headless dialogs that record each request and return queued answers or
 * keys. It covers skipping a dialog with empty text, placeholder and default caption expansion,
 * how each dialog maps a button index to its result, keyboard accelerators, and an optional
 * platform::ModalUI that either supplies scripted button answers instead of showing a box or
 * reports the answer the player gave. The fixture shares one HeadlessDialogs and title across
 * tests.
 */
#include "shell/SystemDialogs.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ModalDialog.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

class SystemDialogsTest : public ::testing::Test
{
protected:
    SystemDialogsTest() { headless.SetQuiet(true); }
    platform::HeadlessDialogs headless;
    std::string title = "Moon";
    // Declared after headless and title, so both exist when dialogs is constructed with them.
    TSystemDialogs dialogs{headless, title};
};

TEST_F(SystemDialogsTest, AnEmptyTextSkipsTheDialogAndQuestionsAnswerYes)
{
    // With empty text nothing is shown: the question dialogs return 1 and nothing is recorded.
    dialogs.ShowDialog1("", "", "OK");
    EXPECT_EQ(dialogs.ShowDialog2("", "", "y", "n"), 1);
    EXPECT_EQ(dialogs.ShowDialog3("", "", "y", "n", "c"), 1);
    EXPECT_EQ(dialogs.ShowExitDialog("", "", "", "", ""), 1);
    EXPECT_TRUE(headless.History().empty());
}

TEST_F(SystemDialogsTest, PlaceholdersAndDefaultCaptions)
{
    // "%%%n" becomes a line break, an empty caption becomes the title, and empty button texts
    // become Yes and No.
    EXPECT_EQ(dialogs.ShowDialog2("", "Save?%%%nReally?", "", ""), 1);
    const auto& two = headless.Requests().back();
    EXPECT_EQ(two.text, "Save?\r\nReally?");
    EXPECT_EQ(two.caption, "Moon");
    EXPECT_EQ(two.buttons, (std::vector<std::string>{"Yes", "No"}));

    // "%%%APP" in the caption is replaced regardless of case, while this dialog's text keeps it.
    dialogs.ShowDialog1("About %%%APP", "%%%app", "");
    EXPECT_EQ(headless.Requests().back().caption, "About Moon");
    EXPECT_EQ(headless.Requests().back().text, "%%%app") << "the title goes only into captions";

    // The exit dialog replaces the title in its text as well.
    dialogs.ShowExitDialog("", "Leave %%%app?%%%nNow", "", "", "");
    const auto& exit = headless.Requests().back();
    EXPECT_EQ(exit.text, "Leave Moon?\n\rNow");
    EXPECT_EQ(exit.buttons, (std::vector<std::string>{"Yes", "No", "Cancel"}));
    EXPECT_EQ(exit.focus, 2) << "cancel has the focus";
}

TEST_F(SystemDialogsTest, AnswersOfEachDialog)
{
    struct Case
    {
        int button;
        int two, three, exit;
    } cases[] = {{0, 1, 1, 1}, {1, 0, 0, 0}, {2, 0, -1, -1}, {-1, 0, 0, -1}};
    for (const auto& c : cases) {
        headless.QueueAnswer(c.button);
        EXPECT_EQ(dialogs.ShowDialog2("", "q", "", ""), c.two) << c.button;
        headless.QueueAnswer(c.button);
        EXPECT_EQ(dialogs.ShowDialog3("", "q", "", "", ""), c.three) << c.button;
        headless.QueueAnswer(c.button);
        EXPECT_EQ(dialogs.ShowExitDialog("", "q", "", "", ""), c.exit) << c.button;
    }
}

TEST_F(SystemDialogsTest, AcceleratorsAnswerToTheirKeyInEitherCase)
{
    for (char key : {'y', 'Y'}) {
        headless.QueueKey(key);
        headless.QueueAnswer(1); // what a plain answer would have been
        // The queued key matches the (Y) accelerator of the first button and wins over the queued
        // answer 1, which would have given 0.
        EXPECT_EQ(dialogs.ShowDialog2("", "Quit?", "\x82\xcd\x82\xa2(Y)", "\x82\xa2\x82\xa2\x82\xa6(N)"), 1) << key;
        headless.QueueAnswer(0); // drop the unused answer
        // Consumes the leftover answer so it cannot reach the next dialog.
        dialogs.ShowDialog1("", "x", "");
    }
    headless.QueueKey('n');
    EXPECT_EQ(dialogs.ShowDialog2("", "Quit?", "Yes(Y)", "No(N)"), 0);
    // Both buttons answer to the key: No is checked first, Yes last wins.
    headless.QueueKey('a');
    EXPECT_EQ(dialogs.ShowDialog2("", "Quit?", "(A)gree", "(A)bort"), 1);
    // Three buttons: No, Yes, Cancel; Cancel wins.
    headless.QueueKey('a');
    // All three buttons share the key, and the last one checked decides the result.
    EXPECT_EQ(dialogs.ShowDialog3("", "q", "(A)", "(A)", "(A)"), -1);
    // Exit dialog: Cancel, Exit, Title; Title wins.
    headless.QueueKey('a');
    EXPECT_EQ(dialogs.ShowExitDialog("", "q", "(A)", "(A)", "(A)"), 0);
}

TEST(DialogAccelerator, CharacterAfterTheFirstParenthesis)
{
    EXPECT_EQ(platform::AcceleratorOf("Yes(Y)"), 'y');
    // Only the first parenthesis counts, and its character is lower-cased.
    EXPECT_EQ(platform::AcceleratorOf("(n)o (Y)"), 'n');
    EXPECT_EQ(platform::AcceleratorOf("Yes"), 0);
    EXPECT_EQ(platform::AcceleratorOf("Yes("), 0);
    // A non-ASCII byte after the parenthesis gives no accelerator.
    EXPECT_EQ(platform::AcceleratorOf("(\x82\xa0)"), 0);
}


// A host that says it asks a player; the message boxes themselves come from
// the headless dialogs.
class PlayerModalUI final : public platform::ModalUI
{
protected:
    // Closes each dialog at once, so nothing blocks while Interactive reports a player.
    void Show(platform::ModalDialog& dialog) override { dialog.Close(); }
    bool Interactive() const override { return true; }
};

TEST_F(SystemDialogsTest, ScriptedButtonAnswersReachTheMessageBoxesAndTextAnswersWait)
{
    platform::HeadlessModalUI modal;
    modal.SetQuiet(true);
    TSystemDialogs scripted{headless, title, &modal};
    // A text answer ahead of button answers: button dialogs take only button answers and leave it
    // queued.
    modal.QueueAnswer({true, "\xe7\xbf\xa0", 0});
    modal.QueueAnswer({false, "", 1});
    modal.QueueAnswer({false, "", 2});
    modal.QueueAnswer({false, "", 7});
    EXPECT_EQ(scripted.ShowDialog2("", "q", "", ""), 0) << "the second button: no";
    EXPECT_EQ(scripted.ShowExitDialog("", "q", "", "", ""), -1) << "the third button: cancel";
    // Button index 7 does not exist in a three-button exit dialog, so it counts as closed.
    EXPECT_EQ(scripted.ShowExitDialog("", "q", "", "", ""), -1) << "no eighth button: closed";
    EXPECT_TRUE(headless.Requests().empty()) << "scripted answers show nothing";
    EXPECT_TRUE(modal.HasQueuedAnswers()) << "the text answer waits for a text input dialog";
    // With no button answer left the box goes to the headless dialogs, which answer with the first
    // button.
    EXPECT_EQ(scripted.ShowDialog3("", "q", "", "", ""), 1) << "no button answer left: the first button";
    EXPECT_EQ(headless.Requests().size(), 1u);
}

TEST_F(SystemDialogsTest, AMessageBoxAnsweredByThePlayerIsReported)
{
    PlayerModalUI modal;
    std::vector<int> reported;
    modal.SetAnswerObserver([&](const platform::ModalAnswer& answer) {
        EXPECT_FALSE(answer.isText);
        reported.push_back(answer.button);
    });
    TSystemDialogs played{headless, title, &modal};
    // Button index 2 is reported; the -1 close below is not.
    headless.QueueAnswer(2);
    EXPECT_EQ(played.ShowDialog3("", "q", "", "", ""), -1);
    headless.QueueAnswer(-1);
    EXPECT_EQ(played.ShowDialog2("", "q", "", ""), 0);
    EXPECT_EQ(reported, (std::vector<int>{2})) << "a box closed without a choice is not an answer";
}

} // namespace
} // namespace tsukimi

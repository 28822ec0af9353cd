// Buttons and lock images: the motion rules as one table over locked,
// checked and plain states, hover, press and absence, the click and its
// countdown, the callbacks, the text-area hit of a label-only button and
// the save block.
#include "scene/ButtonLib.h"
#include "scene/LockImage.h"

#include "ImageLibTestKit.h"

#include <gtest/gtest.h>

#include <set>

namespace tsukimi {
namespace {

using test::RectKey;

// Every input bit is set, so mouse calls and click queries pass any input mask the button holds.
constexpr uint32_t All = 0xFFFFFFFFu;
// The pressed-button bit in the button-state argument of MouseMove.
constexpr uint32_t Down = TImageLib::MouseButtonBit;

// Every motion label the rule table uses; ButtonFile writes them as motions in this order, so "0"
// comes first.
const std::vector<std::string> Labels = {
    "0",         "*OnMouse",       "*OffMouse",           "*OnMouseDown",  "*OnClick",
    "*OnCheck",  "*OnCheckOnMouse", "*OnCheckOnMouseDown", "*OnCheckOffMouse",
    "*OnCheckClick", "*OnLock",   "*OnLockOnMouse",      "*OnLockOnMouseDown",
    "*OnLockOffMouse", "*OffCheck", "*OffLock"};

// A 40 x 20 face with a hit area, under every label but `missing`.
std::vector<uint8_t> ButtonFile(const std::set<std::string>& missing = {})
{
    test::TTreeBuilder tree(40, 20);
    for (const std::string& label : Labels) {
        // Leaving a label out makes the button fall back to another rule, which is what the rows
        // with missing labels probe.
        if (missing.count(label) == 0)
            tree.Motion(label, {{RectKey(1, 0, 0, 40, 20)}, {RectKey(6, 0, 0, 40, 20)}});
    }
    return tree.File();
}

// Describe indexes its names by this order, so the enum and the name array must stay in step.
enum class State { Neither, Checked, Locked };
// Away sends the pointer to (0, 0), outside a face placed at (10, 10); Hover and Pressed send it
// to (20, 15), inside it, and Pressed also holds the button bit.
enum class Pointer { Away, Hover, Pressed };

// One case of the rule table: the button starts in motion start, with the labels in missing left
// out of its file, gets one pointer move in the given state and must end on expected.
struct Row
{
    State state;
    Pointer pointer;
    std::string start;
    std::set<std::string> missing;
    std::string expected;
    bool lockImageToo; // a lock image (unlocked: no checked rules) gives the same
};

// Every locked label; a locked button built without them has no locked group, so the motion it had
// stays.
const std::set<std::string> NoLockLabels = {"*OnLock", "*OnLockOnMouse", "*OnLockOnMouseDown",
                                            "*OnLockOffMouse"};
// Every checked label; a checked button built without them keeps its motion in the same way.
const std::set<std::string> NoCheckLabels = {"*OnCheck", "*OnCheckOnMouse", "*OnCheckOnMouseDown",
                                             "*OnCheckOffMouse", "*OnCheckClick"};

// Example of a fallback chain: locked and pressed without "*OnLockOnMouseDown" ends on
// "*OnLockOnMouse", and without that one too on "*OnLock".
const Row Rows[] = {
    // Locked: into the group, then the hover rules with their fallbacks.
    {State::Locked, Pointer::Away, "0", {}, "*OnLock", true},
    {State::Locked, Pointer::Hover, "0", {}, "*OnLockOnMouse", true},
    {State::Locked, Pointer::Pressed, "0", {}, "*OnLockOnMouseDown", true},
    {State::Locked, Pointer::Pressed, "0", {"*OnLockOnMouseDown"}, "*OnLockOnMouse", true},
    {State::Locked, Pointer::Pressed, "0", {"*OnLockOnMouseDown", "*OnLockOnMouse"}, "*OnLock", true},
    {State::Locked, Pointer::Hover, "0", {"*OnLockOnMouse"}, "*OnLock", true},
    {State::Locked, Pointer::Away, "*OnLockOnMouse", {}, "*OnLockOffMouse", true},
    {State::Locked, Pointer::Away, "*OnLockOnMouseDown", {"*OnLockOffMouse"}, "*OnLock", true},
    {State::Locked, Pointer::Away, "*OnLockOffMouse", {}, "*OnLockOffMouse", true},
    {State::Locked, Pointer::Hover, "*OffMouse", NoLockLabels, "*OffMouse", true},
    // Checked: the same over the checked group; without it the motion stays.
    {State::Checked, Pointer::Away, "0", {}, "*OnCheck", false},
    {State::Checked, Pointer::Hover, "0", {}, "*OnCheckOnMouse", false},
    {State::Checked, Pointer::Pressed, "0", {}, "*OnCheckOnMouseDown", false},
    {State::Checked, Pointer::Pressed, "0", {"*OnCheckOnMouseDown"}, "*OnCheckOnMouse", false},
    {State::Checked, Pointer::Away, "*OnCheckOnMouse", {}, "*OnCheckOffMouse", false},
    {State::Checked, Pointer::Away, "*OnCheckClick", {}, "*OnCheckClick", false},
    {State::Checked, Pointer::Away, "*OffMouse", NoCheckLabels, "*OffMouse", false},
    // Neither: leaving a state, then the plain rules.
    {State::Neither, Pointer::Away, "*OnLock", {}, "*OffLock", true},
    {State::Neither, Pointer::Away, "*OnLockOnMouse", {"*OffLock"}, "*OffMouse", true},
    {State::Neither, Pointer::Away, "*OnCheck", {}, "*OffCheck", false},
    {State::Neither, Pointer::Away, "*OnCheckOffMouse", {"*OffCheck"}, "*OffMouse", false},
    {State::Neither, Pointer::Away, "*OnClick", {}, "*OffMouse", false},
    {State::Neither, Pointer::Hover, "*OnLock", {}, "*OnMouse", true},
    {State::Neither, Pointer::Hover, "0", {}, "*OnMouse", true},
    {State::Neither, Pointer::Pressed, "0", {}, "*OnMouseDown", true},
    {State::Neither, Pointer::Away, "*OnMouse", {}, "*OffMouse", true},
    {State::Neither, Pointer::Away, "0", {}, "0", true},
};

// Builds the failure message, for example "locked pressed from 0 without *OnLockOnMouseDown".
std::string Describe(const Row& row)
{
    static const char* states[] = {"neither", "checked", "locked"};
    static const char* pointers[] = {"away", "hover", "pressed"};
    std::string text = std::string(states[static_cast<int>(row.state)]) + " " +
                       pointers[static_cast<int>(row.pointer)] + " from " + row.start + " without";
    for (const std::string& label : row.missing) text += " " + label;
    return text;
}

class Buttons : public ::testing::Test
{
protected:
    Buttons() { world.files.Put("btn.b", ButtonFile()); }

    std::unique_ptr<TButtonLib> Button(const std::string& file = "btn.b")
    {
        auto button = std::make_unique<TButtonLib>(world.Context(), TMessageServices{});
        EXPECT_TRUE(button->Load(file));
        Place(*button);
        return button;
    }
    void Place(TImageLib& element)
    {
        element.StartMotion(10, 10, 0, 0, 100, 100, 0);
        element.Show();
        element.Update(&world.draw, 16);
    }
    static void Move(TImageLib& element, Pointer pointer)
    {
        if (pointer == Pointer::Away)
            element.MouseMove(All, 0, 0, 0);
        else
            element.MouseMove(All, pointer == Pointer::Pressed ? Down : 0, 20, 15);
    }
    static std::string MotionLabel(const TImageLib& element)
    {
        return element.Animation().MotionName(element.CurrentMotion());
    }

    test::TElementWorld world;
};

TEST_F(Buttons, MotionRulesTable)
{
    // Each row rewrites "row.b" and loads a fresh button, so no state and no missing label carries
    // over from one row to the next.
    for (const Row& row : Rows) {
        world.files.Put("row.b", ButtonFile(row.missing));
        auto button = Button("row.b");
        button->SetLocked(row.state == State::Locked);
        button->SetChecked(row.state == State::Checked);
        // The row's start motion is set directly by its label before the single pointer move is
        // judged.
        button->SetMotionByLabel(row.start, true);
        Move(*button, row.pointer);
        EXPECT_EQ(MotionLabel(*button), row.expected) << "button " << Describe(row);

        // Rows marked false are checked on the button only.
        if (!row.lockImageToo) continue;
        // The lock image loads the same file but has no checked state, so only SetLocked is
        // applied to it.
        TLockImage image(world.Context());
        ASSERT_TRUE(image.Load("row.b"));
        Place(image);
        image.SetLocked(row.state == State::Locked);
        image.SetMotionByLabel(row.start, true);
        Move(image, row.pointer);
        EXPECT_EQ(MotionLabel(image), row.expected) << "lock image " << Describe(row);
    }
}

TEST_F(Buttons, ClickQueryAnswersOnlyAnEnabledUnlockedButtonThatIsHit)
{
    auto button = Button();
    int clicks = 0;
    button->SetClickedCallback([&] { ++clicks; });
    // (0, 0) lies outside the face placed at (10, 10), so the query misses.
    EXPECT_FALSE(button->ClickQuery(All, 0, 0)) << "missed";
    EXPECT_EQ(button->LastMouse().x, 0) << "the point is remembered even when missed";
    // Mask 2 and query bits 1 share no bit, so even a point on the face is refused.
    button->SetInputMask(2);
    EXPECT_FALSE(button->ClickQuery(1, 20, 15)) << "no shared input bit";
    button->SetInputMask(255);
    button->SetLocked(true);
    EXPECT_FALSE(button->ClickQuery(All, 20, 15)) << "locked";
    button->SetLocked(false);
    button->SetEnabled(false);
    EXPECT_FALSE(button->ClickQuery(All, 20, 15)) << "disabled";
    // None of the refused queries called the clicked callback or started the countdown.
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->ClickCountdown(), 0);

    button->SetEnabled(true);
    ASSERT_TRUE(button->ClickQuery(All, 20, 15));
    EXPECT_EQ(MotionLabel(*button), "*OnClick");
    // A click sets the countdown to 4, plays "*OnClick" and calls the clicked callback once.
    EXPECT_EQ(button->ClickCountdown(), 4);
    EXPECT_EQ(clicks, 1);
    // Forced: clicking again restarts the click motion.
    button->SetChecked(true);
    ASSERT_TRUE(button->ClickQuery(All, 20, 15));
    EXPECT_EQ(MotionLabel(*button), "*OnCheckClick");
    // Each Update lowers the countdown by one: 4, 3, 2, 1, and 0 after the fourth.
    for (int i = 4; i > 0; --i) {
        EXPECT_EQ(button->ClickCountdown(), i);
        button->Update(&world.draw, 16);
    }
    EXPECT_EQ(button->ClickCountdown(), 0);
    button->Update(&world.draw, 16);
    EXPECT_EQ(button->ClickCountdown(), 0) << "never below zero";
}

TEST_F(Buttons, CallbacksOnlyOnChangeAndResetClearsTheStates)
{
    auto button = Button();
    int checked = 0, unchecked = 0;
    button->SetCheckedCallback([&] { ++checked; });
    button->SetUncheckedCallback([&] { ++unchecked; });
    // Already unchecked, so no callback; of the four calls only the change to true and the change
    // back to false count.
    button->SetChecked(false);
    button->SetChecked(true);
    button->SetChecked(true);
    button->SetChecked(false);
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(unchecked, 1);
    button->SetChecked(true);
    button->SetLocked(true);
    // After a reload, Reset must still leave checked, locked and the countdown cleared.
    ASSERT_TRUE(button->Load("btn.b"));
    button->Reset();
    EXPECT_FALSE(button->Checked());
    EXPECT_FALSE(button->Locked());
    EXPECT_EQ(button->ClickCountdown(), 0);
}

TEST_F(Buttons, ALabelOnlyButtonIsHitAnywhereInItsTextArea)
{
    // No file is loaded, so only the text area can be hit.
    TButtonLib button(world.Context(), TMessageServices{});
    // Placed at (10, 10), this area covers x 10 to 39 and y 10 to 21: (39, 21) is inside, (41, 12)
    // and (12, 23) are not.
    button.SetTextArea(0, 0, 30, 12);
    button.StartMotion(10, 10, 0, 0, 100, 100, 0);
    button.Show();
    button.Update(&world.draw, 16);
    EXPECT_TRUE(button.HitTest(All, 12, 12)) << "no glyph there, but inside the area";
    EXPECT_TRUE(button.HitTest(All, 39, 21));
    EXPECT_FALSE(button.HitTest(All, 41, 12));
    EXPECT_FALSE(button.HitTest(All, 12, 23));
    // Hidden and updated, the area gives no hit even at a point that was hit before.
    button.Hide();
    button.Update(&world.draw, 16);
    EXPECT_FALSE(button.HitTest(All, 12, 12)) << "hidden";
}

TEST_F(Buttons, SaveBlockEndsWithTheStateRecordAndACutBlockThrows)
{
    auto button = Button();
    button->SetChecked(true);
    button->SetLocked(true);
    // A countdown of 3 is set directly so that its saved byte can be told apart from the 1s of the
    // two flags.
    button->SetClickCountdown(3);
    TMemoryStream stream;
    button->SaveToStream(stream);
    const auto& bytes = stream.Bytes();
    ASSERT_GE(bytes.size(), TButtonLib::RecordSize);
    // The record sits at the very end of the block: checked, locked and the countdown in its first
    // three bytes, and zeros after them.
    const size_t at = bytes.size() - TButtonLib::RecordSize;
    EXPECT_EQ(bytes[at], 1);
    EXPECT_EQ(bytes[at + 1], 1);
    EXPECT_EQ(bytes[at + 2], 3);
    // The offset i - at in the message names the failing byte within the record.
    for (size_t i = at + 3; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0) << i - at;

    TButtonLib loaded(world.Context(), TMessageServices{});
    stream.Rewind();
    // Loading into a fresh button must restore checked, locked and the countdown from that record.
    loaded.LoadFromStream(stream);
    EXPECT_TRUE(loaded.Checked());
    EXPECT_TRUE(loaded.Locked());
    EXPECT_EQ(loaded.ClickCountdown(), 3);

    // A block one byte short must make the load throw StreamError.
    TMemoryStream cut(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1));
    TButtonLib other(world.Context(), TMessageServices{});
    EXPECT_THROW(other.LoadFromStream(cut), StreamError);
}

} // namespace
} // namespace tsukimi

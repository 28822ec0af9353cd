// The save and load screens on a headless game over an in-memory
// "SaveData": selection, swaps, overwrite and delete questions, pages, the
// newest-save marker, locks, mute times, cancelling, and the swap of two
// files when a write fails.
#include "screens/ZanFileselect.h"

#include "data/FakeFileSystem.h"
#include "graphics/ARGB8888Manager.h"
#include "graphics/FontTable.h"
#include "platform/fonts/Fonts.h"
#include "scene/ImageLibTestKit.h"
#include "screens/SaveFileSwap.h"
#include "script/NullScript.h"
#include "script/SaveDate.h"
#include "script/ScriptInput.h"
#include "script/ZanSaveData.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>

namespace tsukimi {
namespace {

using namespace input_codes;

// The same key seals the saves that SaveFile writes and is handed to the screen's services, so
// both sides agree on it.
constexpr uint32_t kCodeKey = 4321;
// Also written as the layout's PageDataCount, so slot n sits on page n / 4 as button data(n % 4).
// Slot 6, for example, is data2 on page 1.
constexpr int kSlots = 4; // per page

// Frame fills codes for a single update and clears them afterwards.
class FrameInput final : public TScriptInputSource
{
public:
    bool Test(uint32_t code) const override { return codes.count(code) > 0; }
    int PointerX() const override { return x; }
    int PointerY() const override { return y; }
    std::set<uint32_t> codes;
    int x = 0, y = 0;
};

// A save whose body starts with `mark`, dated on day `day` of 2026.
std::vector<uint8_t> SaveFile(uint8_t mark, int day, bool thumbnail = true)
{
    TZanSaveData save(kCodeKey);
    save.SetBody(std::vector<uint8_t>{mark, 7, 7});
    // The day orders saves by age and appears as 03/dd in slot texts.
    save.SetDate(SaveDateFromCivil({2026, 3, day, 9, 5, 7, 0}));
    // Entries 0 and 1 fill %%%name0 and %%%name1, and entry 4 is what %%%text prints.
    const std::vector<std::string> texts = {"Tsuki", "Hana", "", "", "by the pond"};
    save.SetHeader(texts);
    if (thumbnail) {
        TARGB8888 picture;
        picture.SetSize(8, 6);
        // The picture's low byte is the mark, so the thumbnails of two saves differ just as their
        // bodies do.
        picture.FillRect(0, 0, 0xFF000000u | mark, 6, 8);
        save.SetThumbnail(picture);
    }
    return save.FileBytes(true, false);
}

// The buttons in a row of 40 x 20 faces 50 pixels apart: the four slots,
// two pages, then the others; below them the slot 0 picture, the selected
// slot's picture and the marker.
const std::vector<std::string> kButtons = {
    "data0",  "data1",  "data2",        "data3",  "page0",     "page1",    "open",
    "delete", "cancel", "selectcancel", "select", "quicksave", "quickload"};

// Button i sits at x = i * 50 % 500, y = i / 10 * 30, with depth i. So "cancel" (8) is at (400,
// 0), "select" (10) at (0, 30) and "quickload" (12) at (100, 30). The slot 0 picture is at (0,
// 100) and the selected slot's picture at (50, 100).
std::string Layout(int mode)
{
    std::string text = "Mode=" + std::to_string(mode) +
                       "\r\nPageDataCount=" + std::to_string(kSlots) +
                       "\r\nButtonCount=" + std::to_string(kButtons.size()) +
                       "\r\nImageCount=2\r\n"
                       "FileExistsText=No.%%%no %%%mm/%%%dd %%%text\r\n"
                       "FileEmptyExistsText=No.%%%no empty\r\n"
                       "FileSelectText=sel %%%NO %%%name0\r\n"
                       "FileEmptySelectText=sel %%%no none\r\n"
                       "NoData=nodata.bmp\r\n"
                       "newimg.filename=marker.b\r\n";
    for (size_t i = 0; i < kButtons.size(); ++i) {
        const std::string b = "btn[" + std::to_string(i) + "].";
        text += b + "Action=" + kButtons[i] + "\r\n" + b + "Filename=button.b\r\n" + b +
                "Position=" + std::to_string(i * 50 % 500) + "," + std::to_string(i / 10 * 30) +
                "," + std::to_string(i) + "\r\n" + b + "TextSize=0,0,40,20\r\n";
    }
    text += "img[0].Action=DATA0\r\nimg[0].Position=0,100,0\r\n"
            "img[1].Action=select\r\nimg[1].Position=50,100,0\r\n";
    return text;
}

// Each state motion and "0" gets the same two rectangle keys over the whole 40 x 20 face, so every
// motion the screen asks a button for exists.
std::vector<uint8_t> ButtonFile()
{
    test::TTreeBuilder tree(40, 20);
    for (const char* label :
         {"0", "*Enable", "*Continue", "*Disable", "*OnClick", "*OnCheck", "*OnLock"})
        tree.Motion(label, {{test::RectKey(1, 0, 0, 40, 20)}, {test::RectKey(6, 0, 0, 40, 20)}});
    return tree.File();
}

class FileselectScreen : public ::testing::Test
{
protected:
    // Both layouts, the button and marker art and a grey NoData picture are in place before any
    // screen exists. The grey 0xFF808080 is what the marker test reads from an empty slot's
    // picture.
    FileselectScreen()
    {
        world.files.Put("System\\FileSelect\\SaveLayout.dat", Layout(0));
        world.files.Put("System\\FileSelect\\LoadLayout.dat", Layout(1));
        world.files.Put("System\\FileSelect\\button.b", ButtonFile());
        world.files.Put("System\\FileSelect\\marker.b", ButtonFile());
        world.files.Put("System\\FileSelect\\nodata.bmp", test::SolidBmp(8, 6, 0xFF808080));
        TFontBuildInput input;
        input.defaultFont = "Box";
        fonts.BuildFonts(input);
    }

    // The screen is built on first use, so a test can change layout files or names first.
    // screen.reset() makes the next call build a new screen from the current files.
    TZanFileselect& Screen()
    {
        if (!screen) {
            TFileselectServices services;
            services.game = &game;
            services.images = world.Context();
            services.images.images = &images;
            services.message.fonts = &fonts;
            services.input = &input;
            services.files = &saves;
            services.codeKey = kCodeKey;
            services.showMessage = [this](std::string_view key) { shown.emplace_back(key); };
            services.ask = [this](std::string_view text, std::string_view, std::string_view) {
                shown.emplace_back(text);
                // An empty queue answers 1, which accepts, so every unscripted question is
                // answered yes.
                const int answer = answers.empty() ? 1 : answers.front();
                if (!answers.empty()) answers.pop_front();
                return answer;
            };
            services.nextQuickSave = [] { return std::string("QuickSaveData3.svd"); };
            // An empty choice means no quick save was picked, and the screen then chooses nothing.
            services.quickLoad = [this] { return quickLoadChoice; };
            services.keyAction = [this] { return keyAction; };
            services.textLog = [this](std::string_view line) { log.emplace_back(line); };
            screen = std::make_unique<TZanFileselect>(services);
        }
        return *screen;
    }
    void PutSave(int slot, uint8_t mark, int day)
    {
        saves.Put("SaveData\\SaveData" + std::to_string(slot) + ".svd", SaveFile(mark, day));
    }
    std::optional<std::vector<uint8_t>> Saved(int slot)
    {
        return saves.ReadAll("SaveData\\SaveData" + std::to_string(slot) + ".svd");
    }
    // Update returns 0 while the screen stays, 1 once a file or action is chosen, and -1 when it
    // leaves. keyAction is reset afterwards, so a scripted key action lasts only one frame.
    int Frame(std::set<uint32_t> codes = {}, uint32_t ms = 16)
    {
        input.codes = std::move(codes);
        const int result = Screen().Update(ms);
        input.codes.clear();
        keyAction = 0;
        return result;
    }
    void OpenAs(bool load)
    {
        Screen().Open(load);
        Frame();
    }
    // Buttons come back in layout order, which is the order of kButtons, so an action's index
    // finds its button. An unknown name throws out_of_range.
    TButtonLib& Button(const std::string& action)
    {
        for (size_t i = 0; i < kButtons.size(); ++i)
            if (kButtons[i] == action) return *Screen().Buttons()[i];
        throw std::out_of_range(action);
    }
    // A left click in the middle of the button.
    int Click(const std::string& action)
    {
        const TButtonLib& button = Button(action);
        input.x = button.X() + 20;
        input.y = button.Y() + 10;
        return Frame({Clicked | 1, Held | 1});
    }
    // What the button printed, after the style tags a cleared window starts
    // with.
    std::string Text(const std::string& action)
    {
        // Each pass removes one leading tag, up to and including its first closing bracket.
        std::string text = Button(action).FullText();
        while (!text.empty() && text.front() == '[')
            text.erase(0, text.find(']') + 1);
        return text;
    }

    test::TElementWorld world;
    TARGB8888Manager images;
    std::unique_ptr<platform::Fonts> faces = platform::CreateBoxFonts();
    TFontTable fonts{*faces};
    TNullScript game{"GameThread", 320, 240};
    testing::FakeFileSystem saves;
    FrameInput input;
    // shown collects plain messages and question texts in the order they arrive; log collects
    // text-log lines.
    std::vector<std::string> shown, log;
    std::deque<int> answers;
    std::string quickLoadChoice;
    int keyAction = 0;
    std::unique_ptr<TZanFileselect> screen;
};

// Slots 1 and 3 trade files on the second click. Slot 3, now holding slot 1's old file, then moves
// into empty slot 2, which leaves slot 3 without a file. Neither step asks a question, and slot
// 2's text reads No.3 because numbers are shown from one.
TEST_F(FileselectScreen, ModeZeroSwapsTheSelectedSlotWithTheSecondOrMovesItToAnEmptyOne)
{
    PutSave(1, 11, 1);
    PutSave(3, 33, 2);
    const auto one = Saved(1), three = Saved(3);
    OpenAs(false);
    Click("data1");
    EXPECT_EQ(Screen().Selected(), 1);
    EXPECT_TRUE(Button("data1").Checked());
    Click("data3");
    EXPECT_EQ(Saved(1), three);
    EXPECT_EQ(Saved(3), one);
    EXPECT_EQ(Screen().Selected(), -1);
    EXPECT_FALSE(Button("data1").Checked());
    Click("data3");
    Click("data2");
    EXPECT_EQ(Saved(2), one);
    EXPECT_FALSE(Saved(3));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(Text("data2"), "No.3 03/01 by the pond");
}

// A second click on the selected slot confirms it. Saving over a file asks OVERSAVE_Text and
// follows the answer. Saving into an empty slot or loading an existing file needs no question.
// Loading an empty slot shows NOFILEOPEN_Text.
TEST_F(FileselectScreen, ClickingTheSelectedSlotAgainConfirms)
{
    struct Case
    {
        bool load, exists;
        std::deque<int> answers;
        int result;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {false, true, {1}, 1, {"OVERSAVE_Text"}},
        {false, true, {0}, 0, {"OVERSAVE_Text"}},
        {false, false, {}, 1, {}},
        {true, true, {}, 1, {}},
        {true, false, {}, 0, {"NOFILEOPEN_Text"}},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh screen, with slot 1 holding a file only when the case says
        // so.
        screen.reset();
        shown.clear();
        saves.Remove("SaveData\\SaveData1.svd");
        if (c.exists) PutSave(1, 11, 1);
        answers = c.answers;
        OpenAs(c.load);
        Click("data1");
        EXPECT_EQ(Click("data1"), c.result) << c.load << c.exists;
        EXPECT_EQ(shown, c.shown) << c.load << c.exists;
        if (c.result == 1) {
            EXPECT_EQ(Screen().ChosenFile(), "SaveData1.svd");
            EXPECT_EQ(Screen().ChosenLabel(), c.load ? "*OnLoad" : "*OnSave");
        } else {
            // A refused overwrite drops the selection, while a failed load keeps slot 1 selected.
            EXPECT_EQ(Screen().Selected(), c.load ? 1 : -1) << "a No clears the selection";
        }
    }
}

// The right button, keys 27, 8 and 13, and key actions 10 and 11 each act twice. The first press
// drops the selection and returns 0; the second leaves and returns -1.
TEST_F(FileselectScreen, CancellingClearsASelectionFirstThenLeaves)
{
    OpenAs(true);
    const std::vector<std::set<uint32_t>> cancels = {{Clicked | 2}, {27}, {8}, {13}, {}, {}};
    const int actions[] = {0, 0, 0, 0, 10, 11};
    for (size_t i = 0; i < cancels.size(); ++i) {
        Click("data2");
        ASSERT_EQ(Screen().Selected(), 2);
        // keyAction is set again before the second frame because Frame resets it after every
        // update.
        keyAction = actions[i];
        EXPECT_EQ(Frame(cancels[i]), 0) << i;
        EXPECT_EQ(Screen().Selected(), -1) << i;
        keyAction = actions[i];
        EXPECT_EQ(Frame(cancels[i]), -1) << i;
        EXPECT_FALSE(Button("data0").Enabled()) << "every element plays its disable motion";
        OpenAs(true);
    }
    keyAction = 5; // "log" is no cancel key
    EXPECT_EQ(Frame(), 0);
}

// BeginMuteTime 100 swallows the click made 60 ms in; 40 ms later the screen listens again.
// ClickMuteTime 50 holds the confirmed load until 49 + 1 ms have passed. EndMuteTime 30 holds the
// leave result for 30 ms after Escape.
TEST_F(FileselectScreen, MuteTimesHoldInputAndTheResult)
{
    world.files.Put("System\\FileSelect\\LoadLayout.dat",
                    Layout(1) + "BeginMuteTime=100\r\nClickMuteTime=50\r\nEndMuteTime=30\r\n");
    PutSave(0, 1, 1);
    Screen().Open(true);
    // (20, 10) is the centre of data0, which sits at (0, 0).
    input.x = 20, input.y = 10;
    Frame({Clicked | 1, Held | 1}, 60);
    EXPECT_EQ(Screen().Selected(), -1) << "still muted";
    Frame({}, 40);
    Click("data0");
    EXPECT_EQ(Click("data0"), 0) << "the load waits for the click mute time";
    EXPECT_EQ(Frame({}, 49), 0);
    EXPECT_EQ(Frame({}, 1), 1);
    OpenAs(true);
    Frame({}, 100);
    EXPECT_EQ(Frame({27}), 0) << "the end mute time";
    EXPECT_EQ(Frame({}, 30), -1);
}

// Saving with no selection locks open, delete and select-cancel. An empty slot unlocks open only
// when saving, and a slot with a file unlocks all three. The select button and the selected slot's
// picture are drawn only while something is selected, and page 0 stays locked as the current page.
TEST_F(FileselectScreen, LocksFollowTheSelectionAndTheFile)
{
    PutSave(1, 11, 1);
    struct Case
    {
        bool load;
        int select; // -1: none
        bool open, del, selectCancel;
    };
    const Case cases[] = {
        {false, -1, true, true, true},   {false, 2, false, true, false},
        {false, 1, false, false, false}, {true, -1, true, true, true},
        {true, 2, true, true, false},    {true, 1, false, false, false},
    };
    for (const Case& c : cases) {
        OpenAs(c.load);
        if (c.select >= 0) Click("data" + std::to_string(c.select));
        EXPECT_EQ(Button("open").Locked(), c.open) << c.load << c.select;
        EXPECT_EQ(Button("delete").Locked(), c.del) << c.load << c.select;
        EXPECT_EQ(Button("selectcancel").Locked(), c.selectCancel) << c.load << c.select;
        EXPECT_EQ(Button("select").Drawn(), c.select >= 0);
        EXPECT_EQ(Screen().Images()[1]->Drawn(), c.select >= 0) << "the selected slot's picture";
        EXPECT_TRUE(Button("page0").Locked());
        EXPECT_FALSE(Button("page1").Locked());
    }
    // The loop ends in load mode with slot 1 selected, so the select text shows its number counted
    // from one and its first name.
    EXPECT_EQ(Text("select"), "sel 2 Tsuki");
    Click("data2");
    // An empty selected slot uses the FileEmptySelectText form.
    EXPECT_EQ(Text("select"), "sel 3 none");
    EXPECT_EQ(Text("data1"), "No.2 03/01 by the pond");
    EXPECT_EQ(Text("data3"), "No.4 empty");
}

// Slot 5 is data1 on page 1. In mode 0, slot 1 stays selected after the page turn, yet data1 there
// is slot 5 and so is not checked. In mode 1 the turn drops the selection.
TEST_F(FileselectScreen, PagesKeepTheSelectionOnlyInModeZero)
{
    PutSave(5, 55, 1);
    for (int mode : {0, 1}) {
        screen.reset();
        world.files.Put("System\\FileSelect\\SaveLayout.dat", Layout(mode));
        OpenAs(false);
        Click("data1");
        Click("page1");
        EXPECT_EQ(Screen().Page(), 1);
        EXPECT_TRUE(Button("page1").Locked());
        EXPECT_EQ(Text("data1"), "No.6 03/01 by the pond");
        EXPECT_EQ(Screen().Selected(), mode == 0 ? 1 : -1) << mode;
        EXPECT_EQ(Button("data1").Checked(), false) << "slot 5 is not the selected one";
    }
    // Mode 0 swaps across pages.
    world.files.Put("System\\FileSelect\\SaveLayout.dat", Layout(0));
    screen.reset();
    OpenAs(false);
    Click("data1");
    Click("page1");
    // Empty slot 1 is selected on page 0, so this click on slot 5 moves its file into slot 1.
    Click("data1");
    EXPECT_TRUE(Saved(1));
    EXPECT_FALSE(Saved(5));
}

// Slot 6 (day 9) is the newest, and its button is data2 on page 1. The marker therefore shows only
// on that page, at that button's x and 100 above its depth. Deleting slot 6, with the question
// accepted by the empty answer queue, moves the newest save to slot 1 (day 5) on page 0. Slot 7,
// which is data3 on page 1, is then saved without a question because it was empty.
TEST_F(FileselectScreen, TheMarkerSitsOnTheNewestSlotAndFollowsSavesAndDeletes)
{
    PutSave(1, 11, 5);
    PutSave(6, 66, 9); // page 1, button data2
    OpenAs(false);
    EXPECT_EQ(Screen().NewestSave(), "SaveData6.svd");
    EXPECT_FALSE(Screen().Marker()->Drawn()) << "not on this page";
    const TImageLib* picture = Screen().Images()[0].get();
    EXPECT_EQ(picture->Animation().Images().entries[0]->Image()->Buffer()->Row(0)[0], 0xFF808080u)
        << "slot 0 is empty: the NoData picture";
    Click("page1");
    EXPECT_TRUE(Screen().Marker()->Drawn());
    EXPECT_EQ(Screen().Marker()->X(), Button("data2").X());
    EXPECT_EQ(Screen().Marker()->Z(), Button("data2").Z() + 100);
    Click("data2");
    Click("delete");
    EXPECT_EQ(shown, std::vector<std::string>{"DELETE_Text"});
    EXPECT_FALSE(Saved(6));
    EXPECT_EQ(Screen().NewestSave(), "SaveData1.svd");
    EXPECT_FALSE(Screen().Marker()->Drawn());
    Click("data3");
    EXPECT_EQ(Click("data3"), 1);
    EXPECT_EQ(Screen().NewestSave(), "SaveData7.svd") << "a save makes its file the newest";
}

// Slot 64 is the first slot past sixteen pages of four, so its later date is ignored. Slots 2 and
// 3 share day 4, and the higher number wins.
TEST_F(FileselectScreen, NewestSaveLooksOnlyAtSixteenPagesAndPrefersTheLaterNumberOnATie)
{
    PutSave(2, 1, 4);
    PutSave(3, 1, 4);
    PutSave(16 * kSlots, 1, 20);
    OpenAs(true);
    EXPECT_EQ(Screen().NewestSave(), "SaveData3.svd");
}

// Act takes an index in layout order (6 for open, 7 for delete) and runs the action even on a
// locked button. Without a selection both report NOSELECT_Text. With empty slot 0 selected, delete
// reports NOFILEDELETE_Text and drops the selection.
TEST_F(FileselectScreen, MessagesWithoutASelectionOrAFile)
{
    OpenAs(false);
    Screen().Act(6); // open, though locked
    Screen().Act(7); // delete
    Click("data0");
    Screen().Act(7);
    EXPECT_EQ(shown,
              (std::vector<std::string>{"NOSELECT_Text", "NOSELECT_Text", "NOFILEDELETE_Text"}));
    EXPECT_EQ(Screen().Selected(), -1);
}

// The file disappears between selection and open. The screen reports it, returns 0 and creates
// nothing in its place.
TEST_F(FileselectScreen, ALoadWhoseFileVanishedSaysSoAndWritesNothing)
{
    PutSave(1, 11, 1);
    OpenAs(true);
    Click("data1");
    saves.Remove("SaveData\\SaveData1.svd");
    EXPECT_EQ(Click("open"), 0);
    EXPECT_EQ(shown, std::vector<std::string>{"NOFILEOPEN_Text"});
    EXPECT_FALSE(Saved(1));
}

// With no quick-load choice the click chooses nothing and the screen stays open. With a choice,
// its file and the *OnQuickLoad label come back. A quick save takes its name from nextQuickSave
// and writes a text-log line naming the label and the file.
TEST_F(FileselectScreen, QuickSaveAndQuickLoadButtons)
{
    OpenAs(true);
    Click("quickload");
    EXPECT_EQ(Frame(), 0) << "nothing chosen";
    quickLoadChoice = "QuickSaveData1.svd";
    EXPECT_EQ(Click("quickload"), 1);
    EXPECT_EQ(Screen().ChosenFile(), "QuickSaveData1.svd");
    EXPECT_EQ(Screen().ChosenLabel(), "*OnQuickLoad");
    OpenAs(false);
    EXPECT_EQ(Click("quicksave"), 1);
    EXPECT_EQ(Screen().ChosenFile(), "QuickSaveData3.svd");
    EXPECT_EQ(Screen().ChosenLabel(), "*OnQuickSave");
    EXPECT_EQ(log.back(), "fileselect *OnQuickSave QuickSaveData3.svd");
}

// A layout named by the script is used when its file exists, and its action names are compared in
// lower case. A named file that is missing falls back to the default LoadLayout.dat; once that is
// removed too, the load screen is unavailable.
TEST_F(FileselectScreen, ALayoutNamedByTheScriptWinsWhenItExists)
{
    world.files.Put("System\\FileSelect\\mine.dat", "ButtonCount=1\r\nbtn[0].Action=CANCEL\r\n");
    game.SetLayoutName(TScreenLayoutName::Save, "mine.dat");
    game.SetLayoutName(TScreenLayoutName::Load, "missing.dat");
    EXPECT_TRUE(Screen().AvailableFor(false));
    OpenAs(false);
    ASSERT_EQ(Screen().Buttons().size(), 1u);
    EXPECT_EQ(Screen().Layout().buttons[0].action, "cancel");
    OpenAs(true);
    EXPECT_EQ(Screen().Buttons().size(), kButtons.size());
    world.files.Remove("System\\FileSelect\\LoadLayout.dat");
    EXPECT_FALSE(Screen().AvailableFor(true));
}

// A file system whose Replace or Delete fails at the chosen call.
class FailingFiles final : public testing::FakeFileSystem
{
public:
    // Replace and Delete share one call counter, so failAt picks the n-th file operation of either
    // kind. A failAt of 0 never matches, because the counter is at least 1 when compared.
    bool Replace(std::string_view name, std::span<const uint8_t> bytes) override
    {
        return ++calls == failAt ? false : FakeFileSystem::Replace(name, bytes);
    }
    bool Delete(std::string_view name) override
    {
        return ++calls == failAt ? false : FakeFileSystem::Delete(name);
    }
    int calls = 0, failAt = 0;
};

// A failure at the first or second file operation leaves both files as they were and reports
// failure. A failure at the third still ends with the files exchanged and success reported. When
// there is no second file, A simply moves to B. Names that differ only in case refer to the same
// file, so that swap succeeds and changes nothing.
TEST(SaveFileSwap, AFailureAtAnyStepLeavesBothFilesAsTheyWere)
{
    const std::vector<uint8_t> a = SaveFile(1, 1), b = SaveFile(2, 2);
    for (bool secondExists : {true, false}) {
        for (int failAt = 0; failAt <= 3; ++failAt) {
            FailingFiles files;
            files.Put("SaveData\\A.svd", a);
            if (secondExists) files.Put("SaveData\\B.svd", b);
            files.failAt = failAt;
            const bool swapped = SwapSaveFiles(files, "A.svd", "B.svd");
            const bool failed = failAt == 1 || failAt == 2;
            EXPECT_EQ(swapped, !failed) << failAt << secondExists;
            const auto nowA = files.ReadAll("SaveData\\A.svd"),
                       nowB = files.ReadAll("SaveData\\B.svd");
            if (failed) {
                EXPECT_EQ(nowA, a) << failAt << secondExists;
                EXPECT_EQ(nowB, secondExists ? std::optional(b) : std::nullopt) << failAt;
            } else {
                EXPECT_EQ(nowB, a);
                EXPECT_EQ(nowA, secondExists ? std::optional(b) : std::nullopt);
            }
        }
    }
    testing::FakeFileSystem files;
    files.Put("SaveData\\A.svd", a);
    EXPECT_TRUE(SwapSaveFiles(files, "A.svd", "a.SVD"));
    EXPECT_EQ(files.ReadAll("SaveData\\A.svd"), a);
}

// Slot index 4 prints as 5. %%%yy gives the last two digits of the year and %%%4Y all four, while
// month, day, hour, minute and second are padded to two digits. %%%NAME1 works like %%%name1, and
// a stored text is inserted without being expanded again. An empty slot fills only %%%no.
TEST(SlotDescription, FillsEveryPlaceholderOfAnExistingSlotAndOnlyTheNumberOfAnEmptyOne)
{
    TSaveSlot slot;
    slot.index = 4;
    slot.exists = true;
    slot.date = SaveDateFromCivil({2031, 2, 3, 4, 5, 6, 0});
    slot.texts = {"a", "b", "c", "d", "story %%%no", "", ""};
    EXPECT_EQ(SlotDescription("%%%no|%%%yy|%%%4Y|%%%mm|%%%dd|%%%hh|%%%nn|%%%ss", slot),
              "5|31|2031|02|03|04|05|06");
    EXPECT_EQ(SlotDescription("%%%name0%%%NAME1%%%name2%%%name3 %%%text", slot), "abcd story %%%no")
        << "a stored text keeps its own percent signs";
    slot.exists = false;
    EXPECT_EQ(SlotDescription("%%%no %%%yy %%%text", slot), "5 %%%yy %%%text");
}

} // namespace
} // namespace tsukimi

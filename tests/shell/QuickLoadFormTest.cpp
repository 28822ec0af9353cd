// The quick load window: its lines newest first with "%%%no" by position,
// its load button only on a line with a save file, the headless answer and
// the scripted "pick".
#include "shell/QuickLoadForm.h"

#include "data/FakeFileSystem.h"
#include "data/SettingsText.h"
#include "script/SaveDate.h"
#include "script/ZanSaveData.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

// The same key writes the test saves and is given to the form to read them.
constexpr uint32_t kCodeKey = 99;

// Writes quick save n dated on the given day, with "day N" as the last of five header texts; the
// layout shows that text through %%%text.
void PutQuickSave(testing::FakeFileSystem& files, int n, int day)
{
    TZanSaveData save(kCodeKey);
    save.SetBody(std::vector<uint8_t>{1});
    save.SetDate(SaveDateFromCivil({2026, 5, day, 12, 0, 0, 0}));
    const std::vector<std::string> texts = {"", "", "", "", "day " + std::to_string(day)};
    save.SetHeader(texts);
    files.Put("SaveData\\QuickSaveData" + std::to_string(n) + ".svd", save.FileBytes(true, false));
}

// %%%no is the line's position from 1, %%%dd the two-digit day and %%%text the save's header text.
// FileEmptyText is used for slots without a file.
const TSettingsText kLayout("FileExistsText=%%%no: %%%dd %%%text\r\nFileEmptyText=%%%no: -\r\n");

TEST(QuickLoadForm, LinesNewestFirstNumberedByPositionAndLoadOnlyOnAFile)
{
    testing::FakeFileSystem files;
    PutQuickSave(files, 0, 3);
    PutQuickSave(files, 2, 9);
    PutQuickSave(files, 3, 3);
    TQuickLoadForm form(kLayout, files, kCodeKey, 4);
    std::vector<std::string> texts;
    for (const TQuickLoadLine& line : form.Lines())
        texts.push_back(line.text);
    // Slot 2 (day 9) comes first. The two day-3 saves follow, slot 0 before slot 3, and empty slot
    // 1 is last; each line is numbered by its position.
    EXPECT_EQ(texts,
              (std::vector<std::string>{"1: 09 day 9", "2: 03 day 3", "3: 03 day 3", "4: -"}));
    EXPECT_EQ(form.Lines()[1].slot.file, "QuickSaveData0.svd") << "the lower number on a tie";
    EXPECT_EQ(form.Caption(), "クイックロード");
    EXPECT_EQ(form.AnswerButtons(), (std::vector<std::string>{"ロードする", "キャンセル"}));
    EXPECT_TRUE(form.CanLoad()) << "the newest line is chosen first";
    form.Select(3);
    EXPECT_FALSE(form.CanLoad());
}

TEST(QuickLoadForm, AnswersLoadTheChosenLineAndCancelWithoutAFile)
{
    struct Case
    {
        bool anyFile;
        bool pick;
        int number; // pick: line from 0; else button
        std::string chosen;
    };
    // With saves 0 (day 1) and 1 (day 2) in three slots, the lines are slot 1, slot 0, then empty
    // slot 2. Picks count lines from 0, and an empty line or one past the end chooses nothing.
    const Case cases[] = {
        {true, false, 0, "QuickSaveData1.svd"}, // headless: the first button, the newest line
        {true, false, 1, ""},
        {true, true, 1, "QuickSaveData0.svd"},
        {true, true, 2, ""}, // a line without a file
        {true, true, 7, ""},
        {false, false, 0, ""},
    };
    for (const Case& c : cases) {
        testing::FakeFileSystem files;
        if (c.anyFile) {
            PutQuickSave(files, 0, 1);
            PutQuickSave(files, 1, 2);
        }
        TQuickLoadForm form(kLayout, files, kCodeKey, 3);
        if (c.pick)
            form.AnswerPick(c.number);
        else
            form.Answer(c.number);
        EXPECT_TRUE(form.Done());
        EXPECT_EQ(form.Chosen(), c.chosen) << c.pick << c.number;
        // A choice with no file reports the cancel button, 1.
        EXPECT_EQ(form.AnsweredButton(), c.chosen.empty() ? 1 : 0);
    }
}

} // namespace
} // namespace tsukimi

#pragma once
// The quick load window: a list of the quick save slots, newest first, and
// the buttons "ロードする" (only while a line with a save file is chosen)
// and "キャンセル"; a double click on such a line loads it too. Its texts
// come from "System\QuickSaveLoad\Layout.dat" ("FormCaption", "OkButton",
// "CancelButton", "FileExistsText", "FileEmptyText"); the line texts take
// the save screens' placeholders, "%%%no" being the line's position + 1.
#include "platform/dialogs/ModalDialog.h"
#include "screens/SaveSlot.h"

#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TSettingsText;

struct TQuickLoadLine
{
    TSaveSlot slot;
    std::string text; // Shift-JIS
};

class TQuickLoadForm final : public platform::ModalDialog
{
public:
    static constexpr int Width = 400, Height = 260;
    static constexpr std::string_view LayoutFile = "System\\QuickSaveLoad\\Layout.dat";

    // `count` quick save files "QuickSaveData<n>.svd" of "SaveData\".
    TQuickLoadForm(const TSettingsText& layout, platform::FileSystem& files, uint32_t codeKey,
                   int count);

    const std::vector<TQuickLoadLine>& Lines() const { return lines_; }
    int Selected() const { return selected_; }
    void Select(int line);
    // A line with a save file is chosen.
    bool CanLoad() const;
    // The file it closed with (empty: cancelled).
    std::string Chosen() const;

    std::string Caption() const override { return caption_; }
    platform::Size ClientSize() const override { return {Width, Height}; }
    void Frame(platform::ModalCanvas& canvas) override;
    bool Done() const override { return done_; }
    void Close() override { Finish(-1); }
    const std::string& Message() const override { return message_; }
    void DismissMessage() override {}
    std::vector<std::string> AnswerButtons() const override { return {ok_, cancel_}; }
    // The accepting button loads the chosen line; without one it cancels.
    void Answer(int index) override;
    int AnsweredButton() const override { return answered_; }
    bool TakesPick() const override { return true; }
    void AnswerPick(int line) override;
    int AnsweredPick() const override { return answered_ == 0 ? selected_ : -1; }

private:
    void Finish(int button);

    std::vector<TQuickLoadLine> lines_;
    std::vector<std::string> items_; // UTF-8
    std::string caption_, ok_, cancel_, message_;
    int selected_ = -1;
    bool done_ = false;
    int answered_ = -1;
};

} // namespace tsukimi

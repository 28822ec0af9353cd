/*
 * Builds the quick load list and records how it closed. The constructor reads each
 * QuickSaveData<n>.svd file, sorts the slots and formats their texts in Shift-JIS, keeping a UTF-8
 * copy for display. Frame handles the list and buttons each frame. Answer and AnswerPick close the
 * dialog without the canvas. Every closing route goes through Finish, which keeps only the first
 * answer.
 */
#include "shell/QuickLoadForm.h"

#include "data/SettingsText.h"
#include "platform/system/TextCodec.h"

#include <algorithm>

namespace tsukimi {

namespace {

std::string Text(const TSettingsText& layout, std::string_view key, std::string_view fallback)
{
    const std::string value = layout.Value(key);
    // A layout value is converted from Shift-JIS. The built-in fallback is already UTF-8 and is
    // used as it is.
    return value.empty() ? std::string(fallback) : platform::SjisToUtf8(value);
}

} // namespace

TQuickLoadForm::TQuickLoadForm(const TSettingsText& layout, platform::FileSystem& files,
                               uint32_t codeKey, int count)
    : caption_(Text(layout, "FormCaption", "クイックロード")),
      ok_(Text(layout, "OkButton", "ロードする")),
      cancel_(Text(layout, "CancelButton", "キャンセル"))
{
    for (int n = 0; n < count; ++n) {
        TQuickLoadLine line;
        line.slot =
            ReadSaveFile(files, codeKey, "QuickSaveData" + std::to_string(n) + ".svd", false);
        // The file number is set after the read, so a slot keeps it after the sort below.
        line.slot.index = n;
        lines_.push_back(std::move(line));
    }
    // Newest first; files without a date (missing, unreadable) last, each
    // group in slot order.
    std::stable_sort(lines_.begin(), lines_.end(), [](const auto& a, const auto& b) {
        // Slots 0 (unreadable), 1 (older) and 2 (newer) sort as 2, 1, 0. Unreadable slots compare
        // equal, so the stable sort keeps their order.
        if (a.slot.readable != b.slot.readable) return a.slot.readable;
        return a.slot.readable && a.slot.date > b.slot.date;
    });
    const std::string exists = layout.Value("FileExistsText"),
                      empty = layout.Value("FileEmptyText");
    for (size_t i = 0; i < lines_.size(); ++i) {
        TQuickLoadLine& line = lines_[i];
        // The position passed is taken after sorting, so "%%%no" numbers the shown order, not the
        // file number.
        line.text =
            SlotDescription(line.slot.exists ? exists : empty, line.slot, static_cast<int>(i) + 1);
        items_.push_back(platform::SjisToUtf8(line.text));
    }
    // Selects the top line, which is the newest readable slot. With a count of zero this yields
    // -1.
    Select(0);
}

void TQuickLoadForm::Select(int line)
{
    // An out-of-range line clears the selection, and CanLoad then refuses it.
    selected_ = line >= 0 && line < static_cast<int>(lines_.size()) ? line : -1;
}

bool TQuickLoadForm::CanLoad() const
{
    return selected_ >= 0 && lines_[static_cast<size_t>(selected_)].slot.exists;
}

std::string TQuickLoadForm::Chosen() const
{
    // Answered 0 is the only load; 1 and -1 both mean cancelled.
    return answered_ == 0 && CanLoad() ? lines_[static_cast<size_t>(selected_)].slot.file
                                       : std::string{};
}

void TQuickLoadForm::Frame(platform::ModalCanvas& canvas)
{
    bool activated = false;
    canvas.ActivatableList(platform::Box(8, 8, Width - 16, Height - 56), items_, selected_,
                           activated);
    // Each route rechecks CanLoad, so a double click on an empty line does nothing.
    if (activated && CanLoad()) Finish(0);
    if (canvas.Button(platform::Box(Width - 232, Height - 36, 108, 25), ok_, CanLoad()) &&
        CanLoad())
        Finish(0);
    if (canvas.Button(platform::Box(Width - 116, Height - 36, 108, 25), cancel_)) Finish(1);
}

void TQuickLoadForm::Answer(int index)
{
    if (index == 0)
        Finish(CanLoad() ? 0 : 1);
    else
        Finish(index == 1 ? 1 : -1);
}

void TQuickLoadForm::AnswerPick(int line)
{
    Select(line);
    Answer(0);
}

void TQuickLoadForm::Finish(int button)
{
    // Only the first answer counts, so a later Close cannot overwrite a chosen load.
    if (done_) return;
    done_ = true;
    answered_ = button;
}

} // namespace tsukimi

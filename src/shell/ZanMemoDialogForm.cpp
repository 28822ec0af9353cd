/*
 * Lays out and drives a resizable modal text viewer. Captions and lines arrive in Shift-JIS and
 * are held as UTF-8. Each Frame recomputes the layout from the canvas's current client size and
 * draws the group, the memo and the buttons. Lines converts the edited text back to Shift-JIS. OK
 * and cancel close the dialog through Answer and Finish, while copy only fills the clipboard.
 */
#include "shell/ZanMemoDialogForm.h"

#include "platform/system/TextCodec.h"
#include "platform/window/Clipboard.h"

#include <algorithm>

namespace tsukimi {

namespace {

using platform::Box;

// Strip is the height of the bottom band the group box leaves free, and ButtonsUp is how far above
// the bottom edge the buttons' top sits.
constexpr int Strip = 48;
constexpr int ButtonsUp = 32;
constexpr int ButtonHeight = 25;

} // namespace

// The positions of the right-hand buttons and all sizes follow the client. For the default 480 by
// 360 this yields group Box(0, 0, 480, 312), memo Box(8, 20, 464, 284), copy Box(8, 328, 160, 25),
// OK Box(202, 328, 136, 25) and cancel Box(346, 328, 126, 25).
TMemoDialogLayout MemoDialogLayout(platform::Size client)
{
    const int w = client.width, h = client.height;
    const int top = h - ButtonsUp;
    TMemoDialogLayout layout;
    layout.group = Box(0, 0, w, h - Strip);
    layout.memo = Box(8, 20, w - 16, h - Strip - 28);
    layout.copy = Box(8, top, 160, ButtonHeight);
    layout.ok = Box(w - 278, top, 136, ButtonHeight);
    layout.cancel = Box(w - 134, top, 126, ButtonHeight);
    return layout;
}

TZanMemoDialogForm::TZanMemoDialogForm(platform::Clipboard& clipboard) : clipboard_(clipboard) {}

void TZanMemoDialogForm::SetCaption(std::string_view caption)
{
    caption_ = platform::SjisToUtf8(caption);
}

void TZanMemoDialogForm::SetGroupCaption(std::string_view caption)
{
    group_ = platform::SjisToUtf8(caption);
}

void TZanMemoDialogForm::SetButtonCaptions(std::string_view copy, std::string_view ok, std::string_view cancel)
{
    copy_ = platform::SjisToUtf8(copy);
    ok_ = platform::SjisToUtf8(ok);
    cancel_ = platform::SjisToUtf8(cancel);
}

// Joins the lines with '\n' and adds no trailing newline, so {"a", "b"} becomes "a\nb" and an
// empty list gives an empty text.
void TZanMemoDialogForm::SetLines(const std::vector<std::string>& lines)
{
    text_.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) text_ += '\n';
        text_ += platform::SjisToUtf8(lines[i]);
    }
}

// Each side only grows: asking for 400 by 500 on a 480 by 360 client gives 480 by 500.
void TZanMemoDialogForm::EnsureClientSize(int width, int height)
{
    client_.width = std::max(client_.width, width);
    client_.height = std::max(client_.height, height);
}

std::vector<std::string> TZanMemoDialogForm::Lines() const
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text_.find('\n', start);
        std::string line = text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A '\r' before the newline, as in "a\r\nb", is dropped so that the first line reads "a".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(platform::Utf8ToSjis(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    // An empty memo gives no lines rather than one empty line, but "a\n" still gives "a" followed
    // by an empty last line.
    if (lines.size() == 1 && lines[0].empty()) lines.clear();
    return lines;
}

void TZanMemoDialogForm::Copy()
{
    clipboard_.SetText(platform::Utf8ToSjis(text_));
}

void TZanMemoDialogForm::Frame(platform::ModalCanvas& canvas)
{
    const TMemoDialogLayout layout = MemoDialogLayout(canvas.ClientSize());
    canvas.Group(layout.group, group_);
    canvas.Memo(layout.memo, text_, editable_);
    // A button whose caption is empty is neither drawn nor clickable. Copy keeps the dialog open,
    // OK answers 0 and cancel answers 1.
    if (!copy_.empty() && canvas.Button(layout.copy, copy_)) Copy();
    if (!ok_.empty() && canvas.Button(layout.ok, ok_)) Answer(0);
    if (!cancel_.empty() && canvas.Button(layout.cancel, cancel_)) Answer(1);
}

void TZanMemoDialogForm::Finish(int button)
{
    // Only the first close counts: a later Answer or Close leaves the recorded button as it was.
    if (done_) return;
    answered_ = button;
    done_ = true;
}

} // namespace tsukimi

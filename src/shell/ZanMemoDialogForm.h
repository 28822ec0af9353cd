#pragma once
// The text viewer: a group box over the form but a 48-pixel strip at the
// bottom, holding a memo with both scroll bars; "クリップボードにコピー",
// "ＯＫ" and "キャンセル" along the bottom, 32 pixels above the bottom edge
// whatever the size (copy at the left, OK and cancel kept to the right).
// An empty button caption hides that button. The caller may enlarge the
// client area, never shrink it.
#include "platform/dialogs/ModalDialog.h"

#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

namespace platform {
class Clipboard;
}

struct TMemoDialogLayout
{
    platform::Rect group, memo, copy, ok, cancel;
};

// Where everything sits in a client area of `client`.
TMemoDialogLayout MemoDialogLayout(platform::Size client);

class TZanMemoDialogForm final : public platform::ModalDialog
{
public:
    static constexpr int Width = 480, Height = 360;
    explicit TZanMemoDialogForm(platform::Clipboard& clipboard);

    // Texts in Shift-JIS.
    void SetCaption(std::string_view caption);
    void SetGroupCaption(std::string_view caption);
    void SetButtonCaptions(std::string_view copy, std::string_view ok, std::string_view cancel);
    void SetLines(const std::vector<std::string>& lines);
    void SetEditable(bool editable) { editable_ = editable; }
    // Grows the client area to at least this size.
    void EnsureClientSize(int width, int height);

    bool Confirmed() const { return answered_ == 0; }
    bool Editable() const { return editable_; }
    // The memo's lines (Shift-JIS), however the dialog closed.
    std::vector<std::string> Lines() const;
    // The copy button's work.
    void Copy();

    std::string Caption() const override { return caption_; }
    platform::Size ClientSize() const override { return client_; }
    bool Resizable() const override { return true; }
    void Frame(platform::ModalCanvas& canvas) override;
    bool Done() const override { return done_; }
    void Close() override { Finish(-1); }
    const std::string& Message() const override { return message_; }
    void DismissMessage() override {}
    // OK, cancel (the copy button does not close).
    std::vector<std::string> AnswerButtons() const override { return {ok_, cancel_}; }
    void Answer(int index) override { Finish(index == 0 || index == 1 ? index : -1); }
    int AnsweredButton() const override { return answered_; }

private:
    void Finish(int button);

    platform::Clipboard& clipboard_;
    platform::Size client_{Width, Height};
    std::string caption_ = "タイトル", group_ = "キャプション";
    std::string copy_ = "クリップボードにコピー", ok_ = "ＯＫ", cancel_ = "キャンセル";
    std::string text_, message_;
    bool editable_ = false, done_ = false;
    int answered_ = -1;
};

} // namespace tsukimi

#pragma once
// The text input form: a group box, an edit box, OK and cancel. Return in
// the edit box or OK accepts. Without a cancel caption the OK button is
// hidden and the remaining button, carrying the OK caption, closes alone.
#include "platform/dialogs/ModalDialog.h"

#include <string>
#include <string_view>

namespace tsukimi {

class TTextInputDialogForm final : public platform::ModalDialog
{
public:
    static constexpr int Width = 400, Height = 120;
    // Texts in Shift-JIS; empty caption and group caption keep the form's
    // own ("テキスト入力フォーム", "テキストを入力してください"), an empty
    // OK caption keeps "OK".
    TTextInputDialogForm(std::string_view caption, std::string_view groupCaption, std::string_view text,
                         std::string_view okCaption, std::string_view cancelCaption);

    bool Accepted() const { return accepted_; }
    bool HasCancel() const { return !cancel_.empty(); }
    // The edit box's text (Shift-JIS), whichever way the form closed.
    std::string TextSjis() const;

    std::string Caption() const override { return caption_; }
    platform::Size ClientSize() const override { return {Width, Height}; }
    void Frame(platform::ModalCanvas& canvas) override;
    bool Done() const override { return done_; }
    void Close() override { Finish(-1, false); }
    const std::string& Message() const override { return message_; }
    void DismissMessage() override {}
    // With a cancel caption: OK, cancel; without: the one button.
    std::vector<std::string> AnswerButtons() const override;
    void Answer(int index) override;
    bool TakesText() const override { return true; }
    void AnswerText(std::string_view text) override;
    int AnsweredButton() const override { return answered_; }
    std::string AnsweredText() const override { return text_; }

private:
    void Finish(int button, bool accepted);

    std::string caption_, group_, text_, ok_, cancel_, message_;
    bool accepted_ = false, done_ = false;
    int answered_ = -1;
};

} // namespace tsukimi

#pragma once
// The text input dialog's window model: caption, prompt, an edit box, the
// limit hint, OK and cancel. OK checks the byte limit, then the characters a
// script value cannot hold; either refusal shows its message and the dialog
// stays. The edit box's text is kept after cancel too.
#include "platform/dialogs/ModalDialog.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tsukimi {

enum class TTextInputVerdict : uint8_t { Accepted, TooLong, Forbidden };

// `sjis` against `limit` bytes (none when below 1), then a two-byte-aware
// scan for a single byte below 32, '"', ',', '\', '{' or '}'.
TTextInputVerdict CheckTextInput(std::string_view sjis, int32_t limit);

class TTextInputDlg final : public platform::ModalDialog
{
public:
    static constexpr int Width = 400, Height = 164;
    // Texts in Shift-JIS.
    TTextInputDlg(std::string_view caption, std::string_view prompt, std::string_view text,
                  int32_t limit);

    // 1 confirmed, 0 cancelled or closed.
    int Result() const { return result_; }
    // The edit box's text in Shift-JIS; a character without a Shift-JIS
    // form (only possible after cancel) is dropped.
    std::string TextSjis() const;
    // UTF-8: the hint under the edit box (empty without a limit).
    const std::string& Hint() const { return hint_; }
    const std::string& EditText() const { return text_; }

    std::string Caption() const override { return caption_; }
    platform::Size ClientSize() const override { return {Width, Height}; }
    void Frame(platform::ModalCanvas& canvas) override;
    bool Done() const override { return done_; }
    void Close() override { Finish(-1); }
    const std::string& Message() const override { return message_; }
    void DismissMessage() override { message_.clear(); }
    std::vector<std::string> AnswerButtons() const override;
    void Answer(int index) override;
    bool TakesText() const override { return true; }
    void AnswerText(std::string_view text) override;
    std::string Prompt() const override { return prompt_; }
    int AnsweredButton() const override { return answered_; }
    std::string AnsweredText() const override { return text_; }

private:
    void Accept();
    void Finish(int button);

    std::string caption_, prompt_, text_, hint_, message_;
    int32_t limit_;
    int result_ = 0;
    int answered_ = -1;
    bool done_ = false;
};

} // namespace tsukimi

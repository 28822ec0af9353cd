/*
 * A modal form with a group box, a one-line edit box and one or two buttons; its texts come in as
 * Shift-JIS, are kept in UTF-8 for drawing and go back as Shift-JIS. Frame draws the controls on
 * each pass. It routes Return in the edit box and button clicks to Finish, directly or through
 * Answer, while scripted answers arrive through Answer and AnswerText. Finish keeps only the first
 * outcome, so later clicks or a Close after that change nothing.
 */
#include "shell/TextInputDialogForm.h"

#include "platform/system/TextCodec.h"

namespace tsukimi {

namespace {

using platform::Box;

std::string Or(std::string_view sjis, std::string_view fallbackUtf8)
{
    // A non-empty text is converted; the fallback is already UTF-8 and is used as is.
    return sjis.empty() ? std::string(fallbackUtf8) : platform::SjisToUtf8(sjis);
}

} // namespace

// The cancel caption gets no fallback, so an empty one stays empty and HasCancel turns false,
// which switches the layout to one button.
TTextInputDialogForm::TTextInputDialogForm(std::string_view caption, std::string_view groupCaption,
                                           std::string_view text, std::string_view okCaption,
                                           std::string_view cancelCaption)
    : caption_(Or(caption, "テキスト入力フォーム")), group_(Or(groupCaption, "テキストを入力してください")),
      text_(platform::SjisToUtf8(text)), ok_(Or(okCaption, "OK")), cancel_(platform::SjisToUtf8(cancelCaption))
{
}

std::string TTextInputDialogForm::TextSjis() const
{
    return platform::Utf8ToSjis(text_);
}

void TTextInputDialogForm::Frame(platform::ModalCanvas& canvas)
{
    canvas.Group(Box(8, 6, Width - 16, 72), group_);
    // Return accepts with button 0 even without a cancel caption, unlike the single button, which
    // closes without accepting.
    if (canvas.EditLine(Box(20, 32, Width - 40, 26), text_, true)) Finish(0, true);
    // The right-hand slot holds cancel when there is one; otherwise it holds the button carrying
    // the OK caption.
    const platform::Rect right = Box(Width - 116, Height - 36, 100, 28);
    if (HasCancel()) {
        if (canvas.Button(Box(Width - 224, Height - 36, 100, 28), ok_)) Answer(0);
        if (canvas.Button(right, cancel_)) Answer(1);
    } else if (canvas.Button(right, ok_)) {
        Answer(0);
    }
}

std::vector<std::string> TTextInputDialogForm::AnswerButtons() const
{
    if (HasCancel()) return {ok_, cancel_};
    return {ok_};
}

void TTextInputDialogForm::Answer(int index)
{
    // Without cancel the one button closes without accepting.
    if (index == 0)
        Finish(0, HasCancel());
    else if (index == 1 && HasCancel())
        Finish(1, false);
}

void TTextInputDialogForm::AnswerText(std::string_view text)
{
    // The edit text is replaced before finishing, so AnsweredText and TextSjis return the scripted
    // text.
    text_ = std::string(text);
    Finish(0, true); // Return in the edit box
}

void TTextInputDialogForm::Finish(int button, bool accepted)
{
    // The first outcome wins; a later call leaves the button and the acceptance as they were.
    if (done_) return;
    answered_ = button;
    accepted_ = accepted;
    done_ = true;
}

} // namespace tsukimi

/*
 * A text entry dialog that validates its text on OK. The constructor converts the Shift-JIS texts
 * to UTF-8 and builds the limit hint. Frame routes Return and OK to Answer(0) and cancel to
 * Answer(1). Accept converts the text back to Shift-JIS and runs CheckTextInput. A refusal sets
 * message_ and leaves the dialog open; otherwise result_ becomes 1 and Finish closes the dialog.
 * CheckTextInput works on any Shift-JIS buffer on its own.
 */
#include "shell/TextInputDlg.h"

#include "data/TextHelpers.h"
#include "platform/system/TextCodec.h"

#include <cstdio>
#include <optional>

namespace tsukimi {

namespace {

using platform::Box;

constexpr std::string_view OkCaption = "OK";
constexpr std::string_view CancelCaption = "キャンセル";
constexpr std::string_view ForbiddenMessage = "使用禁止文字が含まれています。";

// The hint says "２バイト" in full width, the refusal "2バイト" in half width.
std::string LimitText(const char* format, int32_t limit)
{
    // The limit and half of it fill the two %d fields: a limit of 20 gives 20 and 10.
    char text[160];
    std::snprintf(text, sizeof text, format, static_cast<int>(limit), static_cast<int>(limit / 2));
    return text;
}

bool Forbidden(unsigned char c)
{
    return c < 32 || c == '"' || c == ',' || c == '\\' || c == '{' || c == '}';
}

} // namespace

TTextInputVerdict CheckTextInput(std::string_view sjis, int32_t limit)
{
    // The size counts bytes, so a two-byte character uses two: with a limit of 4, three two-byte
    // characters (6 bytes) are TooLong.
    if (limit > 0 && sjis.size() > static_cast<size_t>(limit)) return TTextInputVerdict::TooLong;
    for (size_t i = 0; i < sjis.size(); ++i) {
        // Where IsLeadByte holds and a byte follows, the pair is skipped, so a trail byte equal to
        // '\' or '{' is not flagged. A lead byte at the very end is checked alone.
        if (IsLeadByte(sjis[i]) && i + 1 < sjis.size()) {
            ++i;
            continue;
        }
        if (Forbidden(static_cast<unsigned char>(sjis[i]))) return TTextInputVerdict::Forbidden;
    }
    return TTextInputVerdict::Accepted;
}

// A limit of 0 or below is stored as -1, which CheckTextInput treats as no limit.
TTextInputDlg::TTextInputDlg(std::string_view caption, std::string_view prompt, std::string_view text,
                             int32_t limit)
    : caption_(platform::SjisToUtf8(caption)), prompt_(platform::SjisToUtf8(prompt)),
      text_(platform::SjisToUtf8(text)), limit_(limit > 0 ? limit : -1)
{
    // Without a limit the hint stays empty.
    if (limit_ > 0) hint_ = LimitText("最大%d文字(２バイト文字は%d文字)までです。", limit_);
}

std::string TTextInputDlg::TextSjis() const
{
    std::string sjis;
    // Character by character, so that one without a Shift-JIS form is left
    // out rather than turned into "?".
    for (size_t i = 0; i < text_.size();) {
        size_t next = i + 1;
        while (next < text_.size() && (static_cast<unsigned char>(text_[next]) & 0xC0) == 0x80) ++next;
        if (auto piece = platform::Utf8ToSjisExact(std::string_view(text_).substr(i, next - i)))
            sjis += *piece;
        i = next;
    }
    return sjis;
}

void TTextInputDlg::Frame(platform::ModalCanvas& canvas)
{
    canvas.Group(Box(8, 6, Width - 16, 116), caption_);
    canvas.Label(Box(20, 28, Width - 40, 20), prompt_);
    // Return goes through the same validation as OK.
    if (canvas.EditLine(Box(20, 52, Width - 40, 26), text_, true)) Answer(0);
    canvas.Label(Box(20, 86, Width - 40, 20), hint_);
    if (canvas.Button(Box(Width - 224, Height - 36, 100, 28), OkCaption)) Answer(0);
    if (canvas.Button(Box(Width - 116, Height - 36, 100, 28), CancelCaption)) Answer(1);
}

std::vector<std::string> TTextInputDlg::AnswerButtons() const
{
    return {std::string(OkCaption), std::string(CancelCaption)};
}

void TTextInputDlg::Answer(int index)
{
    // Once finished, further answers are ignored.
    if (done_) return;
    if (index == 0)
        Accept();
    else
        Finish(index == 1 ? 1 : -1);
}

void TTextInputDlg::AnswerText(std::string_view text)
{
    text_ = std::string(text);
    // A refused text leaves the dialog open with its message, with the edit box now holding the
    // scripted text.
    Answer(0);
}

void TTextInputDlg::Accept()
{
    // A character with no Shift-JIS form cannot reach a script: it is
    // refused like the other characters a script value cannot hold.
    const std::optional<std::string> sjis = platform::Utf8ToSjisExact(text_);
    // When exact conversion fails, the lossy conversion still gives a length, so TooLong is
    // reported before the unconvertible character.
    const std::string measured = sjis ? *sjis : platform::Utf8ToSjis(text_);
    const TTextInputVerdict verdict = CheckTextInput(measured, limit_);
    if (verdict == TTextInputVerdict::TooLong) {
        message_ = LimitText("最大%d文字(2バイト文字は%d文字)までです。", limit_);
        return;
    }
    // Text without an exact Shift-JIS form is refused with the forbidden-character message even
    // when the verdict is Accepted.
    if (!sjis || verdict == TTextInputVerdict::Forbidden) {
        message_ = std::string(ForbiddenMessage);
        return;
    }
    // result_ becomes 1 only here; every other way of closing leaves it at 0.
    result_ = 1;
    Finish(0);
}

void TTextInputDlg::Finish(int button)
{
    if (done_) return;
    answered_ = button;
    done_ = true;
}

} // namespace tsukimi

/*
 * Tests the shell's dialog models without a window. Each dialog is driven either directly, through
 * its setters and Answer, or by calling Frame with a RecordingCanvas, which records what was drawn
 * and supplies typed text and button presses. The text input dialog and its wrapper are checked
 * for Shift-JIS byte limits, refused characters and scripted answers from a headless modal UI. The
 * settings record for saved state, the memo dialog's layout and copying, and the font dialog's
 * live slot writes and preview image follow. RecordingFonts stands in for the engine's fonts so
 * the font dialog's writes and rebuilds can be counted.
 */
#include "RecordingCanvas.h"
#include "platform/dialogs/ModalDialog.h"
#include "platform/window/Clipboard.h"
#include "shell/TextInputDialogForm.h"
#include "shell/TextInputDlg.h"
#include "shell/ZanFontDialog.h"
#include "shell/ZanMemoDialogForm.h"
#include "shell/ZanTextDialog.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

using testing::RecordingCanvas;

// Message shown when the typed text holds a refused character.
const std::string Forbidden = "使用禁止文字が含まれています。";

TEST(TextInputDlg, OkChecksTheByteLimitThenTheCharactersAndStaysAfterARefusal)
{
    const std::string eight = "ああああああああ"; // 16 bytes in Shift-JIS
    // The limit counts Shift-JIS bytes and is checked before the characters. Nine characters of 17
    // bytes exceed 16, and a negative limit means none. In the last case the limit message wins,
    // even though the first character would also be refused.
    struct Case
    {
        std::string typed;
        int32_t limit;
        bool accepted;
        std::string message;
    } cases[] = {
        {eight + "a", 16, false, "最大16文字(2バイト文字は8文字)までです。"},
        {eight, 16, true, ""},
        {"abc", -1, true, ""},
        {"表ソ", 4, true, ""}, // trail bytes 0x5C are no backslash
        {"a,b", -1, false, Forbidden},
        {"a\"b", -1, false, Forbidden},
        {"a\\b", -1, false, Forbidden},
        {"{", -1, false, Forbidden},
        {"}", -1, false, Forbidden},
        {"a\tb", -1, false, Forbidden},
        {"\xF0\x9F\x8C\x99", -1, false, Forbidden}, // no Shift-JIS form: never a silent "?"
        {"\xF0\x9F\x8C\x99xxxxxx", 6, false, "最大6文字(2バイト文字は3文字)までです。"},
    };
    for (const Case& c : cases) {
        // A new dialog for each case; a refusal leaves it open with Result 0 and the message set.
        TTextInputDlg dialog("", "", "", c.limit);
        dialog.AnswerText(c.typed);
        EXPECT_EQ(dialog.Done(), c.accepted) << c.typed;
        EXPECT_EQ(dialog.Result(), c.accepted ? 1 : 0) << c.typed;
        EXPECT_EQ(dialog.Message(), c.message) << c.typed;
    }
}

TEST(TextInputDlg, HintOnlyWithALimitAndTheTextIsKeptAfterCancel)
{
    // A limit of zero or below shows no hint.
    EXPECT_EQ(TTextInputDlg("", "", "", -1).Hint(), "");
    EXPECT_EQ(TTextInputDlg("", "", "", 0).Hint(), "");
    EXPECT_EQ(TTextInputDlg("", "", "", 16).Hint(), "最大16文字(２バイト文字は8文字)までです。");

    TTextInputSettings settings;
    settings.Text = "\x8c\x8e\x8c\xa9"; // 月見
    TZanTextDialog dialog(settings);
    platform::HeadlessModalUI ui;
    ui.SetQuiet(true);
    // A quiet headless UI with nothing queued accepts at once and leaves the preset text
    // unchanged.
    EXPECT_TRUE(dialog.Execute(ui)) << "headless accepts the preset";
    EXPECT_EQ(settings.Text, "\x8c\x8e\x8c\xa9");

    // Typed, then cancelled in the window: the text stays.
    TTextInputDlg window("", "", "\x8c\x8e", -1);
    // The window starts from a preset; the canvas then types over it and presses the cancel button
    // in one frame, and the typed text is kept in Shift-JIS.
    RecordingCanvas canvas;
    canvas.typeText = "翠\xF0\x9F\x8C\x99";
    canvas.press = "キャンセル";
    window.Frame(canvas);
    EXPECT_TRUE(window.Done());
    EXPECT_EQ(window.Result(), 0);
    EXPECT_EQ(window.TextSjis(), "\x90\x89") << "the character without a form is left out";
}

TEST(TextInputDlg, ScriptedAnswersAreCheckedAndARefusalCancels)
{
    TTextInputSettings settings;
    settings.Limit = 16;
    TZanTextDialog dialog(settings);
    platform::HeadlessModalUI ui;
    ui.SetQuiet(true);
    // Queued answers are taken in order, one for each Execute.
    ui.QueueAnswer({false, "", 0});       // a button answer waits for any dialog
    ui.QueueAnswer({true, "翠", 0});
    EXPECT_TRUE(dialog.Execute(ui));
    EXPECT_EQ(settings.Text, "") << "the button answer came first: OK with the preset";
    EXPECT_TRUE(dialog.Execute(ui));
    EXPECT_EQ(settings.Text, "\x90\x89");
    // An answer over the 16-byte limit is refused, and a scripted refusal cancels instead of
    // waiting.
    ui.QueueAnswer({true, "ああああああああa", 0});
    EXPECT_FALSE(dialog.Execute(ui));
    ui.QueueAnswer({false, "", 1});
    EXPECT_FALSE(dialog.Execute(ui)) << "the second button cancels";
    EXPECT_EQ(ui.Shown(), 0) << "every dialog was answered by the script";
}

TEST(TextInputSettings, SaveStateRoundTripsAndACutElementChangesNothing)
{
    TMemoryStream reset;
    TTextInputSettings{}.SaveToStream(reset);
    EXPECT_EQ(reset.Size(), 50u);

    TTextInputSettings saved;
    saved.Caption = "name";
    saved.Prompt = "\x96\xbc\x91\x4f"; // 名前
    saved.Text = "\x90\x89";
    saved.Limit = 16;
    TMemoryStream stream;
    saved.SaveToStream(stream);
    stream.Seek(0);
    TTextInputSettings loaded;
    ASSERT_TRUE(loaded.LoadFromStream(stream));
    EXPECT_EQ(loaded, saved);
    // Loading reads exactly what saving wrote, leaving the stream at its end.
    EXPECT_EQ(stream.Position(), stream.Size());

    TMemoryStream cut;
    // Dropping the last two bytes cuts the final element. The load then fails, leaves the settings
    // at their defaults and rewinds the stream to where it started.
    cut.WriteBytes(stream.Data(), stream.Size() - 2);
    cut.Seek(0);
    TTextInputSettings untouched;
    EXPECT_FALSE(untouched.LoadFromStream(cut));
    EXPECT_EQ(untouched, TTextInputSettings{});
    EXPECT_EQ(cut.Position(), 0u);
}

TEST(TextInputDialogForm, WithAndWithoutACancelCaption)
{
    // With empty caption and group arguments the form falls back to its own default texts, checked
    // below.
    TTextInputDialogForm both("", "", "abc", "", "\x8e\xe6\x8f\xc1"); // 取消
    EXPECT_EQ(both.Caption(), "テキスト入力フォーム");
    EXPECT_EQ(both.AnswerButtons(), (std::vector<std::string>{"OK", "取消"}));
    RecordingCanvas canvas;
    canvas.returnInEdit = true;
    both.Frame(canvas);
    EXPECT_TRUE(both.Done() && both.Accepted()) << "Return in the edit box accepts";
    EXPECT_NE(canvas.Find("group", "テキストを入力してください"), nullptr);

    // Answer(1) is the cancel button; the preset text is still returned.
    TTextInputDialogForm cancelled("", "", "abc", "", "x");
    cancelled.Answer(1);
    EXPECT_TRUE(cancelled.Done());
    EXPECT_FALSE(cancelled.Accepted());
    EXPECT_EQ(cancelled.TextSjis(), "abc");

    // An empty last caption leaves one button, labelled by the fourth argument and placed 16
    // pixels in from the right edge; pressing it ends the dialog.
    TTextInputDialogForm alone("t", "g", "abc", "\x95\xc2\x82\xb6\x82\xe9", ""); // 閉じる
    RecordingCanvas drawn;
    drawn.press = "閉じる";
    alone.Frame(drawn);
    int buttons = 0;
    for (const auto& c : drawn.drawn) buttons += c.kind == "button";
    EXPECT_EQ(buttons, 1) << "the OK button is hidden";
    const auto* button = drawn.Find("button", "閉じる");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->box.right, TTextInputDialogForm::Width - 16) << "the remaining button's place";
    EXPECT_TRUE(alone.Done());
    EXPECT_EQ(alone.AnswerButtons(), (std::vector<std::string>{"閉じる"}));
}

TEST(ZanMemoDialogForm, ResizeLayoutKeepsTheButtonsAtTheirEdges)
{
    // Two client sizes, one with an odd height, show each edge is derived from the size. The group
    // fills all but the bottom 48 pixels, and the buttons sit 32 pixels above the bottom. Copy is
    // anchored 8 from the left, and OK and Cancel 278 and 134 from the right.
    for (platform::Size client : {platform::Size{480, 360}, platform::Size{800, 601}}) {
        const TMemoDialogLayout l = MemoDialogLayout(client);
        EXPECT_EQ(l.group, platform::Box(0, 0, client.width, client.height - 48));
        EXPECT_EQ(l.copy.left, 8);
        EXPECT_EQ(l.ok.left, client.width - 278);
        EXPECT_EQ(l.cancel.left, client.width - 134);
        for (const platform::Rect& b : {l.copy, l.ok, l.cancel}) EXPECT_EQ(b.top, client.height - 32);
        EXPECT_LE(l.memo.bottom, l.group.bottom);
    }
}

TEST(ZanMemoDialogForm, GrowsOnlyCopiesAndReturnsTheEditedLinesAfterCancel)
{
    platform::HeadlessClipboard clipboard;
    TZanMemoDialogForm form(clipboard);
    // The client size only grows and never drops below 480 by 360: 300 by 200 gives that minimum,
    // and 640 by 100 widens it while keeping the height.
    form.EnsureClientSize(300, 200);
    EXPECT_EQ(form.ClientSize(), (platform::Size{480, 360}));
    form.EnsureClientSize(640, 100);
    EXPECT_EQ(form.ClientSize(), (platform::Size{640, 360}));

    form.SetLines({"one", "\x93\xf1"}); // 二
    // Copy joins the lines with a single newline, with none after the last line.
    form.Copy();
    EXPECT_EQ(clipboard.Text(), "one\n\x93\xf1");

    RecordingCanvas canvas;
    // Typed text and a cancel press come in the same frame; a read-only memo ignores the typing.
    canvas.typeText = "changed\nlines";
    canvas.press = "キャンセル";
    form.Frame(canvas);
    EXPECT_EQ(form.Lines(), (std::vector<std::string>{"one", "\x93\xf1"})) << "read-only by default";

    TZanMemoDialogForm editable(clipboard);
    editable.SetEditable(true);
    editable.SetButtonCaptions("", "OK", "Cancel");
    // The canvas keeps its typed text, so the editable form receives the same two lines in this
    // frame.
    canvas.drawn.clear();
    canvas.press.clear();
    editable.Frame(canvas);
    EXPECT_EQ(canvas.Find("button", "クリップボードにコピー"), nullptr) << "an empty caption hides it";
    editable.Answer(1);
    EXPECT_FALSE(editable.Confirmed());
    // The edited lines can still be read after cancelling; only Confirmed tells whether they were
    // accepted.
    EXPECT_EQ(editable.Lines(), (std::vector<std::string>{"changed", "lines"}));
}

// Records what the dialog does to the engine's fonts; draws each character
// as a filled cell.
class RecordingFonts final : public TFontDialogFonts
{
public:
    // Starting slot with style 1; the cancel test compares against this value.
    TFontSlotSettings slot{"\x82\x6c\x82\x72 Gothic", 2, 1, 0x102030};
    // Every slot written by the dialog, in order.
    std::vector<TFontSlotSettings> writes;
    // Number of Rebuild calls, one expected per change and one more on cancel.
    int rebuilds = 0;
    bool bitmap = false;

    std::vector<std::string> FontNames(int) override { return {"\x82\x6c\x82\x72 Gothic", "Sans"}; }
    TFontSlotSettings Slot(int) override { return slot; }
    void SetSlot(int, const TFontSlotSettings& s) override
    {
        slot = s;
        writes.push_back(s);
    }
    void Rebuild() override { ++rebuilds; }
    bool IsBitmapFont(int) override { return bitmap; }
    void DrawCharacter(int, std::string_view, platform::MutableFrame image, int x, int y, int w, int h,
                       uint32_t colour) override
    {
        // Fills the w by h cell at x, y with the colour; the caller must keep the cell inside the
        // image.
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) image.pixels[j * image.stride + i] = colour;
    }
};

TEST(ZanFontDialog, EveryChangeWritesTheSlotAndCancelRestoresIt)
{
    RecordingFonts fonts;
    // Kept so Close can be checked to restore the slot exactly.
    const TFontSlotSettings before = fonts.slot;
    TZanFontDialog dialog(fonts, {});
    // Each setter writes the whole slot and rebuilds, so four changes make four writes. The style
    // builds from 1, adding 4 for the outline and then 8 for the strong outline, to reach 13.
    dialog.ChooseFont(1);
    dialog.SetStyleBit(2, true);  // outline
    dialog.SetStrongOutline(true);
    dialog.SetStyleColour(0xABCDEF);
    ASSERT_EQ(fonts.writes.size(), 4u);
    EXPECT_EQ(fonts.writes[0].Name, "Sans");
    EXPECT_EQ(fonts.writes[1].Style, 1 | 4);
    EXPECT_EQ(fonts.writes[2].Style, 1 | 4 | 8);
    EXPECT_EQ(fonts.writes[3], (TFontSlotSettings{"Sans", 2, 13, 0xABCDEF}));
    // Clearing the outline also clears the strong-outline bit, leaving 1, and counts as a fifth
    // write and rebuild.
    dialog.SetStyleBit(2, false);
    EXPECT_EQ(fonts.slot.Style, 1) << "a strong outline needs an outline";
    EXPECT_EQ(fonts.rebuilds, 5);

    // Closing without an answer cancels: the original slot is written back and one more rebuild
    // follows.
    dialog.Close(); // cancel is the default
    EXPECT_EQ(fonts.slot, before);
    EXPECT_EQ(fonts.rebuilds, 6);
    EXPECT_FALSE(dialog.Accepted());

    TZanFontDialog accepted(fonts, {});
    // Answer(0) accepts and keeps the changed quality in the slot.
    accepted.SetQuality(0);
    accepted.Answer(0);
    EXPECT_TRUE(accepted.Accepted());
    EXPECT_EQ(fonts.slot.Quality, 0);
}

TEST(ZanFontDialog, ABitmapFontDisablesQualityStyleAndColour)
{
    RecordingFonts fonts;
    fonts.bitmap = true;
    TZanFontDialog dialog(fonts, {});
    // With a bitmap font these setters are ignored and nothing is written.
    dialog.SetQuality(3);
    dialog.SetStyleBit(0, false);
    dialog.SetStyleColour(0xFFFFFF);
    EXPECT_TRUE(fonts.writes.empty());
    RecordingCanvas canvas;
    dialog.Frame(canvas);
    for (const auto& c : canvas.drawn)
        if (c.kind == "combo" || c.kind == "check" || c.kind == "colour") EXPECT_FALSE(c.enabled) << c.caption;
    // The font list stays enabled, so another font can still be chosen.
    EXPECT_TRUE(canvas.Find("list")->enabled);
}

TEST(ZanFontDialog, PreviewDrawsPairsOnTheBackgroundWithAGreyRampAndAFrame)
{
    RecordingFonts fonts;
    TFontDialogOptions options;
    options.PreviewText = "\x82\xa0\x82\xa2\x82\xa4"; // three characters
    options.GlyphWidth = 4;
    options.GlyphHeight = 6;
    options.Slot = 9; // outside: slot 0
    TZanFontDialog dialog(fonts, options);
    const platform::FrameView p = dialog.Preview();
    auto at = [&](int x, int y) { return p.pixels[y * p.stride + x] & 0xFFFFFF; };
    // Glyphs are centred vertically: top is half the space left around a 6-pixel-tall glyph.
    const int top = (TZanFontDialog::PreviewHeight - 6) / 2;
    // Expected pixels, masked to RGB: the frame is black at the image's corners and edges, and the
    // default background is grey. The three 4-pixel glyphs start at x 10 and run black, mid-grey,
    // then white, with background on either side and just above and below their 6 rows.
    struct Pixel
    {
        int x, y;
        uint32_t rgb;
    } expected[] = {
        {0, 0, 0}, {408, 83, 0}, {200, 0, 0}, {0, 40, 0},          // the frame
        {1, 1, 0x888888}, {9, top, 0x888888}, {22, top, 0x888888}, // background
        {10, top, 0x000000}, {13, top + 5, 0x000000},               // black ...
        {14, top, 0x7F7F7F},                                        // ... grey ...
        {18, top, 0xFFFFFF}, {21, top + 5, 0xFFFFFF},               // ... white
        {10, top - 1, 0x888888}, {10, top + 6, 0x888888},
    };
    for (const Pixel& e : expected) EXPECT_EQ(at(e.x, e.y), e.rgb) << e.x << "," << e.y;

    // Setting the text colour and background replaces the white glyph and the grey background, as
    // x 18 and pixel (1, 1) show.
    options.TextColour = 0x00FF00;
    options.Background = 0x000080;
    TZanFontDialog coloured(fonts, options);
    const platform::FrameView q = coloured.Preview();
    EXPECT_EQ(q.pixels[top * q.stride + 18] & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(q.pixels[1 * q.stride + 1] & 0xFFFFFF, 0x000080u);
}

} // namespace
} // namespace tsukimi

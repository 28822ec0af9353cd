/*
 * A dialog that edits one engine font slot live. The constructor normalises the options, loads the
 * slot's font names and copies the slot into both original_ and current_. Each setter changes
 * current_ and calls Apply, which writes the slot, rebuilds the fonts, reads the bitmap flag again
 * and redraws the preview. All setters except ChooseFont do nothing while the slot holds a bitmap
 * font. Answer ends the dialog once; anything but accept writes original_ back and rebuilds.
 */
#include "shell/ZanFontDialog.h"

#include "platform/system/TextCodec.h"

#include <algorithm>

namespace tsukimi {

namespace {

using platform::Box;

constexpr std::string_view DefaultSample = "０１あい亜永翳麒―「」";
const std::vector<std::string> Qualities = {"速度優先（AAなし）", "標準（2x2サンプリング）",
                                            "高画質（4x4サンプリング）", "最高画質（8x8サンプリング）"};
const std::vector<std::string> OutlineWidths = {"標準", "強い"};
// The top byte is alpha in the 0xAARRGGBB pixels of the preview.
constexpr uint32_t Opaque = 0xFF000000u;
constexpr uint32_t FrameColour = 0xFF000000u;

std::string Or(std::string_view sjis, std::string_view fallbackUtf8)
{
    return sjis.empty() ? std::string(fallbackUtf8) : platform::SjisToUtf8(sjis);
}

uint32_t RampGrey(size_t i, size_t count)
{
    // Spreads 0 to 255 evenly over the characters: with count 5 the greys are 0, 63, 127, 191 and
    // 255. A single character is black.
    const uint32_t g = count > 1 ? static_cast<uint32_t>(i * 255 / (count - 1)) : 0;
    return g << 16 | g << 8 | g;
}

} // namespace

TZanFontDialog::TZanFontDialog(TFontDialogFonts& fonts, TFontDialogOptions options)
    : fonts_(fonts), options_(std::move(options)), caption_(Or(options_.Caption, "フォント設定")),
      accept_(Or(options_.AcceptCaption, "設定")), cancel_(Or(options_.CancelCaption, "キャンセル")),
      preview_(static_cast<size_t>(PreviewWidth) * PreviewHeight)
{
    // A slot outside 0..7 falls back to 0, and glyph sizes of zero or below fall back to 32.
    if (options_.Slot < 0 || options_.Slot > 7) options_.Slot = 0;
    if (options_.GlyphWidth <= 0) options_.GlyphWidth = 32;
    if (options_.GlyphHeight <= 0) options_.GlyphHeight = 32;
    if (options_.PreviewText.empty()) options_.PreviewText = platform::Utf8ToSjis(DefaultSample);
    names_ = fonts_.FontNames(options_.Slot);
    for (const std::string& name : names_) namesUtf8_.push_back(platform::SjisToUtf8(name));
    original_ = current_ = fonts_.Slot(options_.Slot);
    // strong_ keeps the chosen outline width even while the outline bit is off.
    strong_ = (current_.Style & 8) != 0;
    bitmap_ = fonts_.IsBitmapFont(options_.Slot);
    DrawPreview();
}

void TZanFontDialog::ChooseFont(int index)
{
    if (index < 0 || index >= static_cast<int>(names_.size())) return;
    current_.Name = names_[static_cast<size_t>(index)];
    Apply();
}

void TZanFontDialog::SetQuality(int quality)
{
    if (bitmap_) return;
    // Out-of-range values are clamped: 5 becomes 3 and -1 becomes 0.
    current_.Quality = std::clamp(quality, 0, 3);
    Apply();
}

void TZanFontDialog::SetStyleBit(int bit, bool on)
{
    if (bitmap_ || bit < 0 || bit > 2) return;
    current_.Style = on ? current_.Style | (1 << bit) : current_.Style & ~(1 << bit);
    // Runs the outline logic again, so bit 3 follows the new outline bit; SetStrongOutline also
    // performs the Apply.
    SetStrongOutline(strong_);
}

void TZanFontDialog::SetStrongOutline(bool strong)
{
    if (bitmap_) return;
    strong_ = strong;
    current_.Style &= ~8;
    // Bit 3 is set only together with bit 2; turning the outline back on restores it from strong_.
    if (Outlined() && strong_) current_.Style |= 8;
    Apply();
}

void TZanFontDialog::SetStyleColour(uint32_t rgb)
{
    if (bitmap_) return;
    // The top byte is dropped, so only 0xRRGGBB is stored.
    current_.StyleColour = rgb & 0xFFFFFF;
    Apply();
}

void TZanFontDialog::Apply()
{
    fonts_.SetSlot(options_.Slot, current_);
    fonts_.Rebuild();
    // Read again because a different font name can switch the slot between bitmap and scalable.
    bitmap_ = fonts_.IsBitmapFont(options_.Slot);
    DrawPreview();
}

void TZanFontDialog::DrawPreview()
{
    std::fill(preview_.begin(), preview_.end(), Opaque | (options_.Background & 0xFFFFFF));
    platform::MutableFrame frame{preview_.data(), PreviewWidth, PreviewHeight, PreviewWidth};
    const std::string& text = options_.PreviewText;
    // Two bytes per cell, rounded up: 11 bytes give 6 cells, and the last cell's substr holds one
    // byte.
    const size_t count = (text.size() + 1) / 2;
    // Centres the cells vertically: (84 - 32) / 2 = 26 for the default height.
    const int y = (PreviewHeight - options_.GlyphHeight) / 2;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = options_.TextColour == GreyRamp ? RampGrey(i, count) : options_.TextColour;
        // Cells start 10 pixels in and advance by the glyph width; the row does not wrap.
        const int x = 10 + static_cast<int>(i) * options_.GlyphWidth;
        fonts_.DrawCharacter(options_.Slot, std::string_view(text).substr(2 * i, 2), frame, x, y, options_.GlyphWidth,
                             options_.GlyphHeight, Opaque | (colour & 0xFFFFFF));
    }
    // The one-pixel frame is drawn after the characters, so it covers any glyph pixels on the
    // edges.
    for (int x = 0; x < PreviewWidth; ++x)
        preview_[static_cast<size_t>(x)] = preview_[static_cast<size_t>(PreviewHeight - 1) * PreviewWidth + x] =
            FrameColour;
    for (int row = 0; row < PreviewHeight; ++row)
        preview_[static_cast<size_t>(row) * PreviewWidth] =
            preview_[static_cast<size_t>(row) * PreviewWidth + PreviewWidth - 1] = FrameColour;
}

void TZanFontDialog::Frame(platform::ModalCanvas& canvas)
{
    const bool styled = !bitmap_;
    int selected = -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == current_.Name) selected = static_cast<int>(i);
    if (canvas.List(Box(12, 12, 200, 196), namesUtf8_, selected)) ChooseFont(selected);
    int quality = current_.Quality;
    // The style controls are disabled for bitmap fonts.
    if (canvas.Combo(Box(224, 12, 193, 26), Qualities, quality, styled)) SetQuality(quality);
    static constexpr std::string_view Checks[3] = {"太字", "影をつける", "縁をつける"};
    for (int bit = 0; bit < 3; ++bit) {
        bool on = (current_.Style & (1 << bit)) != 0;
        if (canvas.Check(Box(224, 48 + 28 * bit, 193, 24), Checks[bit], on, styled)) SetStyleBit(bit, on);
    }
    int width = strong_ ? 1 : 0;
    // The width choice is enabled only while the outline bit is set.
    if (canvas.Combo(Box(224, 134, 193, 26), OutlineWidths, width, styled && Outlined()))
        SetStrongOutline(width == 1);
    canvas.Swatch(Box(224, 170, 40, 26), current_.StyleColour);
    uint32_t colour = current_.StyleColour;
    if (canvas.ColourButton(Box(272, 170, 145, 26), "色変更", colour, styled)) SetStyleColour(colour);
    canvas.Picture(Box(10, 222, PreviewWidth, PreviewHeight), Preview());
    if (canvas.Button(Box(Width - 232, Height - 40, 104, 28), accept_)) Answer(0);
    if (canvas.Button(Box(Width - 116, Height - 40, 104, 28), cancel_)) Answer(1);
}

void TZanFontDialog::Answer(int index)
{
    // A repeated answer is ignored, so the slot is restored at most once.
    if (done_) return;
    done_ = true;
    // 0 accepts, 1 cancels, and any other index, Close included, records -1.
    answered_ = index == 0 ? 0 : index == 1 ? 1 : -1;
    // Accepting keeps the settings already applied live, so nothing is written.
    if (answered_ == 0) return;
    // Anything but the accept button puts the slot back.
    fonts_.SetSlot(options_.Slot, original_);
    fonts_.Rebuild();
}

} // namespace tsukimi

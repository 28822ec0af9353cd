#pragma once
// The font settings dialog: edits one of the eight engine fonts live. Every
// change writes the slot's name, quality, style and style colour at once
// and rebuilds the engine fonts; cancel (also closing otherwise) puts back
// what the slot held when the dialog opened and rebuilds again.
#include "platform/dialogs/ModalDialog.h"
#include "platform/fonts/OverlayText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

struct TFontSlotSettings
{
    std::string Name; // Shift-JIS
    int Quality = 0;  // 0..3
    int Style = 0;    // bit 0 bold, 1 shadow, 2 outline, 3 strong outline
    uint32_t StyleColour = 0; // 0xRRGGBB
    bool operator==(const TFontSlotSettings&) const = default;
};

// What the dialog needs of the engine's fonts.
class TFontDialogFonts
{
public:
    virtual ~TFontDialogFonts() = default;
    // The names the slot may take (Shift-JIS).
    virtual std::vector<std::string> FontNames(int slot) = 0;
    virtual TFontSlotSettings Slot(int slot) = 0;
    // Writes the slot's four values into the settings record.
    virtual void SetSlot(int slot, const TFontSlotSettings& settings) = 0;
    virtual void Rebuild() = 0;
    virtual bool IsBitmapFont(int slot) = 0;
    // Draws one character (one or two Shift-JIS bytes) in the slot's font
    // into the cell at (x, y) of `width` x `height` pixels of `image`.
    virtual void DrawCharacter(int slot, std::string_view character, platform::MutableFrame image, int x, int y,
                               int width, int height, uint32_t colour) = 0;
};

struct TFontDialogOptions
{
    int Slot = 0;
    std::string Caption, AcceptCaption, CancelCaption; // Shift-JIS; empty: the dialog's own
    std::string PreviewText;                            // Shift-JIS; empty: the default sample
    int GlyphWidth = 32, GlyphHeight = 32;
    uint32_t TextColour = 0x1000000; // 0x1000000: a grey ramp from black to white
    uint32_t Background = 0x888888;
};

class TZanFontDialog final : public platform::ModalDialog
{
public:
    static constexpr int Width = 429, Height = 418;
    static constexpr int PreviewWidth = 409, PreviewHeight = 84;
    static constexpr uint32_t GreyRamp = 0x1000000;

    TZanFontDialog(TFontDialogFonts& fonts, TFontDialogOptions options);

    bool Accepted() const { return answered_ == 0; }
    const TFontSlotSettings& Current() const { return current_; }
    bool Outlined() const { return (current_.Style & 4) != 0; }
    bool BitmapFont() const { return bitmap_; }
    // The preview as last drawn (0xAARRGGBB).
    platform::FrameView Preview() const { return {preview_.data(), PreviewWidth, PreviewHeight, PreviewWidth}; }

    // The controls' changes, each applied at once.
    void ChooseFont(int index);
    void SetQuality(int quality);
    void SetStyleBit(int bit, bool on);
    void SetStrongOutline(bool strong);
    void SetStyleColour(uint32_t rgb);

    std::string Caption() const override { return caption_; }
    platform::Size ClientSize() const override { return {Width, Height}; }
    void Frame(platform::ModalCanvas& canvas) override;
    bool Done() const override { return done_; }
    void Close() override { Answer(-1); }
    const std::string& Message() const override { return message_; }
    void DismissMessage() override {}
    std::vector<std::string> AnswerButtons() const override { return {accept_, cancel_}; }
    void Answer(int index) override;
    int AnsweredButton() const override { return answered_; }

private:
    void Apply();
    void DrawPreview();

    TFontDialogFonts& fonts_;
    TFontDialogOptions options_;
    std::string caption_, accept_, cancel_, message_;
    std::vector<std::string> names_, namesUtf8_;
    TFontSlotSettings original_, current_;
    bool bitmap_ = false, strong_ = false, done_ = false;
    int answered_ = -1;
    std::vector<uint32_t> preview_;
};

} // namespace tsukimi

#pragma once
// The font settings dialog over the engine's own fonts: the slot's values
// are the player's font settings, a rebuild makes the eight fonts again
// from them, and the preview draws with the font the slot has now.
#include "shell/ZanFontDialog.h"

#include <functional>

namespace tsukimi {

struct TSystemData;
class TFontTable;

class TEngineFontDialogFonts final : public TFontDialogFonts
{
public:
    // `rebuild` makes the fonts of `table` again from `settings`.
    TEngineFontDialogFonts(TSystemData& settings, TFontTable& table, std::function<void()> rebuild)
        : settings_(settings), table_(table), rebuild_(std::move(rebuild)) {}

    // The slot's font list, or the default face alone when it has none.
    std::vector<std::string> FontNames(int slot) override;
    TFontSlotSettings Slot(int slot) override;
    // The quality is the font's anti-aliasing setting.
    void SetSlot(int slot, const TFontSlotSettings& settings) override;
    void Rebuild() override;
    bool IsBitmapFont(int slot) override;
    void DrawCharacter(int slot, std::string_view character, platform::MutableFrame image, int x, int y, int width,
                       int height, uint32_t colour) override;

private:
    TSystemData& settings_;
    TFontTable& table_;
    std::function<void()> rebuild_;
};

} // namespace tsukimi

// The font settings dialog over the engine's fonts: its choices land in the
// player's settings and the rebuilt fonts, and the preview shows glyphs of
// the slot's font.
#include "shell/EngineFontDialogFonts.h"

#include "graphics/FontTable.h"
#include "platform/fonts/Fonts.h"
#include "shell/SystemData.h"

#include <gtest/gtest.h>

namespace tsukimi {
namespace {

// Slot 2 gets a two-face list and a setting of Serif, Style 2, AA 1. Members are built in
// declaration order: the box fonts before the table that uses them, and rebuilds and table before
// fonts, whose callback calls Rebuild through this.
class EngineFontDialogFonts : public ::testing::Test
{
protected:
    EngineFontDialogFonts()
    {
        settings.FontLists[2] = {{"Serif", true}, {"Sans", false}};
        settings.User.Font[2] = {.Name = "Serif", .Style = 2, .AA = 1, .StyleColor = 0x123456};
        Rebuild();
    }

    // Copies every slot's user setting into one build input and rebuilds the table. The counter
    // lets tests see how often the dialog asked for a rebuild.
    void Rebuild()
    {
        ++rebuilds;
        TFontBuildInput input;
        for (size_t i = 0; i < input.fonts.size(); ++i) {
            const TFontSetting& from = settings.User.Font[i];
            input.fonts[i] = {from.Name, from.Style, static_cast<uint32_t>(from.StyleColor), from.AA};
        }
        table.BuildFonts(input);
    }

    // Counts pixels that differ from the background, skipping the one-pixel border. The stride
    // counts pixels, as the index shows.
    int Inked(platform::FrameView preview, uint32_t background) const
    {
        int n = 0;
        for (int y = 1; y < preview.height - 1; ++y)
            for (int x = 1; x < preview.width - 1; ++x) n += preview.pixels[y * preview.stride + x] != background;
        return n;
    }

    std::unique_ptr<platform::Fonts> box = platform::CreateBoxFonts();
    TFontTable table{*box};
    TSystemData settings;
    int rebuilds = 0;
    TEngineFontDialogFonts fonts{settings, table, [this] { Rebuild(); }};
};

TEST_F(EngineFontDialogFonts, ChoicesGoToThePlayersSettingsAndCancelPutsThemBack)
{
    EXPECT_EQ(fonts.FontNames(2), (std::vector<std::string>{"Serif", "Sans"}));
    EXPECT_EQ(fonts.FontNames(5), (std::vector<std::string>{settings.DefaultFontName()}))
        << "a slot without a list offers the default face";
    EXPECT_EQ(fonts.Slot(2), (TFontSlotSettings{"Serif", 1, 2, 0x123456}));

    const int before = rebuilds;
    {
        TFontDialogOptions options;
        options.Slot = 2;
        TZanFontDialog dialog(fonts, options);
        dialog.ChooseFont(1);
        dialog.SetQuality(3);
        // Setting bit 0 on Style 2 gives 3.
        dialog.SetStyleBit(0, true);
        const TFontSetting& now = settings.User.Font[2];
        EXPECT_EQ(now.Name, "Sans");
        EXPECT_EQ(now.AA, 3) << "the quality is the anti-aliasing setting";
        EXPECT_EQ(now.Style, 3);
        EXPECT_EQ(now.StyleColor, 0x123456);
        EXPECT_GE(rebuilds - before, 3) << "each change rebuilds the fonts";
        // Cancelling puts back the name, AA and Style the slot had before the dialog opened, as
        // the checks after the scope show.
        dialog.Answer(1); // cancel
    }
    EXPECT_EQ(settings.User.Font[2].Name, "Serif");
    EXPECT_EQ(settings.User.Font[2].AA, 1);
    EXPECT_EQ(settings.User.Font[2].Style, 2);
}

TEST_F(EngineFontDialogFonts, ThePreviewShowsTheSlotsGlyphsInTheirCells)
{
    TFontDialogOptions options;
    options.Slot = 2;
    options.PreviewText = "\x82\xa0";   // one character
    options.TextColour = 0xFF0000;
    // The preview draws PreviewText with the slot's font. The checks need ink in the first cell
    // and none outside it.
    TZanFontDialog dialog(fonts, options);
    const platform::FrameView preview = dialog.Preview();
    const uint32_t background = 0xFF888888u;
    ASSERT_GT(Inked(preview, background), 20) << "the glyph was drawn";
    // Nothing outside the first cell (x 10 .. 42) changed.
    for (int y = 1; y < preview.height - 1; ++y)
        for (int x = 1; x < preview.width - 1; ++x)
            if (x < 10 || x >= 42)
                ASSERT_EQ(preview.pixels[y * preview.stride + x], background) << x << "," << y;
}

} // namespace
} // namespace tsukimi

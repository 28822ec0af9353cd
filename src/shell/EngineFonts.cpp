// The engine's font table: built from the player's font settings, the font
// lists and the bitmap fonts in the game data.
#include "shell/ZanSystem.h"

#include "data/GameData.h"
#include "graphics/FontTable.h"
#include "platform/system/TextCodec.h"
#include "shell/EngineFontDialogFonts.h"
#include "shell/SystemData.h"

#include <cstdio>
#include <string>

namespace tsukimi {

// Uses the platform's font source when it has one; otherwise a system font source is made on the
// first call and kept in ownFonts_.
platform::Fonts& TZanSystem::Fonts()
{
    if (env_.Platform.fonts) return *env_.Platform.fonts;
    if (!ownFonts_) ownFonts_ = platform::CreateSystemFonts();
    return *ownFonts_;
}

// The table is made on the first call and reused; each call rebuilds every font from the current
// settings, listing shipped list entries separately, loading through the game data only when there
// is any, and printing notices to stderr with the file name turned from Shift-JIS into UTF-8.
void TZanSystem::BuildFontTable()
{
    if (!fonts_) fonts_ = std::make_unique<TFontTable>(Fonts());
    const TSystemData& settings = env_.Settings;
    TFontBuildInput input;
    for (size_t i = 0; i < input.fonts.size(); ++i) {
        const TFontSetting& from = settings.User.Font[i]; // the player's settings
        input.fonts[i] = {from.Name, from.Style, static_cast<uint32_t>(from.StyleColor), from.AA};
        for (const TFontListEntry& entry : settings.FontLists[i]) {
            input.lists[i].push_back(entry.Name);
            if (entry.Shipped) input.shipped.push_back(entry.Name);
        }
    }
    input.defaultFont = settings.DefaultFontName();
    if (TGameData* data = env_.Data)
        input.load = [data](std::string_view name) { return data->LoadData(name); };
    input.notice = [](std::string_view file, std::string_view what) {
        std::fprintf(stderr, "tsukimi: %s: %s\n", platform::SjisToUtf8(file).c_str(),
                     std::string(what).c_str());
    };
    fonts_->BuildFonts(input);
}

std::unique_ptr<TFontDialogFonts> TZanSystem::FontDialogFonts()
{
    if (!fonts_) BuildFontTable();
    // The rebuild callback holds this, so the returned object must not outlive the system.
    return std::make_unique<TEngineFontDialogFonts>(env_.Settings, *fonts_, [this] { BuildFontTable(); });
}

} // namespace tsukimi

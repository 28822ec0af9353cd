#pragma once
// The layout file of a built-in screen: key=value lines under the screen's
// folder of the game data ("System\Log\", "System\Menu\", ...). The name a
// script chose ("sys" "\hf", "\mf", ...) is used when that file exists,
// else the screen's default file. A layout is read again only when the
// resolved file name changes.
#include "data/SettingsText.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TGameData;

class TScreenLayout
{
public:
    // `folder` ends with "\"; `defaultFile` is the file taken without a
    // chosen name, or when the chosen one does not exist.
    TScreenLayout(std::string folder, std::string defaultFile);

    // The file a chosen name resolves to; empty when neither it nor the
    // default exists.
    std::string Resolve(TGameData* data, std::string_view chosen) const;
    // Reads the resolved file when its name differs from the one read
    // last; true when it read. Without a file the layout is empty.
    bool Refresh(TGameData* data, std::string_view chosen);
    // The next Refresh reads again.
    void Forget() { file_.clear(); }
    const std::string& File() const { return file_; }
    const std::string& Folder() const { return folder_; }
    const TSettingsText& Text() const { return text_; }

    // Values by key, in any ASCII case.
    std::string Value(std::string_view key) const { return text_.Value(key); }
    // Decimal or "$" hexadecimal; unparsable or missing: `fallback`.
    int Int(std::string_view key, int fallback) const;
    // A colour 0xAARRGGBB (decimal or "$" hexadecimal).
    uint32_t Colour(std::string_view key, uint32_t fallback) const;
    // "true" in any case.
    bool Flag(std::string_view key) const;
    // The comma-separated items of a value, blanks around each removed.
    std::vector<std::string> List(std::string_view key) const;
    // Item `index` of a list as a number; unparsable or missing: `fallback`.
    int ListInt(std::string_view key, size_t index, int fallback) const;
    // A file named in the layout, under the screen's folder (empty stays
    // empty).
    std::string Path(std::string_view file) const;

    // The items of a comma-separated text, blanks around each removed.
    static std::vector<std::string> SplitList(std::string_view text);

private:
    std::string folder_, defaultFile_;
    std::string file_;
    TSettingsText text_;
};

} // namespace tsukimi

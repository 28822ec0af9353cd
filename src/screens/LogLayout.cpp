/*
 * Reads the backlog screen's layout into a TLogLayout, one key at a time, through the
 * TScreenLayout accessors. Point, Rect and Size turn comma lists into coordinates and give each
 * missing or unparsable item its own fallback, so a list that is too short keeps the defaults of
 * its later items. Character reads the "no[i]" list for each of the characters. Read starts from a
 * default-built layout, so keys read with the struct's own values as fallbacks keep those values
 * when the file lacks them.
 */
#include "screens/LogLayout.h"

#include "data/SettingsText.h"
#include "screens/ScreenLayout.h"

#include <algorithm>

namespace tsukimi {

namespace {

TLogPoint Point(const TScreenLayout& file, std::string_view key, TLogPoint fallback = {})
{
    // Item 0 is x and item 1 is y, each falling back on its own: a value of "7" gives {7,
    // fallback.y}.
    return {file.ListInt(key, 0, fallback.x), file.ListInt(key, 1, fallback.y)};
}

TLogRect Rect(const TScreenLayout& file, std::string_view key, TLogRect fallback)
{
    // Items 0 to 3 fill x1, y1, x2, y2 in order; "10,20" against the default {0,0,600,800} gives
    // {10,20,600,800}.
    return {file.ListInt(key, 0, fallback.x1), file.ListInt(key, 1, fallback.y1),
            file.ListInt(key, 2, fallback.x2), file.ListInt(key, 3, fallback.y2)};
}

// A size whose sides are not both positive falls back to 24 x 24.
TLogPoint Size(const TScreenLayout& file, std::string_view key)
{
    // "3,0" reads as {3,0}, and its zero y makes the whole size 24 x 24, so an unset side never
    // survives alone.
    const TLogPoint size =
        Point(file, key, {TLogLayout::DefaultFontSize, TLogLayout::DefaultFontSize});
    if (size.x <= 0 || size.y <= 0)
        return {TLogLayout::DefaultFontSize, TLogLayout::DefaultFontSize};
    return size;
}

TLogCharacter Character(const TScreenLayout& file, int index)
{
    // Item 0 is the row colour, item 1 the text colour, item 3 the image and items 4 and on are
    // the names; item 2 is not read.
    const std::vector<std::string> items = file.List("no[" + std::to_string(index) + "]");
    TLogCharacter character;
    // Missing items come back as empty text, which the parsers meet with the fallbacks 0 and -1.
    auto item = [&](size_t i) { return i < items.size() ? items[i] : std::string{}; };
    // The 64-bit parse is narrowed, so only its low 32 bits become the row colour.
    character.rowColour = static_cast<uint32_t>(ParseSettingInt64(item(0), 0));
    character.textColour = ParseSettingInt64(item(1), -1);
    character.image = item(3);
    // Empty names are dropped, so "0,-1,,face,,Alice" gives the single name "Alice".
    for (size_t i = 4; i < items.size(); ++i)
        if (!items[i].empty()) character.names.push_back(items[i]);
    return character;
}

} // namespace

TLogLayout TLogLayout::Read(const TScreenLayout& file)
{
    TLogLayout l;
    l.divideNameText = file.Value("DivideNameText");
    l.divideNameIndex = file.Int("DivideNameIndex", 0);
    l.divideNameFormat = file.Value("DivideNameFormat");
    // A count of 0 or below, or one that does not parse while the fallback is 4, still shows at
    // least one entry.
    l.defaultViewCount = std::max(file.Int("DefaultViewCount", 4), 1);
    l.beginMuteTime = file.Int("BeginMuteTime", 0);
    l.emptyText = file.Value("EmptyText");
    l.bgColour = file.Colour("BGColor", 0);
    l.bgImage = file.Value("BGImage");
    // Only the exact value 1 turns this on; 2 or "true" leave it off.
    l.wheelDownReturnGame = file.Int("WheelDownReturnGame", 0) == 1;
    l.characterImagePosition = Point(file, "CharctorImagePosition");
    l.voiceIconPosition = Point(file, "VoiceIconImagePosition");
    l.voiceIconImage = file.Value("VoiceIconImage");
    l.borderLineColour = file.Colour("BorderLineColor", 0);
    l.lockColour = file.Flag("LockColor");
    l.lockSize = file.Flag("LockSize");
    l.lockFont = file.Flag("LockFontNo");
    l.lockPitch = file.Flag("LockPitch");
    l.listPosition = Point(file, "msg.position");
    // The fallback is the member's own default, so a missing key keeps {0,0,600,800}.
    l.hitSize = Rect(file, "msg.HitSize", l.hitSize);
    l.textSize = Rect(file, "msg.TextSize", l.textSize);
    l.selectColour = file.Colour("msg.SelectColor", l.selectColour);
    l.space = file.Int("msg.Space", 0);
    l.fontPitch = Point(file, "Font.Pitch");
    l.fontSize = Size(file, "Font.Size");
    l.fontNumber = file.Int("Font.FontNo", 0);
    l.returnSpace = file.Int("Font.ReturnSpace", 0);
    l.rubyPosition = Point(file, "Ruby.Position");
    l.rubyPitch = Point(file, "Ruby.Pitch");
    l.rubySize = Size(file, "Ruby.Size");
    l.rubyFont = file.Int("Ruby.FontNo", 0);
    // Reads keys "no[0]" through "no[31]" into the fixed array, one character for each index.
    for (int i = 0; i < CharacterCount; ++i)
        l.characters[static_cast<size_t>(i)] = Character(file, i);
    l.scrollThumb = file.Value("scrollbar.button.filename");
    l.scrollTrack = file.Value("scrollbar.bar.filename");
    l.scrollOrientation = file.Int("scrollbar.type", 0);
    // The three items of one position list give x, y and z, each 0 when missing.
    l.scrollX = file.ListInt("ScrollBar.Position", 0, 0);
    l.scrollY = file.ListInt("ScrollBar.Position", 1, 0);
    l.scrollZ = file.ListInt("ScrollBar.Position", 2, 0);
    return l;
}

} // namespace tsukimi

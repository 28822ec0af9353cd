/*
 * Parses a menu button's action text and reads the system menu's layout: the shared blend colour
 * and mute times, then the "btn[i]." buttons and "img[i]." images, neither with a text area.
 */
#include "screens/MenuLayout.h"

#include "data/TextHelpers.h"
#include "screens/ScreenLayout.h"

namespace tsukimi {

TMenuAction TMenuAction::Parse(std::string_view action)
{
    TMenuAction parsed;
    // Only the first colon splits, so later colons stay in the argument; "A:b:c" gives "a" and
    // "b:c".
    const size_t colon = action.find(':');
    parsed.word = LowerText(action.substr(0, colon), LowerMode::Ascii);
    // A trailing colon, as in "quit:", still sets hasArgument with an empty argument; no colon
    // leaves it false and the whole text becomes the word.
    if (colon != std::string_view::npos) {
        parsed.hasArgument = true;
        parsed.argument = std::string(action.substr(colon + 1));
    }
    return parsed;
}

TMenuLayout TMenuLayout::Read(const TScreenLayout& file)
{
    TMenuLayout l;
    l.ReadTimes(file);
    l.buttons = TScreenElements::Read(file, "ButtonCount", "btn", false);
    l.images = TScreenElements::Read(file, "ImageCount", "img", false);
    return l;
}

} // namespace tsukimi

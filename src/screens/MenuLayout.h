#pragma once
// What the system menu's layout file says ("System\Menu\" + the name
// "sys" "\mf" chose, else Layout.dat): the colour blended over the game,
// the mute times, and the buttons and images with their actions.
#include "screens/ScreenElements.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

// A button's action: the word before the first ":" lower-cased, and the
// argument after it as written ("script:\cal,A=1" → "script", "\cal,A=1").
struct TMenuAction
{
    std::string word, argument;
    bool hasArgument = false;

    static TMenuAction Parse(std::string_view action);
};

struct TMenuLayout : TScreenTimes
{
    std::vector<TScreenElement> buttons, images;

    // Every key, missing ones 0 or empty.
    static TMenuLayout Read(const TScreenLayout& file);
};

} // namespace tsukimi

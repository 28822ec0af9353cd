#pragma once
// What every built-in screen is given by the engine: the game thread, what
// its elements load and type with, this frame's input and the text log.
#include "scene/ImageLib.h"
#include "scene/MessageServices.h"

#include <functional>
#include <string_view>

namespace tsukimi {

class TScriptInputSource;
class TZanScriptInterface;

struct TScreenServices
{
    // The game thread: the layout names scripts chose, and the compositor
    // the screen draws with.
    TZanScriptInterface* game = nullptr;
    // What the screen's elements load through.
    TImageLibContext images;
    // The fonts its texts are typed with.
    TMessageServices message;
    // Keys, clicks, the wheel and the pointer of this frame.
    TScriptInputSource* input = nullptr;
    // The action number the game's key map makes of this frame's input; 0
    // none.
    std::function<int()> keyAction;
    std::function<void(std::string_view line)> textLog;
};

} // namespace tsukimi

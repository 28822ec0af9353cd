#pragma once
// What an object manager hands the objects it builds, and the interpreter
// it belongs to.
#include "scene/ImageLib.h"

#include <functional>

namespace tsukimi {

class TZanScript;

struct TObjectEnvironment
{
    // The interpreter these objects belong to.
    TZanScript* owner = nullptr;
    // The game screen.
    int screenWidth = 0, screenHeight = 0;
    // Channels of the stream bank ("snd") and of the effect bank ("dsnd").
    int streamChannels = 16;
    int effectChannels = 15;
    // The mouse buttons for the hover pass (bit 8 the left button).
    std::function<uint32_t()> mouseButtons;
    // What new image elements load through (their channel counts are
    // taken from the two above).
    TImageLibContext images;
};

} // namespace tsukimi

#pragma once
// Commands of the "cam" object: moves, zooms and turns of an interpreter's
// camera, its easing, and queries of where it is heading.
#include "objects/ObjectCommandContext.h"

#include <cstdint>

namespace tsukimi {

class TCamera;

// True when `code` is one of the "cam" object's commands. Positions are in
// scene pixels, zooms in percent, angles in degrees, times in ms;
// `screenWidth` and `screenHeight` are the game screen's size.
bool RunCameraCommand(TObjectCommandContext& context, TCamera& camera, int screenWidth,
                      int screenHeight, uint32_t code, const TCommandTokens& tokens);

} // namespace tsukimi

#pragma once
// Keeps SDL out of this header so the translation can be tested alone.
#include <cstdint>

namespace tsukimi::platform {

// Key index of an SDL scancode (SDL_Scancode), by the key's position on a
// US keyboard whatever the layout; 0 for keys without one. The numeric pad
// gives its digits with `numLock`, its navigation keys without. Left and
// right Shift, Ctrl and Alt give their sided keys (160-165).
int VirtualKeyFromScancode(int scancode, bool numLock);

} // namespace tsukimi::platform

#pragma once
// What SDL does not tell about an X desktop.
#include <SDL.h>

namespace tsukimi::platform {

// Whether a window manager runs on the window's X display (one that takes
// requests such as full screen). True for every other video driver.
bool DesktopHasWindowManager(SDL_Window* window);

} // namespace tsukimi::platform

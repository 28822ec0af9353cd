/*
 * Copies the frame the game's draw context holds now into a picture the built-in screens show
 * behind themselves.
 */
#include "screens/ScreenCapture.h"

#include "graphics/ARGB8888.h"
#include "graphics/ARGB8888CellDraw.h"
#include "script/ZanScriptInterface.h"

namespace tsukimi {

void CaptureGameFrame(TZanScriptInterface* game, TARGB8888& capture)
{
    TARGB8888CellDraw* draw = game ? game->DrawContext() : nullptr;
    // No game, no draw context or a zero width counts as no frame yet, and the capture keeps what
    // it held.
    if (!draw || draw->Width() <= 0) return;
    const TARGB8888& screen = draw->Target();
    // When resizing fails the capture is left untouched rather than partly copied.
    if (!capture.SetSize(screen.Width(), screen.Height())) return;
    screen.CopyTo(capture, 0, 0, 0, 0, screen.Width(), screen.Height(), 0xFF000000u);
    capture.Touch();
}

} // namespace tsukimi

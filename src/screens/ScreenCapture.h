#pragma once
// The picture a built-in screen opens over: a copy of what the game
// thread's compositor shows now.
#include "graphics/ARGB8888.h"

#include <cstdint>

namespace tsukimi {

class TARGB8888CellDraw;
class TZanScriptInterface;

// Copies the game's current frame into `capture`, opaque; leaves it as it
// is when the game has no frame yet.
void CaptureGameFrame(TZanScriptInterface* game, TARGB8888& capture);

// The captured game frame a screen draws behind its elements.
class TScreenBackdrop
{
public:
    void Capture(TZanScriptInterface* game) { CaptureGameFrame(game, capture_); }
    // The picture at `z`, then `blend` (0xAARRGGBB; 0 none) over the whole
    // screen at the same `z`.
    void Draw(TARGB8888CellDraw& draw, uint32_t blend, int z);
    const TARGB8888& Picture() const { return capture_; }

private:
    TARGB8888 capture_;
};

// Renders what a screen recorded this frame, over black.
void RenderScreenFrame(TARGB8888CellDraw& draw);

} // namespace tsukimi

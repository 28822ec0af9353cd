#pragma once
// The picture a built-in screen opens over: a copy of what the game
// thread's compositor shows now.
namespace tsukimi {

class TARGB8888;
class TZanScriptInterface;

// Copies the game's current frame into `capture`, opaque; leaves it as it
// is when the game has no frame yet.
void CaptureGameFrame(TZanScriptInterface* game, TARGB8888& capture);

} // namespace tsukimi

#pragma once
// The input every built-in screen reads the same way: the pointer, the
// keys that cancel, and the mute time after opening or deciding.
#include <cstdint>

namespace tsukimi {

class TScriptInputSource;

namespace screen_keys {
constexpr uint32_t Left = 1, Right = 2, Backspace = 8, Enter = 13, Escape = 27;
} // namespace screen_keys

struct TScreenPointer
{
    int x = 0, y = 0;
    // TImageLib::MouseButtonBit while the left button is held.
    uint32_t held = 0;

    static TScreenPointer Read(const TScriptInputSource* input);
};

// A left click this frame.
bool ScreenClicked(const TScriptInputSource* input);
// A right click, Esc, Backspace or Enter this frame.
bool ScreenCancelKeys(const TScriptInputSource* input);
// `mute` less the elapsed time, not below 0.
int CountDownMute(int mute, uint32_t elapsedMs);

} // namespace tsukimi

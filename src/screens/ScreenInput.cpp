/*
 * Reads the pointer and keys that every built-in screen shares, and counts down the mute time
 * after opening or deciding. Each test goes through Key, so a null input source reads as nothing
 * pressed and the pointer stays at 0, 0.
 */
#include "screens/ScreenInput.h"

#include "scene/ImageLib.h"
#include "script/ScriptInput.h"

namespace tsukimi {

namespace {

using namespace input_codes;

bool Key(const TScriptInputSource* input, uint32_t code)
{
    return input && input->Test(code);
}

} // namespace

TScreenPointer TScreenPointer::Read(const TScriptInputSource* input)
{
    TScreenPointer pointer;
    if (!input) return pointer;
    pointer.x = input->PointerX();
    pointer.y = input->PointerY();
    // Held is the flag tested together with the left-button code.
    pointer.held = Key(input, Held | screen_keys::Left) ? uint32_t{TImageLib::MouseButtonBit} : 0u;
    return pointer;
}

bool ScreenClicked(const TScriptInputSource* input)
{
    return Key(input, Clicked | screen_keys::Left);
}

bool ScreenCancelKeys(const TScriptInputSource* input)
{
    // The right button counts only as a click, while Esc, Backspace and Enter are tested as bare
    // codes.
    return Key(input, Clicked | screen_keys::Right) || Key(input, screen_keys::Escape) ||
           Key(input, screen_keys::Backspace) || Key(input, screen_keys::Enter);
}

int CountDownMute(int mute, uint32_t elapsedMs)
{
    // Compared in 64 bits, so an elapsed time too large for int gives 0 instead of a wrapped
    // value; a mute of 100 with 30 elapsed gives 70, and with 150 elapsed gives 0.
    return mute > static_cast<int64_t>(elapsedMs) ? mute - static_cast<int>(elapsedMs) : 0;
}

} // namespace tsukimi

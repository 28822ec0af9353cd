/*
 * Maps SDL scancodes, which name physical key positions, to key indices. Letters, digits and
 * function keys are computed from ranges that rely on SDL numbering those keys consecutively. The
 * numeric pad's eleven keys switch between digit codes and navigation codes on the NumLock state.
 * Everything else is looked up in kScancodeKeys, where several scancodes may share one key.
 */
#include "platform/window/SdlKeys.h"

#include <SDL.h>

#include <array>

namespace tsukimi::platform {
namespace {

// One table row; the key fits in a byte because every key in the table is below 256.
struct ScancodeKey
{
    SDL_Scancode scancode;
    uint8_t key;
};

// Everything but letters, digits, function keys and the numeric pad's
// digits. The OEM keys take the virtual keys of their US positions; the
// JIS keys the Japanese ones.
constexpr std::array kScancodeKeys{
    ScancodeKey{SDL_SCANCODE_RETURN, 13},         ScancodeKey{SDL_SCANCODE_ESCAPE, 27},
    ScancodeKey{SDL_SCANCODE_BACKSPACE, 8},       ScancodeKey{SDL_SCANCODE_TAB, 9},
    ScancodeKey{SDL_SCANCODE_SPACE, 32},          ScancodeKey{SDL_SCANCODE_MINUS, 189},
    ScancodeKey{SDL_SCANCODE_EQUALS, 187},        ScancodeKey{SDL_SCANCODE_LEFTBRACKET, 219},
    ScancodeKey{SDL_SCANCODE_RIGHTBRACKET, 221},  ScancodeKey{SDL_SCANCODE_BACKSLASH, 220},
    ScancodeKey{SDL_SCANCODE_NONUSHASH, 220},     ScancodeKey{SDL_SCANCODE_SEMICOLON, 186},
    ScancodeKey{SDL_SCANCODE_APOSTROPHE, 222},    ScancodeKey{SDL_SCANCODE_GRAVE, 192},
    ScancodeKey{SDL_SCANCODE_COMMA, 188},         ScancodeKey{SDL_SCANCODE_PERIOD, 190},
    ScancodeKey{SDL_SCANCODE_SLASH, 191},         ScancodeKey{SDL_SCANCODE_CAPSLOCK, 20},
    ScancodeKey{SDL_SCANCODE_PRINTSCREEN, 44},    ScancodeKey{SDL_SCANCODE_SCROLLLOCK, 145},
    ScancodeKey{SDL_SCANCODE_PAUSE, 19},          ScancodeKey{SDL_SCANCODE_INSERT, 45},
    ScancodeKey{SDL_SCANCODE_HOME, 36},           ScancodeKey{SDL_SCANCODE_PAGEUP, 33},
    ScancodeKey{SDL_SCANCODE_DELETE, 46},         ScancodeKey{SDL_SCANCODE_END, 35},
    ScancodeKey{SDL_SCANCODE_PAGEDOWN, 34},       ScancodeKey{SDL_SCANCODE_RIGHT, 39},
    ScancodeKey{SDL_SCANCODE_LEFT, 37},           ScancodeKey{SDL_SCANCODE_DOWN, 40},
    ScancodeKey{SDL_SCANCODE_UP, 38},             ScancodeKey{SDL_SCANCODE_NUMLOCKCLEAR, 144},
    ScancodeKey{SDL_SCANCODE_KP_DIVIDE, 111},     ScancodeKey{SDL_SCANCODE_KP_MULTIPLY, 106},
    ScancodeKey{SDL_SCANCODE_KP_MINUS, 109},      ScancodeKey{SDL_SCANCODE_KP_PLUS, 107},
    ScancodeKey{SDL_SCANCODE_KP_ENTER, 13},       ScancodeKey{SDL_SCANCODE_KP_COMMA, 108},
    ScancodeKey{SDL_SCANCODE_NONUSBACKSLASH, 226}, ScancodeKey{SDL_SCANCODE_APPLICATION, 93},
    ScancodeKey{SDL_SCANCODE_MENU, 93},           ScancodeKey{SDL_SCANCODE_EXECUTE, 43},
    ScancodeKey{SDL_SCANCODE_HELP, 47},           ScancodeKey{SDL_SCANCODE_SELECT, 41},
    ScancodeKey{SDL_SCANCODE_MUTE, 173},          ScancodeKey{SDL_SCANCODE_VOLUMEUP, 175},
    ScancodeKey{SDL_SCANCODE_VOLUMEDOWN, 174},    ScancodeKey{SDL_SCANCODE_CLEAR, 12},
    ScancodeKey{SDL_SCANCODE_RETURN2, 13},        ScancodeKey{SDL_SCANCODE_SLEEP, 95},
    // Japanese keyboards: the "\" (ro) key, the yen key, kana, conversion.
    ScancodeKey{SDL_SCANCODE_INTERNATIONAL1, 226}, ScancodeKey{SDL_SCANCODE_INTERNATIONAL3, 220},
    ScancodeKey{SDL_SCANCODE_INTERNATIONAL2, 21}, ScancodeKey{SDL_SCANCODE_LANG1, 21},
    ScancodeKey{SDL_SCANCODE_LANG3, 21},          ScancodeKey{SDL_SCANCODE_LANG4, 21},
    ScancodeKey{SDL_SCANCODE_LANG2, 25},          ScancodeKey{SDL_SCANCODE_LANG5, 25},
    ScancodeKey{SDL_SCANCODE_INTERNATIONAL4, 28}, ScancodeKey{SDL_SCANCODE_INTERNATIONAL5, 29},
    // The modifiers by side, and the Windows keys.
    ScancodeKey{SDL_SCANCODE_LSHIFT, 160},        ScancodeKey{SDL_SCANCODE_RSHIFT, 161},
    ScancodeKey{SDL_SCANCODE_LCTRL, 162},         ScancodeKey{SDL_SCANCODE_RCTRL, 163},
    ScancodeKey{SDL_SCANCODE_LALT, 164},          ScancodeKey{SDL_SCANCODE_RALT, 165},
    ScancodeKey{SDL_SCANCODE_LGUI, 91},           ScancodeKey{SDL_SCANCODE_RGUI, 92},
};

// The numeric pad's 1..9, 0 and "." without NumLock: End, Down, Page Down,
// Left, Clear, Right, Home, Up, Page Up, Insert, Delete.
constexpr std::array<uint8_t, 11> kPadNavigation{35, 40, 34, 37, 12, 39, 36, 38, 33, 45, 46};

} // namespace

int VirtualKeyFromScancode(int scancode, bool numLock)
{
    // Example: SDL_SCANCODE_C is two past A, giving 'C' = 67.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL places 0 after 9, so 1..9 come from this range and 0 is handled on its own below, giving
    // '0' = 48.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    // F1 gives 112 and F12 gives 123.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) return 112 + (scancode - SDL_SCANCODE_F1);
    // F13 follows F12 in key index but not in scancode, so this range restarts at 124; F24 gives
    // 135.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) return 124 + (scancode - SDL_SCANCODE_F13);
    // Keypad 1..9, 0, ".": digits 97..105, 96 and 110 with NumLock.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_PERIOD) {
        // i runs 0..10 across KP_1..KP_9, KP_0 and KP_PERIOD, matching the eleven entries of
        // kPadNavigation.
        const int i = scancode - SDL_SCANCODE_KP_1;
        // Without NumLock, KP_5 (i = 4) gives 12, Clear, and KP_0 (i = 9) gives 45, Insert.
        if (!numLock) return kPadNavigation[static_cast<size_t>(i)];
        // With NumLock, KP_5 gives 97 + 4 = 101, KP_0 gives 96 and the period 110.
        return i < 9 ? 97 + i : i == 9 ? 96 : 110;
    }
    // Linear search, first matching row wins; keypad Enter and Return2 fold into 13 like Return,
    // so the engine cannot tell them apart.
    for (const ScancodeKey& entry : kScancodeKeys)
        if (entry.scancode == scancode) return entry.key;
    // Scancodes found nowhere above give 0, which the window's translation drops.
    return 0;
}

} // namespace tsukimi::platform

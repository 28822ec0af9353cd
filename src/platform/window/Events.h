#pragma once
// Input and window events as the engine sees them. Keys are key indices:
// Windows virtual-key codes (VK_RETURN = 13, VK_F10 = 121, 'A' = 65,
// VK_LSHIFT = 160 ...), the codes the game's key maps are written in, and
// above them the game-controller buttons 256..270.
#include <cstdint>
#include <string>
#include <string_view>

namespace tsukimi::platform {

enum class EventKind : uint8_t {
    KeyDown,
    KeyUp,
    MouseDown,
    MouseUp,
    MouseMove,
    Wheel,
    Close,  // the window's close button
    Expose, // the client area must be painted again
};

enum class MouseButton : uint8_t { Left = 0, Right = 1, Middle = 2 };

// Game-controller buttons as key indices: A 256, B 257, X 258, Y 259,
// Back 260, Guide 261, Start 262, left and right stick 263-264, left and
// right shoulder 265-266, D-pad up, down, left, right 267-270.
inline constexpr int PadFirstKey = 256;
inline constexpr int PadButtonCount = 15;
enum PadKey : int {
    PadA = 256, PadB, PadX, PadY, PadBack, PadGuide, PadStart, PadLeftStick, PadRightStick,
    PadLeftShoulder, PadRightShoulder, PadUp, PadDown, PadLeft, PadRight,
};

// A pointer position in client pixels.
struct Point
{
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// One wheel notch.
inline constexpr int WheelNotch = 120;

struct Event
{
    EventKind kind = EventKind::Expose;
    int key = 0;        // KeyDown/KeyUp: key index
    int x = 0, y = 0;   // mouse button and move events: window client pixels
    MouseButton button = MouseButton::Left;
    int wheel = 0;      // Wheel: 1/120 notches, positive away from the user
    bool injected = false; // made by the engine itself (a sent key), not the player
};

// Key index of a key name as SDL spells it ("Return", "Space", "Escape",
// "F5", "A", "Left", "Left Shift", "Keypad 5" ...), case ignored; 0 when the
// name is unknown. "Shift", "Ctrl" and "Alt" name the generic keys.
int VirtualKeyFromName(std::string_view name);
// The name VirtualKeyFromName reads back as `key`; empty for a key without one.
std::string KeyName(int key);

// Key index (256..270) of a controller button named as SDL names them ("a",
// "b", "start", "dpup" ...); 0 when unknown.
int PadKeyFromName(std::string_view name);
// The SDL name of a controller button's key index; empty outside 256..270.
std::string_view PadKeyName(int key);

} // namespace tsukimi::platform

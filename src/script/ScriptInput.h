#pragma once
// What the interpreter takes its input from (the input state the engine
// polls once a frame), the input action a key map entry makes, and the
// read-text log shared by both interpreters.
#include <cstdint>
#include <string>
#include <string_view>

namespace tsukimi {

// Action numbers: 1 click, 2 key click, 3 button click, 4 skip click,
// 5-35 the system actions; 0 none.
struct TInputAction
{
    int Number = 0;
    int X = 0, Y = 0;
    std::string Text;   // the action's label text
    std::string Target; // "self" runs the label here; empty means "system"
};

// Input codes: bits 0-11 the key index, 0x1000 Ctrl, 0x2000 Alt, 0x4000
// Shift must be held, bits 16-19 the test kind.
namespace input_codes {
inline constexpr uint32_t KeyMask = 0xFFF;
inline constexpr uint32_t Ctrl = 0x1000, Alt = 0x2000, Shift = 0x4000;
inline constexpr uint32_t ModifierMask = 0xF000;
inline constexpr uint32_t KindMask = 0xF0000;
inline constexpr uint32_t Pressed = 0, Clicked = 0x10000, PressedOrRepeating = 0x20000,
                          Repeating = 0x30000, Held = 0x40000;
} // namespace input_codes

class TScriptInputSource
{
public:
    virtual ~TScriptInputSource() = default;
    // Whether the input code passes its test in this frame.
    virtual bool Test(uint32_t code) const = 0;
    // The pointer in game pixels.
    virtual int PointerX() const { return 0; }
    virtual int PointerY() const { return 0; }
    // Moves the pointer to game pixels (x, y).
    virtual void SetPointer(int x, int y)
    {
        (void)x;
        (void)y;
    }
};

class TScriptReadLog
{
public:
    virtual ~TScriptReadLog() = default;
    // Records a line read under a label; true when it was not read before.
    virtual bool RecordLine(std::string_view labelKey, int lineOffset) = 0;
    virtual bool IsRead(std::string_view labelKey, int lineOffset) const = 0;
};

} // namespace tsukimi

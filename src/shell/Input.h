#pragma once
// The input state: keyboard, mouse and game controller as the engine has
// seen them in window events, sampled once a frame by Poll, which answers
// edge and level questions about every key index: pressed this frame,
// released, held, repeating, clicked without moving. It keeps the pointer in
// game pixels, hides the cursor after a time without mouse movement, and
// sends keys and wheel movements through the window.
//
// Key indices 0..271: virtual keys 0..255 (1, 2, 4 the left, right and
// middle mouse buttons; 240 and 241 the wheel moved up and down this frame),
// controller buttons 256..270. Input codes are those of ScriptInput.h.
#include "platform/process/Clock.h"
#include "platform/window/Events.h"
#include "platform/window/Window.h"
#include "script/ScriptInput.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace tsukimi {

struct TPoint
{
    int x = 0, y = 0;
    bool operator==(const TPoint&) const = default;
};

class TInput final : public TScriptInputSource
{
public:
    using Mapping = std::function<TPoint(int, int)>;
    static constexpr int KeyCount = 272;
    static constexpr uint32_t ClockMask = 0x0FFFFFFF;
    static constexpr uint32_t StartDeadTime = 150;
    static constexpr int ClickTolerance = 16;
    static constexpr int WheelUpKey = 240, WheelDownKey = 241;
    // Modifier flags of a frame.
    enum : uint8_t { FlagShift = 1, FlagAlt = 2, FlagCtrl = 4, FlagLeft = 8, FlagRight = 16, FlagMiddle = 32 };

    TInput(platform::Window& window, platform::Clock& clock);

    void SetWindowToGame(Mapping mapping) { windowToGame_ = std::move(mapping); }
    void SetGameToWindow(Mapping mapping) { gameToWindow_ = std::move(mapping); }
    void SetKeyRepeatDelay(uint32_t ms) { repeatDelay_ = ms; }
    // Negative or unchanged values are ignored; 0 turns hiding off.
    void SetMouseHideTime(int32_t ms);
    // Ignored when unchanged; turning it on counts the mouse as just moved.
    void SetCursorAllowed(bool allowed);
    // While on, controller buttons stand for keys (A Return, B and Start
    // Escape, X Space, the D-pad the arrows, the shoulders Page Up and Down) instead
    // of reporting their own indices.
    void SetPadMirror(bool on) { padMirror_ = on; }
    // Input off: wheel and keyboard are not taken.
    void SetInputOff(bool off) { inputOff_ = off; }

    // Folds one window event into the state between polls.
    void Apply(const platform::Event& event);
    // Samples the state for this frame; the poll time in ms.
    uint32_t Poll();
    // Forgets this frame and the last, and reports nothing for 150 ms.
    void Clear();
    bool IsActive() const;

    bool Pressed(uint32_t code) const;
    bool Released(uint32_t code) const;
    bool Held(uint32_t code) const;
    bool Repeating(uint32_t code) const;
    bool PressedOrRepeating(uint32_t code) const { return Pressed(code) || Repeating(code); }
    bool Clicked(uint32_t code) const;
    // Dispatches on the code's test kind; false for an unknown kind.
    bool Test(uint32_t code) const override;
    // Every key index but 16-18 passing the test of `kind`, as codes with the
    // kind and the held modifiers; when none passes, the held modifier keys
    // (16, 18, 17).
    std::vector<uint32_t> ListActive(uint32_t kind) const;

    // Moves the pointer to game pixels (x, y).
    void SetCursorPos(int x, int y);
    // Sends the key of `code` through the window: its modifiers first, then
    // the key by the code's kind (the wheel for 240 and 241).
    void SendKey(uint32_t code);

    // The state of a key index in this frame, whatever the modifiers.
    bool KeyDown(int key) const;
    TPoint MouseGame() const { return mouse_; }
    int WheelDelta() const { return wheel_; }
    uint8_t Modifiers() const { return modifiers_; }
    int PressCount() const { return pressCount_; }
    TPoint PressPosition() const { return pressPosition_; }
    bool CursorHidden() const { return cursorHidden_; }
    uint32_t KeyRepeatDelay() const { return repeatDelay_; }
    int32_t MouseHideTime() const { return hideTime_; }

    // TScriptInputSource.
    int PointerX() const override { return mouse_.x; }
    int PointerY() const override { return mouse_.y; }
    void SetPointer(int x, int y) override { SetCursorPos(x, y); }

private:
    bool ModifiersMatch(uint32_t code) const;
    bool Down(int key) const;
    void TakeKeys();
    void UpdateMousePosition();
    void UpdateCursor();

    platform::Window& window_;
    platform::Clock& clock_;
    Mapping windowToGame_, gameToWindow_;
    // What the events said: down now, and went down since the last poll.
    std::array<bool, KeyCount> raw_{}, latched_{};
    std::array<uint8_t, KeyCount> current_{}, previous_{};
    std::array<uint32_t, KeyCount> pressTime_{};
    platform::Point pointer_;
    TPoint mouse_, pressPosition_;
    int pendingWheel_ = 0, wheel_ = 0;
    uint32_t lastPoll_ = 0, now_ = 0, deadTime_ = StartDeadTime;
    bool lastActive_ = false;
    bool inputOff_ = false, mouseUpdateOff_ = false;
    bool mouseEnabled_ = true, keyboardEnabled_ = true;
    int32_t hideTime_ = 10000;
    uint32_t idle_ = 0;
    bool cursorAllowed_ = true, cursorHidden_ = false;
    int pressCount_ = 0;
    uint32_t repeatDelay_ = 500;
    uint8_t modifiers_ = 0;
    bool padMirror_ = true;
};

} // namespace tsukimi

/*
 * Tracks keyboard, mouse and controller input. Apply folds window events into raw_ (held now) and
 * latched_ (went down since the last poll), and stores the pointer and a pending wheel movement.
 * Poll, called once a frame, turns these into current_ and previous_ per key index and updates the
 * press times, modifier flags, press count, mouse position and cursor visibility. The edge and
 * level queries read only current_ and previous_, so they answer for the last Poll. Clear starts a
 * dead time during which Poll reports no keys. SendKey injects events through the window.
 */
#include "shell/Input.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace tsukimi {
namespace {

namespace codes = input_codes;

// Pairs a controller button index with the virtual key it stands for while mirroring.
struct TPadMirror
{
    int pad;
    int key;
};

// What the controller stands for while the game binds none of its buttons.
constexpr TPadMirror kPadMirrors[] = {
    {platform::PadA, 13},            {platform::PadB, 27},     {platform::PadStart, 27},
    {platform::PadUp, 38},           {platform::PadDown, 40},  {platform::PadLeft, 37},
    {platform::PadRight, 39},        {platform::PadLeftShoulder, 33},
    {platform::PadRightShoulder, 34}, {platform::PadX, 32},
};

// The left button, and any button not listed, maps to index 1.
int ButtonKey(platform::MouseButton button)
{
    switch (button) {
    case platform::MouseButton::Right: return 2;
    case platform::MouseButton::Middle: return 4;
    default: return 1;
    }
}

bool IsMouseButton(int key)
{
    return key == 1 || key == 2 || key == 4;
}

// Keys whose own modifier bits are not compared: Shift, Ctrl, Alt by
// either side.
bool IsModifierKey(int key)
{
    // Covers 16-18 and their side-specific forms 160-165.
    return (key >= 16 && key <= 18) || (key >= 160 && key <= 165);
}

// The keys the keyboard reports: 20-26 (Caps Lock and the input method
// keys) and 229-255 stay up; the controller's buttons are ours.
bool Reported(int key)
{
    // Gaps 20-26 and 229-255 are never taken into current_, even when held.
    return key <= 19 || (key >= 27 && key <= 228) ||
           (key >= platform::PadFirstKey && key < platform::PadFirstKey + platform::PadButtonCount);
}

} // namespace

TInput::TInput(platform::Window& window, platform::Clock& clock) : window_(window), clock_(clock)
{
    // Records the focus state now, so the first Poll clears again only if focus has changed since
    // construction.
    lastActive_ = IsActive();
    Clear();
}

bool TInput::IsActive() const
{
    return window_.IsActive();
}

void TInput::Clear()
{
    // Masked like Poll's clock reads, so the elapsed-time arithmetic stays in the same range.
    now_ = lastPoll_ = clock_.Now() & ClockMask;
    pressCount_ = 0;
    pressPosition_ = mouse_;
    modifiers_ = 0;
    // Every press time starts at the clear, so repeat delays are measured from here.
    pressTime_.fill(now_);
    current_.fill(0);
    previous_.fill(0);
    // raw_ is kept: a key still physically held reads as down again once the dead time ends.
    latched_.fill(false);
    deadTime_ = StartDeadTime;
}

void TInput::SetMouseHideTime(int32_t ms)
{
    if (ms < 0 || ms == hideTime_) return;
    hideTime_ = ms;
}

void TInput::SetCursorAllowed(bool allowed)
{
    if (allowed == cursorAllowed_) return;
    cursorAllowed_ = allowed;
    // Resets idle time, so the cursor is not hidden at once by time it was off.
    if (allowed) idle_ = 0;
}

void TInput::Apply(const platform::Event& event)
{
    using platform::EventKind;
    switch (event.kind) {
    case EventKind::KeyDown:
    case EventKind::MouseDown: {
        // Mouse buttons share the key index space as 1, 2 and 4.
        const int key = event.kind == EventKind::KeyDown ? event.key : ButtonKey(event.button);
        if (event.kind == EventKind::MouseDown) pointer_ = {event.x, event.y};
        // Indices 0, negative, or KeyCount and above are dropped; the pointer has already been
        // updated.
        if (key <= 0 || key >= KeyCount) return;
        raw_[static_cast<size_t>(key)] = true;
        // A press and release between two polls still reads as down once.
        latched_[static_cast<size_t>(key)] = true;
        return;
    }
    case EventKind::KeyUp:
    case EventKind::MouseUp: {
        const int key = event.kind == EventKind::KeyUp ? event.key : ButtonKey(event.button);
        if (event.kind == EventKind::MouseUp) pointer_ = {event.x, event.y};
        // Only raw_ is cleared; latched_ keeps a quick tap visible to the next Poll.
        if (key > 0 && key < KeyCount) raw_[static_cast<size_t>(key)] = false;
        return;
    }
    case EventKind::MouseMove:
        pointer_ = {event.x, event.y};
        return;
    case EventKind::Wheel:
        // The last movement of a frame wins.
        if (!inputOff_ && IsActive() && event.wheel != 0) pendingWheel_ = event.wheel;
        return;
    default:
        return;
    }
}

// Whether the devices hold the key down (or pressed it since the last poll).
bool TInput::Down(int key) const
{
    auto physical = [this](int k) { return raw_[static_cast<size_t>(k)] || latched_[static_cast<size_t>(k)]; };
    // While mirroring, controller indices read as up in their own right.
    if (key >= platform::PadFirstKey) return !padMirror_ && physical(key);
    bool down = physical(key);
    // The generic modifier also reads its sides: 16 checks 160 and 161, 17 checks 162 and 163.
    if (key >= 16 && key <= 18) down = down || physical(128 + 2 * key) || physical(129 + 2 * key);
    if (padMirror_) {
        // For example, key 27 reads down when PadB or PadStart is held.
        for (const TPadMirror& mirror : kPadMirrors)
            if (mirror.key == key) down = down || physical(mirror.pad);
    }
    return down;
}

uint32_t TInput::Poll()
{
    const bool active = IsActive();
    // Gaining or losing focus forgets all state and restarts the dead time.
    if (active != lastActive_) {
        lastActive_ = active;
        Clear();
    }
    const uint32_t now = clock_.Now() & ClockMask;
    // If the masked clock wrapped below the last poll, elapsed becomes 0 instead of a huge
    // unsigned value.
    if (now < lastPoll_) lastPoll_ = now;
    now_ = now;
    previous_ = current_;
    current_.fill(0);
    const uint32_t elapsed = now - lastPoll_;
    // Idle time saturates at hideTime_; the sum is taken in 64 bits so it cannot wrap.
    if (hideTime_ <= 0)
        idle_ = 0;
    else
        idle_ = static_cast<uint32_t>(
            std::min<uint64_t>(uint64_t{idle_} + elapsed, static_cast<uint64_t>(hideTime_)));
    UpdateCursor();
    // Counts down without going below 0: 150 then 100 ms elapsed leaves 50, then 60 ms leaves 0.
    deadTime_ = elapsed >= deadTime_ ? 0 : deadTime_ - elapsed;
    if (deadTime_ == 0) {
        // With the mouse disabled, pendingWheel_ is neither reported nor cleared.
        if (mouseEnabled_) {
            if (active) UpdateMousePosition();
            // Wheel keys are set after previous_ was copied, so each reads as pressed for one
            // frame.
            if (pendingWheel_ > 0) current_[WheelUpKey] = 1;
            if (pendingWheel_ < 0) current_[WheelDownKey] = 1;
            wheel_ = pendingWheel_;
            pendingWheel_ = 0;
        }
        if (keyboardEnabled_ && active && !inputOff_) TakeKeys();
        // Any key not held across both polls gets its press time reset. A key down at polls 1000
        // and 1016 therefore keeps 1000 and, with the 500 ms delay, repeats from 1500.
        for (size_t k = 0; k < current_.size(); ++k)
            if (!(current_[k] && previous_[k])) pressTime_[k] = now;
        // The Shift, Alt and Ctrl flags come from Down, not current_, so they follow the devices
        // even while the keyboard is disabled or input is off.
        modifiers_ = static_cast<uint8_t>((Down(16) ? FlagShift : 0) | (Down(18) ? FlagAlt : 0) |
                                          (Down(17) ? FlagCtrl : 0) | (current_[1] ? FlagLeft : 0) |
                                          (current_[2] ? FlagRight : 0) | (current_[4] ? FlagMiddle : 0));
        // These codes carry no modifier bits, so a click made while Shift, Alt or Ctrl is held
        // does not move the press position or count.
        if (Pressed(1) || Pressed(2) || Pressed(4)) {
            pressPosition_ = mouse_;
            ++pressCount_;
        }
    } else if (active) {
        // During the dead time the pointer still follows the mouse, but no buttons are reported.
        UpdateMousePosition();
    }
    // Cleared on every poll, including during the dead time, so taps in that time are lost.
    latched_.fill(false);
    lastPoll_ = now;
    return now;
}

void TInput::TakeKeys()
{
    for (int key = 0; key < KeyCount; ++key)
        if (Reported(key) && Down(key)) current_[static_cast<size_t>(key)] = 1;
}

void TInput::UpdateMousePosition()
{
    if (mouseUpdateOff_) return;
    // Without a mapping, window coordinates are used unchanged.
    const TPoint game = windowToGame_ ? windowToGame_(pointer_.x, pointer_.y) : TPoint{pointer_.x, pointer_.y};
    if (game == mouse_) return;
    mouse_ = game;
    // Any pointer movement counts as activity and can bring the cursor back.
    idle_ = 0;
    UpdateCursor();
}

void TInput::UpdateCursor()
{
    // The cursor is hidden only while the window is active.
    const bool hidden = IsActive() && (!cursorAllowed_ || (hideTime_ > 0 && idle_ >= static_cast<uint32_t>(hideTime_)));
    if (hidden == cursorHidden_) return;
    cursorHidden_ = hidden;
    window_.ShowCursor(!hidden);
}

bool TInput::ModifiersMatch(uint32_t code) const
{
    const int key = static_cast<int>(code & codes::KeyMask);
    // A modifier key tested by itself matches whatever modifiers are held.
    if (IsModifierKey(key)) return true;
    const uint32_t held = ((modifiers_ & FlagCtrl) ? codes::Ctrl : 0) | ((modifiers_ & FlagAlt) ? codes::Alt : 0) |
                          ((modifiers_ & FlagShift) ? codes::Shift : 0);
    // The match is exact: a Ctrl code fails while Ctrl and Shift are both held.
    return (code & codes::ModifierMask) == held;
}

bool TInput::KeyDown(int key) const
{
    return key >= 0 && key < KeyCount && current_[static_cast<size_t>(key)] != 0;
}

bool TInput::Pressed(uint32_t code) const
{
    const int key = static_cast<int>(code & codes::KeyMask);
    return key < KeyCount && ModifiersMatch(code) && !previous_[static_cast<size_t>(key)] &&
           current_[static_cast<size_t>(key)];
}

bool TInput::Released(uint32_t code) const
{
    const int key = static_cast<int>(code & codes::KeyMask);
    return key < KeyCount && ModifiersMatch(code) && previous_[static_cast<size_t>(key)] &&
           !current_[static_cast<size_t>(key)];
}

bool TInput::Held(uint32_t code) const
{
    const int key = static_cast<int>(code & codes::KeyMask);
    return key < KeyCount && ModifiersMatch(code) && current_[static_cast<size_t>(key)];
}

bool TInput::Repeating(uint32_t code) const
{
    if (!Held(code)) return false;
    // Measured modulo the clock's range, so a key held across its wrap
    // keeps repeating.
    const uint32_t held = (now_ - pressTime_[code & codes::KeyMask]) & ClockMask;
    // With the 500 ms default, a key pressed at 1000 first repeats at 1500.
    return held >= repeatDelay_;
}

bool TInput::Clicked(uint32_t code) const
{
    if (!Released(code)) return false;
    // For keys, any release is a click; mouse buttons must also stay near their press position.
    if (!IsMouseButton(static_cast<int>(code & codes::KeyMask))) return true;
    // Both axes must stay under 16 pixels from the position of the last button press.
    return std::abs(mouse_.x - pressPosition_.x) < ClickTolerance &&
           std::abs(mouse_.y - pressPosition_.y) < ClickTolerance;
}

bool TInput::Test(uint32_t code) const
{
    switch (code & codes::KindMask) {
    case codes::Pressed: return Pressed(code);
    case codes::Clicked: return Clicked(code);
    case codes::PressedOrRepeating: return PressedOrRepeating(code);
    case codes::Repeating: return Repeating(code);
    case codes::Held: return Held(code);
    default: return false;
    }
}

std::vector<uint32_t> TInput::ListActive(uint32_t kind) const
{
    // The held modifiers are added to each code, so ModifiersMatch passes for every key.
    const uint32_t held = ((modifiers_ & FlagShift) ? codes::Shift : 0) | ((modifiers_ & FlagAlt) ? codes::Alt : 0) |
                          ((modifiers_ & FlagCtrl) ? codes::Ctrl : 0);
    std::vector<uint32_t> out;
    for (uint32_t key = 0; key < KeyCount; ++key) {
        // Only the generic modifier indices are skipped; 160-165 can still be listed.
        if (key >= 16 && key <= 18) continue;
        const uint32_t code = key | (kind & codes::KindMask) | held;
        if (Test(code)) out.push_back(code);
    }
    // When nothing passes, the held modifiers are returned as bare key indices.
    if (!out.empty()) return out;
    if (modifiers_ & FlagShift) out.push_back(16);
    if (modifiers_ & FlagAlt) out.push_back(18);
    if (modifiers_ & FlagCtrl) out.push_back(17);
    return out;
}

void TInput::SetCursorPos(int x, int y)
{
    const TPoint target = gameToWindow_ ? gameToWindow_(x, y) : TPoint{x, y};
    window_.WarpMouse(target.x, target.y);
    // Stores the warped window point, so the next mouse update maps from it.
    pointer_ = {target.x, target.y};
}

void TInput::SendKey(uint32_t code)
{
    const int key = static_cast<int>(code & codes::KeyMask);
    const uint32_t kind = code & codes::KindMask;
    auto send = [this](platform::EventKind eventKind, int k) {
        platform::Event event;
        event.kind = eventKind;
        event.key = k;
        window_.InjectInput(event);
    };
    // Modifiers go down in the order Ctrl, Alt, Shift, before the key.
    const std::pair<uint32_t, int> modifiers[] = {{codes::Ctrl, 17}, {codes::Alt, 18}, {codes::Shift, 16}};
    for (const auto& [bit, modifierKey] : modifiers)
        if (code & bit) send(platform::EventKind::KeyDown, modifierKey);
    // The wheel indices become one wheel event of plus or minus 1, whatever the code's kind.
    if (key == WheelUpKey || key == WheelDownKey) {
        platform::Event wheel;
        wheel.kind = platform::EventKind::Wheel;
        wheel.wheel = key == WheelUpKey ? 1 : -1;
        window_.InjectInput(wheel);
    } else if (key > 0 && key < 256) {
        if (kind == codes::Pressed || (kind >= codes::PressedOrRepeating && kind <= codes::Held))
            send(platform::EventKind::KeyDown, key);
        if (kind >= codes::Clicked && kind <= codes::Held) send(platform::EventKind::KeyUp, key);
    }
    // The modifiers go up with the key, so none stays held after it.
    if (kind == codes::Pressed) return;
    // Released in the reverse order of pressing; a Pressed code returned above and left them held.
    for (auto it = std::rbegin(modifiers); it != std::rend(modifiers); ++it)
        if (code & it->first) send(platform::EventKind::KeyUp, it->second);
}

} // namespace tsukimi

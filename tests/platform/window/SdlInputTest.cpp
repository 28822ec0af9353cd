// The window's input over SDL's dummy video driver: events pushed into SDL's
// queue come out of PollEvents as the engine's events.
#include "platform/window/SdlWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tsukimi::platform {
namespace {

// Each test gets a fresh window on SDL's dummy video driver, pushes raw SDL events into SDL's
// queue and reads back what PollEvents turns them into.
class SdlInputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The driver must be named before the window is created; the 1 overwrites any value
        // already in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        std::string error;
        window = SdlWindow::Create(&error);
        ASSERT_NE(window, nullptr) << error;
        // The 64 by 48 client size is the area the motion test counts as inside.
        window->SetClientSize(64, 48);
        window->Show();
        // This first poll drains the events from creating and showing the window, so each test
        // sees only its own.
        window->PollEvents();
    }
    void Push(SDL_Event event)
    {
        // SDL_PushEvent returns 1 when the event was queued; anything else fails the test with
        // SDL's error text.
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void Key(Uint32 type, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = type;
        // The window id ties the key event to this window.
        e.key.windowID = SDL_GetWindowID(window->Handle());
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = scancode;
        e.key.keysym.mod = mod;
        Push(e);
    }
    void Wheel(float preciseY)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = SDL_GetWindowID(window->Handle());
        e.wheel.preciseY = preciseY;
        // y is also set, but the wheel test's results show that preciseY is the value that gets
        // summed.
        e.wheel.y = static_cast<Sint32>(preciseY);
        e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
        Push(e);
    }
    void Motion(int x, int y)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = SDL_GetWindowID(window->Handle());
        e.motion.x = x;
        e.motion.y = y;
        Push(e);
    }
    std::vector<Event> Input()
    {
        std::vector<Event> out;
        for (const Event& e : window->PollEvents())
            if (e.kind != EventKind::Expose) out.push_back(e);
        return out;
    }

    std::unique_ptr<SdlWindow> window;
};

// Six events go in and four come out. The repeat of left shift (repeat 1) is dropped, and
// SDL_SCANCODE_MODE produces nothing. Left shift comes out as 160, keypad 5 as 101 with KMOD_NUM
// and 12 without, and INTERNATIONAL1 as 226.
TEST_F(SdlInputTest, KeysTranslateByScancodeAndRepeatsAreDropped)
{
    Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT);
    Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 1);
    Key(SDL_KEYDOWN, SDL_SCANCODE_KP_5, KMOD_NUM);
    Key(SDL_KEYUP, SDL_SCANCODE_KP_5);
    Key(SDL_KEYDOWN, SDL_SCANCODE_INTERNATIONAL1);
    Key(SDL_KEYDOWN, SDL_SCANCODE_MODE);
    const std::vector<Event> events = Input();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, EventKind::KeyDown);
    EXPECT_EQ(events[0].key, 160);
    EXPECT_EQ(events[1].key, 101) << "keypad 5 with NumLock";
    EXPECT_EQ(events[2].kind, EventKind::KeyUp);
    EXPECT_EQ(events[2].key, 12) << "keypad 5 without NumLock is Clear";
    EXPECT_EQ(events[3].key, 226);
}

// One unit of preciseY is 120, and a remainder below one is carried into the next event: 1.0 gives
// 120; 0.004 gives 0.48, kept back; 0.005 adds 0.6, so 1.08 gives 1 and 0.08 is kept; -2.5 gives
// -300 + 0.08 = -299.92, reported as -299.
TEST_F(SdlInputTest, WheelFractionsAddUpToWholeUnits)
{
    Wheel(1.0f);
    Wheel(0.004f);  // 0.48 of a unit: nothing yet
    Wheel(0.005f);  // with the rest, 1.08: one unit
    Wheel(-2.5f);
    const std::vector<Event> events = Input();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].wheel, 120);
    EXPECT_EQ(events[1].wheel, 1);
    EXPECT_EQ(events[2].wheel, -299) << "0.08 left over from before";
}

// x = -5 lies left of the window and y = 48 one past the last row of a 48-high window, so neither
// gives an event; only (10, 20) is reported.
TEST_F(SdlInputTest, PointerOutsideTheWindowKeepsTheLastInsidePosition)
{
    Motion(10, 20);
    Motion(-5, 20);
    Motion(10, 48);
    const std::vector<Event> events = Input();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::MouseMove);
    EXPECT_EQ(events[0].x, 10);
    EXPECT_EQ(events[0].y, 20);
}

// The pad events are pushed before InjectInput, yet the injected key comes out first. The D-pad
// right press becomes a KeyDown of PadRight, and the MISC1 release gives nothing. Hiding the
// cursor, warping and showing it again may add moves, which must be marked injected.
TEST_F(SdlInputTest, ControllerButtonsAreKeyIndicesAndInjectedEventsComeFirst)
{
    SDL_Event pad{};
    pad.type = SDL_CONTROLLERBUTTONDOWN;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
    Push(pad);
    pad.type = SDL_CONTROLLERBUTTONUP;
    pad.cbutton.button = SDL_CONTROLLER_BUTTON_MISC1;
    Push(pad);
    Event sent;
    sent.kind = EventKind::KeyDown;
    sent.key = 65;
    window->InjectInput(sent);
    window->ShowCursor(false);
    window->WarpMouse(5, 6);
    window->ShowCursor(true);
    const std::vector<Event> events = Input();
    ASSERT_GE(events.size(), 2u);
    EXPECT_TRUE(events[0].injected);
    EXPECT_EQ(events[0].key, 65);
    EXPECT_FALSE(events[1].injected);
    EXPECT_EQ(events[1].kind, EventKind::KeyDown);
    EXPECT_EQ(events[1].key, PadRight);
    for (size_t i = 2; i < events.size(); ++i) {
        EXPECT_EQ(events[i].kind, EventKind::MouseMove) << "the warp may report a move";
        EXPECT_TRUE(events[i].injected) << "made by the engine, not the player";
    }
}

} // namespace
} // namespace tsukimi::platform

namespace tsukimi::platform {
namespace {

TEST_F(SdlInputTest, AControllerPluggedInWhileRunningReportsItsButtons)
{
    // A virtual controller: SDL gives it the standard mapping. The dummy
    // driver's window never has the focus that controller events need.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // The virtual device has six axes, every standard button and no hats. A negative return means
    // it could not be attached.
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    // This poll handles the device-added event, and the window opens the controller then.
    Input(); // the hot-plug event opens it
    SDL_GameController* controller = SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(controller, nullptr) << "the window opened the controller";
    SDL_Joystick* joystick = SDL_GameControllerGetJoystick(controller);
    std::vector<Event> events;
    // Each button change is polled by itself, so its event is read before the next change.
    for (const auto& [button, down] : {std::pair{SDL_CONTROLLER_BUTTON_A, 1}, {SDL_CONTROLLER_BUTTON_A, 0},
                                       {SDL_CONTROLLER_BUTTON_START, 1}}) {
        SDL_JoystickSetVirtualButton(joystick, button, static_cast<Uint8>(down));
        for (const Event& e : Input()) events.push_back(e);
    }
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, EventKind::KeyDown);
    EXPECT_EQ(events[0].key, PadA);
    EXPECT_EQ(events[1].kind, EventKind::KeyUp);
    EXPECT_EQ(events[2].key, PadStart);
    // Detaching returns 0. The next poll must release Start, which is still held, and report
    // nothing for A, which was already released.
    EXPECT_EQ(SDL_JoystickDetachVirtual(device), 0);
    const std::vector<Event> unplugged = Input();
    ASSERT_EQ(unplugged.size(), 1u) << "unplugged: the held button is let go";
    EXPECT_EQ(unplugged[0].kind, EventKind::KeyUp);
    EXPECT_EQ(unplugged[0].key, PadStart);
}

} // namespace
} // namespace tsukimi::platform

// The dialog host in a real SDL window (dummy video driver, software
// renderer): typed text and Return reach the text input dialog's model.
#include "platform/dialogs/SdlModalUI.h"
#include "platform/window/SdlWindow.h"
#include "shell/ZanTextDialog.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace tsukimi {
namespace {

// Stamps the event with the current tick count before queueing it. ASSERT_EQ returns only from
// this helper, so a failed push does not stop the calling test.
void Push(SDL_Event event)
{
    event.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// Queues a key event for the given window id, 0 by default. The state field follows the type, so a
// key down reads as pressed.
void Key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, Uint32 window = 0)
{
    SDL_Event e{};
    e.type = type;
    e.key.windowID = window;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    Push(e);
}

// The game window under the dummy driver, drawn by the software renderer.
std::unique_ptr<platform::SdlWindow> GameWindow()
{
    // These are set before the window is created so SDL uses the dummy video driver and the
    // software renderer without a display.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_RENDER_DRIVER", "software", 1);
    std::string error;
    auto game = platform::SdlWindow::Create(&error);
    if (!game) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    game->SetClientSize(320, 240);
    game->Show();
    // The events raised by showing the window are polled away here, before any test pushes its
    // own.
    game->PollEvents();
    return game;
}

TEST(ModalUISmoke, TypedTextAndReturnConfirmAndTheGameWindowGetsNothing)
{
    auto game = GameWindow();
    ASSERT_NE(game, nullptr);
    const Uint32 gameId = SDL_GetWindowID(game->Handle());

    // Meant for the game while the dialog is up: a click, its close box, quit.
    SDL_Event click{};
    // Every event is queued before the dialog starts, so the dialog meets them in this order from
    // its first frame, including those addressed to the game window.
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.windowID = gameId;
    click.button.button = SDL_BUTTON_LEFT;
    click.button.state = SDL_PRESSED;
    Push(click);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = gameId;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    Push(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "翠");
    Push(text);
    Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);

    platform::SdlModalUI ui(game.get());
    TTextInputSettings settings;
    std::vector<platform::ModalAnswer> recorded;
    ui.SetAnswerObserver([&](const platform::ModalAnswer& a) { recorded.push_back(a); });
    EXPECT_TRUE(TZanTextDialog(settings).Execute(ui));
    // The model holds the typed text as these bytes, not as the UTF-8 that was queued, while the
    // answer observer gets the UTF-8.
    EXPECT_EQ(settings.Text, "\x90\x89");
    EXPECT_GE(ui.FramesDrawn(), 4);
    // Confirming the dialog reports exactly one answer, and it is a text answer.
    ASSERT_EQ(recorded.size(), 1u);
    EXPECT_TRUE(recorded[0].isText);
    EXPECT_EQ(recorded[0].text, "翠");

    // Nothing the dialog swallowed reaches the game afterwards.
    bool closeSeen = false, clickSeen = false;
    // Polling the game window afterwards shows the dialog consumed the click and the close
    // request.
    for (const platform::Event& e : game->PollEvents()) {
        closeSeen |= e.kind == platform::EventKind::Close;
        clickSeen |= e.kind == platform::EventKind::MouseDown;
    }
    EXPECT_FALSE(closeSeen);
    EXPECT_FALSE(clickSeen);
}

// Sees the client area its controls are laid out in, then closes.
class ClientProbe final : public platform::ModalDialog
{
public:
    std::string Caption() const override { return "probe"; }
    platform::Size ClientSize() const override { return {200, 100}; }
    // Records the client size the canvas offers, draws one button and finishes, so Run returns
    // after this single frame.
    void Frame(platform::ModalCanvas& canvas) override
    {
        seen = canvas.ClientSize();
        canvas.Button(platform::Box(60, 60, 80, 30), "OK");
        done_ = true;
    }
    bool Done() const override { return done_; }
    void Close() override { done_ = true; }
    const std::string& Message() const override { return none_; }
    void DismissMessage() override {}
    std::vector<std::string> AnswerButtons() const override { return {"OK"}; }
    void Answer(int) override { done_ = true; }
    int AnsweredButton() const override { return -1; }

    platform::Size seen;

private:
    bool done_ = false;
    std::string none_;
};

TEST(ModalUISmoke, AtTwiceTheSizeTheDialogKeepsItsOwnLayoutAndTakesText)
{
    auto game = GameWindow();
    ASSERT_NE(game, nullptr);

    platform::SdlModalUI ui(game.get());
    ui.SetScale(2);
    ClientProbe probe;
    ui.Run(probe);
    EXPECT_EQ(ui.ScaleUsed(), 2);
    // At scale 2 the probe still sees its declared 200 by 100 area, so controls are laid out in
    // unscaled units.
    EXPECT_EQ(probe.seen.width, 200);
    EXPECT_EQ(probe.seen.height, 100);

    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "月");
    Push(text);
    // A dialog run on the same host after scaling still takes typed text and Return.
    Key(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    Key(SDL_KEYUP, SDL_SCANCODE_RETURN, SDLK_RETURN);
    TTextInputSettings settings;
    EXPECT_TRUE(TZanTextDialog(settings).Execute(ui));
    EXPECT_EQ(settings.Text, "\x8c\x8e");

    // With 0 the host decides the scale itself, and here it uses 1.
    ui.SetScale(0);
    ui.Run(probe);
    EXPECT_EQ(ui.ScaleUsed(), 1) << "the dummy display is small";
}

TEST(ModalUISmoke, TheArrowsReachTheButtonsAndSpacePressesThem)
{
    auto game = GameWindow();
    ASSERT_NE(game, nullptr);
    struct Case
    {
        std::vector<std::pair<SDL_Scancode, SDL_Keycode>> keys;
        int button; // as the player's answer
    } cases[] = {
        {{{SDL_SCANCODE_DOWN, SDLK_DOWN}, {SDL_SCANCODE_SPACE, SDLK_SPACE}}, 0},
        {{{SDL_SCANCODE_DOWN, SDLK_DOWN}, {SDL_SCANCODE_RIGHT, SDLK_RIGHT}, {SDL_SCANCODE_SPACE, SDLK_SPACE}}, 1},
    };
    // Each case queues its keys before a fresh host runs the dialog. Down then Space answers
    // button 0, and Down, Right, Space answers button 1.
    for (const Case& c : cases) {
        for (const auto& [scancode, sym] : c.keys) {
            Key(SDL_KEYDOWN, scancode, sym);
            Key(SDL_KEYUP, scancode, sym);
        }
        // Closes the dialog should the keys have missed.
        Key(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
        platform::SdlModalUI ui(game.get());
        int answered = -1;
        // Answered starts at -1, so if no button is answered the check fails.
        ui.SetAnswerObserver([&](const platform::ModalAnswer& a) { answered = a.button; });
        TTextInputSettings settings;
        TZanTextDialog(settings).Execute(ui);
        EXPECT_EQ(answered, c.button);
        // Flushing drops whatever the dialog left queued, such as an unused Escape, so it cannot
        // reach the next case.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
}

} // namespace
} // namespace tsukimi

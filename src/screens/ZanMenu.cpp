/*
 * Runs the system menu. Open reloads the layout when its file changed, rebuilds the buttons and
 * images, and captures the game picture. It then sets each button's lock and check state from the
 * game's locks, save files, play modes and variables. Each Update counts the mute time down, reads
 * pointer and cancel input only once that time is over and no result is set, and reports a result
 * only after the mute time a decision or cancel starts has run out. A click reaches Act through
 * the button's callback, and Act decides a result code, runs script text or toggles an integer
 * variable.
 */
#include "screens/ZanMenu.h"

#include "graphics/ARGB8888CellDraw.h"
#include "screens/ScreenInput.h"
#include "script/ZanScript.h"

#include <array>
#include <utility>

namespace tsukimi {

namespace {

// The motion label every button and image runs as the menu opens.
constexpr std::string_view EnableLabel = "*enable";

// The deciding words and their result codes.
constexpr std::array<std::pair<std::string_view, int>, 19> Codes{{
    {"cancel", 1},
    {"load", 2},
    {"save", 3},
    {"log", 4},
    {"text", 5},
    {"view", 6},
    {"skip", 7},
    {"auto", 8},
    {"logskip", 9},
    {"screen", 10},
    {"config", 11},
    {"exit", 12},
    {"reset", 13},
    {"quicksave", 14},
    {"quickload", 15},
    {"selectload", 16},
    {"scenereturn", 17},
    {"sceneskipload", 18},
    {"sceneskipnoload", 19},
}};

// The lock bit that forbids a word outright (0: none).
uint32_t LockBit(std::string_view word)
{
    if (word == "load" || word == "quickload" || word == "selectload") return TZanScript::LockLoad;
    if (word == "save" || word == "quicksave") return TZanScript::LockSave;
    if (word == "log") return TZanScript::LockLog;
    if (word == "view") return TZanScript::LockView;
    if (word == "screen") return TZanScript::LockScreen;
    if (word == "config") return TZanScript::LockConfig;
    if (word == "reset" || word == "exit") return TZanScript::LockReset;
    if (word == "auto") return TZanScript::LockAuto;
    if (word == "scenereturn") return TZanScript::LockJump;
    // Any other word gets 0, including "skip" and "logskip", which Forbidden checks against play
    // modes instead.
    return 0;
}

// Play modes "skip" and "logskip" ask the game about.
constexpr int SkipMode = 3, LogSkipMode = 4;

} // namespace

TZanMenu::TZanMenu(TMenuServices services) : services_(std::move(services)) {}

TZanMenu::~TZanMenu() = default;

int TZanMenu::ResultCode(std::string_view word)
{
    for (const auto& [name, code] : Codes)
        if (name == word) return code;
    return 0;
}

std::string TZanMenu::Chosen() const
{
    return services_.game ? services_.game->LayoutName(TScreenLayoutName::Menu) : std::string{};
}

bool TZanMenu::Available() const
{
    return !file_.Resolve(services_.images.data, Chosen()).empty();
}

// Reads the layout when its file is not the one the elements were built
// from, and builds them again.
void TZanMenu::Refresh()
{
    // Refresh tells whether the file was read again. The built elements are kept only when nothing
    // was read and the file is still the one they came from; after Reset clears builtFile_, they
    // are always rebuilt.
    const bool read = file_.Refresh(services_.images.data, Chosen());
    if (!read && file_.File() == builtFile_) return;
    layout_ = TMenuLayout::Read(file_);
    BuildElements();
    // Recorded after building, so the next Open compares against the file now in use.
    builtFile_ = file_.File();
}

void TZanMenu::BuildElements()
{
    buttons_.clear();
    images_.clear();
    actions_.clear();
    const TImageLibContext& context = services_.images;
    for (const TScreenElement& e : layout_.buttons) {
        auto button = std::make_unique<TButtonLib>(context, services_.message);
        TScreenElements::PlaceButton(*button, e, context.effectChannels);
        const size_t index = buttons_.size();
        // The callback keeps the button's index, which is also its entry in actions_. Because of
        // that, all three vectors are cleared and filled together.
        button->SetClickedCallback([this, index] { Act(index); });
        buttons_.push_back(std::move(button));
        actions_.push_back(TMenuAction::Parse(e.action));
    }
    for (const TScreenElement& e : layout_.images) {
        auto image = std::make_unique<TImageLib>(context);
        TScreenElements::Place(*image, e);
        image->Show();
        images_.push_back(std::move(image));
    }
}

bool TZanMenu::Forbidden(const TMenuAction& action) const
{
    TZanScriptInterface* game = services_.game;
    const std::string& word = action.word;
    // A script action is forbidden only when it has no commands. A "value" action also needs a
    // game thread and a readable variable, so a variable that holds 0 still counts as allowed.
    if (word == "script") return action.argument.empty();
    if (word == "value")
        return action.argument.empty() || !game || !game->ReadInteger(action.argument);
    // No scene skip is ever started from here.
    if (word == "sceneskipload" || word == "sceneskipnoload") return true;
    // With no game thread, a word is forbidden exactly when it has a lock bit: "load" is, while
    // "cancel" and "skip" are not.
    if (!game) return LockBit(word) != 0;
    // A set lock wins over the checks below: "quickload" with LockLoad set is forbidden even when
    // the quick save is readable.
    if ((game->Locks() & LockBit(word)) != 0) return true;
    if (word == "quickload") return !game->SaveFileReadable("QuickSaveData.svd");
    if (word == "selectload") return !game->SaveFileReadable("SelectSaveData.svd");
    if (word == "skip") return !game->AllowsPlayMode(SkipMode);
    if (word == "logskip") return !game->AllowsPlayMode(LogSkipMode);
    if (word == "scenereturn") return !game->SceneReturnPossible();
    return false;
}

// Unlocked, unchecked and enabled on "*enable", then locked when its
// action is forbidden; a "value" button checked while its variable is set.
void TZanMenu::Prepare(size_t index)
{
    TButtonLib& button = *buttons_[index];
    const TMenuAction& action = actions_[index];
    // Each button is reset to unlocked and unchecked before the enable motion, so state from the
    // previous opening does not linger. The lock is set last, so it is the state the button ends
    // in.
    button.SetLocked(false);
    button.SetChecked(false);
    button.Enable();
    button.SetMotionByLabel(EnableLabel, true);
    const bool forbidden = Forbidden(action);
    if (action.word == "value" && !forbidden)
        button.SetChecked(services_.game->ReadInteger(action.argument).value_or(0) != 0);
    button.SetLocked(forbidden);
}

void TZanMenu::Open()
{
    // Refresh runs first, so the buttons prepared below belong to the current layout.
    Refresh();
    backdrop_.Capture(services_.game);
    for (size_t i = 0; i < buttons_.size(); ++i)
        Prepare(i);
    for (auto& image : images_) {
        image->Enable();
        image->SetMotionByLabel(EnableLabel, true);
    }
    // Input waits for the layout's begin mute time. result_ is cleared so a result from the last
    // opening is not reported again.
    mute_ = layout_.beginMuteTime;
    result_ = 0;
    open_ = true;
    Log("menu open");
}

void TZanMenu::Close()
{
    // Closing twice logs only once.
    if (!open_) return;
    open_ = false;
    Log("menu close");
}

void TZanMenu::Reset()
{
    open_ = false;
    buttons_.clear();
    images_.clear();
    actions_.clear();
    // Forgetting the file and the built name makes the next Open read the layout and build the
    // elements again.
    file_.Forget();
    builtFile_.clear();
    result_ = 0;
    mute_ = 0;
}

int TZanMenu::Update(uint32_t elapsedMs)
{
    // A closed menu reports cancel to a caller that keeps stepping it.
    if (!open_) return CancelResult;
    mute_ = CountDownMute(mute_, elapsedMs);
    // Clicks during the mute time or after a decision are ignored, but the elements still update
    // every frame.
    if (mute_ == 0 && result_ == 0) HandleInput();
    TARGB8888CellDraw* draw = services_.game ? services_.game->DrawContext() : nullptr;
    TScreenElements::Update(draw, buttons_, elapsedMs);
    TScreenElements::Update(draw, images_, elapsedMs);
    // The result waits for the mute time the decision started. With clickMuteTime 300 and "load"
    // clicked, Update returns 0 until 300 ms have been counted down, then returns 2.
    return mute_ == 0 ? result_ : 0;
}

void TZanMenu::Draw()
{
    TARGB8888CellDraw* draw = services_.game ? services_.game->DrawContext() : nullptr;
    if (!open_ || !draw || draw->Width() <= 0) return;
    // The captured game picture goes furthest back at CaptureZ, images go above it, and buttons
    // come last.
    backdrop_.Draw(*draw, layout_.blendColour, CaptureZ);
    TScreenElements::Draw(*draw, images_);
    TScreenElements::Draw(*draw, buttons_);
    RenderScreenFrame(*draw);
}

// Moves to every element; a left click goes to the buttons' click queries
// (a clicked one acts through its callback) until one decides.
void TZanMenu::HandleInput()
{
    const TScreenPointer p = TScreenPointer::Read(services_.input);
    TScreenElements::MouseMove(buttons_, p.held, p.x, p.y);
    TScreenElements::MouseMove(images_, p.held, p.x, p.y);
    if (ScreenClicked(services_.input)) {
        // The loop stops once a click decides a result. "script" and "value" leave result_ at 0,
        // so later buttons still get the same click.
        for (size_t i = 0; i < buttons_.size() && result_ == 0; ++i)
            buttons_[i]->ClickQuery(ElementInputMask, p.x, p.y);
    }
    // A cancel is taken only when no click decided a result this frame.
    if (result_ == 0 && CancelAsked()) Cancel();
}

bool TZanMenu::CancelAsked() const
{
    return ScreenCancelKeys(services_.input) ||
           (services_.keyAction && services_.keyAction() == MenuKeyAction);
}

void TZanMenu::Cancel()
{
    // This reports the same code as a "cancel" button. It also disables every element and waits
    // the end mute time rather than the click mute time.
    result_ = CancelResult;
    for (auto& button : buttons_)
        button->Disable();
    for (auto& image : images_)
        image->Disable();
    mute_ = layout_.endMuteTime;
    Log("menu cancel");
}

void TZanMenu::Act(size_t index)
{
    // Once a result is set, further clicks are ignored until the next Open clears it. A word with
    // code 0 does nothing.
    if (index >= actions_.size() || result_ != 0) return;
    const TMenuAction& action = actions_[index];
    if (action.word == "script") {
        RunScript(action.argument);
    } else if (action.word == "value") {
        ToggleValue(index);
    } else if (const int code = ResultCode(action.word); code != 0) {
        Decide(code);
    }
}

void TZanMenu::Decide(int code)
{
    result_ = code;
    mute_ = layout_.clickMuteTime;
    Log("menu result " + std::to_string(code));
}

// Every non-empty piece between "\" runs as a line, the text before the
// first "\" too.
void TZanMenu::RunScript(const std::string& commands)
{
    if (!services_.game || commands.empty()) return;
    Log("menu script " + commands);
    // A leading "\" is added when it is missing, so "a=1" runs as "\a=1".
    services_.game->ExecuteCommandText(commands.front() == '\\' ? commands : "\\" + commands);
}

// The variable is looked up again at every click: a script may have
// declared it anew since the menu opened.
void TZanMenu::ToggleValue(size_t index)
{
    TButtonLib& button = *buttons_[index];
    const std::string& name = actions_[index].argument;
    const std::optional<int32_t> value =
        services_.game ? services_.game->ReadInteger(name) : std::nullopt;
    // A variable that cannot be read or written locks the button instead of toggling. Otherwise
    // any non-zero value becomes 0 and 0 becomes 1, so a value of 5 is written as 0 and the button
    // is unchecked.
    if (!value || !services_.game->WriteInteger(name, *value != 0 ? 0 : 1)) {
        button.SetLocked(true);
        return;
    }
    button.SetChecked(*value == 0);
    Log("menu value " + name + " " + (*value == 0 ? "1" : "0"));
}

void TZanMenu::Log(const std::string& line) const
{
    if (services_.textLog) services_.textLog(line);
}

} // namespace tsukimi

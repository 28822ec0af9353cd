#pragma once
// TZanMenu: the system menu over the game thread. Over a picture of the
// game it shows the buttons and images of a layout file under
// "System\Menu\"; each button carries an action word. A deciding word
// reports its code to the engine, which switches mode; "script:..." runs
// commands and "value:NAME" toggles an integer variable with the menu
// staying open. Buttons the game's locks forbid show their lock motions.
#include "scene/ButtonLib.h"
#include "scene/ImageLib.h"
#include "scene/MessageServices.h"
#include "screens/MenuLayout.h"
#include "screens/ScreenCapture.h"
#include "screens/ScreenLayout.h"
#include "screens/ScreenServices.h"
#include "screens/SystemScreens.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TScriptInputSource;
class TZanScriptInterface;

// The game thread gives the layout name "\mf" chose, its locks, variables
// and commands; the key map's action 5 "menu" cancels.
struct TMenuServices : TScreenServices
{};

class TZanMenu final : public TSystemScreen
{
public:
    static constexpr int CaptureZ = -1000;
    static constexpr uint32_t ElementInputMask = TScreenElements::InputMask;
    // The key map's action that closes the menu as a cancel does.
    static constexpr int MenuKeyAction = 5;
    static constexpr int CancelResult = 1;

    explicit TZanMenu(TMenuServices services);
    ~TZanMenu() override;

    // The result code of an action word (1 "cancel" .. 19
    // "sceneskipnoload"); 0 for "script", "value" and unknown words.
    static int ResultCode(std::string_view word);

    // A layout file resolves.
    bool Available() const override;
    void Open(bool) override { Open(); }
    void Open();
    void Close() override;
    void Reset() override;
    // The result code once it is set and the mute time is over; 0 open.
    int Step(uint32_t interval) override { return Update(interval); }
    void Draw() override;
    int Update(uint32_t elapsedMs);

    bool IsOpen() const { return open_; }
    int MuteRemaining() const { return mute_; }
    const TMenuLayout& Layout() const { return layout_; }
    const std::vector<std::unique_ptr<TButtonLib>>& Buttons() const { return buttons_; }
    const std::vector<std::unique_ptr<TImageLib>>& Images() const { return images_; }
    const std::vector<TMenuAction>& Actions() const { return actions_; }

    // The action of button `index`, as its click runs it.
    void Act(size_t index);

private:
    std::string Chosen() const;
    void Refresh();
    void BuildElements();
    void Prepare(size_t index);
    bool Forbidden(const TMenuAction& action) const;
    void HandleInput();
    bool CancelAsked() const;
    void Cancel();
    void Decide(int code);
    void RunScript(const std::string& commands);
    void ToggleValue(size_t index);
    void Log(const std::string& line) const;

    TMenuServices services_;
    TScreenLayout file_{"System\\Menu\\", "Layout.dat"};
    // The layout file the elements were built from.
    std::string builtFile_;
    TMenuLayout layout_;
    std::vector<std::unique_ptr<TButtonLib>> buttons_;
    std::vector<std::unique_ptr<TImageLib>> images_;
    std::vector<TMenuAction> actions_;
    TScreenBackdrop backdrop_;
    bool open_ = false;
    int result_ = 0;
    int mute_ = 0;
};

} // namespace tsukimi

// The engine's set-up and tear-down, and the two interpreters: which one
// runs, starting the game, resetting it, and passing between the game thread
// and the system thread's labels.
#include "shell/ZanSystem.h"

#include "data/GameData.h"
#include "data/MTRandom.h"
#include "graphics/ARGB8888Manager.h"
#include "graphics/FontTable.h"
#include "objects/SystemObjectHost.h"
#include "objects/UtilityObjectHost.h"
#include "scene/AnimationSoundPlayer.h"
#include "scene/MessageServices.h"
#include "scene/MotionDataManager.h"
#include "scene/ZanLogData.h"
#include "script/NullScript.h"
#include "script/ScriptInput.h"
#include "script/ScriptObjects.h"
#include "script/ScriptSource.h"
#include "shell/DirectXPack.h"
#include "shell/MessageTable.h"
#include "shell/PathLog.h"
#include "shell/SystemConfig.h"
#include "shell/SystemData.h"
#include "sound/Sound.h"

#include <algorithm>

namespace tsukimi {

TZanSystem::TZanSystem(TZanSystemEnvironment env, TZanSystemParts parts)
    : env_(env), parts_(std::move(parts)), clock_(*env.Platform.clock),
      input_(*env.Platform.window, *env.Platform.clock)
{
    // Frame pacing and the --local-time clock both start from the clock's reading at construction.
    lastFrameTime_ = clock_.Now();
    localTimeBase_ = lastFrameTime_;
}

platform::LocalDateTime TZanSystem::LocalNow()
{
    if (!parts_.LocalTimeStart) return platform::LocalTimeNow();
    // The --local-time start is moved on by the clock's time since construction; a start of
    // 12:00:00 read 90000 later gives 12:01:30.
    return platform::AddMilliseconds(*parts_.LocalTimeStart, clock_.Now() - localTimeBase_);
}

TZanSystem::~TZanSystem()
{
    // Sound is paused and the real service's mix hook is taken off before the screens, the
    // interpreters and the sound objects are released in the order below.
    if (sound_)
        sound_->PauseAll();
    if (realSound_)
        realSound_->Streams().Player().SetMixHook(nullptr);
    menu_.reset();
    log_.reset();
    config_.reset();
    fileSelect_.reset();
    gameScript_.reset();
    systemScript_.reset();
    animationSound_.reset();
    realSound_ = nullptr;
    sound_.reset();
    // The pack's switch callbacks and the data's virtual file hooks capture this, so both are
    // cleared before the object goes.
    if (pack_)
        pack_->SetSwitchCallbacks({}, {});
    if (env_.Data)
        env_.Data->ClearVirtualFileHooks();
}

uint64_t TZanSystem::Now()
{
    return clock_.Now();
}

std::string TZanSystem::Message(std::string_view key) const
{
    return env_.Messages.Get(key);
}

// Builds everything in order: data hooks and tables, backlog and fonts, sound, the two
// interpreters, config, the system screens, then the pack's callbacks. It returns false when
// either interpreter cannot be made, leaving the later parts unbuilt.
bool TZanSystem::Setup(TDirectXPack& pack)
{
    pack_ = &pack;
    auto& settings = env_.Settings;
    if (TGameData* data = env_.Data) {
        // Data lookups first ask VirtualFileExists and VirtualFileLoad; loaded bytes are wrapped
        // in a memory stream, and a null load is passed on as no file.
        data->SetVirtualFileHooks([this](std::string_view name) { return VirtualFileExists(name); },
                                  [this](std::string_view name) -> std::optional<TMemoryStream> {
                                      auto bytes = VirtualFileLoad(name);
                                      if (!bytes)
                                          return std::nullopt;
                                      return TMemoryStream(std::move(*bytes));
                                  });
        auto table = data->LoadData(RandomTableFile);
        TMTRandom generator;
        // A missing table file is passed on as no bytes rather than skipped.
        LoadRandomTable(table ? std::optional(table->Bytes()) : std::nullopt, generator);
        // The voice and font lists are read only when their files exist, and they are written into
        // the settings' lists.
        if (auto voices = data->LoadData("system\\voice\\voicedata.dat"))
            ReadVoiceList(TSettingsText(std::string_view(reinterpret_cast<const char*>(voices->Data()), voices->Size())),
                          settings.ActorLists);
        if (auto fonts = data->LoadData("system\\font\\fontdata.dat"))
            ReadFontList(TSettingsText(std::string_view(reinterpret_cast<const char*>(fonts->Data()), fonts->Size())),
                         settings.FontLists, Fonts().Families());
    }
    backlog_ = std::make_unique<TZanLogData>();
    BuildFontTable();
    // Mouse positions are mapped through the pack between window and game coordinates.
    input_.SetWindowToGame([&pack](int x, int y) { return pack.WindowToGame(x, y); });
    input_.SetGameToWindow([&pack](int x, int y) { return pack.GameToWindow(x, y); });
    // Sound falls back in turn: the injected factory, then SetupSound, then the silent TNullSound,
    // so sound_ is never null after this.
    sound_ = parts_.Sound ? parts_.Sound() : nullptr;
    if (!sound_)
        SetupSound();
    if (!sound_)
        sound_ = std::make_unique<TNullSound>();

    // Each interpreter comes from the injected factory, else from a real interpreter over the game
    // data, else from a TNullScript of the screen size. The system thread gets the game thread as
    // its parent.
    auto makeScript = [&](const std::string& name, TZanScriptInterface* parent) {
        std::unique_ptr<TZanScriptInterface> script;
        if (parts_.Scripts)
            script = parts_.Scripts(name, parent, *this);
        else if (env_.Data)
            script = MakeInterpreter(name, parent);
        else
            script = std::make_unique<TNullScript>(name, settings.Game.ScreenWidth,
                                                   settings.Game.ScreenHeight);
        return script;
    };
    gameScript_ = makeScript("GameThread", nullptr);
    if (!gameScript_)
        return false;
    systemScript_ = makeScript("SystemThread", gameScript_.get());
    if (!systemScript_)
        return false;

    config_ = parts_.Config ? parts_.Config() : nullptr;
    if (!config_)
        config_ = std::make_unique<TNullConfigDialog>();
    config_->Reapply();
    // The key repeat delay is at least 50: a setting of 20 still gives 50.
    input_.SetKeyRepeatDelay(static_cast<uint32_t>(std::max(settings.User.KeyCallbackTime, 50)));
    input_.SetMouseHideTime(settings.User.MouseHideTime);

    auto makeScreen = [&](TEngineMode which) {
        // A null screen from the factory or from MakeScreen falls back to TUnavailableScreen, so
        // menu_, log_ and fileSelect_ are never null afterwards.
        std::unique_ptr<TSystemScreen> screen = parts_.Screens ? parts_.Screens(which) : MakeScreen(which);
        if (!screen)
            screen = std::make_unique<TUnavailableScreen>();
        return screen;
    };
    menu_ = makeScreen(TEngineMode::Menu);
    log_ = makeScreen(TEngineMode::Backlog);
    fileSelect_ = makeScreen(TEngineMode::SaveScreen);

    // On a display switch both interpreters release their display resources and rebuild them
    // afterwards, the game thread first each time.
    pack.SetSwitchCallbacks(
        [this] {
            gameScript_->ReleaseDisplayResources();
            systemScript_->ReleaseDisplayResources();
        },
        [this] {
            gameScript_->RebuildDisplayResources();
            systemScript_->RebuildDisplayResources();
        });

    // The engine stays Idle until Start. running_ and isSetUp_ are set last, once every step above
    // has succeeded.
    SetMode(0, 0);
    running_ = 1;
    titleAccumulator_ = 0;
    averageWork_ = 0;
    isSetUp_ = 1;
    return true;
}

// Runs after Setup. The reset runs @@reset in startup.s on the game thread, and then @@top in
// StartUp.s is sent to the same thread.
void TZanSystem::Start()
{
    config_->Prepare();
    input_.SetMouseHideTime(0);
    ResetGame();
    Execute(*gameScript_, "@@top", "StartUp.s");
}

// Builds a \go command: label "@@top" and file "StartUp.s" give \go,"@@top","StartUp.s".
void TZanSystem::Execute(TZanScriptInterface& script, std::string_view label, std::string_view file)
{
    std::string command = "\\go,\"";
    command += label;
    command += "\",\"";
    command += file;
    command += "\"";
    script.ExecuteCommandText(command);
}

TZanScriptInterface* TZanSystem::Current()
{
    // The system thread is current only in SystemRunning mode; every other mode, menus and
    // confirmations included, reports the game thread.
    if (mode_ == static_cast<uint8_t>(TEngineMode::SystemRunning))
        return systemScript_.get();
    return gameScript_.get();
}

TZanScriptInterface& TZanSystem::CurrentScript()
{
    return *Current();
}

// Resets every part in turn, then returns to GameRunning with a forced present of nothing. The
// label and file are used only when both are given, else @@reset in startup.s runs. Any debugger
// stop is cleared.
void TZanSystem::ResetGame(std::string_view label, std::string_view file)
{
    SetRunning(true);
    errors_.clear();
    systemScript_->Reset();
    gameScript_->Reset();
    menu_->Reset();
    fileSelect_->Reset();
    backlog_->Clear();
    log_->Reset();
    sound_->StopAll();
    config_->Reapply();
    SetMode(5);
    Present(nullptr, true);
    if (!label.empty() && !file.empty())
        Execute(*gameScript_, label, file);
    else
        Execute(*gameScript_, "@@reset", "startup.s");
    debugState_ = 0;
}

// Hands control to the system thread. The current thread's play mode is cancelled, and the game
// thread gets a stop event only if it was the one running. SystemRunning then makes the system
// thread current before it restarts at the label in SysStartUp.s and is resumed and redrawn.
void TZanSystem::CallSystemLabel(std::string_view label)
{
    frameCounter_ = 0;
    TZanScriptInterface* current = Current();
    current->CancelPlayMode(false);
    if (current == gameScript_.get())
        gameScript_->FireThreadStopEvent();
    SetMode(6);
    systemScript_->Reset();
    Execute(*systemScript_, label, "SysStartUp.s");
    systemScript_->FireThreadResumeEvent();
    systemScript_->RefreshGraphic();
}

// The reverse of CallSystemLabel: the system thread is reset and stopped, GameRunning makes the
// game thread current again, and the game thread redraws before it is resumed.
void TZanSystem::ReturnToGame()
{
    frameCounter_ = 0;
    systemScript_->Reset();
    systemScript_->FireThreadStopEvent();
    SetMode(5);
    gameScript_->RefreshGraphic();
    gameScript_->FireThreadResumeEvent();
}

} // namespace tsukimi

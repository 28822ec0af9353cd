// The engine's two interpreters over the game data: their script source,
// object set, input and services.
#include "shell/ZanSystem.h"

#include "data/GameData.h"
#include "graphics/ARGB8888Manager.h"
#include "objects/ZanObjectManager.h"
#include "platform/process/LocalTime.h"
#include "scene/AnimationSoundPlayer.h"
#include "scene/MotionDataManager.h"
#include "scene/ZanLogData.h"
#include "script/SaveDate.h"
#include "script/ZanScript.h"
#include "shell/CharacterVoices.h"
#include "shell/EngineUtilityHost.h"
#include "shell/EngineWindowTitle.h"
#include "shell/MessageTable.h"
#include "shell/PathLog.h"
#include "shell/SystemData.h"
#include "shell/SystemDialogs.h"
#include "shell/ZanTextDialog.h"
#include "sound/Sound.h"

#include <algorithm>

namespace tsukimi {

namespace {
// When a headless run's clock starts.
constexpr TSaveDateTime kHeadlessSaveEvening{2026, 9, 25, 20, 0, 0, 0};
} // namespace

std::unique_ptr<TZanScriptInterface> TZanSystem::MakeInterpreter(const std::string& name,
                                                                 TZanScriptInterface* parent)
{
    // Without game data no interpreter is made and the caller gets null.
    if (!env_.Data) return nullptr;
    const auto& settings = env_.Settings;
    // The script source is made once and shared by every interpreter this system makes.
    if (!scriptSource_) scriptSource_ = std::make_unique<TGameDataScriptSource>(*env_.Data);
    const TImageLibContext images = SceneContext();
    // Each interpreter gets a new object manager kept in scriptObjects_. The script receives the
    // raw pointer of that last entry, so the vector owns the manager.
    scriptObjects_.push_back(MakeObjectManager(images));

    TZanScriptConfig config;
    config.Settings.OldStringWordEnable = settings.Game.OldStringWordEnable;
    config.Settings.OldScriptReplaceAddReturnCode = settings.Game.OldScriptReplaceAddReturnCode;
    config.OldPlayModeAutoCancel = settings.Game.OldPlayModeAutoCancel;
    config.AutoPlayClickTime = settings.User.AutoPlayClickTime;
    config.QuietPaths = settings.Game.OldFileErrorLevel;
    config.CodeKey = static_cast<uint32_t>(settings.Game.CodeKey);
    config.ScreenWidth = settings.Game.ScreenWidth;
    config.ScreenHeight = settings.Game.ScreenHeight;
    config.Images = images;
    config.ThumbnailWidth = settings.Game.ThumWidth;
    config.ThumbnailHeight = settings.Game.ThumHeight;
    config.ThumbnailScale = settings.Game.ThumbScale;
    // One budget for the variables of both interpreters.
    auto* partner = dynamic_cast<TZanScript*>(parent);
    // A child whose parent is a TZanScript shares the parent's budget. Otherwise a new budget of
    // ScriptMemoryLimit MiB is made: the default 1024 shifted left 20 gives 1073741824 bytes. The
    // shift runs on a 64-bit value, so the largest limit, 1048576, does not overflow.
    config.MemoryBudget = partner ? partner->MemoryBudget()
                                  : std::make_shared<TScriptMemoryBudget>(
                                        static_cast<uint64_t>(settings.Game.ScriptMemoryLimit) << 20);
    config.TextureFilterMode = settings.User.TextureFilterMode;
    config.SkipTransitions = settings.User.SkipTransitions != 0;
    config.CameraShake = settings.User.CameraShake != 0;
    config.DropLoadingTime = settings.Game.OldLoadTimeInvalidity;
    auto script = std::make_unique<TZanScript>(name, scriptSource_.get(), this,
                                               scriptObjects_.back().get(), config);

    TZanScriptServices services;
    services.Input = &input_;
    services.ReadLog = &readLog_;
    services.FileLog = &fileLog_;
    platform::FileSystem& files = *env_.Platform.files;
    // The save folder is made on first need. If it is neither present nor creatable, the
    // message-table error is shown and false is returned. The lambda holds a reference to the
    // platform's file system.
    services.EnsureSaveFolder = [this, &files] {
        if (files.IsFolder("SaveData") || files.MakeFolders("SaveData")) return true;
        env_.Dialogs.ShowDialog1("", Message("SaveDirectoryERROR"), Message("OK"));
        return false;
    };
    services.Files = &files;
    // The path log is made once. Its trace hook is installed only when the log is enabled, so
    // otherwise scripts get no PathTrace.
    if (!pathLog_) pathLog_ = std::make_unique<TPathLog>(files, TPathLog::Requested());
    if (pathLog_->Enabled()) services.PathTrace = [this](std::string_view line) { pathLog_->Write(line); };
    services.ShowMessage = [this](std::string_view key) {
        env_.Dialogs.ShowDialog1("", Message(key), Message("OK"));
    };
    // A headless run without --local-time dates its saves by its own clock
    // from a fixed evening, so that it repeats exactly (slot texts print the
    // date); --local-time sets the date everywhere.
    services.Now = [this] {
        // The clock value is divided by 86400000 and added to the fixed evening; 5400000 (90
        // minutes) adds 0.0625.
        if (env_.Platform.headless && !parts_.LocalTimeStart)
            return SaveDateFromCivil(kHeadlessSaveEvening) + env_.Platform.clock->Now() / 86400000.0;
        const platform::LocalDateTime t = LocalNow();
        return SaveDateFromCivil({t.year, t.month, t.day, t.hour, t.minute, t.second, t.millisecond});
    };
    services.NativeFileExists = [&files](std::string_view file) {
        return files.Exists(file) && !files.IsFolder(file);
    };
    services.Sound = sound_.get();
    services.Backlog = backlog_.get();
    services.TextDialog = [this](TTextInputSettings& settings) {
        // Without a modal host the dialog is not opened and the result is false.
        return env_.Platform.modal && TZanTextDialog(settings).Execute(*env_.Platform.modal);
    };
    // The game thread's scene skip defers the sound.
    if (!parent) services.DeferredSoundFlag = &env_.Settings.DeferredSoundFlag;
    // The raw pointer is taken before the unique_ptr is returned. A reset clears drawing state
    // only when this interpreter is the one held in gameScript_.
    services.OnReset = [this, raw = script.get()] {
        if (raw == gameScript_.get()) ResetDrawingState();
    };
    // If Initialize fails, the script and its services are destroyed and null is returned. Its
    // object manager stays in scriptObjects_.
    if (!script->Initialize(partner, std::move(services))) return nullptr;
    return script;
}

// What the scene elements of both interpreters load through: the game data
// and the shared image and motion-data caches.
TImageLibContext TZanSystem::SceneContext()
{
    if (!imageCache_) {
        // A negative CacheSize becomes 0 before the unsigned conversion, which would otherwise
        // turn it into a huge budget.
        const int budget = std::max(env_.Settings.User.CacheSize, 0);
        imageCache_ = std::make_unique<TARGB8888Manager>(static_cast<uint64_t>(budget));
    }
    // Both caches are made on the first call and reused by every later context, so both
    // interpreters load into the same image and motion-data caches.
    if (!motionData_) motionData_ = std::make_unique<TMotionDataManager>();
    TImageLibContext images;
    images.data = env_.Data;
    images.images = imageCache_.get();
    images.animation.images = imageCache_.get();
    images.animation.motionData = motionData_.get();
    const TObjectEnvironment defaults;
    // Without the real sound service, the channel counts fall back to TObjectEnvironment's
    // defaults.
    images.streamChannels = realSound_ ? realSound_->Streams().SlotCount() : defaults.streamChannels;
    images.effectChannels = realSound_ ? realSound_->Effects().SlotCount() : defaults.effectChannels;
    images.animation.messageAlpha = env_.Settings.User.MessageAlpha;
    if (animationSound_) images.animation.sound = animationSound_.get();
    // The position is read at call time; with no sound service at that moment it is 0.
    images.streamPosition = [this](int channel) -> int64_t {
        return realSound_ ? realSound_->Streams().GetPlayPosition(channel) : 0;
    };
    return images;
}

// One object manager per interpreter. With "\srct" on, the system thread
// sends its commands to its partner's (the game thread's) objects.
std::unique_ptr<TScriptObjects> TZanSystem::MakeObjectManager(const TImageLibContext& images)
{
    TObjectEnvironment objects;
    objects.screenWidth = env_.Settings.Game.ScreenWidth;
    objects.screenHeight = env_.Settings.Game.ScreenHeight;
    objects.images = images;
    objects.sound = realSound_;
    objects.loadTimeDrop = env_.Settings.Game.OldLoadTimeInvalidity;
    objects.mouseButtons = [this] {
        // Only input key 1 is reported, as TImageLib::MouseButtonBit; every other state gives 0.
        return input_.KeyDown(1) ? uint32_t{TImageLib::MouseButtonBit} : 0u;
    };
    objects.message.fonts = fonts_.get();
    objects.message.backlog = backlog_.get();
    objects.message.sound = sound_.get();
    // As a callback, the message objects see the player's current speed and wait times each time
    // they ask, not the values at creation.
    objects.messageSettings = [this] {
        const TUserSettings& user = env_.Settings.User;
        return TMessageSettings{user.MessageSpeed, user.AutoPlayWaitTime, user.AutoPlayClickTime};
    };
    objects.textLog = parts_.TextLog;
    if (!windowTitle_) windowTitle_ = std::make_unique<TEngineWindowTitle>(env_.Settings, *env_.Platform.window);
    objects.system = windowTitle_.get();
    // The window title and utility host are made once and shared by every object manager. The
    // utility host's clock is LocalNow.
    if (!utility_)
        utility_ = std::make_unique<TEngineUtilityHost>(env_.Platform, parts_.Parameters,
                                                        [this] { return LocalNow(); });
    objects.utility = utility_.get();
    objects.characterVoiceVolume = [this](std::string_view character) {
        return CharacterVoiceVolume(env_.Settings, character);
    };
    return std::make_unique<TZanObjectManager>(std::move(objects));
}

// The engine side of the game thread's reset: its screen shows no
// transition.
void TZanSystem::ResetDrawingState()
{
    // Nothing happens when there is no game script or it is not a TZanScript.
    if (auto* game = dynamic_cast<TZanScript*>(gameScript_.get())) game->Screen().ResetScreen();
}

} // namespace tsukimi

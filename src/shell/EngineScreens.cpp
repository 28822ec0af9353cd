// The engine's built-in screens over the game thread: the backlog and the
// save and load screens; the menu comes from the game's own labels.
#include "shell/ZanSystem.h"

#include "data/TextReplace.h"
#include "graphics/FontTable.h"
#include "scene/ZanLogData.h"
#include "screens/ZanFileselect.h"
#include "screens/ZanLog.h"
#include "script/ZanScript.h"
#include "script/ZanSystemKey.h"
#include "shell/CharacterVoices.h"
#include "shell/MessageTable.h"
#include "shell/SystemData.h"
#include "shell/SystemDialogs.h"
#include "sound/Sound.h"

namespace tsukimi {

std::unique_ptr<TSystemScreen> TZanSystem::MakeScreen(TEngineMode which)
{
    if (!env_.Data) return nullptr;
    if (which == TEngineMode::SaveScreen || which == TEngineMode::LoadScreen)
        return MakeFileselect();
    if (which != TEngineMode::Backlog) return nullptr;
    TLogScreenServices services;
    services.game = gameScript_.get();
    services.data = backlog_.get();
    services.images = SceneContext();
    services.message.fonts = fonts_.get();
    services.sound = sound_.get();
    services.input = &input_;
    services.replayChannel =
        realSound_ ? realSound_->Streams().SlotCount() - 1 : TSSound::Slots - 1;
    services.characterVoiceVolume = [this](std::string_view character) {
        return CharacterVoiceVolume(env_.Settings, character);
    };
    services.textLog = parts_.TextLog;
    return std::make_unique<TZanLog>(std::move(services));
}

// The action the game thread's key map makes of this frame's input, not
// acted on (0: none, or a stand-in game thread without a key map).
int TZanSystem::KeyMapAction()
{
    const auto* game = dynamic_cast<const TZanScript*>(gameScript_.get());
    const TSystemKeyData* entry = game ? game->KeyMap().PollAction(input_) : nullptr;
    return entry ? InputActionNumber(entry->Action) : 0;
}

// The messages go through the engine's dialogs (so scripted answers reach
// them), "%%%app" in a text being the title.
std::unique_ptr<TSystemScreen> TZanSystem::MakeFileselect()
{
    TFileselectServices services;
    services.game = gameScript_.get();
    services.images = SceneContext();
    services.message.fonts = fonts_.get();
    services.input = &input_;
    services.files = env_.Platform.files.get();
    services.codeKey = static_cast<uint32_t>(env_.Settings.Game.CodeKey);
    services.showMessage = [this](std::string_view key) {
        env_.Dialogs.ShowDialog1("", ReplaceAllIgnoreCase(Message(key), "%%%app", env_.AppTitle),
                                 Message("OK"));
    };
    services.ask = [this](std::string_view text, std::string_view yes, std::string_view no) {
        return env_.Dialogs.ShowDialog2("", Message(text), Message(yes), Message(no));
    };
    services.nextQuickSave = [this] { return NextQuickSaveName(); };
    services.quickLoad = [this] { return ChooseQuickLoad(); };
    services.keyAction = [this] { return KeyMapAction(); };
    services.textLog = parts_.TextLog;
    return std::make_unique<TZanFileselect>(std::move(services));
}

} // namespace tsukimi

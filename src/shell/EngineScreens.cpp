// The engine's built-in screens over the game thread: the backlog now; the
// menu and the save and load screens come from the game's own labels.
#include "shell/ZanSystem.h"

#include "graphics/FontTable.h"
#include "scene/ZanLogData.h"
#include "screens/ZanLog.h"
#include "shell/CharacterVoices.h"
#include "sound/Sound.h"

namespace tsukimi {

std::unique_ptr<TSystemScreen> TZanSystem::MakeScreen(TEngineMode which)
{
    if (which != TEngineMode::Backlog || !env_.Data) return nullptr;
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

} // namespace tsukimi

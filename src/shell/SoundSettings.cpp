/*
 * Turns the player's volume and mute settings into the sound service's 16 category volumes and
 * applies them to a TSound.
 */
#include "shell/SoundSettings.h"

#include "shell/SystemData.h"
#include "sound/Sound.h"

namespace tsukimi {

std::array<int, 16> CategoryVolumes(const TSystemData& settings)
{
    const TUserSettings& user = settings.User;
    const TGameDefinition& game = settings.Game;
    std::array<int, 16> out{};
    // Volume 255 with multiplier 128 gives 255*128/256 = 127 by integer division. Only a mute of
    // exactly 1 silences a channel.
    out[0] = user.BGMMute == 1 ? 0 : user.BGMVolume * game.MulBGMVolume / 256;
    out[1] = user.VOICEMute == 1 ? 0 : user.VOICEVolume * game.MulVOICEVolume / 256;
    out[2] = user.SEMute == 1 ? 0 : user.SEVolume * game.MulSEVolume / 256;
    // Extra channels go unscaled into entries 3 onward.
    for (size_t i = 0; i < user.ExVolume.size(); ++i) out[3 + i] = user.ExMute[i] == 1 ? 0 : user.ExVolume[i];
    return out;
}

void ApplyCategoryVolumes(TSound& sound, const TSystemData& settings)
{
    const auto volumes = CategoryVolumes(settings);
    // All 16 are set first, then applied once.
    for (size_t i = 0; i < volumes.size(); ++i) sound.SetCategoryVolume(static_cast<int>(i), volumes[i]);
    sound.ApplyCategoryVolumes();
}

} // namespace tsukimi

/*
 * Maps a speaking character to a voice list and turns that list's user settings into a volume. The
 * first list holding "*" or a name that SameTextLower matches wins. An empty name or no match
 * falls to the last list. A global or per-list mute gives -1.
 */
#include "shell/CharacterVoices.h"

#include "data/TextHelpers.h"
#include "shell/SystemData.h"

#include <algorithm>

namespace tsukimi {

int CharacterVoiceVolume(const TSystemData& settings, std::string_view character)
{
    size_t actor = settings.ActorLists.size() - 1;
    if (!character.empty()) {
        for (size_t i = 0; i < settings.ActorLists.size(); ++i) {
            const auto& names = settings.ActorLists[i];
            const auto named = [&](const std::string& name) {
                return name == "*" || SameTextLower(name, character) == 0;
            };
            if (std::any_of(names.begin(), names.end(), named)) {
                actor = i;
                break;
            }
        }
    }
    const TUserSettings& user = settings.User;
    if (user.VOICEMute != 0 || user.ActorMute[actor] != 0) return -1;
    // Stored volumes outside 0..256 are clamped, so 300 plays as 256.
    return std::clamp(user.ActorVolume[actor], 0, 256);
}

} // namespace tsukimi

#pragma once
// The voice rules of the speaking characters: each belongs to the first
// voice list that names it (or holds "*"), the last one when none does, and
// plays at that list's volume unless it or all voices are muted.
#include <string_view>

namespace tsukimi {

struct TSystemData;

// 0..256; -1 when the character's voice is switched off.
int CharacterVoiceVolume(const TSystemData& settings, std::string_view character);

} // namespace tsukimi

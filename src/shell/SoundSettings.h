#pragma once
// The player's volume settings as the sound service's categories: 0 music,
// 1 voices, 2 effects (each its volume times the game's multiplier / 256),
// 3..15 the extra channels; a muted one is 0.
#include <array>

namespace tsukimi {

class TSound;
struct TSystemData;

std::array<int, 16> CategoryVolumes(const TSystemData& settings);
// Writes the 16 entries and applies them to every slot.
void ApplyCategoryVolumes(TSound& sound, const TSystemData& settings);

} // namespace tsukimi

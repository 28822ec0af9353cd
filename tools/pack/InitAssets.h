#pragma once
// The pictures and the sound `tsukimi-pack init` gives a new game, all drawn
// and synthesised here: a moonlit background, a character to place in front
// of it and a short chime.
#include "../common/Canvas.h"

#include <cstdint>
#include <vector>

namespace tsukimi::tools {

inline constexpr int InitScreenWidth = 1280;
inline constexpr int InitScreenHeight = 720;

// Screen-sized: a night sky with the full moon, stars and a grassy hill.
TCanvas InitBackground();
// A moon rabbit holding a skewer of dango on a transparent ground, 300 x 380
// (about half as high as the screen).
TCanvas InitCharacter();
// A two-note chime, 44100 Hz stereo, under a second: an Ogg Vorbis file.
// Empty when the encoder refuses.
std::vector<uint8_t> InitChime();

} // namespace tsukimi::tools

#pragma once
// The demo game's sounds, synthesised from sine partials, envelopes and a
// fixed noise sequence (all our own): samples as interleaved 16-bit values.
#include <cstdint>
#include <vector>

namespace demosound {

struct TSound
{
    int rate = 44100;
    int channels = 2;
    std::vector<int16_t> samples;
};

// Music: a 4-second intro, then an 8-second phrase that loops (its loop
// point is the file's comment, added by the caller).
TSound Music();
inline constexpr double MusicLoopStart = 4.0;
inline constexpr double MusicLoopEnd = 12.0;
// A voice-like phrase: a buzz through vowel-like resonances, 22050 Hz mono.
TSound Voice();
// A short click, 22050 Hz mono.
TSound Click();
// A bell-like chime, 44100 Hz stereo.
TSound Chime();
// A gust of wind: softened noise that swells and dies away over three
// seconds, 44100 Hz mono (a longer effect, streamed).
TSound Wind();

} // namespace demosound

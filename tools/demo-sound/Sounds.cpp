/*
 * Synthesises each demo sound into a TSound by computing every frame straight from its time t = i
 * / rate: sine partials shaped by attack and decay envelopes are summed, then scaled to 16 bits by
 * Sample. Stereo sounds store left at i*2 and right at i*2+1; mono sounds store one value per
 * frame. Music takes its loop region from MusicLoopStart and MusicLoopEnd and wraps time into it
 * with fmod. Click and Wind each build a fresh TNoise from the same seed, so every run gives the
 * same samples.
 */
#include "Sounds.h"

#include <algorithm>
#include <cmath>

namespace demosound {
namespace {

int16_t Sample(double value)
{
    // Clamping first keeps loud sums in range, and the 32000 scale leaves headroom under 32767;
    // for example 1.4 becomes 32000 and -0.5 becomes -16000.
    return static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32000.0));
}

// A fixed pseudo-random sequence in -1 .. 1.
class TNoise
{
public:
    double Next()
    {
        // Unsigned 32-bit arithmetic wraps modulo 2^32, so the step never overflows.
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits (0..16777215) divided by 2^23 give 0 to just under 2, which shifts to -1
        // to just under 1.
        return static_cast<double>(state_ >> 8) / 8388608.0 - 1.0;
    }

private:
    // Each new TNoise starts from this seed and repeats the same sequence.
    uint32_t state_ = 12345u;
};

// Equal temperament: 0 gives 440 Hz, 12 gives 880, and -9 gives about 261.6.
double Note(int semitonesFromA4)
{
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// A plucked tone: a few harmonics under an exponential decay.
double Pluck(double frequency, double t)
{
    // A note that has not started yet adds nothing, so callers can sum every note of a figure at
    // every frame.
    if (t < 0) return 0;
    // A 10 ms linear ramp keeps the onset from clicking.
    const double attack = std::min(t / 0.01, 1.0);
    double v = 0;
    // Harmonic h has amplitude 1/h^2: 1, 0.25, 0.11 and 0.0625.
    for (int h = 1; h <= 4; ++h) v += std::sin(2 * M_PI * frequency * h * t) / (h * h);
    // e^-3t leaves about 5% of the level after one second.
    return v * attack * std::exp(-t * 3.0);
}

} // namespace

TSound Music()
{
    TSound out;
    const double length = MusicLoopEnd + 0.5;
    // 12.5 s at 44100 Hz gives 551250 frames, stored as twice that many interleaved samples.
    const size_t frames = static_cast<size_t>(length * out.rate);
    out.samples.resize(frames * 2);
    // Intro: a rising arpeggio; loop: a four-chord figure of eighth notes.
    const int intro[] = {-9, -5, -2, 3, 7, 10, 15, 19};
    const int chords[4][3] = {{-9, -5, -2}, {-7, -3, 0}, {-12, -8, -5}, {-10, -7, -3}};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        double left = 0, right = 0;
        // Intro notes start every 0.5 s, so the eight notes fill the 4 s intro; notes still
        // ringing stop being summed once t reaches MusicLoopStart.
        if (t < MusicLoopStart) {
            for (int n = 0; n < 8; ++n) {
                const double start = n * 0.5;
                const double v = Pluck(Note(intro[n]), t - start) * 0.3;
                left += v * (n % 2 == 0 ? 1.0 : 0.6);
                right += v * (n % 2 == 0 ? 0.6 : 1.0);
            }
        } else {
            // The figure repeats every 8 seconds from the loop start.
            const double u = std::fmod(t - MusicLoopStart, MusicLoopEnd - MusicLoopStart);
            // The 8 s phrase is four 2 s bars, so bar is 0..3; frames past MusicLoopEnd wrap to
            // the start of the phrase.
            const int bar = static_cast<int>(u / 2.0);
            for (int beat = 0; beat < 8; ++beat) {
                const double start = bar * 2.0 + beat * 0.25;
                // Beats cycle through the chord's notes 0,1,2,0,...; beats 4..7 are raised an
                // octave, so beat 5 plays note 2 plus 12.
                const int note = chords[bar][beat % 3] + (beat >= 4 ? 12 : 0);
                const double v = Pluck(Note(note), u - start) * 0.25;
                left += v * (beat % 2 == 0 ? 1.0 : 0.7);
                right += v * (beat % 2 == 0 ? 0.7 : 1.0);
            }
            // The bass plays the chord's first note two octaves down, struck once at the bar
            // start. Only the current bar's notes are summed.
            const double bass = Pluck(Note(chords[bar][0] - 24), u - bar * 2.0) * 0.5;
            left += bass;
            right += bass;
        }
        out.samples[i * 2] = Sample(left);
        out.samples[i * 2 + 1] = Sample(right);
    }
    return out;
}

TSound Voice()
{
    TSound out;
    out.rate = 22050;
    out.channels = 1;
    const double length = 1.6;
    const size_t frames = static_cast<size_t>(length * out.rate);
    out.samples.resize(frames);
    // Three "syllables", each a gliding buzz through two resonances.
    const double formants[3][2] = {{700, 1200}, {300, 2300}, {500, 900}};
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        // Each syllable lasts 0.5 s; min holds t from 1.0 to 1.6 in the third syllable.
        const int syllable = std::min(static_cast<int>(t / 0.5), 2);
        const double local = t - syllable * 0.5;
        // The pitch swells by up to 40 Hz over the phrase and sinks 20 Hz per second within a
        // syllable; at t = 0.8 it is 220 - 6 = 214 Hz.
        const double pitch = 180.0 + 40.0 * std::sin(M_PI * t / length) - 20.0 * local;
        // The phase is accumulated rather than computed from t, so the waveform stays continuous
        // while the pitch changes.
        phase += 2 * M_PI * pitch / out.rate;
        double v = 0;
        for (int h = 1; h <= 20; ++h) {
            const double f = pitch * h;
            double gain = 0;
            for (const double formant : formants[syllable]) {
                const double d = (f - formant) / 150.0;
                // Each harmonic is weighted by Gaussian bumps 150 Hz wide around the resonances: a
                // harmonic at the resonance gets 1, and one 150 Hz away gets about 0.37.
                gain += std::exp(-d * d);
            }
            v += gain * std::sin(phase * h) / h;
        }
        // A half-sine over the first 0.45 s of each syllable, then silence; the last syllable runs
        // to 0.6 s, so it ends with 0.15 s of silence.
        const double envelope = std::sin(M_PI * std::min(local / 0.45, 1.0)) * (local < 0.45 ? 1.0 : 0.0);
        out.samples[i] = Sample(v * envelope * 0.35);
    }
    return out;
}

TSound Click()
{
    TSound out;
    out.rate = 22050;
    out.channels = 1;
    // 0.04 s at 22050 Hz gives 882 frames.
    const size_t frames = static_cast<size_t>(0.04 * out.rate);
    out.samples.resize(frames);
    TNoise noise;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        // e^-120t has fallen to about 0.008 by the end of the 40 ms.
        const double v = (0.6 * std::sin(2 * M_PI * 2200 * t) + 0.4 * noise.Next()) * std::exp(-t * 120.0);
        out.samples[i] = Sample(v * 0.8);
    }
    return out;
}

TSound Chime()
{
    TSound out;
    const double length = 1.2;
    const size_t frames = static_cast<size_t>(length * out.rate);
    out.samples.resize(frames * 2);
    // Inharmonic partials of a small bell.
    const double partials[][2] = {{1.0, 1.0}, {2.76, 0.5}, {5.40, 0.25}, {8.93, 0.12}};
    const double base = 880.0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        double left = 0, right = 0;
        for (const auto& [ratio, gain] : partials) {
            // Higher partials die faster: the base partial decays at 3 per second and the 8.93
            // partial at 10.93.
            const double decay = std::exp(-t * (2.0 + ratio));
            left += gain * decay * std::sin(2 * M_PI * base * ratio * t);
            // The right channel is 0.3% sharper, so the two channels beat slowly against each
            // other.
            right += gain * decay * std::sin(2 * M_PI * base * ratio * 1.003 * t);
        }
        const double attack = std::min(t / 0.003, 1.0);
        out.samples[i * 2] = Sample(left * attack * 0.4);
        out.samples[i * 2 + 1] = Sample(right * attack * 0.4);
    }
    return out;
}

TSound Wind()
{
    TSound out;
    out.channels = 1;
    const double length = 3.0;
    const size_t frames = static_cast<size_t>(length * out.rate);
    out.samples.resize(frames);
    TNoise noise;
    double low = 0, lower = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / out.rate;
        // Two one-pole low passes whose corner moves with the gust.
        const double k = 0.02 + 0.03 * std::sin(M_PI * t / length);
        // Two cascaded one-pole low passes; k runs from 0.02 at the ends to 0.05 at the middle, so
        // the noise is brightest at the peak of the gust.
        low += k * (noise.Next() - low);
        lower += k * (low - lower);
        // The factor 6 makes up for the level lost in filtering; the same half-sine shapes the
        // swell.
        out.samples[i] = Sample(lower * std::sin(M_PI * t / length) * 6.0);
    }
    return out;
}

} // namespace demosound

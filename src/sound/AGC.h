#pragma once
// Automatic gain control of a decoder's 16-bit samples: raises quiet passages
// towards a target level and pulls loud ones back, sample value by sample
// value (channels interleaved).
#include <cstddef>
#include <cstdint>

namespace tsukimi {

class TAGC
{
public:
    static constexpr int HoldLength = 0x3000;

    TAGC() { Set(30000, 800, 0.05f, 1.0f); }
    // Stores the values and restarts the gain and the hold.
    void Set(int target, int threshold, float step, float initialGain);
    // Off (target 0).
    void Disable() { Set(0, 800, 0.05f, 1.0f); }
    void Reset() { Set(target_, threshold_, step_, initialGain_); }
    bool Active() const { return threshold_ < target_; }
    void Process(int16_t* samples, size_t count);

    float Gain() const { return gain_; }
    int Target() const { return target_; }
    int Threshold() const { return threshold_; }
    float Step() const { return step_; }
    float InitialGain() const { return initialGain_; }

private:
    float gain_ = 1.0f;
    int counter_ = 0;
    int peak_ = 0;
    int quiet_ = 0;
    float initialGain_ = 1.0f;
    int target_ = 30000;
    int threshold_ = 800;
    float step_ = 0.05f;
};

} // namespace tsukimi

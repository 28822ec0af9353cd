#pragma once
// The software mixer behind every sound device: secondary buffers are byte
// rings (static, or streaming and refilled by their owner) that play once or
// looping from a position, each with a volume and a pan in hundredths of a
// decibel and a sample rate (44100 plays 1:1). Every playing buffer is summed
// in 32 bits and clamped to 16-bit stereo at 44100 Hz.
//
// Buffers and the mixer may be used from several threads: the device's
// thread mixes while the engine writes and plays. One lock covers them all.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace tsukimi::platform {

inline constexpr int AudioRate = 44100;
// Frames the device takes at a time; the write cursor runs this far ahead.
inline constexpr uint32_t AudioPeriodFrames = 512;

struct AudioFormat
{
    int channels = 2; // 1 or 2
    int bits = 16;    // 16 only
    int rate = AudioRate;
    uint32_t BlockAlign() const { return static_cast<uint32_t>(channels * bits / 8); }
};

// Status bits of a buffer.
inline constexpr uint32_t AudioStatusPlaying = 1;
inline constexpr uint32_t AudioStatusLooping = 4;

// The Q16 gain of a level in hundredths of a decibel: 10^(v / 2000) with
// 0 (or more) exactly 65536 and -10000 (or less) exactly 0.
int32_t AudioGainQ16(int32_t hundredths);

struct AudioMixerCore;

class AudioBuffer
{
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    uint32_t Size() const { return size_; }
    const AudioFormat& Format() const { return format_; }

    // Copies `length` bytes to the ring from `offset`, wrapping at the end
    // (the two parts of a lock). False when offset or length exceed the size.
    bool Write(uint32_t offset, const void* data, uint32_t length);
    // Where the next play starts (rounded down to a whole frame).
    void SetPosition(uint32_t offset);
    void Play(bool looping);
    void Stop();
    uint32_t Status() const;
    // Play cursor: the byte the device takes next. Write cursor: one device
    // period ahead of it, modulo the size.
    void Cursors(uint32_t& play, uint32_t& write) const;
    void SetVolume(int32_t hundredths);
    int32_t Volume() const;
    void SetPan(int32_t hundredths);
    int32_t Pan() const;
    void SetFrequency(uint32_t rate);
    uint32_t Frequency() const;

private:
    friend class AudioMixer;
    friend struct AudioMixerCore;
    AudioBuffer(std::shared_ptr<AudioMixerCore> core, uint32_t size, const AudioFormat& format);
    void MixInto(int32_t* acc, size_t frames);

    std::shared_ptr<AudioMixerCore> core_;
    const uint32_t size_;
    const AudioFormat format_;
    const uint32_t frameCount_;
    std::vector<uint8_t> data_;
    uint32_t position_ = 0; // frames
    uint32_t fraction_ = 0; // 1/65536 frame
    bool playing_ = false;
    bool looping_ = false;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
    uint32_t frequency_;
    int32_t gainLeft_ = 65536, gainRight_ = 65536;
};

class AudioMixer
{
public:
    AudioMixer();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A silent buffer of `size` bytes (at least one frame); null for a format
    // other than 16-bit mono or stereo at 100..200000 Hz, or a size over 1 GiB.
    std::shared_ptr<AudioBuffer> CreateBuffer(uint32_t size, const AudioFormat& format);

    // Mixes `frames` stereo frames into `out` and moves every playing buffer
    // on by that much; then hands the block to the sink.
    void Mix(int16_t* out, size_t frames);
    uint64_t FramesMixed() const;

    // Without sticky focus the output is silent while the window is inactive
    // (buffers still play on).
    void SetStickyFocus(bool sticky);
    void SetWindowActive(bool active);
    bool Muted() const;

    // Sees every mixed block (after the mute), on the thread that mixes.
    void SetSink(std::function<void(const int16_t* frames, size_t count)> sink);

private:
    std::shared_ptr<AudioMixerCore> core_;
    std::vector<int32_t> acc_;
};

} // namespace tsukimi::platform

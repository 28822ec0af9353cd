#pragma once
// The sound layer over the platform's audio device: one TDDSD7 owns the
// playback channels; sounds are TDDSDWaveData buffers, static or streaming
// (a streaming buffer is refilled half by half from a refill ticker that
// checks its cursors every 3 ms); a channel plays one buffer at a time with
// its own volume and pan. Failed calls are reported through a debug
// facility that can log ("ddsd.debug"), raise or halt.
#include "platform/audio/Audio.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TDDSD7;
class TDDSDChannel;
class TDDSDWaveData;

// Debug option bits.
inline constexpr uint8_t dsoHaltOnError = 1;
inline constexpr uint8_t dsoLog = 2;
inline constexpr uint8_t dsoRaise = 4;

class TDDSDError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Refill request of a streaming buffer: fill `count` bytes from `offset`.
using TDDSDRefill =
    std::function<void(TDDSDWaveData& wave, TDDSDChannel* channel, uint32_t count, uint32_t offset)>;

// The refill loop of one streaming buffer. Starts paused; while resumed it
// checks the cursors at every tick and asks for the half the play cursor has
// left. Pause and resume wait for a check in progress.
class TDDSDNotifyThread
{
public:
    static constexpr uint32_t PeriodMs = 3;

    explicit TDDSDNotifyThread(TDDSDWaveData& wave);
    ~TDDSDNotifyThread();
    void Pause();
    void Resume();
    bool Paused() const;
    int CurrentHalf() const { return half_; }
    // One tick (the ticker calls it).
    void Tick();

private:
    void Check();

    TDDSDWaveData& wave_;
    mutable std::mutex semaphore_;
    bool paused_ = true;
    int half_ = 0;
    std::unique_ptr<platform::AudioTicker> ticker_; // last: stops first
};

class TDDSDWaveData
{
public:
    // Null (reported "サウンドバッファの作成に失敗しました") when the buffer
    // cannot be made.
    static std::shared_ptr<TDDSDWaveData> Create(TDDSD7& dsound, bool streaming, uint32_t size, bool stereo,
                                                 int bits, int rate);
    ~TDDSDWaveData();
    TDDSDWaveData(const TDDSDWaveData&) = delete;
    TDDSDWaveData& operator=(const TDDSDWaveData&) = delete;

    // Copies into the ring (both parts of the lock); false (reported) when
    // the range does not fit.
    bool Write(uint32_t offset, const void* data, uint32_t length);

    uint32_t Size() const { return size_; }
    uint32_t HalfSize() const { return halfSize_; }
    bool Streaming() const { return streaming_; }
    const platform::AudioFormat& Format() const { return buffer_->Format(); }
    platform::AudioBuffer& Buffer() { return *buffer_; }
    TDDSD7& Owner() { return owner_; }
    TDDSDNotifyThread* Notify() { return notify_.get(); }
    TDDSDChannel* Channel() const { return channel_.load(); }

    // Set by the owner of a streaming buffer; called from the refill ticker.
    TDDSDRefill OnRefill;

private:
    friend class TDDSDChannel;
    TDDSDWaveData(TDDSD7& owner, std::shared_ptr<platform::AudioBuffer> buffer, bool streaming);

    TDDSD7& owner_;
    std::shared_ptr<platform::AudioBuffer> buffer_;
    const uint32_t size_;
    const bool streaming_;
    const uint32_t halfSize_;
    std::atomic<TDDSDChannel*> channel_{nullptr};
    std::unique_ptr<TDDSDNotifyThread> notify_; // last: stops before the rest goes
};

class TDDSDChannel
{
public:
    explicit TDDSDChannel(TDDSD7& owner) : owner_(owner) {}
    ~TDDSDChannel();
    TDDSDChannel(const TDDSDChannel&) = delete;
    TDDSDChannel& operator=(const TDDSDChannel&) = delete;

    // Nothing when already set; stops what plays; null clears the channel.
    // The channel keeps the wave alive while it holds it.
    void SetWave(std::shared_ptr<TDDSDWaveData> wave);
    const std::shared_ptr<TDDSDWaveData>& Wave() const { return wave_; }
    void Play(uint32_t position = 0);
    void PlayLooping(uint32_t position = 0);
    void Stop();
    void SetVolume(int32_t hundredths);
    int32_t Volume() const { return volume_; }
    void SetPan(int32_t hundredths);
    int32_t Pan() const { return pan_; }
    void SetPanLocked(bool locked) { panLocked_ = locked; }
    uint32_t Status() const;
    uint32_t Position() const;
    bool Streaming() const { return streaming_; }
    int Rate() const { return rate_; }

private:
    void Start(uint32_t position, bool looping);

    TDDSD7& owner_;
    std::shared_ptr<TDDSDWaveData> wave_;
    bool panLocked_ = false;
    int32_t pan_ = 0;
    int rate_ = 0;
    double scale_ = 1.0;
    int32_t volume_ = 0;
    bool streaming_ = false;
};

class TDDSD7
{
public:
    // `audio` (null: no device, Initialize fails) must outlive this.
    explicit TDDSD7(platform::Audio* audio, int channelCount = 8);
    ~TDDSD7();
    TDDSD7(const TDDSD7&) = delete;
    TDDSD7& operator=(const TDDSD7&) = delete;

    // Makes the channels and sets the primary format; false without a device.
    bool Initialize();
    bool Ready() const { return ready_; }
    // Channel i for 0 <= i < ChannelCount(), else reported and null.
    TDDSDChannel* Channel(int index);
    int ChannelCount() const { return channelCount_; }
    void SetChannelCount(int count) { channelCount_ = count; }
    void SetPrimaryFormat(int rate, int bits, bool stereo);
    bool PrimaryPlaying() const { return primaryPlaying_; }
    void PlayPrimary() { primaryPlaying_ = true; }
    // Stops the primary output, frees the channels.
    void Shutdown();

    uint8_t DebugOption = dsoHaltOnError;
    bool StickyFocus = true;
    bool Use3D = false; // stored; never on here
    // The window's activity: without sticky focus the output is muted while
    // inactive.
    void SetWindowActive(bool active);

    // Writes one log line (UTF-8); set by the engine. Halt ends the process.
    std::function<void(std::string_view)> Log;
    std::function<void()> Halt;
    // Reports a failed call with result `code` (not 0): logs, raises or
    // halts as the options say (halting only while initialising). Returns
    // `code`.
    int Report(int code, std::string_view message);

    platform::Audio* Audio() const { return audio_; }

private:
    platform::Audio* audio_;
    int channelCount_;
    std::vector<std::unique_ptr<TDDSDChannel>> channels_;
    bool ready_ = false;
    bool initialising_ = false;
    bool primaryPlaying_ = false;
    std::mutex reportLock_;
};

} // namespace tsukimi

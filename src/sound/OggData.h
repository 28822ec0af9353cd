#pragma once
// TOggData: one Ogg Vorbis stream held in memory, decoded to 16-bit stereo at
// 44100 Hz with its loop points, a 256-band equaliser, automatic gain control
// and volume and pan ramps. The streaming player mixes its output half by
// half; the wave loader decodes whole files through it.
//
// Every public operation takes the decoder's lock except the state snapshot
// and the band read-outs; the internal steps they share never take it again.
#include "data/MemoryStream.h"
#include "sound/AGC.h"
#include "sound/FFT.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct OggVorbis_File;

namespace tsukimi {

class TResampler;

enum TPLAYSTATE : uint8_t { psNONE = 0, psSTOP = 1, psPLAY = 2, psLOOP = 3 };

// Undecodable data ("ファイルの読み込みに失敗"). `Detail`, when there is
// one, says what was refused (for the author, in English).
class TOggError : public std::runtime_error
{
public:
    explicit TOggError(const char* text, std::string detail = {})
        : std::runtime_error(text), detail_(std::move(detail))
    {}
    const std::string& Detail() const { return detail_; }

private:
    std::string detail_;
};

struct TOggLoopSlot
{
    float target = 0.0f;  // seconds
    float trigger = 0.0f; // seconds
    int32_t count = 0;    // -1 endless, 0 unused
};

class TOggData
{
public:
    static constexpr int LoopSlots = 16;
    static constexpr int Bands = 256;
    static constexpr uint32_t ChunkBytes = 4096;
    static constexpr int64_t RampOne = int64_t{1} << 40;

    // `mixBytes` is n: the mix buffer holds 2n bytes (two halves of n / 8
    // frames as 32-bit pairs). `now` is the millisecond timer (none: 0).
    explicit TOggData(uint32_t mixBytes, std::function<uint32_t()> now = {});
    ~TOggData();
    TOggData(const TOggData&) = delete;
    TOggData& operator=(const TOggData&) = delete;

    // False for no stream; throws TOggError when it does not open as Ogg
    // Vorbis or its rate is outside 8000 to 192000 Hz (the stream is freed
    // then). Other rates than 44100 and 22050 Hz are converted; more than
    // two channels are mixed down to stereo (`Adaptation` says so).
    bool Open(std::unique_ptr<TMemoryStream> stream);
    void Close();
    void Play(bool loop);
    void Pause();
    void Stop();
    void Seek(double seconds);
    void SetVolume(double seconds, double volume);
    void SetPan(double seconds, double pan);
    void SetPlayerVolume(double volume);
    void SetCategoryVolume(double volume);
    float GetVolume() const;
    float GetTargetVolume() const;
    float GetPan() const;
    TPLAYSTATE GetState() const;
    TPLAYSTATE GetReportedState() const;
    double GetDecodePosition();
    double GetPlayPosition();
    double GetLevel(int kind);
    void SkipSilence(int threshold);
    void SetBand(int index, double seconds, float gain);
    void SetBandCurve4(double seconds, const std::array<float, 4>& points);
    void SetBandCurve8(double seconds, const std::array<float, 8>& points);
    float BandGain(int index) const;
    float BandTarget(int index) const;
    void SetAGC(int target, int threshold, float step, float initialGain);
    void DisableAGC();
    // Renders n bytes: 16-bit stereo (plain) or 32-bit pairs (accumulate).
    // Returns the bytes produced; the rest of the n bytes is zeroed.
    uint32_t Render(void* buffer, uint32_t n, bool accumulate, int64_t offsetMs);
    // Renders the next half of the mix buffer (accumulate form).
    uint32_t RenderHalf(int64_t offsetMs);
    const int32_t* MixBufferHalf() const;
    // RenderHalf, then adds the half to `accumulator` (n / 8 pairs) under the
    // same lock; false when nothing was produced.
    bool MixHalfInto(int64_t offsetMs, int32_t* accumulator);
    uint32_t MixBytes() const { return mixBytes_; }

    // A whole file decoded to 16-bit stereo at 44100 Hz (none without data;
    // throws TOggError when it is not Ogg Vorbis). `adaptation` receives the
    // decoder's Adaptation.
    static std::optional<TMemoryStream> DecodeWhole(TMemoryStream& stream,
                                                    std::string* adaptation = nullptr);

    // Read-outs of the open stream.
    bool IsOpen() const { return open_; }
    float Length() const { return length_; }
    int Channels() const { return channels_; }
    int Rate() const { return rate_; }
    uint64_t SizeBytes() const { return sizeBytes_; }
    int64_t TotalFrames() const { return totalFrames_; }
    const std::string& Vendor() const { return vendor_; }
    const std::vector<std::string>& Comments() const { return comments_; }
    // What was done to play the open stream that its author may not expect
    // ("6 channels mixed down to stereo"); empty when nothing was.
    const std::string& Adaptation() const { return adaptation_; }
    TOggLoopSlot Loop(int slot) const;
    const TAGC& AGC() const { return agc_; }

private:
    struct Ramp
    {
        int64_t current = 0, target = 0, step = 0;
        void Set(double value, double seconds);
        void Advance();
    };
    struct Band
    {
        float current = 1.0f, target = 1.0f, step = 0.0f;
    };

    void CloseLocked();
    void PauseLocked();
    void StopLocked();
    void SeekLocked(double seconds);
    void SeekDecoder(double seconds);
    double TellLocked() const;
    void ParseLoopPoints();
    void SetBandLocked(int index, double seconds, float gain);
    void SetCurveLocked(double seconds, const float* points, int count);
    uint32_t RenderLocked(void* buffer, uint32_t n, bool accumulate, int64_t offsetMs);
    int64_t DecodeChunk(int16_t* out, uint32_t n, double start);
    int64_t DecodePlain(int16_t* out, uint32_t n);
    int64_t ReadFormat(int16_t* out, uint32_t n);
    int64_t ReadResampled(int16_t* out, uint32_t n);
    int64_t ReadMixedDown(int16_t* out, uint32_t n);
    long ReadFrames(size_t frames);
    void ToStereo(const int16_t* in, size_t frames, int16_t* out) const;
    uint32_t Granularity() const;
    bool EqualiserActive() const;
    void Equalise(int16_t* samples, size_t frames);
    void EqualiseBlock(const int16_t* samples, size_t fresh, int16_t* out, size_t written);
    void ApplyGains(const int16_t* in, size_t frames, void* out, bool accumulate);
    double SecondsSinceRender() const;
    uint32_t Now() const { return now_ ? now_() : 0u; }

    mutable std::mutex lock_;
    std::function<uint32_t()> now_;
    std::unique_ptr<OggVorbis_File> vf_;
    bool decoderOpen_ = false;
    uint64_t startPosition_ = 0;
    std::atomic<bool> open_{false};
    std::atomic<bool> playing_{false};
    std::atomic<bool> loop_{false};
    uint32_t mixBytes_;
    std::vector<int32_t> mix_; // 2 * mixBytes_ bytes
    uint32_t halfLast_ = 0, halfBefore_ = 0; // byte offsets
    int64_t renderBase_ = 0;
    float decodeStart_ = 0.0f;
    float lastReported_ = 0.0f;
    std::array<int32_t, LoopSlots> loopDone_{};
    std::array<int16_t, 2048> decodeBuffer_{};
    std::array<int16_t, 2048> chunkBuffer_{};
    std::atomic<uint8_t> snapshot_{psNONE};
    float length_ = 0.0f;
    uint64_t sizeBytes_ = 0;
    int channels_ = 0;
    int rate_ = 0;
    std::string vendor_;
    std::vector<std::string> comments_;
    int64_t totalFrames_ = 0;
    Ramp volume_, pan_;
    int32_t playerVolume_ = 256, categoryVolume_ = 256;
    std::array<Band, Bands> bands_{};
    std::array<TOggLoopSlot, LoopSlots> loops_{};
    std::array<float, 64> historyLeft_{}, historyRight_{};
    TFFT fft_{256};
    TFFT fft2_{256};
    TAGC agc_;
    std::unique_ptr<TResampler> resampler_;
    bool resamplerEnded_ = false;
    // Per channel of a stream of more than two: its left and right weights.
    std::vector<std::array<float, 2>> mixdown_;
    std::string adaptation_;
};

} // namespace tsukimi

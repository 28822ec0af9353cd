/*
 * Implements the software mixer. AudioMixer owns an AudioMixerCore and shares it with every buffer
 * it creates; the core holds the one mutex, the list of live buffers and the mix state.
 * CreateBuffer checks the format and registers the buffer in the core, and the buffer's destructor
 * removes it again. Because the core is shared, its lock stays valid for a buffer that outlives
 * the mixer. Each engine call on a buffer takes the core lock. Mix takes the lock once to run
 * every buffer's MixInto into a 32-bit accumulator, clamp the sum to 16 bits and advance the frame
 * count, then calls the sink outside the lock.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tsukimi::platform {

struct AudioMixerCore
{
    mutable std::mutex lock;
    // Raw pointers. CreateBuffer adds a buffer here and the buffer's own destructor erases it; the
    // core never owns them.
    std::vector<AudioBuffer*> buffers; // every live buffer
    // Kept between Mix calls, so blocks of the same size reuse its storage rather than allocating
    // each time.
    std::vector<int32_t> acc;
    uint64_t framesMixed = 0;
    // Sticky starts on, so output stays audible while the window is inactive until
    // SetStickyFocus(false) is called.
    bool sticky = true;
    bool active = true;
    std::function<void(const int16_t*, size_t)> sink;
};

namespace {

constexpr uint32_t kMaxBufferBytes = 1u << 30;

int32_t ClampLevel(int32_t hundredths)
{
    return std::clamp(hundredths, -10000, 0);
}

} // namespace

// Example: -600 gives 65536 * 10^(-0.3), about 32846, roughly half amplitude; -2000 gives 6554, a
// tenth.
int32_t AudioGainQ16(int32_t hundredths)
{
    if (hundredths >= 0) return 65536;
    if (hundredths <= -10000) return 0;
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredths / 2000.0)));
}

// frameCount_ rounds the byte size down to whole frames. A 10-byte stereo buffer holds 2 frames,
// and its last 2 bytes are never played. frequency_ starts at the format's rate.
AudioBuffer::AudioBuffer(std::shared_ptr<AudioMixerCore> core, uint32_t size, const AudioFormat& format)
    : core_(std::move(core)), size_(size), format_(format), frameCount_(size / format.BlockAlign()),
      data_(size, 0), frequency_(static_cast<uint32_t>(format.rate))
{
}

// The buffer locks through core_, which it co-owns, so it can unregister even after the mixer is
// gone. A Mix in progress holds the lock, so it never walks a freed buffer.
AudioBuffer::~AudioBuffer()
{
    std::lock_guard guard(core_->lock);
    std::erase(core_->buffers, this);
}

bool AudioBuffer::Write(uint32_t offset, const void* data, uint32_t length)
{
    // The offset must fall inside the ring, and the length may be at most the whole ring. Writing
    // 200 bytes from offset 1000 into a 1024-byte ring copies 24 bytes at the end and 176 at the
    // start.
    if (offset >= size_ || length > size_) return false;
    std::lock_guard guard(core_->lock);
    const uint32_t first = std::min(length, size_ - offset);
    std::memcpy(data_.data() + offset, data, first);
    if (first < length)
        std::memcpy(data_.data(), static_cast<const uint8_t*>(data) + first, length - first);
    return true;
}

void AudioBuffer::SetPosition(uint32_t offset)
{
    std::lock_guard guard(core_->lock);
    // The byte offset is rounded down to a frame, and an offset at or past the last whole frame
    // starts over at frame 0. Clearing the fraction makes the next frame play from its start.
    position_ = std::min(offset, size_) / format_.BlockAlign();
    if (position_ >= frameCount_) position_ = 0;
    fraction_ = 0;
}

void AudioBuffer::Play(bool looping)
{
    std::lock_guard guard(core_->lock);
    playing_ = true;
    looping_ = looping;
}

void AudioBuffer::Stop()
{
    std::lock_guard guard(core_->lock);
    playing_ = false;
    looping_ = false;
}

uint32_t AudioBuffer::Status() const
{
    std::lock_guard guard(core_->lock);
    // Looping is reported only while the buffer plays; a one-shot that ran out reports 0.
    return (playing_ ? AudioStatusPlaying : 0u) | (playing_ && looping_ ? AudioStatusLooping : 0u);
}

void AudioBuffer::Cursors(uint32_t& play, uint32_t& write) const
{
    std::lock_guard guard(core_->lock);
    const uint32_t align = format_.BlockAlign();
    play = position_ * align;
    // The sum is done in 64 bits so that play plus one period cannot overflow before the modulo.
    // With 4-byte frames, play at 4000 in a 4096-byte ring gives write (4000 + 2048) % 4096 =
    // 1952.
    const uint64_t ahead = uint64_t{play} + uint64_t{AudioPeriodFrames} * align;
    write = static_cast<uint32_t>(ahead % size_);
}

void AudioBuffer::SetVolume(int32_t hundredths)
{
    std::lock_guard guard(core_->lock);
    volume_ = ClampLevel(hundredths);
    // Pan only lowers the opposite side. A pan of +1000 keeps the right at the volume and lowers
    // the left by a further 10 dB; -1000 does the reverse.
    gainLeft_ = AudioGainQ16(volume_ - std::max(pan_, 0));
    gainRight_ = AudioGainQ16(volume_ + std::min(pan_, 0));
}

int32_t AudioBuffer::Volume() const
{
    std::lock_guard guard(core_->lock);
    return volume_;
}

void AudioBuffer::SetPan(int32_t hundredths)
{
    {
        std::lock_guard guard(core_->lock);
        pan_ = std::clamp(hundredths, -10000, 10000);
    }
    // SetVolume takes the lock itself, so it is called only after the scoped lock above has ended.
    SetVolume(Volume());
}

int32_t AudioBuffer::Pan() const
{
    std::lock_guard guard(core_->lock);
    return pan_;
}

void AudioBuffer::SetFrequency(uint32_t rate)
{
    std::lock_guard guard(core_->lock);
    frequency_ = std::clamp<uint32_t>(rate, 100, 200000);
}

uint32_t AudioBuffer::Frequency() const
{
    std::lock_guard guard(core_->lock);
    return frequency_;
}

// Called with the lock held.
void AudioBuffer::MixInto(int32_t* acc, size_t frames)
{
    // Each output frame takes the sample at position_ with no interpolation, and the position
    // steps by frequency_/44100 in 16.16 fixed point. At 22050 Hz the step is 32768, so every
    // source frame plays twice; at 88200 Hz it is 131072 and every other frame is skipped.
    if (!playing_ || frameCount_ == 0) return;
    const auto* samples = reinterpret_cast<const int16_t*>(data_.data());
    const bool stereo = format_.channels == 2;
    const int64_t gl = gainLeft_, gr = gainRight_;
    const uint32_t step = static_cast<uint32_t>((uint64_t{frequency_} << 16) / AudioRate);
    for (size_t i = 0; i < frames; ++i) {
        // The end check comes before the read because a step over 65536 can carry position_ more
        // than one frame past the end. A one-shot buffer stops and rewinds to 0 and leaves the
        // rest of acc untouched.
        if (position_ >= frameCount_) {
            if (!looping_) {
                playing_ = false;
                position_ = 0;
                fraction_ = 0;
                return;
            }
            position_ %= frameCount_;
        }
        int16_t left, right;
        if (stereo) {
            left = samples[2 * size_t{position_}];
            right = samples[2 * size_t{position_} + 1];
        } else {
            left = right = samples[position_];
        }
        // The gains are Q16, so the product shifted right by 16 scales the sample: 20000 at gain
        // 32846 adds 10023.
        acc[2 * i] += static_cast<int32_t>((left * gl) >> 16);
        acc[2 * i + 1] += static_cast<int32_t>((right * gr) >> 16);
        fraction_ += step;
        position_ += fraction_ >> 16;
        fraction_ &= 0xFFFFu;
    }
    // Repeating the check after the loop makes Status show a finished one-shot as stopped as soon
    // as its last frame is mixed, not one block later.
    if (position_ >= frameCount_) {
        if (looping_) {
            position_ %= frameCount_;
        } else {
            playing_ = false;
            position_ = 0;
            fraction_ = 0;
        }
    }
}

AudioMixer::AudioMixer() : core_(std::make_shared<AudioMixerCore>()) {}

AudioMixer::~AudioMixer() = default;

std::shared_ptr<AudioBuffer> AudioMixer::CreateBuffer(uint32_t size, const AudioFormat& format)
{
    if ((format.channels != 1 && format.channels != 2) || format.bits != 16 || format.rate < 100 ||
        format.rate > 200000 || size < format.BlockAlign() || size > kMaxBufferBytes)
        return nullptr;
    // The buffer is built with new because its constructor is private to the mixer. It is listed
    // under the lock, so a concurrent Mix sees it either not at all or fully built.
    std::shared_ptr<AudioBuffer> buffer(new AudioBuffer(core_, size, format));
    std::lock_guard guard(core_->lock);
    core_->buffers.push_back(buffer.get());
    return buffer;
}

void AudioMixer::Mix(int16_t* out, size_t frames)
{
    std::function<void(const int16_t*, size_t)> sink;
    {
        std::lock_guard guard(core_->lock);
        auto& acc = core_->acc;
        // The accumulator is 32-bit so that several loud buffers can sum before the clamp; each
        // block starts from zero.
        acc.assign(frames * 2, 0);
        for (AudioBuffer* buffer : core_->buffers)
            buffer->MixInto(acc.data(), frames);
        // Muting only zeroes the output. Buffers have already advanced and framesMixed still
        // grows, so playback keeps its timing while silent.
        const bool muted = !core_->sticky && !core_->active;
        for (size_t i = 0; i < frames * 2; ++i)
            out[i] = muted ? int16_t{0} : static_cast<int16_t>(std::clamp(acc[i], -32768, 32767));
        core_->framesMixed += frames;
        // The sink is copied under the lock and called after the lock is released, so a sink can
        // call mixer or buffer methods without deadlocking on the non-recursive mutex.
        sink = core_->sink;
    }
    if (sink) sink(out, frames);
}

uint64_t AudioMixer::FramesMixed() const
{
    std::lock_guard guard(core_->lock);
    return core_->framesMixed;
}

void AudioMixer::SetStickyFocus(bool sticky)
{
    std::lock_guard guard(core_->lock);
    core_->sticky = sticky;
}

void AudioMixer::SetWindowActive(bool active)
{
    std::lock_guard guard(core_->lock);
    core_->active = active;
}

bool AudioMixer::Muted() const
{
    std::lock_guard guard(core_->lock);
    return !core_->sticky && !core_->active;
}

void AudioMixer::SetSink(std::function<void(const int16_t*, size_t)> sink)
{
    std::lock_guard guard(core_->lock);
    core_->sink = std::move(sink);
}

} // namespace tsukimi::platform

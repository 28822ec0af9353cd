/*
 * Emulates a sound device's buffers and channels over the platform audio mixer. TDDSD7 owns a
 * fixed set of channels and routes every failure through Report. TDDSDWaveData wraps one mixer
 * buffer; a streaming one also gets a TDDSDNotifyThread, whose periodic tick calls OnRefill as
 * playback crosses the buffer's halves. TDDSDChannel holds one wave at a time, applies its stored
 * volume and pan to it, and resumes or pauses the refill ticker through Start and Stop. Channel
 * finds nothing until Initialize has filled the channel list.
 */
#include "sound/DDSD7.h"

#include <cstdio>

namespace tsukimi {
namespace {

// Result codes of the emulated calls (any non-zero value is a failure).
constexpr int kFailed = -1;

constexpr char kCreateBufferFailed[] = "サウンドバッファの作成に失敗しました";
constexpr char kLockFailed[] = "DirectSoundBufferのロックに失敗しました";
constexpr char kNoDevice[] = "DirectSoundの作成に失敗しました";

} // namespace

// --- TDDSDNotifyThread --------------------------------------------------------

TDDSDNotifyThread::TDDSDNotifyThread(TDDSDWaveData& wave) : wave_(wave)
{
    // Without audio no ticker starts, so a streaming wave made then never refills.
    if (platform::Audio* audio = wave.Owner().Audio())
        ticker_ = audio->StartTicker(PeriodMs, [this] { Tick(); });
}

TDDSDNotifyThread::~TDDSDNotifyThread()
{
    ticker_.reset(); // terminate and wait
}

void TDDSDNotifyThread::Pause()
{
    // Pause, Resume and Tick share semaphore_, so once Pause returns no Check is running and none
    // follows until Resume.
    std::lock_guard guard(semaphore_);
    paused_ = true;
}

void TDDSDNotifyThread::Resume()
{
    std::lock_guard guard(semaphore_);
    paused_ = false;
}

bool TDDSDNotifyThread::Paused() const
{
    std::lock_guard guard(semaphore_);
    return paused_;
}

void TDDSDNotifyThread::Tick()
{
    std::lock_guard guard(semaphore_);
    if (!paused_) Check();
}

void TDDSDNotifyThread::Check()
{
    platform::AudioBuffer& buffer = wave_.Buffer();
    if ((buffer.Status() & platform::AudioStatusPlaying) == 0) return;
    uint32_t play = 0, write = 0;
    buffer.Cursors(play, write);
    // Nothing happens before playback moves (both cursors 0) or while the write cursor has wrapped
    // behind play.
    if ((play == 0 && write == 0) || write < play) return;
    const uint32_t half = wave_.HalfSize();
    // With size 8000 (half 4000), both cursors in the first half flip the state to 1 and pass 4000
    // and 4000. Both in the second half flip it back and pass 4000 and 0. Each half fires once per
    // pass, and cursors straddling the midpoint fire nothing. An odd size 8001 passes 4001 and
    // 4000 on the first crossing.
    if (half_ == 0 && play < half && write < half) {
        half_ = 1;
        if (wave_.OnRefill) wave_.OnRefill(wave_, wave_.Channel(), wave_.Size() - half, half);
    } else if (half_ == 1 && play > half && write > half) {
        half_ = 0;
        if (wave_.OnRefill) wave_.OnRefill(wave_, wave_.Channel(), half, 0);
    }
}

// --- TDDSDWaveData ------------------------------------------------------------

TDDSDWaveData::TDDSDWaveData(TDDSD7& owner, std::shared_ptr<platform::AudioBuffer> buffer, bool streaming)
    : owner_(owner), buffer_(std::move(buffer)), size_(buffer_->Size()), streaming_(streaming),
      halfSize_(streaming ? size_ / 2 : 0)
{
}

// Returns null after a Report when there is no audio or the mixer refuses the buffer. Only
// streaming waves get a nonzero half size and a refill ticker.
std::shared_ptr<TDDSDWaveData> TDDSDWaveData::Create(TDDSD7& dsound, bool streaming, uint32_t size, bool stereo,
                                                     int bits, int rate)
{
    platform::Audio* audio = dsound.Audio();
    platform::AudioFormat format;
    format.channels = stereo ? 2 : 1;
    format.bits = bits;
    format.rate = rate;
    auto buffer = audio ? audio->Mixer().CreateBuffer(size, format) : nullptr;
    if (!buffer) {
        dsound.Report(kFailed, kCreateBufferFailed);
        return nullptr;
    }
    buffer->SetFrequency(static_cast<uint32_t>(rate));
    std::shared_ptr<TDDSDWaveData> wave(new TDDSDWaveData(dsound, std::move(buffer), streaming));
    if (streaming) wave->notify_ = std::make_unique<TDDSDNotifyThread>(*wave);
    return wave;
}

TDDSDWaveData::~TDDSDWaveData()
{
    notify_.reset(); // the refill loop ends before the buffer goes
    buffer_->Stop();
}

bool TDDSDWaveData::Write(uint32_t offset, const void* data, uint32_t length)
{
    // A zero length succeeds without touching the buffer.
    if (length == 0) return true;
    if (!buffer_->Write(offset, data, length)) {
        owner_.Report(kFailed, kLockFailed);
        return false;
    }
    return true;
}

// --- TDDSDChannel -------------------------------------------------------------

TDDSDChannel::~TDDSDChannel()
{
    // Stops the wave and drops this channel's link from it before the channel goes.
    SetWave(nullptr);
}

void TDDSDChannel::SetWave(std::shared_ptr<TDDSDWaveData> wave)
{
    // Rebinding the same wave returns at once, so its volume and pan are not reapplied and the pan
    // stays locked.
    if (wave == wave_) return;
    if (wave_) {
        Stop();
        // The link is cleared only if it still names this channel, since another channel may have
        // bound the same streaming wave since.
        if (wave_->channel_ == this) wave_->channel_ = nullptr;
    }
    wave_ = std::move(wave);
    if (!wave_) {
        streaming_ = false;
        rate_ = 0;
        return;
    }
    if (wave_->Streaming()) wave_->channel_ = this;
    streaming_ = wave_->Streaming();
    // A new wave unlocks the pan, resets the scale to 1, and takes the channel's stored volume and
    // pan.
    panLocked_ = false;
    rate_ = wave_->Format().rate;
    scale_ = 1.0;
    wave_->Buffer().SetVolume(volume_);
    wave_->Buffer().SetPan(pan_);
}

void TDDSDChannel::Start(uint32_t position, bool looping)
{
    if (!wave_) return;
    // The ticker resumes before playback starts, so the first half crossing is seen.
    if (TDDSDNotifyThread* notify = wave_->Notify()) notify->Resume();
    wave_->Buffer().SetPosition(position);
    wave_->Buffer().Play(looping);
}

void TDDSDChannel::Play(uint32_t position)
{
    Start(position, false);
}

void TDDSDChannel::PlayLooping(uint32_t position)
{
    Start(position, true);
}

void TDDSDChannel::Stop()
{
    if (!wave_) return;
    // The buffer is stopped only while playing, but the ticker is paused either way.
    if (wave_->Buffer().Status() & platform::AudioStatusPlaying) wave_->Buffer().Stop();
    if (TDDSDNotifyThread* notify = wave_->Notify()) notify->Pause();
}

void TDDSDChannel::SetVolume(int32_t hundredths)
{
    volume_ = hundredths;
    if (wave_) wave_->Buffer().SetVolume(hundredths);
}

void TDDSDChannel::SetPan(int32_t hundredths)
{
    // While the pan is locked the request is dropped entirely, and the stored value does not
    // change either.
    if (panLocked_) return;
    pan_ = hundredths;
    if (wave_) wave_->Buffer().SetPan(hundredths);
}

uint32_t TDDSDChannel::Status() const
{
    return wave_ ? wave_->Buffer().Status() : 0;
}

uint32_t TDDSDChannel::Position() const
{
    // Returns the play cursor, or 0 when no wave is bound.
    if (!wave_) return 0;
    uint32_t play = 0, write = 0;
    wave_->Buffer().Cursors(play, write);
    return play;
}

// --- TDDSD7 --------------------------------------------------------------------

TDDSD7::TDDSD7(platform::Audio* audio, int channelCount) : audio_(audio), channelCount_(channelCount) {}

TDDSD7::~TDDSD7()
{
    Shutdown();
}

bool TDDSD7::Initialize()
{
    // initialising_ lets Report halt on failures during setup. Channels are made even without
    // audio, so Channel(i) still works after a failed Initialize.
    initialising_ = true;
    channels_.clear();
    for (int i = 0; i < channelCount_; ++i)
        channels_.push_back(std::make_unique<TDDSDChannel>(*this));
    if (!audio_) {
        ready_ = false;
        initialising_ = false;
        Report(kFailed, kNoDevice);
        return false;
    }
    // SetPrimaryFormat ignores its arguments.
    SetPrimaryFormat(platform::AudioRate, 16, true);
    ready_ = true;
    initialising_ = false;
    return true;
}

TDDSDChannel* TDDSD7::Channel(int index)
{
    if (index >= 0 && index < static_cast<int>(channels_.size())) return channels_[static_cast<size_t>(index)].get();
    // The message gives the range 0 to size−1; with no channels the upper bound reads −1.
    char text[160];
    std::snprintf(text, sizeof text, "チャンネル番号%dは無効です、%d～%dの範囲で指定してください", index, 0,
                  static_cast<int>(channels_.size()) - 1);
    Report(kFailed, text);
    return nullptr;
}

void TDDSD7::SetPrimaryFormat(int rate, int bits, bool stereo)
{
    // The device's format is fixed at 44100 Hz, 16 bits, stereo.
    (void)rate;
    (void)bits;
    (void)stereo;
    primaryPlaying_ = false;
    primaryPlaying_ = true;
}

void TDDSD7::SetWindowActive(bool active)
{
    if (!audio_) return;
    // The sticky-focus setting is pushed on every call, before the active state.
    audio_->Mixer().SetStickyFocus(StickyFocus);
    audio_->Mixer().SetWindowActive(active);
}

void TDDSD7::Shutdown()
{
    // Clearing the channels unbinds their waves; the destructor runs this too.
    primaryPlaying_ = false;
    channels_.clear();
    ready_ = false;
}

int TDDSD7::Report(int code, std::string_view message)
{
    // Code 0 means success: nothing is logged and it is returned as is.
    if (code == 0) return code;
    std::string text(message);
    char suffix[40];
    // The code is printed as unsigned hex, so kFailed (−1) appears as "(Error Code(ffffffff))".
    std::snprintf(suffix, sizeof suffix, "(Error Code(%x))", static_cast<unsigned>(code));
    {
        // Only the log call is serialised, so reports from the refill ticker and the caller do not
        // interleave.
        std::lock_guard guard(reportLock_);
        if ((DebugOption & dsoLog) && Log) Log(text + suffix);
    }
    // With dsoRaise set it throws before any halt; a halt happens only inside Initialize, and only
    // with dsoHaltOnError set.
    if (DebugOption & dsoRaise) throw TDDSDError(text);
    if ((DebugOption & dsoHaltOnError) && initialising_ && Halt) Halt();
    return code;
}

} // namespace tsukimi

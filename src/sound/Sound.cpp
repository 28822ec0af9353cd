/*
 * Binds one wave cache, an effect bank and a stream bank into the sound service, forwarding each
 * engine request to both banks or to the one it concerns. The cache is built first and handed to
 * both banks through the environment. Pausing, resetting, category volumes and save data touch
 * both banks, while the limiter belongs to the stream player alone.
 */
#include "sound/Sound.h"

#include <algorithm>

namespace tsukimi {

TSound::TSound(TDDSD7& dsound, TSoundEnvironment env, int streamLength, uint64_t waveCacheBytes)
    : waves_(std::make_unique<TWaveDataManager>(waveCacheBytes))
{
    // A cache passed in by the caller wins; otherwise both banks share this one, so it must be set
    // before either bank is built.
    if (!env.waves) env.waves = waves_.get();
    waves_->OnNotice = env.notice;
    effects_ = std::make_unique<TDSound>(dsound, env);
    streams_ = std::make_unique<TSSound>(dsound, env, streamLength);
}

TSound::~TSound()
{
    streams_.reset();
    effects_.reset();
}

void TSound::SetLimiter(int minimum, int maximum, int initial, int rate, int release)
{
    streams_->Player().SetLimiter(minimum, maximum, initial, rate, release);
}

TLimiterState TSound::Limiter() const
{
    TLimiterState state = streams_->Player().Limiter();
    // The running flag comes from the stream bank, not from the player's limiter state.
    state.running = streams_->Running();
    return state;
}

void TSound::SetRunning(bool running)
{
    streams_->SetRunning(running);
    // Resuming restarts nothing that this stop ended.
    if (!running) effects_->StopAll();
}

void TSound::ResetAll()
{
    streams_->ResetAll();
    effects_->ResetAll();
}

void TSound::ApplyCategoryVolumes()
{
    streams_->ApplyCategoryVolumes();
    effects_->ApplyCategoryVolumes();
}

void TSound::ReplayDeferred()
{
    effects_->ReplayDeferred();
    streams_->ReplayDeferred();
}

void TSound::SetCategoryVolume(int category, int value)
{
    effects_->SetCategoryVolume(category, value);
    streams_->SetCategoryVolume(category, value);
}

void TSound::SetLockTime(int ms)
{
    // Negative times clamp to 0.
    effects_->SetRepeatGuard(static_cast<uint32_t>(std::max(ms, 0)));
}

void TSound::SaveState(TMemoryStream& out)
{
    TSoundState state;
    effects_->SaveState(state.effects);
    streams_->SaveState(state.streams);
    state.Write(out);
}

std::optional<TSoundState> TSound::ReadState(TMemoryStream& in)
{
    // The record counts read come from the banks' own slot counts.
    return TSoundState::Read(in, effects_->SlotCount(), streams_->SlotCount());
}

void TSound::ApplyState(const TSoundState& state)
{
    effects_->LoadState(state.effects);
    streams_->LoadState(state.streams);
}

} // namespace tsukimi

/*
 * Keeps one effect slot per playback channel: a load decodes a file or takes a decoded stream,
 * copies it into a static 16-bit stereo 44100 Hz buffer and puts that buffer on the channel with
 * the slot's index. While the environment is deferred, Load, Play, Stop, SetVolume and SetValue
 * only note what is wanted, and ReplayDeferred later loads and plays what was noted. PlayNow is
 * the one path that starts sound: it takes the category factor, turns the record volume into a
 * channel volume and applies the repeat guard. SaveState copies each record with its live state;
 * LoadState resets every slot and rebuilds it by name.
 */
#include "sound/DSound.h"

#include "data/GameData.h"
#include "data/TextHelpers.h"
#include "platform/process/Clock.h"
#include "sound/WaveData.h"

#include <algorithm>
#include <cmath>

namespace tsukimi {
namespace {

// An effect saved playing once comes back after a load only when it is
// longer than this (5 s).
constexpr uint32_t kRestartableBytes = 882000;

std::string Clamped(std::string_view name)
{
    // Names are cut to SlotNameLimit characters before being stored or compared, so a long
    // resolved name still matches its stored copy on the next load.
    return std::string(name.substr(0, std::min(name.size(), SlotNameLimit)));
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && LowerText(a) == LowerText(b);
}

} // namespace

uint32_t TSoundEnvironment::Now() const
{
    // Without a clock the time is 0; PlayNow then also stores 0 as the last play, so its guard
    // always sees 0 ms elapsed.
    return clock ? clock->Now() : 0u;
}

// The slot count is fixed here at one less than the channel count (0 if there is none), so the
// last channel never gets a slot and a later SetChannelCount does not resize the slots.
TDSound::TDSound(TDDSD7& dsound, const TSoundEnvironment& env)
    : dsound_(dsound), env_(env), slots_(static_cast<size_t>(std::max(dsound.ChannelCount() - 1, 0)))
{
}

TDSound::~TDSound()
{
    // Each channel drops its wave, so the channels no longer hold the slots' buffers.
    for (int i = 0; i < SlotCount(); ++i)
        if (TDDSDChannel* channel = dsound_.Channel(i)) channel->SetWave(nullptr);
}

TDSound::Slot* TDSound::At(int slot)
{
    // Out-of-range slots give null, and each public entry then returns its neutral value.
    return slot >= 0 && slot < SlotCount() ? &slots_[static_cast<size_t>(slot)] : nullptr;
}

const TDSound::Slot* TDSound::At(int slot) const
{
    return slot >= 0 && slot < SlotCount() ? &slots_[static_cast<size_t>(slot)] : nullptr;
}

int32_t TDSound::DirectSoundVolume(int volume, int factor)
{
    // The product is divided by 256 in integers, then by 256.0, giving 0..1; the sixteenth root
    // maps that onto -10000..0 hundredths of a dB. Example: volume 256 with factor 256 gives 1.0
    // and 0; volume 128 gives 0.5, 0.5^(1/16) ≈ 0.9576, about -424; volume 0 gives -10000.
    const double x = std::clamp(static_cast<double>(int64_t{volume} * factor / 256) / 256.0, 0.0, 1.0);
    return static_cast<int32_t>(RoundEven(10000.0 * std::pow(x, 1.0 / 16.0) - 10000.0));
}

// A static buffer of the data on the slot's channel; false (logged) when
// none can be made.
bool TDSound::Attach(int slot, const uint8_t* data, size_t size)
{
    // Callers pass a slot already checked by At.
    Slot& s = slots_[static_cast<size_t>(slot)];
    if (size > UINT32_MAX) return false;
    // Only 16-bit stereo 44100 Hz buffers are made, so the data must already be in that format; on
    // a failed create or write the slot keeps what it had.
    auto buffer = TDDSDWaveData::Create(dsound_, false, static_cast<uint32_t>(size), true, 16, 44100);
    if (!buffer || !buffer->Write(0, data, static_cast<uint32_t>(size))) return false;
    // The slot and the channel both hold the buffer: the channel's plays, the slot's is what
    // Buffer returns.
    s.buffer = buffer;
    if (TDDSDChannel* channel = dsound_.Channel(slot)) channel->SetWave(std::move(buffer));
    return true;
}

bool TDSound::Load(int slot, std::string_view name, int attribute, bool force, int category)
{
    Slot* s = At(slot);
    if (!s) return false;
    // Deferred: the name is kept unresolved and the state set to stop; nothing is decoded until
    // ReplayDeferred.
    if (env_.Deferred()) {
        s->wanted.name = std::string(name);
        s->wanted.state = psSTOP;
        s->wanted.category = category;
        s->wanted.attribute = attribute;
        return true;
    }
    // An empty resolved name, also the result without a data source, fails the load; past this
    // line env_.data is non-null.
    const std::string resolved = env_.data ? env_.data->ResolveName(name) : std::string();
    if (resolved.empty()) return false;
    s->record.category = category;
    s->record.attribute = attribute;
    // The same name (case ignored, after clamping) is not reloaded unless forced, but resolved
    // names beginning with "$$$" are always reloaded.
    if (!force && EqualsIgnoreCase(s->record.name, Clamped(resolved)) && resolved.rfind("$$$", 0) != 0)
        return true;
    // Reset clears the record, so category and attribute are written again after it.
    Reset(slot);
    s->record.category = category;
    s->record.attribute = attribute;
    // With forceDirectSoundMode nonzero nothing is decoded: the slot gets only its name and no
    // wave, and PlayNow returns at once for it.
    if (env_.forceDirectSoundMode == 0) {
        auto data = env_.data->LoadData(resolved);
        if (!data || !env_.waves) return false;
        auto sound = env_.waves->Get(*data, data->Size(), resolved, resolved);
        if (!sound) return false;
        // Attach copies the samples into the buffer, so the decoded sound is released either way;
        // on failure the slot stays reset.
        const bool attached = Attach(slot, sound->Data(), sound->Size());
        env_.waves->Release(sound);
        if (!attached) return false;
    }
    s->record.name = Clamped(resolved);
    s->lastPlay = 0;
    return true;
}

bool TDSound::LoadMemory(int slot, std::shared_ptr<const TMemoryStream> sound, bool force, int category,
                         std::string_view name)
{
    Slot* s = At(slot);
    if (!s || !sound) return false;
    s->record.category = category;
    s->record.attribute = 0;
    // The stream is identified by its address only; the slot keeps that address for this test and
    // holds no reference to the stream.
    if (force || s->memory != sound.get()) {
        Reset(slot);
        s->record.category = category;
        s->record.attribute = 0;
        if (env_.forceDirectSoundMode == 0 && !Attach(slot, sound->Data(), sound->Size())) return false;
        s->record.name = Clamped(name);
        s->record.memory = 1;
        s->record.memoryReference = 1;
        s->memory = sound.get();
        s->lastPlay = 0;
    }
    return true;
}

void TDSound::Play(int slot, bool loop, int startMs)
{
    Slot* s = At(slot);
    if (!s) return;
    if (env_.Deferred()) {
        s->wanted.state = loop ? psLOOP : psPLAY;
        return;
    }
    PlayNow(slot, loop, startMs, true);
}

void TDSound::PlayNow(int slot, bool loop, int startMs, bool guarded)
{
    Slot& s = slots_[static_cast<size_t>(slot)];
    TDDSDChannel* channel = dsound_.Channel(slot);
    if (!channel || !channel->Wave()) return;
    const uint32_t now = env_.Now();
    // Unsigned subtraction keeps the elapsed time right across a clock wrap; a guarded play within
    // repeatGuard_ ms of the slot's last play is dropped.
    if (guarded && now - s.lastPlay < repeatGuard_) return;
    // The factor is re-read on every play, so a category volume change takes effect at the next
    // play.
    s.factor = table_.Factor(s.record.category);
    channel->Stop();
    channel->SetVolume(DirectSoundVolume(s.record.volume, s.factor));
    channel->SetPan(0);
    // 176400 bytes per second is 16-bit stereo at 44100 Hz; the offset is cut to a whole 4-byte
    // frame and negatives become 0. Example: 1500 ms gives 264600; 1 ms gives 176.4, then 176.
    const int64_t start = std::max<int64_t>(RoundEven(startMs / 1000.0 * 176400.0), 0) & ~int64_t{3};
    // Stored before the end check, so a start past the end still counts for the repeat guard.
    s.lastPlay = now;
    // A start past the end plays nothing.
    if (start >= static_cast<int64_t>(channel->Wave()->Size())) return;
    if (loop)
        channel->PlayLooping(static_cast<uint32_t>(start));
    else
        channel->Play(static_cast<uint32_t>(start));
}

void TDSound::Stop(int slot)
{
    Slot* s = At(slot);
    if (!s) return;
    if (env_.Deferred()) {
        s->wanted.state = psSTOP;
        return;
    }
    TDDSDChannel* channel = dsound_.Channel(slot);
    // Only a playing channel is stopped; StopAll stops every channel, ignoring status and deferred
    // mode.
    if (channel && (channel->Status() & platform::AudioStatusPlaying)) channel->Stop();
}

void TDSound::StopAll()
{
    for (int i = 0; i < SlotCount(); ++i)
        if (TDDSDChannel* channel = dsound_.Channel(i)) channel->Stop();
}

void TDSound::SetVolume(int slot, int volume)
{
    Slot* s = At(slot);
    if (!s) return;
    if (env_.Deferred()) {
        s->wanted.volume = volume;
        return;
    }
    // The volume reaches the channel only at the next PlayNow; a sound already playing keeps its
    // level.
    s->factor = table_.Factor(s->record.category);
    s->record.volume = volume;
}

void TDSound::SetCategory(int slot, int category)
{
    if (Slot* s = At(slot)) {
        s->record.category = category;
        s->wanted.category = category;
    }
}

void TDSound::SetValue(int slot, int value)
{
    Slot* s = At(slot);
    if (!s) return;
    if (env_.Deferred())
        s->wanted.value = value;
    else
        s->record.kept = value;
}

int TDSound::GetState(int slot) const
{
    const Slot* s = At(slot);
    if (!s || env_.Deferred()) return 0;
    TDDSDChannel* channel = dsound_.Channel(slot);
    if (!channel || !channel->Wave()) return 0;
    const uint32_t status = channel->Status();
    // Looping is tested first, so a looping channel reports psLOOP rather than psPLAY.
    if (status & platform::AudioStatusLooping) return psLOOP;
    if (status & platform::AudioStatusPlaying) return psPLAY;
    return psSTOP;
}

int TDSound::GetVolume(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->record.volume : 256;
}

std::string TDSound::GetName(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->record.name : std::string();
}

int TDSound::GetCategory(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->record.category : 0;
}

std::shared_ptr<TDDSDWaveData> TDSound::Buffer(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->buffer : nullptr;
}

void TDSound::Swap(int a, int b)
{
    Slot* x = At(a);
    Slot* y = At(b);
    // Only slot data is exchanged; the waves on the two channels, lastPlay and the wanted entries
    // stay in place.
    if (!x || !y || x == y) return;
    std::swap(x->buffer, y->buffer);
    std::swap(x->record, y->record);
    std::swap(x->factor, y->factor);
    std::swap(x->memory, y->memory);
}

void TDSound::Reset(int slot)
{
    Slot* s = At(slot);
    if (!s) return;
    if (TDDSDChannel* channel = dsound_.Channel(slot)) {
        channel->Stop();
        channel->SetWave(nullptr);
    }
    s->buffer.reset();
    s->lastPlay = 0;
    s->record = TEffectRecord{};
    s->record.volume = 256;
    s->memory = nullptr;
    s->wanted = Wanted{};
}

// The category table holds the player's volumes and stays: a reset of the
// game or a load must not play effects at full level.
void TDSound::ResetAll()
{
    for (int i = 0; i < SlotCount(); ++i) Reset(i);
    for (auto& s : slots_)
        s.factor = 256;
}

void TDSound::ApplyCategoryVolumes()
{
    // Only stored factors change; playing sounds keep their channel volume.
    for (auto& s : slots_) s.factor = table_.Factor(s.record.category);
}

void TDSound::ReplayDeferred()
{
    for (int i = 0; i < SlotCount(); ++i) {
        // Copied because the forced Load resets the slot, wanted entry included. Deferred mode
        // must be over by now, or Load and Play would only note the same wishes again.
        const Wanted wanted = slots_[static_cast<size_t>(i)].wanted;
        if (!wanted.name.empty()) Load(i, wanted.name, wanted.attribute, true, wanted.category);
        // Slots with a nonzero wanted category are loaded but get no play state.
        if (wanted.category != 0) continue;
        switch (wanted.state) {
        case psSTOP: Stop(i); break;
        case psPLAY: Play(i, false, 0); break;
        case psLOOP: Play(i, true, 0); break;
        default: break;
        }
    }
}

void TDSound::SaveState(std::vector<TEffectRecord>& out)
{
    out.clear();
    for (int i = 0; i < SlotCount(); ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        s.record.state = static_cast<uint8_t>(GetState(i));
        out.push_back(s.record);
    }
}

void TDSound::LoadState(const std::vector<TEffectRecord>& records)
{
    ResetAll();
    for (int i = 0; i < SlotCount() && i < static_cast<int>(records.size()); ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        const TEffectRecord record = records[static_cast<size_t>(i)];
        s.record = record;
        // The forced Load below resets the record, so volume, kept value and category are set
        // again from the saved one after it.
        s.record.memoryReference = 0;
        if (record.memory) {
            // Sounds held in memory are not restored.
            Reset(i);
            continue;
        }
        if (!record.name.empty()) Load(i, record.name, 0, true, record.category);
        SetVolume(i, record.volume);
        s.record.kept = record.kept;
        s.record.category = record.category;
        const auto buffer = s.buffer;
        // 882000 bytes is 5 s at 176400 bytes per second: a shorter one-shot effect saved playing
        // stays silent, a longer one restarts from its start, and a saved loop always restarts.
        if (record.state == psPLAY && buffer && buffer->Size() > kRestartableBytes)
            Play(i, false, 0);
        else if (record.state == psLOOP)
            Play(i, true, 0);
    }
}

} // namespace tsukimi

/*
 * Runs a bank of Ogg Vorbis decoders, one per slot, mixed by a TOggPlayer into a looping 16-bit
 * stereo 44100 Hz buffer on the last sound channel. The buffer's refill callback calls Mix and
 * copies the new half in, and the player reads that buffer's play cursor. Script-facing calls
 * convert integer volumes, pans and milliseconds into the decoder's 1.0-based values and seconds.
 * They also keep a per-slot record for SaveState and LoadState. While the environment is deferred,
 * several calls only store what is wanted, and ReplayDeferred applies it later.
 */
#include "sound/SSound.h"

#include "data/GameData.h"

#include <algorithm>
#include <cmath>

namespace tsukimi {
namespace {

// Names are cut to SlotNameLimit characters before being stored in or compared with a record.
std::string Clamped(std::string_view name)
{
    return std::string(name.substr(0, std::min(name.size(), SlotNameLimit)));
}

int Full(int value)
{
    // Lets a byte-range value reach full scale: 255 becomes 256, which is 1.0 after division by
    // 256.
    return value == 255 ? 256 : value;
}

} // namespace

uint32_t TSSound::ClampStreamLength(int64_t length)
{
    const int64_t clamped = std::clamp<int64_t>(length, MinStreamLength, MaxStreamLength);
    // Both bounds are multiples of 16, so rounding down stays in range; 100005 becomes 100000.
    return static_cast<uint32_t>(clamped) & ~15u;
}

// streamLength_ is declared before player_ and silence_, which are sized from it here. Each slot's
// decoder is attached to the player at the same index, and a created buffer starts silent.
// SetRunning and ResetAll then start playback with neutral slots and the default limiter.
TSSound::TSSound(TDDSD7& dsound, const TSoundEnvironment& env, int streamLength)
    : dsound_(dsound), env_(env), streamLength_(ClampStreamLength(streamLength)),
      channelIndex_(dsound.ChannelCount() - 1), player_(streamLength_), silence_(streamLength_, 0)
{
    std::function<uint32_t()> now = [env] { return env.Now(); };
    for (int i = 0; i < Slots; ++i) {
        Slot& slot = slots_[static_cast<size_t>(i)];
        slot.decoder = std::make_unique<TOggData>(streamLength_, now);
        player_.Attach(i, slot.decoder.get());
    }
    buffer_ = TDDSDWaveData::Create(dsound_, true, streamLength_, true, 16, 44100);
    if (buffer_) {
        buffer_->Write(0, silence_.data(), streamLength_);
        buffer_->OnRefill = [this](TDDSDWaveData& wave, TDDSDChannel*, uint32_t count, uint32_t offset) {
            Refill(wave, count, offset);
        };
        player_.PositionProvider = [this](uint32_t& play, uint32_t& size) {
            uint32_t write = 0;
            buffer_->Buffer().Cursors(play, write);
            size = buffer_->Size();
            return true;
        };
    }
    SetRunning(true);
    ResetAll();
}

TSSound::~TSSound()
{
    if (TDDSDChannel* channel = dsound_.Channel(channelIndex_)) {
        channel->Stop();
        channel->SetWave(nullptr);
    }
    // Members are destroyed in reverse order, so slots_ would otherwise go before buffer_.
    buffer_.reset(); // its refill loop ends here, before the decoders go
}

TSSound::Slot* TSSound::At(int slot)
{
    return slot >= 0 && slot < Slots ? &slots_[static_cast<size_t>(slot)] : nullptr;
}

const TSSound::Slot* TSSound::At(int slot) const
{
    return slot >= 0 && slot < Slots ? &slots_[static_cast<size_t>(slot)] : nullptr;
}

TOggData* TSSound::Decoder(int slot)
{
    Slot* s = At(slot);
    return s ? s->decoder.get() : nullptr;
}

void TSSound::RefreshCategory(Slot& slot)
{
    slot.decoder->SetCategoryVolume(table_.Factor(slot.record.category) / 256.0);
}

// On the refill ticker: the half the play cursor has left gets the next mix.
void TSSound::Refill(TDDSDWaveData& wave, uint32_t count, uint32_t offset)
{
    // While stopped the region gets silence, at most as many bytes as silence_ holds.
    if (!running_) {
        wave.Write(offset, silence_.data(), std::min<uint32_t>(count, static_cast<uint32_t>(silence_.size())));
        return;
    }
    // The mix runs even when the write below is skipped, so the player always advances one half.
    player_.Mix();
    uint32_t play = 0, write = 0;
    wave.Buffer().Cursors(play, write);
    const auto inside = [&](uint32_t cursor) { return cursor > offset && cursor < offset + count; };
    // Writes only when the write cursor is not behind the play cursor and neither lies strictly
    // inside the region: for offset 0 and count 8192, cursors 9000 and 10000 allow it, but a play
    // cursor at 100 drops this half.
    if (write >= play && !inside(play) && !inside(write))
        wave.Write(offset, player_.MixBufferHalf(), std::min(count, player_.HalfBytes()));
}

bool TSSound::Load(int slot, std::string_view name, int actor, bool force, int category)
{
    Slot* s = At(slot);
    if (!s) return false;
    // Deferred: only the wish is stored, as a stopped sound at volume 256, and nothing is read.
    if (env_.Deferred()) {
        s->wanted.name = std::string(name);
        s->wanted.state = psSTOP;
        s->wanted.category = category;
        s->wanted.actor = actor;
        s->wanted.volume = 256;
        return true;
    }
    const std::string resolved = env_.data ? env_.data->ResolveName(name) : std::string();
    if (resolved.empty()) {
        Reset(slot);
        s->record.name = Clamped(name); // the slot reports what was asked for
        return false;
    }
    // Without force, a sound already in the slot under the same clamped name is kept and its
    // playback left untouched.
    if (!force && s->record.name == Clamped(resolved)) return true;
    auto data = env_.data->LoadData(resolved);
    if (!data) return false;
    try {
        // On TOggError the notice is sent and the error rethrown; the record keeps its earlier
        // name.
        s->decoder->Open(std::make_unique<TMemoryStream>(std::move(*data)));
    } catch (const TOggError& error) {
        if (env_.notice && !error.Detail().empty()) env_.notice(resolved, error.Detail());
        throw;
    }
    if (env_.notice && !s->decoder->Adaptation().empty())
        env_.notice(resolved, s->decoder->Adaptation());
    s->record.name = Clamped(resolved);
    s->record.category = category;
    s->record.actor = actor;
    return true;
}

void TSSound::Play(int slot, bool loop)
{
    Slot* s = At(slot);
    if (!s) return;
    if (env_.Deferred()) {
        s->wanted.state = loop ? psLOOP : psPLAY;
        return;
    }
    // Category volume is re-read on every Play and SetVolume, so table changes take effect from
    // then on.
    RefreshCategory(*s);
    s->decoder->Play(loop);
}

void TSSound::Stop(int slot)
{
    Slot* s = At(slot);
    if (!s) return;
    if (env_.Deferred()) {
        s->wanted.state = psSTOP;
        return;
    }
    s->decoder->Stop();
}

void TSSound::Pause(int slot)
{
    if (Slot* s = At(slot)) s->decoder->Pause();
}

void TSSound::SetVolume(int slot, int volume, int ms)
{
    Slot* s = At(slot);
    if (!s) return;
    if (env_.Deferred()) {
        s->wanted.volume = volume;
        return;
    }
    RefreshCategory(*s);
    s->record.volume = volume;
    s->record.fadeTime = ms;
    // Volume 128 over 500 ms becomes a ramp to 0.5 over 0.5 s.
    s->decoder->SetVolume(ms / 1000.0, volume / 256.0);
}

void TSSound::SetPan(int slot, int pan, int ms)
{
    Slot* s = At(slot);
    if (!s) return;
    // Pan is not deferred; -256..256 becomes -1.0..1.0.
    pan = std::clamp(pan, -256, 256);
    s->record.pan = pan;
    s->record.panTime = ms;
    s->decoder->SetPan(ms / 1000.0, pan / 256.0);
}

void TSSound::Seek(int slot, int ms)
{
    Slot* s = At(slot);
    if (!s) return;
    s->record.seekPosition = ms;
    s->decoder->Seek(ms / 1000.0);
}

void TSSound::SkipSilence(int slot, int level)
{
    Slot* s = At(slot);
    if (!s) return;
    s->record.silenceLevel = level;
    // The level is recorded even when 0 or less, but only a positive level reaches the decoder.
    if (level > 0) s->decoder->SkipSilence(level);
}

void TSSound::SetCategory(int slot, int category)
{
    if (Slot* s = At(slot)) {
        s->record.category = category;
        // Only the records change; the decoder gets the new category factor at the next Play,
        // SetVolume or ApplyCategoryVolumes.
        s->wanted.category = category;
    }
}

void TSSound::SetGainControl(int slot, int a, int b, int c, int d)
{
    Slot* s = At(slot);
    if (!s) return;
    // a, b and c map 255 to 256; d is used as given.
    a = Full(a);
    b = Full(b);
    c = Full(c);
    if (env_.Deferred()) {
        s->wanted.gainTarget = c;
        return;
    }
    // Gain control is on only when all four are nonzero. SetGainPreset(slot, 128) gives target
    // 15000, threshold RoundEven(7 / 256 × 30000) = 820, step 0.05 and initial 1.0.
    if (a != 0 && b != 0 && c != 0 && d != 0) {
        s->decoder->SetAGC(static_cast<int>(RoundEven(c / 256.0 * 30000)),
                           static_cast<int>(RoundEven(b / 256.0 * 30000)), static_cast<float>(d / 1000.0),
                           static_cast<float>(a / 256.0));
    } else {
        s->decoder->DisableAGC();
        // Off is recorded as all zero, which GetGainControl then reports.
        a = b = c = d = 0;
    }
    s->record.gainInitial = a;
    s->record.gainThreshold = b;
    s->record.gainTarget = c;
    s->record.gainStep = d;
}

void TSSound::SetBandCurve4(int slot, std::array<int, 4> points, int ms)
{
    Slot* s = At(slot);
    if (!s) return;
    std::array<float, 4> p{};
    // Each point passes through Full and is divided by 256, so 255 and 256 both give 1.0.
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<float>(Full(points[i]) / 256.0);
    s->decoder->SetBandCurve4(ms / 1000.0, p);
}

void TSSound::SetBandCurve8(int slot, std::array<int, 8> points, int ms)
{
    Slot* s = At(slot);
    if (!s) return;
    std::array<float, 8> p{};
    for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<float>(Full(points[i]) / 256.0);
    s->decoder->SetBandCurve8(ms / 1000.0, p);
}

void TSSound::Swap(int a, int b)
{
    Slot* x = At(a);
    Slot* y = At(b);
    if (!x || !y || x == y) return;
    std::swap(x->record, y->record);
    // The owning pointers move, so playback moves with them. Re-attaching both indexes keeps the
    // player in step, because Attach first clears the other slot holding the same decoder.
    std::swap(x->decoder, y->decoder);
    player_.Attach(a, x->decoder.get());
    player_.Attach(b, y->decoder.get());
}

std::string TSSound::GetName(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->record.name : std::string();
}

int TSSound::GetState(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->decoder->GetState() : 0;
}

int TSSound::GetReportedState(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->decoder->GetReportedState() : 0;
}

int TSSound::GetTargetVolume(int slot) const
{
    const Slot* s = At(slot);
    // An out-of-range slot reports volume 256, as GetVolume does; the other getters report 0 or
    // empty.
    return s ? static_cast<int>(RoundEven(s->decoder->GetTargetVolume() * 256.0)) : 256;
}

int TSSound::GetPan(int slot) const
{
    const Slot* s = At(slot);
    return s ? static_cast<int>(RoundEven(s->decoder->GetPan() * 256.0)) : 0;
}

int TSSound::GetVolume(int slot) const
{
    const Slot* s = At(slot);
    return s ? static_cast<int>(RoundEven(s->decoder->GetVolume() * 256.0)) : 256;
}

std::array<int, 4> TSSound::GetGainControl(int slot) const
{
    const Slot* s = At(slot);
    if (!s) return {};
    const TStreamRecord& r = s->record;
    return {r.gainInitial, r.gainThreshold, r.gainTarget, r.gainStep};
}

double TSSound::GetLevel(int slot, int kind)
{
    Slot* s = At(slot);
    return s ? s->decoder->GetLevel(kind) : 0.0;
}

int TSSound::GetLength(int slot) const
{
    const Slot* s = At(slot);
    return s ? static_cast<int>(RoundEven(s->decoder->Length() * 1000.0)) : 0;
}

int TSSound::GetPlayPosition(int slot)
{
    Slot* s = At(slot);
    return s ? static_cast<int>(RoundEven(s->decoder->GetPlayPosition() * 1000.0)) : 0;
}

int TSSound::GetDecodePosition(int slot)
{
    Slot* s = At(slot);
    return s ? static_cast<int>(RoundEven(s->decoder->GetDecodePosition() * 1000.0)) : 0;
}

int TSSound::GetActor(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->record.actor : 0;
}

int TSSound::GetCategory(int slot) const
{
    const Slot* s = At(slot);
    return s ? s->record.category : 0;
}

void TSSound::SetRunning(bool running)
{
    TDDSDChannel* channel = dsound_.Channel(channelIndex_);
    if (!channel || !buffer_) {
        running_ = running;
        return;
    }
    if (running) {
        if (!dsound_.PrimaryPlaying()) dsound_.PlayPrimary();
        channel->Stop();
        channel->SetWave(buffer_);
        // running_ is set before looping starts, so the first refill mixes instead of writing
        // silence; playback resumes where the last stop left it.
        running_ = true;
        channel->PlayLooping(remembered_);
    } else {
        // The position is taken before stopping, and running_ is cleared so refills from then on
        // write silence.
        remembered_ = channel->Position();
        running_ = false;
        channel->Stop();
        channel->SetWave(nullptr);
    }
}

void TSSound::Reset(int slot)
{
    Slot* s = At(slot);
    if (!s) return;
    // Pause before Close, then volume 1.0 at once, every band at gain 1.0 and gain control off, so
    // a reused slot starts neutral.
    s->decoder->Pause();
    s->decoder->Close();
    s->decoder->SetVolume(0, 1.0);
    for (int band = 0; band < TOggData::Bands; ++band) s->decoder->SetBand(band, 0, 1.0f);
    s->decoder->DisableAGC();
    s->record = TStreamRecord{};
    s->wanted = Wanted{};
}

void TSSound::ResetAll()
{
    for (int i = 0; i < Slots; ++i) Reset(i);
    // Initial 0 is clamped up to the minimum, giving envelope 32767 × 256 = 0x7FFF00. At that
    // level Limit leaves audio unscaled until a louder peak arrives.
    player_.SetLimiter(32767, 98301, 0, 44100, 500);
}

void TSSound::ApplyCategoryVolumes()
{
    for (auto& s : slots_) RefreshCategory(s);
}

void TSSound::ReplayDeferred()
{
    for (int i = 0; i < Slots; ++i) {
        // Copied because Load can Reset the slot, which clears wanted.
        const Wanted wanted = slots_[static_cast<size_t>(i)].wanted;
        if (!wanted.name.empty()) Load(i, wanted.name, wanted.actor, false, wanted.category);
        // A wanted state is applied only for category 0; a TOggError from Load propagates out of
        // this loop.
        if (wanted.category == 0) {
            switch (wanted.state) {
            case psSTOP: Stop(i); break;
            case psPLAY: Play(i, false); break;
            case psLOOP: Play(i, true); break;
            default: break;
            }
        }
    }
    // Volumes are set in a second pass, after every slot has loaded, with no ramp.
    for (int i = 0; i < Slots; ++i) SetVolume(i, slots_[static_cast<size_t>(i)].wanted.volume, 0);
}

void TSSound::SaveState(std::vector<TStreamRecord>& out)
{
    out.clear();
    for (auto& s : slots_) {
        TOggData& d = *s.decoder;
        // The record is first refreshed from the decoder: target volume and pan in 256 units,
        // state, decode position in seconds and band gains.
        s.record.volume = static_cast<int32_t>(RoundEven(d.GetTargetVolume() * 256.0));
        s.record.pan = static_cast<int32_t>(RoundEven(d.GetPan() * 256.0));
        s.record.state = static_cast<uint8_t>(d.GetState());
        s.record.position = static_cast<float>(d.GetDecodePosition());
        for (int band = 0; band < TOggData::Bands; ++band) s.record.bands[static_cast<size_t>(band)] = d.BandGain(band);
        out.push_back(s.record);
    }
}

void TSSound::LoadState(const std::vector<TStreamRecord>& records)
{
    // Records past the 16th are ignored, and slots with no record stay reset.
    ResetAll();
    for (int i = 0; i < Slots && i < static_cast<int>(records.size()); ++i) {
        Slot& s = slots_[static_cast<size_t>(i)];
        const TStreamRecord record = records[static_cast<size_t>(i)];
        s.record = record;
        SetVolume(i, record.volume, 0);
        const auto gain = [&] {
            SetGainControl(i, record.gainInitial, record.gainThreshold, record.gainTarget, record.gainStep);
        };
        gain();
        // Volume and gain control are applied even when the record holds no sound.
        if (record.state == psNONE) continue;
        try {
            // A name that no longer resolves, or data that fails to open, skips this slot instead
            // of failing the whole load.
            if (!Load(i, record.name, 0, true, record.category)) continue;
        } catch (const TOggError&) {
            continue;
        }
        const float position = std::isfinite(record.position) ? record.position : 0.0f;
        Seek(i, static_cast<int>(RoundEven(position * 1000.0)));
        // Volume restarts from silence and ramps to the saved value over 2 s; pan is centred, then
        // set at once.
        s.decoder->SetVolume(0, 0.0);
        s.decoder->SetVolume(2.0, record.volume / 256.0);
        s.decoder->SetPan(0, 0.0);
        s.decoder->SetPan(0, std::clamp(record.pan, -256, 256) / 256.0);
        gain();
        for (int band = 0; band < TOggData::Bands; ++band) {
            const float g = record.bands[static_cast<size_t>(band)];
            // A non-finite band gain becomes 1.0.
            s.decoder->SetBand(band, 0, std::isfinite(g) ? g : 1.0f);
        }
        if (record.state == psPLAY) Play(i, false);
        else if (record.state == psLOOP) Play(i, true);
    }
}

} // namespace tsukimi

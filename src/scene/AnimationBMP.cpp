/*
 * Loads and plays a TAnimationBMP. Load dispatches by extension to TAnimationLoader, then selects
 * motion 0 and reads the external values. Playback state is per layer: clocks, pauses, last key
 * indices and enable switches, plus flags and jump registers shared by all layers. Advance turns
 * elapsed time into slices of at most 50 ms for ProcessKeys, which moves each clock (using up its
 * pause first), finds the key at that clock and runs its action. Each change of playback state
 * goes through PlaybackChanged, which bumps a counter and clears settled_. Once a pass finds
 * nothing more to do, ProcessKeys stays idle until the next change.
 */
#include "scene/AnimationBMP.h"

#include "data/MTRandom.h"
#include "data/TextHelpers.h"
#include "scene/AnimationCurves.h"
#include "scene/AnimationLoader.h"
#include "scene/MotionDataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tsukimi {
namespace {

std::string WithoutExtension(std::string_view name)
{
    // Only a dot after the last slash starts an extension: "x/y.b" gives "x/y", while
    // "a.dir\\file" stays whole.
    const size_t dot = name.rfind('.');
    const size_t slash = name.find_last_of("\\/");
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return std::string(name);
    return std::string(name.substr(0, dot));
}

std::string LowerExtension(std::string_view name)
{
    const std::string stem = WithoutExtension(name);
    // The extension keeps its dot and is lowered: "Face.PNG" gives ".png"; a name without one
    // gives an empty string.
    return LowerText(name.substr(stem.size()));
}

bool InRange(int index, size_t count)
{
    return index >= 0 && static_cast<size_t>(index) < count;
}

} // namespace

TAnimationBMP::TAnimationBMP(TAnimationContext context, bool keepPayload, int nesting)
    : context_(std::move(context)), keepPayload_(keepPayload), nesting_(nesting),
      data_(std::make_shared<TABMPData10>(std::string_view{}, keepPayload)),
      images_(std::string_view{}, keepPayload), sounds_(std::string_view{}, keepPayload)
{
    // A seed is drawn only when a generator is supplied; otherwise seed_ stays 0.
    if (context_.seeds) seed_ = context_.seeds->NextBelow(0x7FFFFFFF);
    ResetPlayback();
}

TAnimationBMP::~TAnimationBMP()
{
    Reset();
}

void TAnimationBMP::Reset()
{
    // The block is handed back only when it is marked cached, and the mark is cleared so it is
    // never released twice.
    if (dataCached_ && context_.motionData) context_.motionData->Release(data_);
    dataCached_ = false;
    images_.entries.clear();
    sounds_.entries.clear();
    // A fresh empty block keeps data_ non-null, which Motion, LayerTableOffset and the other
    // readers dereference without checking.
    data_ = std::make_shared<TABMPData10>(path_, keepPayload_);
    DropFrameCache();
    version_ = 0;
    // The recorded areas borrow the images just released.
    drawState_.hitAreas.clear();
    drawState_.hitAreasSorted = false;
    ResetPlayback();
}

void TAnimationBMP::ResetPlayback()
{
    // Bumps the playback counter and clears settled_ before the state is rewritten.
    PlaybackChanged();
    motion_ = 0;
    previousMotion_ = -1;
    clocks_.fill(0.0f);
    pauses_.fill(0.0f);
    // With -1, the first key reached counts as entered.
    lastKey_.fill(-1);
    enabled_.fill(1);
    flags_.fill(0);
    // A register of 255 is ignored by jump keys unless a layer has more than 255 keys.
    registers_.fill(255);
    external_.fill(0.0f);
    speed_ = 1.0f;
    remainder_ = 0.0f;
}

bool TAnimationBMP::Load(TMemoryStream& stream, std::string_view fileName)
{
    // Resetting first means a failed load leaves the same empty animation as a new object.
    Reset();
    // The stem becomes the prefix of sound names in PlaySound and of the image and sound tables.
    path_ = WithoutExtension(fileName);
    images_ = TABMPImage10(path_, keepPayload_);
    sounds_ = TABMPSound10(path_, keepPayload_);
    const std::string ext = LowerExtension(fileName);
    TAnimationLoader loader(*this);
    bool loaded = false;
    if (ext == ".b") {
        loaded = loader.LoadAnimationFile(stream);
    } else if (ext == ".bmp" || ext == ".jpg" || ext == ".png" || ext == ".m" || ext == ".argb" ||
               ext == ".ogv") {
        loaded = loader.LoadImageFile(stream, fileName);
    }
    // The loader has replaced the data, so any kept frame is stale.
    DropFrameCache();
    if (!loaded) {
        Reset();
        return false;
    }
    // Not plain, so layers with time-of-day keys start at the day fraction.
    SelectMotion(0, false);
    ReadExternalValues();
    return true;
}

void TAnimationBMP::SetData(std::shared_ptr<TABMPData10> data)
{
    if (dataCached_ && context_.motionData) context_.motionData->Release(data_);
    dataCached_ = false;
    // Null gives a new empty block, keeping data_ non-null.
    data_ = data ? std::move(data) : std::make_shared<TABMPData10>(path_, keepPayload_);
    DropFrameCache();
    ResetPlayback();
    SelectMotion(0, false);
}

void TAnimationBMP::ReadExternalValues()
{
    for (size_t i = 0; i < ExternalCount; ++i) {
        const std::string text = data_->Property("*value[" + std::to_string(i) + "]");
        // Parsed as a base-10 integer: "12.5" gives 12, and a missing or non-numeric property
        // gives 0.
        external_[i] = static_cast<float>(std::strtol(text.c_str(), nullptr, 10));
    }
}

const TABMPMotion10* TAnimationBMP::Motion() const
{
    if (!InRange(motion_, data_->motions.size())) return nullptr;
    return data_->motions[static_cast<size_t>(motion_)].get();
}

size_t TAnimationBMP::LayerCount() const
{
    const TABMPMotion10* motion = Motion();
    // Capped at 256 because lastKey_ and enabled_ have only MaxLayers entries.
    return motion ? std::min(motion->layers.size(), MaxLayers) : 0;
}

TRandomTable& TAnimationBMP::Table() const
{
    return context_.randomTable ? *context_.randomTable : SharedRandomTable();
}

void TAnimationBMP::SelectMotion(int index, bool plain)
{
    // An out-of-range index changes nothing, not even the playback counter.
    if (!InRange(index, data_->motions.size())) return;
    PlaybackChanged();
    motion_ = index;
    // With -1, the next key pass treats every layer's current key as entered.
    previousMotion_ = -1;
    remainder_ = 0.0f;
    const TABMPMotion10& motion = *data_->motions[static_cast<size_t>(index)];
    const double day = context_.dayFraction ? context_.dayFraction() : 0.0;
    for (size_t i = 0; i < LayerCount(); ++i) {
        const TABMPLayer10& layer = *motion.layers[i];
        clocks_[i] = 0.0f;
        pauses_[i] = 0.0f;
        enabled_[i] = layer.flags;
        if (plain) continue;
        // Plain selection skips this. Otherwise a layer with any action-2 key starts its clock at
        // the day fraction.
        const bool timeOfDay = std::any_of(layer.keys.begin(), layer.keys.end(),
                                           [](const TAnimationKey& k) { return k.action == 2; });
        if (timeOfDay) clocks_[i] = static_cast<float>(day);
    }
}

int TAnimationBMP::FindMotion(std::string_view name) const
{
    for (size_t i = 0; i < data_->motions.size(); ++i) {
        if (SameLowered(data_->motions[i]->name, name)) return static_cast<int>(i);
    }
    return -1;
}

std::string TAnimationBMP::MotionName(int index) const
{
    if (!InRange(index, data_->motions.size())) return {};
    return data_->motions[static_cast<size_t>(index)]->name;
}

void TAnimationBMP::SetLayerClock(int layer, float ms)
{
    PlaybackChanged();
    // Setting a clock also clears that layer's pause. An index outside 0..256 sets every slot.
    if (InRange(layer, ClockSlots)) {
        clocks_[static_cast<size_t>(layer)] = ms;
        pauses_[static_cast<size_t>(layer)] = 0.0f;
        return;
    }
    clocks_.fill(ms);
    pauses_.fill(0.0f);
}

void TAnimationBMP::SetLayerPause(int layer, float ms)
{
    PlaybackChanged();
    if (InRange(layer, ClockSlots))
        pauses_[static_cast<size_t>(layer)] = ms;
    else
        pauses_.fill(ms);
}

float TAnimationBMP::LayerClock(int layer) const
{
    return InRange(layer, ClockSlots) ? clocks_[static_cast<size_t>(layer)] : 0.0f;
}

float TAnimationBMP::LayerPause(int layer) const
{
    return InRange(layer, ClockSlots) ? pauses_[static_cast<size_t>(layer)] : 0.0f;
}

bool TAnimationBMP::LayerEnabled(int layer) const
{
    return InRange(layer, MaxLayers) && enabled_[static_cast<size_t>(layer)] != 0;
}

void TAnimationBMP::SetLayerEnabled(int layer, bool enabled)
{
    if (!InRange(layer, MaxLayers)) return;
    PlaybackChanged();
    enabled_[static_cast<size_t>(layer)] = enabled ? 1 : 0;
}

void TAnimationBMP::SetMotionClocks(float ms)
{
    // A nested animation is given its time again every frame.
    if (std::all_of(clocks_.begin(), clocks_.end(), [ms](float c) { return c == ms; })) return;
    PlaybackChanged();
    clocks_.fill(ms);
}

bool TAnimationBMP::IsFinished() const
{
    const TABMPMotion10* motion = Motion();
    if (!motion) return true;
    for (size_t i = 0; i < LayerCount(); ++i) {
        // Without a motion the animation counts as finished; otherwise each layer's clock must
        // have reached its last key time.
        if (clocks_[i] < static_cast<float>(motion->layers[i]->LastKeyTime())) return false;
    }
    return true;
}

void TAnimationBMP::Advance(float time, bool absolute)
{
    // A frame step of 0 is treated as 1.
    const double step = std::max<uint32_t>(data_->frameStep, 1);
    double t = std::isfinite(time) ? time : 0.0;
    if (absolute) {
        // An absolute time is snapped down to a whole step: step 40 and time 130 give 120. The key
        // pass then runs with a zero step, so the actions at the new clocks fire without moving
        // them.
        if (step > 1) t = std::trunc(t / step) * step;
        SetLayerClock(-1, static_cast<float>(t));
        ProcessKeys(0.0);
        remainder_ = 0.0f;
        return;
    }
    // Relative time is scaled by the speed and adds the carried remainder; a NaN or negative
    // result becomes 0, and the total is capped at MaxAdvance.
    t = t * speed_ + remainder_;
    if (!std::isfinite(t) || t < 0.0) t = 0.0;
    t = std::min(t, MaxAdvance);
    remainder_ = 0.0f;
    // Less than one step is carried over whole, but the key pass still runs so actions at the
    // current clocks take effect.
    if (t < step) {
        remainder_ = static_cast<float>(t);
        ProcessKeys(0.0);
        return;
    }
    double usable = t;
    if (step >= 2) {
        // Only whole steps are used: step 40 and t 130.7 give 120, carrying 10.7. With step 1, the
        // fraction is used too.
        usable = std::floor(std::trunc(t) / step) * step;
        remainder_ = static_cast<float>(t - usable);
    }
    while (usable > 0.0) {
        // Slices of at most 50 ms make actions run at least every 50 ms of clock: 120 becomes 50,
        // 50 and 20.
        const double slice = std::min(50.0, usable);
        ProcessKeys(slice);
        usable -= slice;
    }
}

void TAnimationBMP::ProcessKeys(double step)
{
    if (settled_) return;
    const TABMPMotion10* motion = Motion();
    if (!motion) return;
    PlaybackChanged();
    const size_t count = LayerCount();
    for (size_t i = 0; i < count; ++i) {
        const TABMPLayer10& layer = *motion->layers[i];
        if (layer.keys.empty()) continue;
        const float last = static_cast<float>(layer.LastKeyTime());
        // The step first uses up the pause. With pause 30 and step 50, the pause becomes 0 and the
        // clock gains 20; with pause 80, only the pause drops, to 30.
        if (clocks_[i] < last && step > 0.000001) {
            double d = step;
            if (pauses_[i] - d > 0.0) {
                pauses_[i] = static_cast<float>(pauses_[i] - d);
            } else {
                d -= std::max(0.0f, pauses_[i]);
                pauses_[i] = 0.0f;
                clocks_[i] = static_cast<float>(clocks_[i] + d);
            }
        } else if (clocks_[i] >= last) {
            clocks_[i] = last;
        }
    }
    for (size_t i = 0; i < count; ++i) {
        const TABMPLayer10& layer = *motion->layers[i];
        if (layer.keys.empty()) continue;
        // k is the last key whose time is at or before the truncated clock. The loop stops at the
        // first later key, so keys must be in ascending time order.
        const int32_t clock = static_cast<int32_t>(TruncToInt(clocks_[i]));
        int k = -1;
        for (size_t j = 0; j < layer.keys.size() && layer.keys[j].time <= clock; ++j)
            k = static_cast<int>(j);
        if (k >= 0 && layer.keys[static_cast<size_t>(k)].action != 0) {
            // Entered when the current key changed since the last pass, or the motion changed
            // since then.
            const bool entered = k != lastKey_[i] || previousMotion_ != motion_;
            // After a motion change the pass ends at once, leaving previousMotion_ at -1 so the
            // new motion's keys count as entered next pass.
            if (!RunAction(i, k, entered)) return;
        }
        lastKey_[i] = k;
        // Clamped again because a jump or clock-setting action may have moved the clock past the
        // end.
        clocks_[i] = std::min(clocks_[i], static_cast<float>(layer.LastKeyTime()));
    }
    previousMotion_ = motion_;
    settled_ = Settled(*motion);
}

bool TAnimationBMP::Settled(const TABMPMotion10& motion) const
{
    for (size_t i = 0; i < LayerCount(); ++i) {
        const TABMPLayer10& layer = *motion.layers[i];
        if (layer.keys.empty()) continue;
        // The negated test also treats a NaN clock as not settled.
        if (!(clocks_[i] == static_cast<float>(layer.LastKeyTime()))) return false;
        const int32_t clock = static_cast<int32_t>(TruncToInt(clocks_[i]));
        int k = -1;
        for (size_t j = 0; j < layer.keys.size() && layer.keys[j].time <= clock; ++j)
            k = static_cast<int>(j);
        if (k != lastKey_[i]) return false;
        // A key with an action, such as a loop jump, would act again, so the layer is not settled.
        if (k >= 0 && layer.keys[static_cast<size_t>(k)].action != 0) return false;
    }
    return true;
}

bool TAnimationBMP::RunAction(size_t index, int keyIndex, bool entered)
{
    const TABMPMotion10& motion = *Motion();
    const TABMPLayer10& layer = *motion.layers[index];
    const TAnimationKey& key = layer.keys[static_cast<size_t>(keyIndex)];
    const int p1 = key.params[0], p2 = key.params[1], p3 = key.params[2];
    // Overshoot past the key is carried to the jump target so time is not lost: key at 500, clock
    // 520 and target key at 100 give 120.
    const double e = std::max(0.0, static_cast<double>(clocks_[index]) - key.time);
    const size_t count = layer.keys.size();
    auto timeOf = [&layer](int i) { return static_cast<double>(layer.keys[static_cast<size_t>(i)].time); };
    auto setAll = [this](double value) {
        for (size_t i = 0; i < LayerCount(); ++i)
            clocks_[i] = static_cast<float>(value);
    };
    switch (key.action) {
    case 1: {
        // Jump: skipped while flag p2 is set. A register p3 holding a valid key index overrides
        // p1, and an invalid target falls back to key 0. A jump to its own key sets the clock to
        // exactly its time.
        const bool flagSet = p2 >= 1 && p2 <= 31 && flags_[static_cast<size_t>(p2)] != 0;
        if (flagSet) break;
        int target = p1;
        if (p3 >= 1 && p3 <= 31 && registers_[static_cast<size_t>(p3)] < count)
            target = registers_[static_cast<size_t>(p3)];
        if (!InRange(target, count)) target = 0;
        clocks_[index] = static_cast<float>(timeOf(target) + (target != keyIndex ? e : 0.0));
        break;
    }
    case 3:
        // Pauses come from Table().Next with p1 * 1000 (action 3) or p1 * 10 (action 9), or are
        // fixed at p1 * 1000 (action 6) or p1 * 10 (action 10). Each is set only on entering the
        // key.
        if (entered) pauses_[index] = static_cast<float>(Table().Next(p1 * 1000));
        break;
    case 4: {
        // Jumps to key p1 while the sound level exceeds p2, or 32 when p2 is 0.
        const int threshold = p2 != 0 ? p2 : 32;
        // An index outside the layer's keys is ignored.
        if (threshold < SoundLevel() && InRange(p1, count))
            clocks_[index] = static_cast<float>(timeOf(p1) + e);
        break;
    }
    case 5:
        // Switches to motion p1 and shifts every new clock by the overshoot. Returning false ends
        // the key pass.
        if (!entered || !InRange(p1, data_->motions.size())) break;
        SelectMotion(p1, false);
        for (size_t i = 0; i < LayerCount(); ++i)
            clocks_[i] = static_cast<float>(clocks_[i] + e);
        return false;
    case 6:
        if (entered) pauses_[index] = static_cast<float>(p1 * 1000);
        break;
    case 7:
        // Moves every layer of the motion to its last key time.
        for (size_t i = 0; i < LayerCount(); ++i)
            clocks_[i] = static_cast<float>(motion.layers[i]->LastKeyTime());
        break;
    case 8:
        if (entered) PlaySound(key);
        break;
    case 9:
        if (entered) pauses_[index] = static_cast<float>(Table().Next(p1 * 10));
        break;
    case 10:
        if (entered) pauses_[index] = static_cast<float>(p1 * 10);
        break;
    case 11:
        if (entered && context_.sound) {
            // The channel is offset by the owner's base and ignored when it is out of the
            // service's range.
            const int channel = channelBase_ + p1;
            if (channel >= 0 && channel < context_.sound->ChannelCount()) context_.sound->Stop(channel);
        }
        break;
    case 12:
        // Action 12 sets every clock to the overshoot plus p1 seconds; action 13 copies this
        // layer's clock to all layers.
        if (entered) setAll(e + p1 * 1000.0);
        break;
    case 13:
        if (entered) setAll(clocks_[index]);
        break;
    default: break;
    }
    return true;
}

int TAnimationBMP::SoundLevel() const
{
    if (!context_.sound) return 0;
    // The voice level scaled to 0..256 and rounded: level 0.25 with scale 1 gives 64.
    return static_cast<int>(RoundToInt(context_.sound->VoiceLevel(voiceChannel_) * levelScale_ * 256.0));
}

void TAnimationBMP::PlaySound(const TAnimationKey& key)
{
    TAnimationSoundService* service = context_.sound;
    if (!service) return;
    const int channel = channelBase_ + key.params[3];
    if (channel < 0 || channel >= service->ChannelCount()) return;
    const TABMPSoundData10* sound = sounds_.At(static_cast<size_t>(std::max<int>(key.params[0], -1)));
    if (key.params[0] < 0 || !sound || sound->payload.empty()) return;
    // The sound is named by the animation's path stem followed by its label.
    const std::string name = path_ + sound->label;
    TAnimationSoundRequest request;
    request.channel = channel;
    request.name = name;
    request.identity = sound->identity;
    request.type = sound->type;
    request.data = sound->payload;
    // Volume 0 means 256, then scaled by the owner's volume: 128 with soundVolume_ 200 gives 100.
    const int volume = key.params[1] == 0 ? 256 : key.params[1];
    request.volume = volume * soundVolume_ / 256;
    request.loop = key.params[2] != 0;
    request.soundType = soundType_;
    service->Play(request);
}

uint32_t TAnimationBMP::LayerTableOffset(const TABMPLayer10& layer) const
{
    const TABMPMotion10* motion = Motion();
    const uint32_t a = seed_ ^ 0x35246u;
    const uint32_t s = a ^ data_->seed ^ (motion ? motion->seed : 0u) ^ layer.seed;
    // The product of the two 16-bit halves of the mixed seeds, taken modulo 1024, gives an offset
    // of 0..1023.
    const uint32_t low = s & 0xFFFFu, high = s >> 16;
    return (low * high) % 1024u;
}

} // namespace tsukimi

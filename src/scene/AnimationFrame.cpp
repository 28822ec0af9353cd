// The per-frame layer states: key lookup, interpolation of every key group,
// the modifiers, and the combination of push and pop layers.
#include "data/MTRandom.h"
#include "data/TextHelpers.h"
#include "scene/AnimationBMP.h"
#include "scene/AnimationCurves.h"

#include <algorithm>
#include <cmath>

namespace tsukimi {
namespace {

// Frame keeps at most this many parent states on its push stack. A push layer met with a full
// stack is still drawn under the top entry, but it adds no entry of its own.
constexpr size_t StackLimit = 31;

// For example, 300 gives 255 and -4 gives 0.
int ClampByte(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, 0, 255));
}

// The keys around b and the progress between b and b + 1.
class TKeyWindow
{
public:
    // The six indices are b-2 to b+3, clamped into the key range, so with three keys and b = 0
    // they are 0, 0, 0, 1, 2, 2. Progress runs from key b to key b+1: with keys at 100 and 300 and
    // a clock of 150, it is 0.25. On the last key both times are equal, so progress is 0. Elapsed
    // is the time since key b and is never negative.
    TKeyWindow(const std::vector<TAnimationKey>& keys, int b, int32_t clock) : keys_(keys), b_(b)
    {
        const int last = static_cast<int>(keys.size()) - 1;
        for (int j = 0; j < 6; ++j)
            index_[static_cast<size_t>(j)] = static_cast<size_t>(std::clamp(b - 2 + j, 0, last));
        const double t0 = keys[index_[2]].time, t1 = keys[index_[3]].time;
        progress_ = t1 == t0 ? 0.0 : std::clamp((clock - t0) / (t1 - t0), 0.0, 1.0);
        elapsed_ = std::max<int64_t>(0, int64_t{clock} - keys[index_[2]].time);
    }

    const TAnimationKey& Current() const { return keys_[index_[2]]; }
    double Progress() const { return progress_; }
    int64_t Elapsed() const { return elapsed_; }
    int Key() const { return b_; }

    // Reads one field from each of the six window keys, in order, as the input for
    // InterpolateCurve.
    template <class Get> TCurveValues Values(Get get) const
    {
        TCurveValues v;
        for (size_t j = 0; j < 6; ++j)
            v[j] = static_cast<double>(get(keys_[index_[j]]));
        return v;
    }
    // Same as Values, but keeps the packed colour words as they are instead of turning them into
    // doubles.
    template <class Get> std::array<uint32_t, 6> Colours(Get get) const
    {
        std::array<uint32_t, 6> v;
        for (size_t j = 0; j < 6; ++j)
            v[j] = get(keys_[index_[j]]);
        return v;
    }

private:
    // Holds a reference to the layer's key vector, so the window must not outlive it, and the
    // vector must not change while the window is in use.
    const std::vector<TAnimationKey>& keys_;
    int b_;
    std::array<size_t, 6> index_{};
    double progress_ = 0.0;
    int64_t elapsed_ = 0;
};

// Adds the amount to each of the low three bytes, clamping each to 0..255, and keeps the top byte.
// For example, 0x80FF1000 plus 0x20 gives 0x80FF3020, because the 0xFF channel stays at 0xFF.
void AddToChannels(uint32_t& colour, int64_t amount)
{
    uint32_t out = colour & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int64_t channel = static_cast<int64_t>((colour >> shift) & 0xFF) + amount;
        out |= static_cast<uint32_t>(ClampByte(channel)) << shift;
    }
    colour = out;
}

// The drawn state of a layer under its parent.
void Combine(TLayerState& s, const TLayerState& p, int opacityPasses)
{
    s.x += p.x;
    s.y += p.y;
    s.z += p.z;
    s.depth += p.depth;
    s.rotX += p.rotX;
    s.rotY += p.rotY;
    s.rotZ += p.rotZ;
    s.srcX += p.srcX;
    s.srcY += p.srcY;
    // The sum is taken in unsigned arithmetic, so a result past the int32 range wraps instead of
    // overflowing a signed value.
    s.srcTime = static_cast<int32_t>(static_cast<uint32_t>(s.srcTime) + static_cast<uint32_t>(p.srcTime));
    s.srcTime2 =
        static_cast<int32_t>(static_cast<uint32_t>(s.srcTime2) + static_cast<uint32_t>(p.srcTime2));
    // Kind 3 keeps its own zooms. Other kinds scale by the parent's percent, so a zoom of 50 under
    // a parent at 200 gives 100.
    if (s.kind != 3) {
        s.zoomX = s.zoomX * p.zoomX / 100.0;
        s.zoomY = s.zoomY * p.zoomY / 100.0;
        s.zoomZ = s.zoomZ * p.zoomZ / 100.0;
    }
    // Depth scale is multiplied by the parent's percent for every kind.
    s.depthScale = s.depthScale * p.depthScale / 100.0;
    s.addColor = AddColor(s.addColor, p.addColor);
    s.mulColor = MultiplyColor(s.mulColor, p.mulColor);
    // Each pass multiplies opacity by the parent's, in integers. With a parent at 128 and two
    // passes, 255 becomes 128 and then 64.
    for (int i = 0; i < opacityPasses; ++i)
        s.opacity = s.opacity * p.opacity / 255;
}

// The image data the indices select (out of range gives none), with their
// offsets and pictures.
void SelectImages(const TABMPImage10& images, TLayerState& s)
{
    s.imageData = images.At(static_cast<size_t>(s.image));
    s.imageData2 = images.At(static_cast<size_t>(s.image2));
    // Offsets and pictures are reset first, so an index that selects nothing leaves no values from
    // an earlier frame. Only the first image supplies offsets.
    s.offsetX = s.offsetY = s.offsetZ = 0;
    s.picture = s.picture2 = nullptr;
    if (s.imageData) {
        s.offsetX = s.imageData->offsetX;
        s.offsetY = s.imageData->offsetY;
        s.offsetZ = s.imageData->offsetZ;
        s.picture = s.imageData->Picture();
    }
    if (s.imageData2) s.picture2 = s.imageData2->Picture();
}

} // namespace

// Same as the two-argument overload, but the steady flag is thrown away.
std::optional<TLayerState> TAnimationBMP::LayerStateAt(size_t index) const
{
    bool steady = true;
    return LayerStateAt(index, steady);
}

// Returns nothing when there is no motion, the index is out of range, the layer has no keys, or
// the clock is before the first key. It also returns nothing for a kind-0 key on a layer that
// neither pushes nor pops. The layer's clock is truncated and clamped into the int32 range.
std::optional<TLayerState> TAnimationBMP::LayerStateAt(size_t index, bool& steady) const
{
    const TABMPMotion10* motion = Motion();
    if (!motion || index >= LayerCount()) return std::nullopt;
    const TABMPLayer10& layer = *motion->layers[index];
    if (layer.keys.empty()) return std::nullopt;
    const int32_t clock = static_cast<int32_t>(std::clamp<int64_t>(
        TruncToInt(clocks_[index]), INT32_MIN, INT32_MAX));
    int b = -1;
    // The loop stops at the first key later than the clock, so b is the last key reached. With
    // keys at 0, 100 and 200 and a clock of 150, b is 1.
    for (size_t j = 0; j < layer.keys.size() && layer.keys[j].time <= clock; ++j)
        b = static_cast<int>(j);
    if (b < 0) return std::nullopt;
    const TKeyWindow w(layer.keys, b, clock);
    const TAnimationKey& key = w.Current();
    // Push and pop layers produce a state even for kind 0, because Frame needs them to build its
    // parent stack.
    const bool grouping = layer.mode == 1 || layer.mode == 2;
    if (!grouping && key.kind == 0) return std::nullopt;

    // Curve 6 shakes its fields with random numbers.
    for (const uint8_t type : {key.imageType, key.posType, key.timeType, key.transformType,
                               key.colorType})
        if (type == 6) steady = false;
    TRandomTable& table = Table();
    const double e = w.Progress();
    // A curve's parameter is stored as a percent and passed on as a fraction. The shake flag is
    // false only for the curves used for sizes, zooms, z, depth, rotations and depth scale.
    auto curve = [&](uint8_t type, uint8_t param, bool shake) {
        return TCurve{type, param / 100.0, b, shake, &table};
    };
    const TCurve image = curve(key.imageType, key.imageParam, true);
    const TCurve position = curve(key.posType, key.posParam, true);
    const TCurve positionSize = curve(key.posType, key.posParam, false);
    const TCurve time = curve(key.timeType, key.timeParam, true);
    const TCurve transform = curve(key.transformType, key.transformParam, true);
    const TCurve transformPlain = curve(key.transformType, key.transformParam, false);
    const TCurve colour = curve(key.colorType, key.colorParam, true);
// Interpolates the named key field across the six-key window with the given curve.
#define TSUKIMI_FIELD(c, field) InterpolateCurve(c, e, w.Values([](const TAnimationKey& k) { return k.field; }))

    TLayerState s;
    s.key = b;
    s.kind = key.kind;
    s.blend = key.blend;
    // Filter values other than 1 or 2 become 0.
    s.filter = key.filter == 1 || key.filter == 2 ? key.filter : 0;
    // Image indices are truncated, then clamped to 0..255.
    s.image = ClampByte(TruncToInt(TSUKIMI_FIELD(image, image)));
    s.image2 = ClampByte(TruncToInt(TSUKIMI_FIELD(image, image2)));
    s.srcX = TSUKIMI_FIELD(position, srcX);
    s.srcY = TSUKIMI_FIELD(position, srcY);
    s.srcW = TSUKIMI_FIELD(positionSize, srcW);
    s.srcH = TSUKIMI_FIELD(positionSize, srcH);
    s.src2X = TSUKIMI_FIELD(position, src2X);
    s.src2Y = TSUKIMI_FIELD(position, src2Y);
    s.src2W = TSUKIMI_FIELD(positionSize, src2W);
    s.src2H = TSUKIMI_FIELD(positionSize, src2H);
    // The source times may still be negative here. Only modifier targets 3 and 4 clamp them to 0
    // and above.
    s.srcTime = static_cast<int32_t>(std::clamp<int64_t>(TruncToInt(TSUKIMI_FIELD(time, srcTime)),
                                                         INT32_MIN, INT32_MAX));
    s.srcTime2 = static_cast<int32_t>(std::clamp<int64_t>(
        TruncToInt(TSUKIMI_FIELD(time, srcTime2)), INT32_MIN, INT32_MAX));
    s.x = TSUKIMI_FIELD(transform, x);
    s.y = TSUKIMI_FIELD(transform, y);
    s.zoomX = TSUKIMI_FIELD(transformPlain, zoomX);
    s.zoomY = TSUKIMI_FIELD(transformPlain, zoomY);
    s.zoomZ = TSUKIMI_FIELD(transformPlain, zoomZ);
    s.z = TSUKIMI_FIELD(transformPlain, z);
    s.depth = TSUKIMI_FIELD(transformPlain, depth);
    s.rotX = TSUKIMI_FIELD(transformPlain, rotX);
    s.rotY = TSUKIMI_FIELD(transformPlain, rotY);
    s.rotZ = TSUKIMI_FIELD(transformPlain, rotZ);
    s.depthScale = TSUKIMI_FIELD(transformPlain, depthScale);
    s.addColor = InterpolateColour(colour, e, w.Colours([](const TAnimationKey& k) { return k.addColor; }));
    s.mulColor = InterpolateColour(colour, e, w.Colours([](const TAnimationKey& k) { return k.mulColor; }));
    // Opacities are rounded, not truncated, before clamping.
    s.opacity = ClampByte(RoundToInt(TSUKIMI_FIELD(colour, opacity)));
    s.opacity2 = ClampByte(RoundToInt(TSUKIMI_FIELD(colour, opacity2)));
    s.softness = key.softness;
    s.action = key.action;
    s.params = key.params;
    s.grid = key.grid;
    s.rotationOrder = key.rotationOrder;
    s.depthMode = key.depthMode;
    s.cull = key.cull;
    s.snap1 = key.snap1;
    s.snap2 = key.snap2;
    s.links = key.links;
    // Anchors are stored as percents and kept as fractions, so 50 becomes 0.5.
    s.anchor1X = key.anchor1X / 100.0;
    s.anchor1Y = key.anchor1Y / 100.0;
    s.anchor2X = key.anchor2X / 100.0;
    s.anchor2Y = key.anchor2Y / 100.0;

    // Modifiers.
    const TSineTable& sine = TSineTable::Instance();
    // Zoom modifiers add v as it is for kinds where ZoomIsPixels holds. For other kinds they add
    // v/100, so v = 50 adds 0.5.
    const double m = ZoomIsPixels(s.kind) ? 1.0 : 0.01;
    const int64_t elapsed = w.Elapsed();
    for (size_t slot = 0; slot < TAnimationKey::ModifierCount; ++slot) {
        const TKeyModifier& mod = key.modifiers[slot];
        // Function 0 or target 0 marks an unused slot. Values past 11 or 30 are skipped as well.
        if (mod.function == 0 || mod.target == 0 || mod.function > 11 || mod.target > 30) continue;
        // Random functions, table functions and external values can change between calls at the
        // same clock, so such a frame is not kept in the cache.
        if (mod.type == 6 || mod.function == 1 || mod.function == 5 || mod.function == 11)
            steady = false;
        const TCurve modCurve = curve(mod.type, mod.param, true);
        // The four parameters are interpolated across the keys with the modifier's own curve.
        std::array<double, 4> p;
        for (size_t i = 0; i < 4; ++i)
            p[i] = InterpolateCurve(
                modCurve, e, w.Values([slot, i](const TAnimationKey& k) { return k.modifiers[slot].p[i]; }));
        // p[2], rounded, is a period in clock units, and phase is the position within it. With n =
        // 200 and 450 elapsed, phase is 50/200 = 0.25. A period of 1 gives 1.0, and a period of 0
        // or below gives 0.
        const int64_t n = RoundToInt(p[2]);
        const double phase = n >= 2 ? static_cast<double>(elapsed % n) / static_cast<double>(n)
                           : n == 1 ? 1.0
                                    : 0.0;
        double v = 0.0;
        switch (mod.function) {
        case 1: v = p[0] + RandomFraction(table, p[1] - p[0]); break;
        case 2: v = sine.SinDegrees(p[0]) * p[1]; break;
        case 3: v = sine.CosDegrees(p[0]) * p[1]; break;
        case 4: v = p[0]; break;
        case 5: {
            // The table entry is indexed by the count of whole periods plus the layer's offset,
            // modulo 1024. Its low 24 bits, divided by 2^24, give a fraction in [0, 1). The value
            // is therefore held for a whole period, and it never changes when n is below 2.
            const int64_t c = n < 2 ? 1 : elapsed / n;
            const uint64_t at = (static_cast<uint64_t>(c) + LayerTableOffset(layer)) % 1024u;
            const uint32_t entry = static_cast<uint32_t>(table.Entry(at)) & 0xFFFFFFu;
            v = p[0] + (p[1] - p[0]) * entry / 16777216.0;
            break;
        }
        case 6: {
            // Moves p[0] toward zero to a multiple of trunc(p[1]). For example, 17.8 with a step
            // of 5 gives trunc(3.56) × 5 = 15. A step of 0 keeps p[0].
            const double q = std::trunc(p[1]);
            v = q == 0.0 ? p[0] : std::trunc(p[0] / q) * q;
            break;
        }
        // Swings between p[0] and p[1] around their midpoint, with half their distance as the
        // amplitude.
        case 7: v = (p[1] - p[0]) / 2.0 * sine.SinTurns(phase) + (p[0] + p[1]) / 2.0; break;
        case 8: v = (p[1] - p[0]) / 2.0 * sine.CosTurns(phase) + (p[0] + p[1]) / 2.0; break;
        case 9: {
            // Triangle wave: a phase of 0.25 gives g = 0.5 and a value halfway from p[0] to p[1].
            // A phase of 0.75 gives g = 1.5, and since 2 - g is 0.5 again, the same value.
            const double g = 2.0 * phase;
            v = g <= 1.0 ? p[0] + (p[1] - p[0]) * g : p[0] + (p[1] - p[0]) * (2.0 - g);
            break;
        }
        case 10: v = phase >= 0.5 ? p[1] : p[0]; break;
        case 11: {
            // An index outside the external value array gives 0.
            const int64_t which = RoundToInt(p[0]);
            v = which >= 0 && which < static_cast<int64_t>(ExternalCount)
                    ? external_[static_cast<size_t>(which)]
                    : 0.0;
            break;
        }
        default: break;
        }
        // Index, time, colour and opacity targets use the rounded value. Position, size, zoom,
        // rotation and depth targets use v unrounded.
        const int64_t rounded = RoundToInt(v);
        switch (mod.target) {
        case 1: s.image = ClampByte(s.image + rounded); break;
        case 2: s.image2 = ClampByte(s.image2 + rounded); break;
        case 3:
            // Modified source times are clamped to 0..INT32_MAX.
            s.srcTime = static_cast<int32_t>(std::clamp<int64_t>(s.srcTime + rounded, 0, INT32_MAX));
            break;
        case 4:
            s.srcTime2 = static_cast<int32_t>(std::clamp<int64_t>(s.srcTime2 + rounded, 0, INT32_MAX));
            break;
        case 5: s.srcX += v; break;
        case 6: s.srcY += v; break;
        case 7: s.srcW += v; break;
        case 8: s.srcH += v; break;
        case 9: s.src2X += v; break;
        case 10: s.src2Y += v; break;
        case 11: s.src2W += v; break;
        case 12: s.src2H += v; break;
        case 13: s.x += v; break;
        case 14: s.y += v; break;
        case 15: s.zoomX += v * m; break;
        case 16: s.zoomY += v * m; break;
        case 17: s.rotZ += v; break;
        case 18: s.rotX += v; break;
        case 19: s.rotY += v; break;
        case 20:
        // Targets 20 and 26 both add to z.
        case 26: s.z += v; break;
        case 21: s.depth += v; break;
        // The colour targets add the same amount to every RGB channel.
        case 22: AddToChannels(s.mulColor, rounded); break;
        case 23: AddToChannels(s.addColor, rounded); break;
        case 24: s.opacity = ClampByte(s.opacity + rounded); break;
        case 25: s.opacity2 = ClampByte(s.opacity2 + rounded); break;
        case 27: s.zoomZ += v * m; break;
        // Targets 28 to 30 scale a zoom by v percent instead of adding to it.
        case 28: s.zoomX = s.zoomX * v / 100.0; break;
        case 29: s.zoomY = s.zoomY * v / 100.0; break;
        case 30: s.zoomZ = s.zoomZ * v / 100.0; break;
        default: break;
        }
    }
#undef TSUKIMI_FIELD

    // Images are chosen after the modifiers, so modifier targets 1 and 2 decide which image data
    // is shown.
    SelectImages(images_, s);
    return s;
}

// The kept frame is reused only when it was marked valid and generation, playback, data block and
// seed all equal the values recorded for it.
bool TAnimationBMP::FrameCacheMatches() const
{
    const TFrameCache& c = frameCache_;
    return c.valid && c.generation == generation_ && c.playback == playback_ &&
           c.data == data_.get() && c.seed == seed_;
}

// Records the key only. Frame sets valid, and only for a steady frame.
void TAnimationBMP::KeepFrameKey() const
{
    TFrameCache& c = frameCache_;
    c.generation = generation_;
    c.playback = playback_;
    c.data = data_.get();
    c.seed = seed_;
}

// Image entries are not part of the cache key, so on every hit the kept states look up their image
// data and pictures again.
void TAnimationBMP::RefreshFrameImages() const
{
    for (TLayerFrame& f : frameCache_.frame) {
        if (f.state.key < 0) continue; // the layer showed nothing
        SelectImages(images_, f.state);
    }
}

// A data block is not changed once attached (SetData, Load): a tree changed
// in place is attached again, which drops the kept frame.
const std::vector<TLayerFrame>& TAnimationBMP::Frame() const
{
    if (FrameCacheMatches()) {
        RefreshFrameImages();
        return frameCache_.frame;
    }
    // The kept frame is cleared and marked invalid before the rebuild, so an animation without a
    // motion returns an empty frame that is not reused.
    std::vector<TLayerFrame>& frame = frameCache_.frame;
    frame.clear();
    frameCache_.valid = false;
    const TABMPMotion10* motion = Motion();
    if (!motion) return frame;
    bool steady = true;
    std::vector<TLayerState> stack;
    for (size_t i = 0; i < LayerCount(); ++i) {
        TLayerFrame out;
        out.layer = static_cast<int>(i);
        std::optional<TLayerState> state = LayerStateAt(i, steady);
        // A layer without a state still gets an entry with a default state, so the entries stay in
        // layer order, one for each layer.
        if (!state) {
            frame.push_back(out);
            continue;
        }
        const uint8_t mode = motion->layers[i]->mode;
        // A push layer's state is first combined once with the current top and pushed if there is
        // room. Its drawn state is then combined twice with the new top, which is the state just
        // pushed unless the stack was full.
        if (mode == 1) {
            TLayerState pushed = *state;
            if (!stack.empty()) Combine(pushed, stack.back(), 1);
            if (stack.size() < StackLimit) stack.push_back(pushed);
            if (!stack.empty()) Combine(*state, stack.back(), 2);
        } else if (mode == 2) {
            // A pop layer is drawn under the top entry and then removes it. A pop on an empty
            // stack leaves the state as it is.
            if (!stack.empty()) {
                Combine(*state, stack.back(), 2);
                stack.pop_back();
            }
        } else if (!stack.empty()) {
            Combine(*state, stack.back(), 2);
        }
        out.state = *state;
        // A layer is visible only when its kind is not 0 and the layer is enabled.
        out.visible = state->kind != 0 && enabled_[i] != 0;
        frame.push_back(out);
    }
    // The frame is kept only when no curve or modifier could change it at the same clock.
    if (steady) {
        KeepFrameKey();
        frameCache_.valid = true;
    }
    return frame;
}

} // namespace tsukimi

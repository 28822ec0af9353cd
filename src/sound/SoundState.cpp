#include "sound/SoundState.h"

#include <algorithm>
#include <cstring>

namespace tsukimi {
namespace {

// A fixed-size record built field by field; unused bytes stay zero.
class TRecordWriter
{
public:
    explicit TRecordWriter(size_t size) : bytes_(size, 0) {}
    void Name(const std::string& name)
    {
        const size_t length = std::min(name.size(), SlotNameLimit);
        bytes_[0] = static_cast<uint8_t>(length);
        std::memcpy(&bytes_[1], name.data(), length);
    }
    void U8(size_t at, uint8_t v) { bytes_[at] = v; }
    void I32(size_t at, int32_t v) { U32(at, static_cast<uint32_t>(v)); }
    void U32(size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) bytes_[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    void Float(size_t at, float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        U32(at, bits);
    }
    void WriteTo(TMemoryStream& out) const { out.WriteBytes(bytes_.data(), bytes_.size()); }

private:
    std::vector<uint8_t> bytes_;
};

class TRecordReader
{
public:
    TRecordReader(TMemoryStream& in, size_t size) : bytes_(in.ReadBlock(size)) {}
    std::string Name() const
    {
        const size_t length = std::min<size_t>(bytes_[0], SlotNameLimit);
        return std::string(reinterpret_cast<const char*>(&bytes_[1]), length);
    }
    uint8_t U8(size_t at) const { return bytes_[at]; }
    uint32_t U32(size_t at) const
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t{bytes_[at + static_cast<size_t>(i)]} << (8 * i);
        return v;
    }
    int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
    float Float(size_t at) const
    {
        const uint32_t bits = U32(at);
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }

private:
    std::vector<uint8_t> bytes_;
};

constexpr uint8_t kMaxState = 3;

} // namespace

void TEffectRecord::Write(TMemoryStream& out) const
{
    TRecordWriter r(EffectRecordBytes);
    r.Name(name);
    r.I32(128, volume);
    r.U8(132, state);
    r.I32(133, category);
    r.I32(137, attribute);
    r.U8(141, memory);
    r.I32(142, kept);
    r.U32(146, memoryReference);
    r.WriteTo(out);
}

TEffectRecord TEffectRecord::Read(TMemoryStream& in)
{
    const TRecordReader r(in, EffectRecordBytes);
    TEffectRecord e;
    e.name = r.Name();
    e.volume = r.I32(128);
    e.state = r.U8(132);
    e.category = r.I32(133);
    e.attribute = r.I32(137);
    e.memory = r.U8(141);
    e.kept = r.I32(142);
    e.memoryReference = r.U32(146);
    return e;
}

void TStreamRecord::Write(TMemoryStream& out) const
{
    TRecordWriter r(StreamRecordBytes);
    r.Name(name);
    r.I32(128, volume);
    r.I32(132, fadeTime);
    r.I32(136, silenceLevel);
    r.I32(140, seekPosition);
    r.U8(144, state);
    for (size_t i = 0; i < bands.size(); ++i) r.Float(145 + 4 * i, bands[i]);
    r.I32(1169, category);
    r.I32(1173, actor >= 0 && actor < 32 ? actor : 0);
    r.I32(1177, gainTarget);
    r.Float(1181, position);
    r.I32(1185, gainStep);
    r.I32(1189, gainInitial);
    r.I32(1193, gainThreshold);
    r.I32(1197, pan);
    r.I32(1201, panTime);
    r.WriteTo(out);
}

TStreamRecord TStreamRecord::Read(TMemoryStream& in)
{
    const TRecordReader r(in, StreamRecordBytes);
    TStreamRecord s;
    s.name = r.Name();
    s.volume = r.I32(128);
    s.fadeTime = r.I32(132);
    s.silenceLevel = r.I32(136);
    s.seekPosition = r.I32(140);
    s.state = r.U8(144);
    for (size_t i = 0; i < s.bands.size(); ++i) s.bands[i] = r.Float(145 + 4 * i);
    s.category = r.I32(1169);
    s.actor = r.I32(1173);
    if (s.actor < 0 || s.actor >= 32) s.actor = 0;
    s.gainTarget = r.I32(1177);
    s.position = r.Float(1181);
    s.gainStep = r.I32(1185);
    s.gainInitial = r.I32(1189);
    s.gainThreshold = r.I32(1193);
    s.pan = r.I32(1197);
    s.panTime = r.I32(1201);
    return s;
}

TSoundState TSoundState::Reset(int effectSlots, int streamSlots)
{
    TSoundState state;
    state.effects.resize(static_cast<size_t>(std::max(effectSlots, 0)));
    state.streams.resize(static_cast<size_t>(std::max(streamSlots, 0)));
    return state;
}

void TSoundState::Write(TMemoryStream& out) const
{
    for (const auto& effect : effects) effect.Write(out);
    for (const auto& stream : streams) stream.Write(out);
}

std::optional<TSoundState> TSoundState::Read(TMemoryStream& in, int effectSlots, int streamSlots)
{
    const size_t start = in.Position();
    try {
        TSoundState state;
        for (int i = 0; i < effectSlots; ++i) {
            state.effects.push_back(TEffectRecord::Read(in));
            if (state.effects.back().state > kMaxState) throw StreamError("sound: bad effect state");
        }
        for (int i = 0; i < streamSlots; ++i) {
            state.streams.push_back(TStreamRecord::Read(in));
            if (state.streams.back().state > kMaxState) throw StreamError("sound: bad stream state");
        }
        return state;
    } catch (const StreamError&) {
        in.Seek(start);
        return std::nullopt;
    }
}

} // namespace tsukimi

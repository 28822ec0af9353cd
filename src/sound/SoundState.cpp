/*
 * Serialises the sound block of save data as fixed-size byte records, one per effect slot and then
 * one per stream slot, each built or parsed field by field at fixed byte offsets.
 * TSoundState::Write emits the records in slot order. Read parses them the same way and either
 * returns all of them or rewinds the stream and returns none, so a partial block never escapes.
 */
#include "sound/SoundState.h"

#include "data/RecordFields.h"

#include <algorithm>
#include <cstring>

namespace tsukimi {
namespace {

// The bytes of one slot record, kept beside the field view over them.
struct TSlotBytes
{
    // The vector lives in a base listed before the field-view base, so it is constructed first and
    // the writer or reader is given storage that already exists.
    std::vector<uint8_t> bytes;
};

// A fixed-size record built field by field; unused bytes stay zero.
class TSlotRecordWriter : private TSlotBytes, public TRecordWriter
{
public:
    // Bytes start at zero, so fields that are not written, and the tail after the last field, stay
    // zero.
    explicit TSlotRecordWriter(size_t size) : TSlotBytes{std::vector<uint8_t>(size, 0)}, TRecordWriter(bytes) {}
    // The name occupies the bytes from 0 up to 128, holding at most 127 bytes of text.
    void Name(const std::string& name) { Short(0, name, SlotNameLimit); }
    void WriteTo(TMemoryStream& out) const { out.WriteBytes(bytes.data(), bytes.size()); }
};

class TSlotRecordReader : private TSlotBytes, public TRecordReader
{
public:
    TSlotRecordReader(TMemoryStream& in, size_t size) : TSlotBytes{in.ReadBlock(size)}, TRecordReader(bytes) {}
    std::string Name() const { return Short(0, SlotNameLimit); }
};

// Play states above this make Read fail.
constexpr uint8_t kMaxState = 3;

} // namespace

void TEffectRecord::Write(TMemoryStream& out) const
{
    TSlotRecordWriter r(EffectRecordBytes);
    r.Name(name);
    // Fields are packed without alignment: the U8 at 132 puts the next I32 at 133.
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
    const TSlotRecordReader r(in, EffectRecordBytes);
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
    TSlotRecordWriter r(StreamRecordBytes);
    r.Name(name);
    r.I32(128, volume);
    r.I32(132, fadeTime);
    r.I32(136, silenceLevel);
    r.I32(140, seekPosition);
    r.U8(144, state);
    // The 256 band floats fill bytes 145 to 1168, so category lands at 1169 (145 + 4 * 256).
    for (size_t i = 0; i < bands.size(); ++i) r.Float(145 + 4 * i, bands[i]);
    r.I32(1169, category);
    // An actor outside 0..31 is saved as 0, and Read applies the same rule.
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
    const TSlotRecordReader r(in, StreamRecordBytes);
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
    // Negative counts give empty lists.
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
    // Recorded so that any failure can return the stream to where the block began.
    const size_t start = in.Position();
    try {
        TSoundState state;
        for (int i = 0; i < effectSlots; ++i) {
            state.effects.push_back(TEffectRecord::Read(in));
            // A bad state raises the same StreamError that a short block does, so both paths
            // rewind and return none.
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

/*
 * Converts the message window's save record to and from one fixed 668-byte block, and moves that
 * block through a memory stream. ToBytes and FromBytes go through the same list of named offsets,
 * each field at a fixed position, so the order of the calls does not change the layout. Write and
 * Read only copy the whole block; all encoding and decoding happens in the byte functions.
 */
#include "scene/MessageRecord.h"

#include "data/RecordFields.h"

namespace tsukimi {

std::array<uint8_t, TMessageRecord::Size> TMessageRecord::ToBytes() const
{
    // Zero-initialised because the Reserved1 bytes and the bytes from Reserved2 to the end are
    // never written, so they always leave as zeros.
    std::array<uint8_t, Size> bytes{};
    TRecordWriter w(bytes);
    w.U8(State, state);
    w.U8(Vertical, vertical);
    w.I32(Font, font);
    w.I32(PreviousFont, previousFont);
    w.I32s(Area, area);
    w.I32s(Pen, pen);
    w.I32s(Pitch, pitch);
    w.I32s(PreviousPitch, previousPitch);
    w.I32s(CharSize, charSize);
    w.I32s(PreviousCharSize, previousCharSize);
    w.I32(ReadPosition, readPosition);
    w.I32(Colour, colour);
    w.I32(PreviousColour, previousColour);
    w.I32s(RubySize, rubySize);
    w.I32(RubyColour, rubyColour);
    w.I32(PreviousRubyColour, previousRubyColour);
    w.I32(RubyFont, rubyFont);
    w.I32s(RubyPitch, rubyPitch);
    w.I32s(RubyOffset, rubyOffset);
    w.I32(WaitTimer, waitTimer);
    // Each name goes into a 128-byte field, cut to at most NameCapacity (127) bytes, so Speaker at
    // 118 ends where VoiceFile at 246 begins.
    w.Short(Speaker, speaker, NameCapacity);
    w.Short(VoiceFile, voiceFile, NameCapacity);
    w.I32(VoiceVolume, voiceVolume);
    w.I32(VoiceQuiet, voiceQuiet);
    w.I32(VoiceOffset, voiceOffset);
    w.I32(VoiceGain, voiceGain);
    w.I32(Indent, indent);
    w.Short(IndentExempt, indentExempt, NameCapacity);
    w.I32(SpeedOverride, speedOverride);
    w.U8(AutoScroll, autoScroll);
    w.U8(CountsForAuto, countsForAuto);
    w.U8(RulesOff, rulesOff);
    w.U8(ListsFlag, listsFlag);
    w.U8(ReservedColumns, reservedColumns);
    w.U8(Version, version);
    // Saves written before this field have zeros at these four bytes, so reading them gives 0
    // unread bytes.
    w.I32(InsertUnread, insertUnread);
    return bytes;
}

TMessageRecord TMessageRecord::FromBytes(std::span<const uint8_t, Size> bytes)
{
    TRecordReader r(bytes);
    // Every field is overwritten below; the struct's defaults only fill the fields before they are
    // read.
    TMessageRecord m;
    m.state = r.U8(State);
    m.vertical = r.U8(Vertical);
    m.font = r.I32(Font);
    m.previousFont = r.I32(PreviousFont);
    r.I32s(Area, m.area);
    r.I32s(Pen, m.pen);
    r.I32s(Pitch, m.pitch);
    r.I32s(PreviousPitch, m.previousPitch);
    r.I32s(CharSize, m.charSize);
    r.I32s(PreviousCharSize, m.previousCharSize);
    m.readPosition = r.I32(ReadPosition);
    m.colour = r.I32(Colour);
    m.previousColour = r.I32(PreviousColour);
    r.I32s(RubySize, m.rubySize);
    m.rubyColour = r.I32(RubyColour);
    m.previousRubyColour = r.I32(PreviousRubyColour);
    m.rubyFont = r.I32(RubyFont);
    r.I32s(RubyPitch, m.rubyPitch);
    r.I32s(RubyOffset, m.rubyOffset);
    m.waitTimer = r.I32(WaitTimer);
    m.speaker = r.Short(Speaker, NameCapacity);
    m.voiceFile = r.Short(VoiceFile, NameCapacity);
    m.voiceVolume = r.I32(VoiceVolume);
    m.voiceQuiet = r.I32(VoiceQuiet);
    m.voiceOffset = r.I32(VoiceOffset);
    m.voiceGain = r.I32(VoiceGain);
    m.indent = r.I32(Indent);
    m.indentExempt = r.Short(IndentExempt, NameCapacity);
    m.speedOverride = r.I32(SpeedOverride);
    m.autoScroll = r.U8(AutoScroll);
    m.countsForAuto = r.U8(CountsForAuto);
    m.rulesOff = r.U8(RulesOff);
    m.listsFlag = r.U8(ListsFlag);
    m.reservedColumns = r.U8(ReservedColumns);
    m.version = r.U8(Version);
    m.insertUnread = r.I32(InsertUnread);
    return m;
}

void TMessageRecord::Write(TMemoryStream& stream) const
{
    const auto bytes = ToBytes();
    stream.WriteBytes(bytes.data(), bytes.size());
}

TMessageRecord TMessageRecord::Read(TMemoryStream& stream)
{
    std::array<uint8_t, Size> bytes{};
    // The array's fixed extent matches the span FromBytes takes, so a short stream fails here
    // rather than in decoding.
    stream.ReadBytes(bytes.data(), bytes.size());
    return FromBytes(bytes);
}

} // namespace tsukimi

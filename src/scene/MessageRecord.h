#pragma once
// The message window's save record: 668 bytes, packed, little-endian,
// written and read as one block. Names are short strings of at most 127
// bytes in 128-byte fields, clamped on write and on read. The first four of
// the trailing reserved bytes hold how many bytes of a centred or
// right-aligned run were still to be typed (0 in saves that predate it).
#include "data/MemoryStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tsukimi {

struct TMessageRecord
{
    static constexpr size_t Size = 668;
    static constexpr uint8_t CurrentVersion = 2;
    static constexpr size_t NameCapacity = 127;

    enum Offset : size_t {
        State = 0,
        Vertical = 1,
        Font = 2,
        PreviousFont = 6,
        Area = 10,
        Pen = 26,
        Pitch = 34,
        PreviousPitch = 42,
        CharSize = 50,
        PreviousCharSize = 58,
        ReadPosition = 66,
        Colour = 70,
        PreviousColour = 74,
        RubySize = 78,
        RubyColour = 86,
        PreviousRubyColour = 90,
        RubyFont = 94,
        RubyPitch = 98,
        RubyOffset = 106,
        WaitTimer = 114,
        Speaker = 118,
        VoiceFile = 246,
        VoiceVolume = 374,
        VoiceQuiet = 378,
        VoiceOffset = 382,
        VoiceGain = 386,
        Reserved1 = 390,
        Indent = 402,
        IndentExempt = 406,
        SpeedOverride = 534,
        AutoScroll = 538,
        CountsForAuto = 539,
        RulesOff = 540,
        ListsFlag = 541,
        ReservedColumns = 542,
        Version = 543,
        InsertUnread = 544,
        Reserved2 = 548,
    };

    uint8_t state = 0, vertical = 0;
    int32_t font = 0, previousFont = 0;
    std::array<int32_t, 4> area{};
    std::array<int32_t, 2> pen{}, pitch{}, previousPitch{};
    std::array<int32_t, 2> charSize{32, 32}, previousCharSize{32, 32};
    int32_t readPosition = 0;
    int32_t colour = -1, previousColour = -1;
    std::array<int32_t, 2> rubySize{12, 12};
    int32_t rubyColour = -1, previousRubyColour = -1;
    int32_t rubyFont = 7;
    std::array<int32_t, 2> rubyPitch{}, rubyOffset{0, -8};
    int32_t waitTimer = 0;
    std::string speaker, voiceFile;
    int32_t voiceVolume = 255, voiceQuiet = 0, voiceOffset = 0, voiceGain = 0;
    int32_t indent = 0;
    std::string indentExempt;
    int32_t speedOverride = -1;
    uint8_t autoScroll = 0, countsForAuto = 0, rulesOff = 0;
    uint8_t listsFlag = 1;
    uint8_t reservedColumns = 1;
    uint8_t version = CurrentVersion;
    int32_t insertUnread = 0;

    std::array<uint8_t, Size> ToBytes() const;
    static TMessageRecord FromBytes(std::span<const uint8_t, Size> bytes);
    void Write(TMemoryStream& stream) const;
    // Throws StreamError when fewer than Size bytes remain.
    static TMessageRecord Read(TMemoryStream& stream);
};

} // namespace tsukimi

#pragma once
// TZanLogData: the backlog's store. The last 256 messages the message
// windows committed, each with its speaking character, voice file and voice
// settings, in a ring that saves carry; and the names of the 32 characters
// the backlog screen's layout knows, for finding a speaker's character.
#include "data/MemoryStream.h"
#include "scene/MessageServices.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TZanLogData final : public TBacklogSink
{
public:
    static constexpr int Capacity = 256;
    static constexpr int CharacterCount = 32;
    // The character of names no one claims, and of an empty name.
    static constexpr int FallbackCharacter = CharacterCount - 1;

    // The ring as saves hold it: slot i is written before slot i + 1,
    // `writePosition` is where the next entry goes.
    struct TRing
    {
        std::array<TBacklogEntry, Capacity> slots;
        int count = 0;
        int writePosition = 0;
    };

    // Ignored for empty text. Trailing "[n..." tags are stripped, the entry
    // takes the write position, which wraps; the count saturates at 256.
    void AddEntry(const TBacklogEntry& entry) override;
    void Clear();
    int Count() const { return ring_.count; }
    int WritePosition() const { return ring_.writePosition; }

    // By age: 0 is the newest entry. Outside 0 .. count - 1: null.
    const TBacklogEntry* Entry(int age) const;
    // The same fields, empty or 0 outside the stored ages.
    std::string EntryText(int age) const;
    std::string EntryName(int age) const;
    std::string EntryVoice(int age) const;
    int EntryVolume(int age) const;
    int EntryStartOffset(int age) const;
    int EntryQuietLevel(int age) const;
    int EntryGain(int age) const;

    // The names of character `index` (0..31; others are ignored).
    void SetCharacterNames(int index, std::vector<std::string> names);
    void ClearCharacters();
    // The lowest character with a name equal to `name` without regard to
    // case, or with the name "*"; 31 when none, or for an empty name.
    int CharacterIndex(std::string_view name) const;

    // Count, write position, then every slot: name, text, voice file,
    // quiet-skip level, start offset, volume, gain.
    void SaveToStream(TMemoryStream& stream) const;
    // Reads a ring written by SaveToStream. The count is clamped to
    // 0..256 and the write position taken modulo 256. A block cut short
    // throws StreamError.
    static TRing ReadRing(TMemoryStream& stream);
    void SetRing(TRing ring) { ring_ = std::move(ring); }
    const TRing& Ring() const { return ring_; }
    // The text as an entry keeps it: without trailing "[n..." tags.
    static std::string StripTrailingNewLines(std::string_view text);

private:
    TRing ring_;
    std::array<std::vector<std::string>, CharacterCount> names_;
};

} // namespace tsukimi

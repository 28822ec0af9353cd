/*
 * Keeps the backlog ring and the character name lists. AddEntry strips trailing new-line tags,
 * using LastToken's scan, and writes at the ring's write position. Readers address entries by age,
 * counting back from that position. Saves go through SaveToStream, and loads through ReadRing,
 * whose result a caller passes to SetRing; all 256 slots are written whatever the count.
 */
#include "scene/ZanLogData.h"

#include "data/TextHelpers.h"

#include <algorithm>

namespace tsukimi {

namespace {

// Where the last top-level token of `text` starts, and whether it is a tag
// (a "[" up to its matching "]"). Two-byte characters are stepped over
// whole, so a trail byte that looks like a bracket is never taken for one.
struct TLastToken
{
    size_t start = 0;
    bool tag = false;
};

// Each pass of the loop records where a token starts, so after the loop `last` holds the final
// one. A "[" with no matching "]" runs to the end and is not a tag: for "ab[x" the last token
// starts at 2 with tag false.
TLastToken LastToken(std::string_view text)
{
    TLastToken last;
    size_t i = 0;
    while (i < text.size()) {
        last.start = i;
        last.tag = false;
        if (text[i] != '[') {
            i += IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1;
            continue;
        }
        int depth = 0;
        // Nested brackets are counted: in "[a[b]c]" the inner "]" only brings the depth back to 1,
        // and the outer one ends the tag.
        for (; i < text.size(); i += IsLeadByte(text[i]) && i + 1 < text.size() ? 2 : 1) {
            if (text[i] == '[') ++depth;
            if (text[i] == ']' && --depth == 0) break;
        }
        last.tag = i < text.size();
        if (i < text.size()) ++i;
    }
    return last;
}

} // namespace

// Peels off one trailing tag per pass until the last token is not a tag whose second byte is n or
// N. "Hi[n][N]" becomes "Hi[n]" and then "Hi", while "Hi[n]x" and "Hi[w]" stay as they are.
std::string TZanLogData::StripTrailingNewLines(std::string_view text)
{
    for (;;) {
        const TLastToken last = LastToken(text);
        const std::string_view tail = text.substr(last.start);
        if (text.empty() || !last.tag || tail.size() < 2 || (tail[1] != 'n' && tail[1] != 'N'))
            return std::string(text);
        text = text.substr(0, last.start);
    }
}

void TZanLogData::AddEntry(const TBacklogEntry& entry)
{
    // The empty test is made before stripping, so a text made only of new-line tags is stored with
    // empty text.
    if (entry.text.empty()) return;
    TBacklogEntry& slot = ring_.slots[static_cast<size_t>(ring_.writePosition)];
    slot = entry;
    slot.text = StripTrailingNewLines(entry.text);
    // With writePosition 255 the entry goes to slot 255 and the next one to slot 0, overwriting
    // the oldest once the count has reached 256.
    ring_.writePosition = (ring_.writePosition + 1) % Capacity;
    ring_.count = std::min(ring_.count + 1, Capacity);
}

void TZanLogData::Clear()
{
    // Only the ring is reset; the character name lists stay.
    ring_ = TRing{};
}

const TBacklogEntry* TZanLogData::Entry(int age) const
{
    if (age < 0 || age >= ring_.count) return nullptr;
    // The inner % can be negative in C++, so Capacity is added before the second %. For example,
    // writePosition 0 and age 0 give (-1 + 256) % 256 = 255, the slot last written.
    const int slot = ((ring_.writePosition - 1 - age) % Capacity + Capacity) % Capacity;
    return &ring_.slots[static_cast<size_t>(slot)];
}

std::string TZanLogData::EntryText(int age) const
{
    const TBacklogEntry* e = Entry(age);
    return e ? e->text : std::string{};
}

std::string TZanLogData::EntryName(int age) const
{
    const TBacklogEntry* e = Entry(age);
    return e ? e->name : std::string{};
}

std::string TZanLogData::EntryVoice(int age) const
{
    const TBacklogEntry* e = Entry(age);
    return e ? e->voiceFile : std::string{};
}

int TZanLogData::EntryVolume(int age) const
{
    const TBacklogEntry* e = Entry(age);
    return e ? e->volume : 0;
}

int TZanLogData::EntryStartOffset(int age) const
{
    const TBacklogEntry* e = Entry(age);
    return e ? e->startOffset : 0;
}

int TZanLogData::EntryQuietLevel(int age) const
{
    const TBacklogEntry* e = Entry(age);
    return e ? e->quietLevel : 0;
}

int TZanLogData::EntryGain(int age) const
{
    const TBacklogEntry* e = Entry(age);
    return e ? e->gain : 0;
}

void TZanLogData::SetCharacterNames(int index, std::vector<std::string> names)
{
    if (index < 0 || index >= CharacterCount) return;
    names_[static_cast<size_t>(index)] = std::move(names);
}

void TZanLogData::ClearCharacters()
{
    for (auto& names : names_)
        names.clear();
}

int TZanLogData::CharacterIndex(std::string_view name) const
{
    if (name.empty()) return FallbackCharacter;
    // Characters are tried in index order, so a "*" name matches every non-empty name, and no
    // character after it is ever returned.
    for (int i = 0; i < CharacterCount; ++i) {
        for (const std::string& candidate : names_[static_cast<size_t>(i)])
            if (candidate == "*" || SameTextLower(candidate, name) == 0) return i;
    }
    return FallbackCharacter;
}

void TZanLogData::SaveToStream(TMemoryStream& stream) const
{
    stream.WriteU32(static_cast<uint32_t>(ring_.count));
    stream.WriteU32(static_cast<uint32_t>(ring_.writePosition));
    for (const TBacklogEntry& slot : ring_.slots) {
        WriteString(stream, slot.name);
        WriteString(stream, slot.text);
        WriteString(stream, slot.voiceFile);
        stream.WriteI32(slot.quietLevel);
        stream.WriteI32(slot.startOffset);
        stream.WriteI32(slot.volume);
        stream.WriteI32(slot.gain);
    }
}

TZanLogData::TRing TZanLogData::ReadRing(TMemoryStream& stream)
{
    TRing ring;
    // The count is read as signed, so a stored value that reads as negative clamps to 0.
    ring.count = std::clamp(stream.ReadI32(), 0, Capacity);
    ring.writePosition = static_cast<int>(stream.ReadU32() % Capacity);
    for (TBacklogEntry& slot : ring.slots) {
        slot.name = ReadString(stream);
        slot.text = ReadString(stream);
        slot.voiceFile = ReadString(stream);
        slot.quietLevel = stream.ReadI32();
        slot.startOffset = stream.ReadI32();
        slot.volume = stream.ReadI32();
        slot.gain = stream.ReadI32();
    }
    return ring;
}

} // namespace tsukimi

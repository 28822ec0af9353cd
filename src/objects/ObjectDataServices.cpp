/*
 * Derives a sound record's channel number from its name, and writes and reads the string list's
 * save block.
 */
#include "objects/ObjectDataServices.h"

#include "data/TextHelpers.h"

#include <charconv>

namespace tsukimi {

// Parses the integer after the first comma with from_chars. "0_snd,3" gives 3, and "0_snd,12x"
// gives 12 because trailing text is ignored. A sign is accepted. No comma, no digits or an
// overflowing value each give -1.
int ElementIndexOfName(std::string_view name)
{
    const size_t comma = name.find(',');
    if (comma == std::string_view::npos) return -1;
    const std::string_view digits = name.substr(comma + 1);
    int value = -1;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end == digits.data()) return -1;
    return value;
}

TZanObjectDataSound::TZanObjectDataSound(std::string name, uint8_t kind, uint8_t group)
    : TZanObjectDataCustom(std::move(name), kind, group), channel_(ElementIndexOfName(Name()))
{
}

std::string TZanObjectDataSound::Describe() const
{
    return "file() state(0) vol(256) type(0) ";
}

std::string TZanObjectDataStringList::Describe() const
{
    return "Lines(" + std::to_string(lines_.size()) + ")";
}

bool TZanObjectDataStringList::SaveToStream(TMemoryStream& stream) const
{
    stream.WriteU32(static_cast<uint32_t>(lines_.size()));
    for (const std::string& line : lines_) WriteString(stream, line);
    return true;
}

bool TZanObjectDataStringList::LoadFromStream(TMemoryStream& stream)
{
    const uint32_t count = stream.ReadU32();
    // Every line takes at least its two length bytes.
    if (count > MaxLines || count > stream.Remaining() / 2) return false;
    std::vector<std::string> lines;
    lines.reserve(count);
    for (uint32_t i = 0; i < count; ++i) lines.push_back(ReadString(stream));
    // lines_ changes only after every line has been read into the local vector.
    lines_ = std::move(lines);
    return true;
}

} // namespace tsukimi

#pragma once
// The records of the kinds without a picture. Most have no state of their
// own: their commands act on engine services. The sound channels know their
// channel number, the string list holds its lines.
#include "objects/ZanObjectDataCustom.h"

#include <string>
#include <vector>

namespace tsukimi {

// "sys", "dat", "tcp", "math", ... : the base behaviour under a kind.
class TZanObjectDataService final : public TZanObjectDataCustom
{
public:
    TZanObjectDataService(std::string name, uint8_t kind, uint8_t group)
        : TZanObjectDataCustom(std::move(name), kind, group)
    {
    }
};

// "snd" and "dsnd": the element index of the name is the channel.
class TZanObjectDataSound final : public TZanObjectDataCustom
{
public:
    TZanObjectDataSound(std::string name, uint8_t kind, uint8_t group);
    // The number after the first ","; -1 when there is none.
    int Channel() const { return channel_; }
    std::string Describe() const override;

private:
    int channel_;
};

// "list": lines of text.
class TZanObjectDataStringList final : public TZanObjectDataCustom
{
public:
    // Counts in a save block above this are refused.
    static constexpr uint32_t MaxLines = 16777216;

    TZanObjectDataStringList(std::string name, uint8_t kind, uint8_t group)
        : TZanObjectDataCustom(std::move(name), kind, group)
    {
    }
    std::vector<std::string>& Lines() { return lines_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    std::string Describe() const override;
    // Count (32-bit), then each line as a 16-bit length and its bytes.
    bool SaveToStream(TMemoryStream& stream) const override;
    bool LoadFromStream(TMemoryStream& stream) override;

private:
    std::vector<std::string> lines_;
};

// The channel number of an element name "<level>_<name>,<index>".
int ElementIndexOfName(std::string_view name);

} // namespace tsukimi

/*
 * Finds and reads a built-in screen's layout file and answers typed questions about its keys.
 * Resolve picks the chosen name or the default under the screen's folder, and Refresh loads it
 * into a TSettingsText only when the resolved name changes. Int, Colour, Flag, List and ListInt
 * all read through Value, so every one of them sees an empty layout the same as a missing key.
 */
#include "screens/ScreenLayout.h"

#include "data/GameData.h"

namespace tsukimi {

namespace {

std::string_view Trimmed(std::string_view text)
{
    // Only spaces and tabs are stripped, from both ends.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

TScreenLayout::TScreenLayout(std::string folder, std::string defaultFile)
    : folder_(std::move(folder)), defaultFile_(std::move(defaultFile))
{}

std::string TScreenLayout::Resolve(TGameData* data, std::string_view chosen) const
{
    if (!data) return {};
    // A chosen name is tried first; when it does not resolve, the default file is tried next.
    if (!chosen.empty()) {
        const std::string named = folder_ + std::string(chosen);
        if (!data->ResolveName(named).empty()) return named;
    }
    const std::string fallback = folder_ + defaultFile_;
    return data->ResolveName(fallback).empty() ? std::string{} : fallback;
}

bool TScreenLayout::Refresh(TGameData* data, std::string_view chosen)
{
    const std::string file = Resolve(data, chosen);
    // An unchanged non-empty name is not read again; an empty name always clears the layout and
    // reports a read.
    if (file == file_ && !file.empty()) return false;
    file_ = file;
    // The old text is dropped before loading, so a failed load leaves an empty layout under the
    // new name, and it is not retried until the name changes or Forget is called.
    text_ = {};
    if (file.empty()) return true;
    if (auto bytes = data->LoadData(file))
        text_ = TSettingsText(
            std::string_view(reinterpret_cast<const char*>(bytes->Data()), bytes->Size()));
    return true;
}

int TScreenLayout::Int(std::string_view key, int fallback) const
{
    return ParseSettingInt(Trimmed(Value(key)), fallback);
}

uint32_t TScreenLayout::Colour(std::string_view key, uint32_t fallback) const
{
    // Read as 64 bits and narrowed, so a value such as "$FF000000" fits even though it is above
    // int's range.
    return static_cast<uint32_t>(ParseSettingInt64(Trimmed(Value(key)), fallback));
}

bool TScreenLayout::Flag(std::string_view key) const
{
    return ParseSettingBool(Trimmed(Value(key)), false);
}

std::vector<std::string> TScreenLayout::SplitList(std::string_view text)
{
    std::vector<std::string> items;
    // A blank value gives no items, while "a,,b" gives "a", "" and "b", and a trailing comma adds
    // an empty last item.
    if (Trimmed(text).empty()) return items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        items.emplace_back(
            Trimmed(text.substr(start, comma == std::string_view::npos ? comma : comma - start)));
        if (comma == std::string_view::npos) return items;
        start = comma + 1;
    }
}

std::vector<std::string> TScreenLayout::List(std::string_view key) const
{
    return SplitList(Value(key));
}

int TScreenLayout::ListInt(std::string_view key, size_t index, int fallback) const
{
    const std::vector<std::string> items = List(key);
    // An index past the end, such as 2 on "5,6", gives the fallback.
    return index < items.size() ? ParseSettingInt(items[index], fallback) : fallback;
}

std::string TScreenLayout::Path(std::string_view file) const
{
    return file.empty() ? std::string{} : folder_ + std::string(file);
}

} // namespace tsukimi

/*
 * Parses a "rect,x,y,width,height,colour" text into a TRectDescription and builds from it an
 * animation held only in memory: one data object holding motion "0", which holds layer "rect" with
 * a single key. ParseRectDescription runs first, and its result feeds BuildRectAnimation, which
 * clamps the values into the key's 16-bit fields and splits the colour into a multiply colour and
 * an opacity.
 */
#include "scene/RectAnimation.h"

#include "data/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

namespace tsukimi {

namespace {

std::string_view Trim(std::string_view text)
{
    // Only spaces and tabs are stripped here.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::optional<int64_t> ParseNumber(std::string_view text)
{
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    // "0x" with nothing after it is not taken as hexadecimal and fails to parse.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (!text.empty() && text.front() == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    // Values above INT64_MAX saturate.
    const auto magnitude = static_cast<int64_t>(std::min<uint64_t>(value, INT64_MAX));
    return negative ? -magnitude : magnitude;
}

int ToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

std::vector<std::string_view> SplitCommas(std::string_view text)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
}

int16_t Clamp16(int value, int low)
{
    return static_cast<int16_t>(std::clamp(value, low, 32767));
}

} // namespace

std::optional<TRectDescription> ParseRectDescription(std::string_view text)
{
    const std::string lower = LowerText(text);
    const auto parts = SplitCommas(lower);
    // The text is lower-cased first, so "RECT, 10, 20, $40, 0x30, 0x80FF0000" gives x 10, y 20,
    // width 64 and height 48.
    if (parts.size() != 6 || Trim(parts[0]) != "rect") return std::nullopt;
    TRectDescription rect;
    if (auto v = ParseNumber(parts[1])) rect.x = ToInt(*v);
    if (auto v = ParseNumber(parts[2])) rect.y = ToInt(*v);
    if (auto v = ParseNumber(parts[3])) rect.width = ToInt(*v);
    if (auto v = ParseNumber(parts[4])) rect.height = ToInt(*v);
    if (auto v = ParseNumber(parts[5])) rect.colour = *v;
    return rect;
}

std::shared_ptr<TABMPData10> BuildRectAnimation(const TRectDescription& rect)
{
    auto data = std::make_shared<TABMPData10>("", false);
    data->name = "rect";
    // A width or height of 0 or less becomes 1, and sizes above 32767 become 32767.
    const int16_t width = Clamp16(rect.width, 1), height = Clamp16(rect.height, 1);
    data->width = static_cast<uint32_t>(width);
    data->height = static_cast<uint32_t>(height);
    auto motion = std::make_unique<TABMPMotion10>(data->Path(), false);
    motion->name = "0";
    auto layer = std::make_unique<TABMPLayer10>(motion->Path(), false);
    layer->name = "rect";
    TAnimationKey key = TAnimationKey::Default(0);
    key.kind = 1;
    key.x = Clamp16(rect.x, -32768);
    key.y = Clamp16(rect.y, -32768);
    // The key's zoom carries the rectangle's size in pixels.
    key.zoomX = width;
    key.zoomY = height;
    const auto colour = static_cast<uint64_t>(rect.colour);
    key.mulColor = static_cast<uint32_t>(colour & 0xFFFFFF);
    key.addColor = 0;
    // E.g. 0x80FF0000 gives multiply colour 0xFF0000 and opacity 0x80; the default -1 sets every
    // bit, giving white at 255, and colours without alpha bits are opaque.
    key.opacity = (colour & 0xFF000000u) != 0 ? static_cast<uint8_t>((colour >> 24) & 0xFF) : 255;
    layer->keys.assign(1, key);
    motion->layers.push_back(std::move(layer));
    data->motions.push_back(std::move(motion));
    return data;
}

} // namespace tsukimi

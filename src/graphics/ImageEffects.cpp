/*
 * Runs a text chain of image effects. ApplyImageEffects splits the text at "\" into effects, and
 * each effect at "," into a name and fields. The name is lowercased and ApplyOne maps it to one
 * TARGB8888 filter call using the kernel table. TEffectFields numbers the fields from 0 after the
 * name and parses them with ParseEffectNumber. A field that is missing, not a number or outside
 * the int range takes the caller's default.
 */
#include "graphics/ImageEffects.h"

#include "data/TextHelpers.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <vector>

namespace tsukimi {
namespace {

// The fields after the effect's name.
class TEffectFields
{
public:
    explicit TEffectFields(std::vector<std::string> items) : items_(std::move(items)) {}

    // Field i is items_[i + 1], because items_[0] is the name.
    bool Has(size_t i) const { return i + 1 < items_.size(); }
    std::optional<int64_t> Wide(size_t i) const
    {
        return Has(i) ? ParseEffectNumber(items_[i + 1]) : std::nullopt;
    }
    int Int(size_t i, int fallback) const
    {
        const auto value = Wide(i);
        // For example, "5000000000" is outside the int range and gives the fallback.
        if (!value || *value < std::numeric_limits<int32_t>::min() || *value > std::numeric_limits<int32_t>::max())
            return fallback;
        return static_cast<int>(*value);
    }

private:
    std::vector<std::string> items_;
};

void Zoom(TARGB8888& image, const TEffectFields& f, bool about, const TFilterKernelTable& k)
{
    const int x = f.Int(0, 0), y = f.Int(1, 0), sx = f.Int(2, 100);
    // sy copies sx only when there is no fourth field; a fourth field that is not a number gives
    // 100.
    const int sy = f.Has(3) ? f.Int(3, 100) : sx;
    if (about)
        image.ZoomAbout(x, y, sx / 100.0, sy / 100.0, k);
    else
        image.ZoomAt(x, y, sx / 100.0, sy / 100.0, k);
}

void ApplyOne(TARGB8888& image, std::string_view name, const TEffectFields& f, const TFilterKernelTable& k)
{
    if (name == "zoom" || name == "zoom2") {
        Zoom(image, f, name == "zoom2", k);
    } else if (name == "stretch") {
        image.Stretch(f.Int(0, 0), f.Int(1, 0), f.Int(2, 0), f.Int(3, 0), k);
    } else if (name == "blur") {
        const int w = f.Int(0, 4);
        // "blur,6" gives 6 x 6, and a bare "blur" gives 4 x 4.
        image.Blur(w, f.Int(1, w), k);
    } else if (name == "bright") {
        image.BrightContrast(f.Int(0, 0), f.Int(1, 0) / 100.0, k);
    } else if (name == "gamma") {
        image.Gamma(f.Int(0, 100) / 100.0, k);
    } else if (name == "range") {
        const int a = f.Int(0, 0), b = f.Int(1, 255);
        // The bounds are put in order: "range,200,50" gives Levels(50, 0, 200, 255).
        image.Levels(std::min(a, b), 0, std::max(a, b), 255, k);
    } else if (name == "toneline") {
        image.Levels(f.Int(0, 0), f.Int(1, 0), f.Int(2, 255), f.Int(3, 255), k);
    } else if (name == "color") {
        // Read in 64 bits and cut to the low 32: "$1FF00FF00" gives 0xFF00FF00, and "-1" gives
        // 0xFFFFFFFF.
        const uint64_t colour = static_cast<uint64_t>(f.Wide(0).value_or(0));
        image.ColourOverlay(static_cast<uint32_t>(colour), f.Int(1, 0), k);
    } else if (name == "chroma") {
        image.Saturation(f.Int(0, 0) / 100.0, k);
    } else if (name == "mirror") {
        // Only exactly 1 turns a direction on; 2 or -1 leaves it off.
        image.Mirror(f.Int(0, 0) == 1, f.Int(1, 0) == 1, k);
    }
}

} // namespace

std::optional<int64_t> ParseEffectNumber(std::string_view text)
{
    // Only spaces are skipped, and only in front; a trailing space makes the whole field fail.
    // Empty text and all-space text give none.
    size_t i = text.find_first_not_of(' ');
    if (i == std::string_view::npos) return std::nullopt;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') negative = text[i++] == '-';
    int base = 10;
    // "$", "x" or "X" are checked before "0x", so "-$FF" gives -255 and "0x1A" gives 26.
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Digits only: from_chars would take a second sign.
    if (i >= text.size() || text[i] == '+' || text[i] == '-') return std::nullopt;
    uint64_t magnitude = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data() + i, end, magnitude, base);
    // The rest must be digits of the base through to the end: decimal "12a" fails, and so does a
    // value that does not fit in 64 bits.
    if (error != std::errc() || stop != end) return std::nullopt;
    // Hexadecimal may fill all 64 bits; decimal stays within the signed range.
    if (base == 10 && magnitude > uint64_t{std::numeric_limits<int64_t>::max()} + (negative ? 1 : 0))
        return std::nullopt;
    // The magnitude is negated in unsigned arithmetic and wraps: "-9223372036854775808" gives
    // INT64_MIN, and hexadecimal "FFFFFFFFFFFFFFFF" gives -1.
    return static_cast<int64_t>(negative ? uint64_t{0} - magnitude : magnitude);
}

void ApplyImageEffects(TARGB8888& image, std::string_view effects, const TFilterKernelTable& kernels)
{
    // An image without a buffer is left completely alone, and UpdateBorder is not called either.
    if (!image.Buffer()) return;
    for (const std::string& effect : SplitText("\\", effects, false, 0, false)) {
        std::vector<std::string> items = SplitText(",", effect, false, 0, false);
        if (items.empty()) continue;
        const std::string name = LowerText(items.front(), LowerMode::Ascii);
        ApplyOne(image, name, TEffectFields(std::move(items)), kernels);
    }
    // The border is refreshed once, after the whole chain.
    image.UpdateBorder();
}

} // namespace tsukimi

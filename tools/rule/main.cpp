// tsukimi-rule: writes a rule image for screen wipes.
//
//   tsukimi-rule KIND WIDTH HEIGHT OUT.png [--angle A] [--count N] [--invert]
//
// KIND is linear (a straight edge moving at angle A degrees: 0 left to
// right, 90 top to bottom, 45 corner to corner), radial (from the centre
// out), blinds (N stripes across angle A, each wiped like a linear rule),
// diamond (from the centre out, edges at 45 degrees) or clock (a hand
// sweeping clockwise from twelve o'clock, turned by A). The picture is grey
// with the same value in its alpha: a wipe in changes the highest values
// first; --invert reverses the order. Exit status 0 on success, 1 when the
// file cannot be written, 2 for bad usage.
#include "RulePattern.h"

#include "graphics/PngWriter.h"
#include "../common/ToolMain.h"

#include <charconv>
#include <iostream>

using namespace tsukimi;

namespace {

constexpr const char* Usage =
    "usage: tsukimi-rule KIND WIDTH HEIGHT OUT.png [--angle A] [--count N] [--invert]\n"
    "  KIND: linear, radial, blinds, diamond, clock\n";

bool Number(const std::string& text, double& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

bool Size(const std::string& text, int& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size() && out >= 1 && out <= 16384;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    rule::TPattern pattern;
    const auto kind = args.size() >= 4 ? rule::KindNamed(args[0]) : std::nullopt;
    bool usable = kind && Size(args[1], pattern.width) && Size(args[2], pattern.height);
    for (size_t i = 4; usable && i < args.size(); ++i) {
        double value = 0;
        if (args[i] == "--invert") {
            pattern.invert = true;
        } else if (args[i] == "--angle" && i + 1 < args.size() && Number(args[i + 1], value)) {
            pattern.angle = value;
            ++i;
        } else if (args[i] == "--count" && i + 1 < args.size() && Number(args[i + 1], value) && value >= 1 &&
                   value <= 4096) {
            pattern.count = static_cast<int>(value);
            ++i;
        } else {
            usable = false;
        }
    }
    if (!usable) {
        std::cerr << Usage;
        return tools::ExitUsage;
    }
    pattern.kind = *kind;
    const std::vector<uint32_t> pixels = rule::Draw(pattern);
    const auto png = EncodePng(pixels.data(), pattern.width, pattern.height, pattern.width, false);
    try {
        if (!png) throw tools::ToolError{args[3] + ": cannot be encoded"};
        tools::WriteToolFile(args[3], *png);
    } catch (const tools::ToolError& e) {
        std::cerr << "tsukimi-rule: " << e.message << '\n';
        return tools::ExitFailure;
    }
    return 0;
}

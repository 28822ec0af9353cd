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

using namespace tsukimi;

namespace {

constexpr const char* Usage =
    "usage: tsukimi-rule KIND WIDTH HEIGHT OUT.png [--angle A] [--count N] [--invert]\n"
    "       tsukimi-rule --help | --version\n"
    "  KIND: linear, radial, blinds, diamond, clock (A in degrees, N stripes of the blinds);\n"
    "  the wipe starts where the picture is brightest, --invert turns the order round\n";

bool Number(const std::string& text, double& out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

int Size(const std::string& text)
{
    int out = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (error != std::errc() || end != text.data() + text.size() || out < 1 || out > 16384)
        throw tools::UsageError{"bad size " + text + " (1 to 16384)"};
    return out;
}

int Draw(const std::vector<std::string>& args)
{
    rule::TPattern pattern;
    std::vector<std::string> names;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.empty() || arg[0] != '-') {
            names.push_back(arg);
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        if (option == "--invert") {
            pattern.invert = true;
            continue;
        }
        std::string text;
        if (equals != std::string::npos)
            text = arg.substr(equals + 1);
        else if (i + 1 < args.size())
            text = args[++i];
        double value = 0;
        if (!Number(text, value)) throw tools::UsageError{option + " needs a number"};
        if (option == "--angle") pattern.angle = value;
        if (option == "--count") {
            if (value < 1 || value > 4096) throw tools::UsageError{"--count needs 1 to 4096"};
            pattern.count = static_cast<int>(value);
        }
    }
    if (names.size() != 4) throw tools::UsageError{"needs KIND WIDTH HEIGHT OUT.png"};
    const auto kind = rule::KindNamed(names[0]);
    if (!kind) throw tools::UsageError{"unknown kind " + names[0]};
    pattern.kind = *kind;
    pattern.width = Size(names[1]);
    pattern.height = Size(names[2]);
    const std::vector<uint32_t> pixels = rule::Draw(pattern);
    const auto png = EncodePng(pixels.data(), pattern.width, pattern.height, pattern.width, false);
    if (!png) throw tools::ToolError{names[3] + ": cannot be encoded"};
    tools::WriteToolFile(names[3], *png);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return tools::RunTool("tsukimi-rule", Usage, argc, argv, {{"", Draw, {"--angle", "--count", "--invert"}}});
}

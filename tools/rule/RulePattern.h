#pragma once
// The rule images of tsukimi-rule: a grey picture whose value (in red,
// green, blue and alpha alike) gives the order of a rule wipe. A wipe in
// ("\fdi") changes the highest values first, so the patterns put 255 where
// the wipe starts and 0 where it ends.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tsukimi::rule {

enum class TKind { Linear, Radial, Blinds, Diamond, Clock };

struct TPattern
{
    TKind kind = TKind::Linear;
    int width = 0, height = 0;
    double angle = 0; // degrees; 0 sweeps left to right, 90 top to bottom
    int count = 8;    // stripes of the blinds
    bool invert = false;
};

std::optional<TKind> KindNamed(std::string_view name);

// width * height pixels 0xVVVVVVVV, row by row.
std::vector<uint32_t> Draw(const TPattern& pattern);

} // namespace tsukimi::rule

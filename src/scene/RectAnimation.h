#pragma once
// The solid rectangle an element shows for a main file name of the form
// "rect,x,y,width,height,colour": a one-motion, one-layer animation built in
// memory whose single key is a filled rectangle.
#include "scene/AnimationTree.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace tsukimi {

struct TRectDescription
{
    int x = 0, y = 0;
    int width = 800, height = 600;
    int64_t colour = -1; // 0xAARRGGBB; no alpha bits above bit 23 means opaque
};

// The description when `text`, lower-cased and split at commas, has exactly
// six parts and the first is "rect"; a part that is not a number takes its
// default. Numbers are decimal or hexadecimal with "0x" or "$".
std::optional<TRectDescription> ParseRectDescription(std::string_view text);

// Canvas width x height; the key at (x, y) with the size in pixels, the
// colour's RGB as multiply colour and its alpha as opacity. Sizes are
// limited to 1 .. 32767 and positions to the key's 16-bit range.
std::shared_ptr<TABMPData10> BuildRectAnimation(const TRectDescription& rect);

} // namespace tsukimi

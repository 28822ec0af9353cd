#pragma once
// What an animation keeps for drawing between frames: the caller's link
// entries, the message surface, the solo layer, the debug displays and the
// hit areas recorded by the last advance.
#include "scene/AnimationDraw.h"

#include <array>
#include <vector>

namespace tsukimi {

class TARGB8888;
class TABMPImageData10;

struct TAnimationDrawState
{
    static constexpr size_t LinkCount = 4;
    static constexpr size_t MaxHitAreas = 32;

    std::array<const TABMPImageData10*, LinkCount> links{};
    const TARGB8888* messageSurface = nullptr;
    bool messageSurfaceEnabled = false;
    int soloLayer = -1; // -1: every layer
    bool showHitAreas = false;
    bool showMaskShapes = false;
    std::vector<TCollusionStack> hitAreas;
    bool hitAreasSorted = false;
};

} // namespace tsukimi

#pragma once
// Turning an animation's layer states into cells of the frame compositor,
// and the hit areas that mouse tests use.
//
// The drawing state an animation keeps for this (link entries, the message
// surface, the solo layer, the debug displays and the hit area list) lives
// with the animation; these functions read and fill it.
#include "scene/Matrix4.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace tsukimi {

class TAnimationBMP;
class TARGB8888;
class TARGB8888CellDraw;
class TABMPImageData10;

// How the caller places and colours an animation.
struct TAnimationDrawParams
{
    TMatrix4 matrix;            // applied after each layer's own transform
    int filter = 0;             // 0: the key's own
    int blendType = 0;          // 0: the key's own (0..8 as in the keys)
    uint32_t addColor = 0;      // 0: none
    uint32_t mulColor = 0xFFFFFF; // 0xFFFFFF: none
    float timeOverride = -1;    // -1: none
    int opacity = 255;          // 255: unchanged
    double priority = 0;        // base priority of every cell
    double depthScale = 1;      // z scale after the caller's matrix
};

// One recorded hit area: the projected quad, its texture coordinates (0 for
// rectangles) and where it came from.
struct TCollusionStack
{
    float x[4] = {}, y[4] = {};
    float u[4] = {}, v[4] = {};
    const TARGB8888* image = nullptr; // none for rectangles
    double priority = 0;
    int motion = 0, layer = 0, key = 0;
    const TAnimationBMP* animation = nullptr;
    const TAnimationBMP* top = nullptr;
    const void* owner = nullptr;
};

// Records the cells of the animation's current frame.
void DrawAnimation(TAnimationBMP& animation, TARGB8888CellDraw& draw,
                   const TAnimationDrawParams& params);

// The hit-area pass (the last step of an advance): empties the animation's
// hit area list and records its hit layers placed by `params`. `projection`
// supplies the projection and cull test (none: nothing is culled).
void RecordHitAreas(TAnimationBMP& animation, const TAnimationDrawParams& params,
                    const TARGB8888CellDraw* projection, const void* owner);

// Adds a rectangle (x1, y1)-(x2, y2), placed by `matrix`, to the hit areas
// of this frame with the given priority.
void AddHitRectangle(TAnimationBMP& animation, const TMatrix4& matrix, double x1, double y1,
                     double x2, double y2, double priority, const void* owner);

// The recorded hit areas containing the point, nearest first.
std::vector<TCollusionStack> HitTestAreas(TAnimationBMP& animation, double x, double y);
// Whether any recorded hit area contains the point (no order needed).
bool HitAnyArea(const TAnimationBMP& animation, double x, double y);

// The caller's link entries 0..3 (null: none) and the message surface.
void SetLinkEntry(TAnimationBMP& animation, int index, const TABMPImageData10* entry);
void SetMessageSurface(TAnimationBMP& animation, const TARGB8888* surface);
// Turns the message surface off (or on again) without changing it.
void SetMessageSurfaceEnabled(TAnimationBMP& animation, bool enabled);

// Only this layer is drawn (-1: every layer).
void SetSoloLayer(TAnimationBMP& animation, int layer);
// Debug displays: hit areas as red shapes, mask shapes in blue.
void SetShowHitAreas(TAnimationBMP& animation, bool show);
void SetShowMaskShapes(TAnimationBMP& animation, bool show);

// Sets the effect string of image data `slot` when it differs from the
// current one; drawing then uses the filtered copy of its image.
void SetImageEffect(TAnimationBMP& animation, int slot, std::string_view effect);

} // namespace tsukimi

/*
 * Feeds an animation into TAnimationDrawPass and edits the drawing state that the pass reads.
 * DrawAnimation and RecordHitAreas each build a TDrawPassTarget and a top TDrawPassLevel from that
 * state and run one pass. The first sends cells to a drawer, and the second only refills the hit
 * area list. The setters only store values, which take effect on the next pass.
 */
#include "scene/AnimationDraw.h"

#include "graphics/ARGB8888CellDraw.h"
#include "scene/AnimationBMP.h"
#include "scene/AnimationDrawPass.h"

namespace tsukimi {

void DrawAnimation(TAnimationBMP& animation, TARGB8888CellDraw& draw,
                   const TAnimationDrawParams& params)
{
    const TAnimationDrawState& state = animation.DrawState();
    TDrawPassTarget target;
    target.draw = &draw;
    target.top = &animation;
    target.showHitAreas = state.showHitAreas;
    target.showMaskShapes = state.showMaskShapes;
    target.messageAlpha = animation.Context().messageAlpha;
    // The surface reaches the pass only while enabled; nested animations without their own enabled
    // surface fall back to this one.
    if (state.messageSurfaceEnabled) target.messageSurface = state.messageSurface;
    TDrawPassLevel level;
    level.params = params;
    level.links = state.links;
    TAnimationDrawPass(target).Run(animation, level);
}

void RecordHitAreas(TAnimationBMP& animation, const TAnimationDrawParams& params,
                    const TARGB8888CellDraw* projection, const void* owner)
{
    TAnimationDrawState& state = animation.DrawState();
    // Starting from an empty, unsorted list makes each call replace the previous frame's areas.
    state.hitAreas.clear();
    state.hitAreasSorted = false;
    TDrawPassTarget target;
    target.projection = projection;
    target.hits = true;
    target.hitList = &state.hitAreas;
    target.top = &animation;
    target.owner = owner;
    target.messageAlpha = animation.Context().messageAlpha;
    TDrawPassLevel level;
    level.params = params;
    // Colour overrides are forced neutral because hit areas keep only geometry.
    level.params.addColor = 0;
    level.params.mulColor = 0xFFFFFF;
    level.params.opacity = 255;
    level.links = state.links;
    TAnimationDrawPass(target).Run(animation, level);
}

void AddHitRectangle(TAnimationBMP& animation, const TMatrix4& matrix, double x1, double y1,
                     double x2, double y2, double priority, const void* owner)
{
    TAnimationDrawState& state = animation.DrawState();
    // Once MaxHitAreas entries exist, further rectangles are dropped silently.
    if (state.hitAreas.size() >= TAnimationDrawState::MaxHitAreas) return;
    TCollusionStack area;
    // Corners run (x1,y1), (x2,y1), (x2,y2), (x1,y2); the transformed z is discarded.
    const double xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
    for (int i = 0; i < 4; ++i) {
        double x = 0, y = 0, z = 0;
        matrix.Apply(xs[i], ys[i], 0, x, y, z);
        area.x[i] = static_cast<float>(x);
        area.y[i] = static_cast<float>(y);
    }
    area.priority = priority;
    area.motion = animation.CurrentMotion();
    // Layer and key -1 mark an area added here rather than by a layer.
    area.layer = -1;
    area.key = -1;
    area.animation = &animation;
    area.top = &animation;
    area.owner = owner;
    state.hitAreas.push_back(area);
    state.hitAreasSorted = false;
}

void SetLinkEntry(TAnimationBMP& animation, int index, const TABMPImageData10* entry)
{
    auto& links = animation.DrawState().links;
    // Indexes outside the link table are ignored.
    if (index >= 0 && static_cast<size_t>(index) < links.size())
        links[static_cast<size_t>(index)] = entry;
}

void SetMessageSurface(TAnimationBMP& animation, const TARGB8888* surface)
{
    animation.DrawState().messageSurface = surface;
    animation.DrawState().messageSurfaceEnabled = true;
}

void SetMessageSurfaceEnabled(TAnimationBMP& animation, bool enabled)
{
    animation.DrawState().messageSurfaceEnabled = enabled;
}

void SetSoloLayer(TAnimationBMP& animation, int layer)
{
    // Any negative layer becomes -1, which the pass reads as no solo layer.
    animation.DrawState().soloLayer = layer < 0 ? -1 : layer;
}

void SetShowHitAreas(TAnimationBMP& animation, bool show)
{
    animation.DrawState().showHitAreas = show;
}

void SetShowMaskShapes(TAnimationBMP& animation, bool show)
{
    animation.DrawState().showMaskShapes = show;
}

void SetImageEffect(TAnimationBMP& animation, int slot, std::string_view effect)
{
    if (slot < 0) return;
    TABMPImageData10* data = animation.Images().At(static_cast<size_t>(slot));
    if (data) data->SetEffect(effect);
}

} // namespace tsukimi

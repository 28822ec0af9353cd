#pragma once
// A 3D model as the payload of an animation image slot: loads a TMQOModel
// and, for a layer of kind 18, lights every visible face in software and
// records it as an image quad (or triangle) of the cell drawing, textured
// with an image of the same animation. There is no depth buffer: faces are
// ordered by priority and the depth sort of the cell drawing, and faces
// turned away from the viewer are dropped by its cull test.
#include "graphics/ARGB8888CellDraw.h"
#include "scene/MQOModel.h"
#include "scene/Matrix4.h"

#include <span>

namespace tsukimi {

// What a model draws onto: the screen size, the animation's images and the
// cell recorder.
class TModelCanvas
{
public:
    virtual ~TModelCanvas() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // The animation's image `number` (a material's index + 1); null for none.
    virtual const TARGB8888* Texture(uint32_t number) const = 0;
    // AddImageQuad, or AddMaskQuad when `mask`.
    virtual void AddFace(const TCellVertices& vertices, const TCellStyle& style, bool mask) = 0;
};

struct TModelDrawParams
{
    // The layer's transform at a size of 0 x 0, then the caller's.
    TMatrix4 matrix;
    bool mask = false;
    int depthMode = 0;
    int filter = 0;    // the layer's (after the caller's override); 0: the material's
    int blendType = 0; // likewise; 0: the material's blend kind + 3
    uint32_t add = 0;
    uint32_t multiply = 0xFFFFFF;
    int opacity = 255;
    double priority = 0;
};

class TARGB8888Model
{
public:
    // Texture coordinates of an untextured face are scaled to this size.
    static constexpr int UntexturedSize = 256;

    bool Load(std::span<const uint8_t> bytes) { return model_.Load(bytes); }
    const TMQOModel& Model() const { return model_; }
    TMQOModel& Model() { return model_; }

    // Records every visible face; nothing without a canvas. Faces whose
    // corner count is not 3 or 4, or whose vertex or material index is out
    // of range, are skipped.
    void Draw(TModelCanvas* canvas, const TModelDrawParams& params) const;

private:
    TMQOModel model_;
};

} // namespace tsukimi

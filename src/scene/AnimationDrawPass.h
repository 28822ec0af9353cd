#pragma once
// One drawing or hit-area pass over an animation and the animations nested
// in it: resolves each layer's images, places its quad and records, by the
// layer's kind, cells into the cell drawer or hit areas into the list.
#include "graphics/ARGB8888CellDraw.h"
#include "graphics/CellDrawRecord.h"
#include "scene/AnimationDraw.h"
#include "scene/LayerState.h"

#include <array>
#include <vector>

namespace tsukimi {

class TABMPLayer10;

// What stays the same for the whole pass, nested animations included.
struct TDrawPassTarget
{
    TARGB8888CellDraw* draw = nullptr;             // drawing pass
    const TARGB8888CellDraw* projection = nullptr; // hit pass: projection and cull test
    bool hits = false;                             // the hit-area pass
    std::vector<TCollusionStack>* hitList = nullptr;
    const TAnimationBMP* top = nullptr;
    const void* owner = nullptr;
    bool showHitAreas = false;
    bool showMaskShapes = false;
    int messageAlpha = 255;
    // The top animation's message surface, which nested animations show too.
    const TARGB8888* messageSurface = nullptr;
};

// What one (possibly nested) animation is drawn with.
struct TDrawPassLevel
{
    TAnimationDrawParams params;
    std::array<const TABMPImageData10*, 4> links{};
    bool intoMask = false;
    int nesting = 0;
};

class TAnimationDrawPass
{
public:
    // Nested animations deeper than this draw nothing.
    static constexpr int MaxNesting = 16;

    explicit TAnimationDrawPass(const TDrawPassTarget& target);
    void Run(TAnimationBMP& animation, const TDrawPassLevel& level);

private:
    // The images a layer shows, after the link and message surface labels.
    struct TImages
    {
        const TABMPImageData10* data = nullptr;
        const TABMPImageData10* data2 = nullptr;
        const TARGB8888* picture = nullptr;
        const TARGB8888* picture2 = nullptr;
    };
    // Everything of a cell but its vertices and images.
    struct TCellColours
    {
        uint32_t multiply = 0xFFFFFF, add = 0;
        int opacity = 255;
        int blendMode = 1, filter = 0;
        double priority = 0;
    };

    // Image data `index` of the animation, or the caller's link entry its
    // "*link" label names.
    const TABMPImageData10* Entry(const TAnimationBMP& animation, const TDrawPassLevel& level,
                                  int index) const;
    // What image data shows: the message surface for its label, or its picture.
    const TARGB8888* PictureOf(const TAnimationBMP& animation, const TABMPImageData10* data) const;
    TImages Resolve(const TAnimationBMP& animation, const TDrawPassLevel& level,
                    const TABMPLayer10& layer, TLayerState& s) const;
    TCellColours Colours(const TDrawPassLevel& level, const TLayerState& s,
                         const TABMPLayer10& layer, const TImages& images) const;
    void Layer(TAnimationBMP& animation, const TDrawPassLevel& level, const TABMPLayer10& layer,
               int index, TLayerState s);
    void DebugQuad(const TCellVertices& v, TCellStyle style, uint32_t multiply, uint32_t add);
    void RecordShape(const TDrawPassLevel& level, uint8_t kind, const TCellVertices& v,
                     const TCellStyle& style);
    void Fill(const TDrawPassLevel& level, const TLayerState& s, const TCellColours& c);
    void Image(const TDrawPassLevel& level, const TLayerState& s, const TImages& images,
               const TCellColours& c);
    void Transition(const TDrawPassLevel& level, const TLayerState& s, const TImages& images,
                    const TCellColours& c);
    void StackOperation(const TDrawPassLevel& level, const TLayerState& s);
    void Nested(TAnimationBMP& outer, const TDrawPassLevel& level, const TLayerState& s,
                const TImages& images, const TCellColours& c, bool intoMask);
    void Model(const TAnimationBMP& animation, const TDrawPassLevel& level, const TLayerState& s,
               const TImages& images, const TCellColours& c);
    void HitArea(const TAnimationBMP& animation, const TDrawPassLevel& level, int index,
                 const TLayerState& s, const TImages& images);

    TCellVertices Quad(const TDrawPassLevel& level, const TLayerState& s, double width,
                       double height, bool zoomed, double& depth) const;
    TCellStyle Style(const TCellColours& c, double depth) const;

    TDrawPassTarget target_;
    double centreX_ = 256, centreY_ = 256;
};

// The nested animation's time for an outer source time t: folded by the
// length and loop start when the length is above 0.
double FoldNestedTime(double t, uint32_t length, uint32_t loopStart);

} // namespace tsukimi

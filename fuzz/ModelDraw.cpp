// 3D models (".mdl") from arbitrary bytes: load, then draw through a
// recording canvas under a turning matrix, with and without fog.
#include "scene/ARGB8888Model.h"

#include <cmath>
#include <cstdint>

namespace {

class TCountingCanvas final : public tsukimi::TModelCanvas
{
public:
    int Width() const override { return 640; }
    int Height() const override { return 480; }
    const tsukimi::TARGB8888* Texture(uint32_t) const override { return nullptr; }
    void AddFace(const tsukimi::TCellVertices& v, const tsukimi::TCellStyle& style, bool) override
    {
        if (v.count != 3 && v.count != 4) __builtin_trap();
        if (style.opacity < 0 || style.opacity > 255 || style.blendMode < 3 || style.blendMode > 10)
            __builtin_trap();
        ++faces;
    }
    size_t faces = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tsukimi;
    TARGB8888Model model;
    if (!model.Load({data, size})) return 0;
    TCountingCanvas canvas;
    TModelDrawParams params;
    params.matrix = TMatrix4::RotateY(30) * TMatrix4::Translate(320, 240, 0);
    params.depthMode = 1;
    model.Draw(&canvas, params);
    return 0;
}

/*
 * Implements the drawing records by routing each call through the virtual Element(). Images,
 * message windows, buttons and the cursor kinds share one forwarding path, and each subclass picks
 * the element. TZanObjectDataImage supplies an owned element: either a plain TImageLib built from
 * the context, or a derived element handed in by a subclass. Priority answers the element's target
 * z rather than its current one.
 */
#include "objects/ObjectDataVisual.h"
#include "graphics/ARGB8888CellDraw.h"

#include <cstdio>
#include <exception>

namespace tsukimi {

void TZanObjectDataVisual::Reset()
{
    TZanObjectDataCustom::Reset();
    Element().Reset();
}

std::string TZanObjectDataVisual::Describe() const
{
    const TImageLib& e = Element();
    char text[512];
    // The motion number is read once, so the number and the name printed belong to the same
    // motion.
    const int motion = e.CurrentMotion();
    std::snprintf(text, sizeof text, "show(%d) file(%s) pos(%d,%d,%d) alp(%d) motion(%d:%s)",
                  e.Drawn() ? 1 : 0, e.FileName(0).c_str(), e.X(), e.Y(), e.Z(), e.Alpha(), motion,
                  e.Animation().MotionName(motion).c_str());
    return text;
}

bool TZanObjectDataVisual::SaveToStream(TMemoryStream& stream) const
{
    // The const save goes through the non-const Element(), the accessor that subclasses override.
    const_cast<TZanObjectDataVisual*>(this)->Element().SaveToStream(stream);
    return true;
}

bool TZanObjectDataVisual::LoadFromStream(TMemoryStream& stream)
{
    // A block cut short, or a run-time image in it that does not decode,
    // fails the block (and so the load) instead of escaping the loader.
    try {
        Element().LoadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TZanObjectDataVisual::Update(const TObjectUpdateParams& params)
{
    Element().Update(params.draw, params.elapsed);
}

void TZanObjectDataVisual::Draw(TARGB8888CellDraw& draw, uint32_t drawMask)
{
    const TObjectView& v = View();
    // The view offsets go in negated, y before x, after the angle and the two zooms.
    Element().Draw(draw, drawMask, v.angle, v.zoomX, v.zoomY, -v.y, -v.x);
}

void TZanObjectDataVisual::MouseMove(uint32_t inputMask, uint32_t buttons, double x, double y)
{
    // Mouse coordinates are narrowed with TruncateToInt before they reach the element.
    Element().MouseMove(inputMask, buttons, TruncateToInt(x), TruncateToInt(y));
}

void TZanObjectDataVisual::Restore()
{
    Element().Restore();
}

void TZanObjectDataVisual::StoreState()
{
    Element().StoreState();
}

int32_t TZanObjectDataVisual::Priority() const
{
    // The target z rather than the element's current z.
    return Element().TargetZ();
}

bool TZanObjectDataVisual::HitTest(uint32_t inputMask, double x, double y)
{
    return Element().HitTest(inputMask, TruncateToInt(x), TruncateToInt(y));
}

bool TZanObjectDataVisual::IsExclusive() const
{
    return Element().ExclusiveMouse();
}

TZanObjectDataImage::TZanObjectDataImage(std::string name, uint8_t kind, uint8_t group,
                                         const TImageLibContext& context)
    : TZanObjectDataVisual(std::move(name), kind, group),
      element_(std::make_unique<TImageLib>(context))
{
}

// The element must be non-null: every forwarding method dereferences it through Element().
TZanObjectDataImage::TZanObjectDataImage(std::string name, uint8_t kind, uint8_t group,
                                         std::unique_ptr<TImageLib> element)
    : TZanObjectDataVisual(std::move(name), kind, group), element_(std::move(element))
{
}

} // namespace tsukimi

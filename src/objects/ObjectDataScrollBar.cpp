/*
 * Holds a TImageScrollBar behind a unique_ptr and forwards each record call to it, turning the
 * view and mouse coordinates into the bar's forms on the way. Every method reaches the bar only
 * through bar_, so SwapBar moves all drawn, saved and hit-tested state of two records at once.
 * Priority reads the bar's current z, so the record's order follows the bar as it moves.
 */
#include "objects/ObjectDataScrollBar.h"

#include "graphics/ARGB8888CellDraw.h"

#include <cstdio>
#include <exception>

namespace tsukimi {

TZanObjectDataScrollBar::TZanObjectDataScrollBar(std::string name, uint8_t kind, uint8_t group,
                                                 const TImageLibContext& context)
    : TZanObjectDataCustom(std::move(name), kind, group),
      bar_(std::make_unique<TImageScrollBar>(context))
{
}

void TZanObjectDataScrollBar::Reset()
{
    TZanObjectDataCustom::Reset();
    bar_->Reset();
}

std::string TZanObjectDataScrollBar::Describe() const
{
    const TImageScrollBar& b = *bar_;
    char text[640];
    // snprintf cuts the text at 639 characters when the three file names are long.
    std::snprintf(text, sizeof text, "show(%d) file(%s,%s,%s)pos(%d,%d,%d)alp(%d)val(%d/%d)",
                  b.Drawn() ? 1 : 0, b.ThumbFile().c_str(), b.TrackFile().c_str(),
                  b.GaugeFile().c_str(), b.X(), b.Y(), b.Z(), b.Alpha(), b.Position(), b.Range());
    return text;
}

bool TZanObjectDataScrollBar::SaveToStream(TMemoryStream& stream) const
{
    bar_->SaveToStream(stream);
    return true;
}

bool TZanObjectDataScrollBar::LoadFromStream(TMemoryStream& stream)
{
    // A damaged block fails the block (and so the load).
    try {
        // Only exceptions derived from std::exception are turned into a false result.
        bar_->LoadFromStream(stream);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TZanObjectDataScrollBar::Update(const TObjectUpdateParams& params)
{
    bar_->Update(params.draw, params.elapsed);
}

void TZanObjectDataScrollBar::Draw(TARGB8888CellDraw& draw, uint32_t drawMask)
{
    const TObjectView& v = View();
    // The view offsets are passed negated, y before x, after the angle and the two zooms.
    bar_->Draw(draw, drawMask, v.angle, v.zoomX, v.zoomY, -v.y, -v.x);
}

void TZanObjectDataScrollBar::MouseMove(uint32_t inputMask, uint32_t buttons, double x, double y)
{
    bar_->MouseMove(inputMask, buttons, TruncateToInt(x), TruncateToInt(y));
}

void TZanObjectDataScrollBar::Restore()
{
    bar_->Restore();
}

void TZanObjectDataScrollBar::StoreState()
{
    bar_->StoreState();
}

int32_t TZanObjectDataScrollBar::Priority() const
{
    // The current z, not the target z that the image records answer.
    return bar_->Z();
}

bool TZanObjectDataScrollBar::HitTest(uint32_t inputMask, double x, double y)
{
    return bar_->HitTest(inputMask, TruncateToInt(x), TruncateToInt(y));
}

bool TZanObjectDataScrollBar::IsExclusive() const
{
    return bar_->Exclusive();
}

} // namespace tsukimi

/*
 * A button object is an image object whose element is a TButtonLib created in the constructor.
 * Button() narrows Element() back to that type, and ClickQuery converts the pointer's coordinates
 * with TruncateToInt before handing them to the button's own ClickQuery.
 */
#include "objects/ObjectDataButton.h"

#include "graphics/ARGB8888CellDraw.h"

namespace tsukimi {

TZanObjectDataButton::TZanObjectDataButton(std::string name, uint8_t kind, uint8_t group,
                                           const TImageLibContext& context,
                                           const TMessageServices& services)
    : TZanObjectDataImage(std::move(name), kind, group,
                          std::make_unique<TButtonLib>(context, services))
{
}

TButtonLib& TZanObjectDataButton::Button()
{
    // Only buttons are ever swapped in (\swap keeps kinds apart).
    return static_cast<TButtonLib&>(Element());
}

const TButtonLib& TZanObjectDataButton::Button() const
{
    return static_cast<const TButtonLib&>(TZanObjectDataVisual::Element());
}

bool TZanObjectDataButton::ClickQuery(uint32_t inputMask, double x, double y)
{
    return Button().ClickQuery(inputMask, TruncateToInt(x), TruncateToInt(y));
}

} // namespace tsukimi

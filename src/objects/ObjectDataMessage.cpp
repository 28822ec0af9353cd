/*
 * Wraps a message window in an image record: the constructor hands the base a TMessageLib, and
 * both Window() accessors downcast the base's element back to it. A click search becomes a click
 * on the window and never reports a hit.
 */
#include "objects/ObjectDataMessage.h"

namespace tsukimi {

TZanObjectDataMessage::TZanObjectDataMessage(std::string name, uint8_t kind, uint8_t group,
                                             const TImageLibContext& context,
                                             const TMessageServices& services)
    : TZanObjectDataImage(std::move(name), kind, group,
                          std::make_unique<TMessageLib>(context, services))
{
}

TMessageLib& TZanObjectDataMessage::Window()
{
    // Only message windows are ever swapped in (\swap keeps kinds apart).
    return static_cast<TMessageLib&>(Element());
}

const TMessageLib& TZanObjectDataMessage::Window() const
{
    return static_cast<const TMessageLib&>(TZanObjectDataVisual::Element());
}

bool TZanObjectDataMessage::ClickQuery(uint32_t inputMask, double, double)
{
    // The coordinates are ignored; only the input mask reaches the window.
    Window().Click(inputMask, false);
    return false;
}

} // namespace tsukimi

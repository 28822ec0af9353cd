#pragma once
// "msg": the record owns a message window. A click search in the message
// waits is handed to the window as a click and never counts as a hit.
#include "objects/ObjectDataVisual.h"
#include "scene/MessageLib.h"

namespace tsukimi {

class TZanObjectDataMessage final : public TZanObjectDataImage
{
public:
    TZanObjectDataMessage(std::string name, uint8_t kind, uint8_t group,
                          const TImageLibContext& context, const TMessageServices& services);
    TMessageLib& Window();
    const TMessageLib& Window() const;
    bool ClickQuery(uint32_t inputMask, double x, double y) override;
};

} // namespace tsukimi

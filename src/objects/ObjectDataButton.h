#pragma once
// "btn" and "sbtn": the record owns a button. The click searches ask the
// button itself, so a locked or disabled button never answers.
#include "objects/ObjectDataVisual.h"
#include "scene/ButtonLib.h"

namespace tsukimi {

class TZanObjectDataButton final : public TZanObjectDataImage
{
public:
    TZanObjectDataButton(std::string name, uint8_t kind, uint8_t group,
                         const TImageLibContext& context, const TMessageServices& services);
    TButtonLib& Button();
    const TButtonLib& Button() const;
    bool ClickQuery(uint32_t inputMask, double x, double y) override;
};

} // namespace tsukimi

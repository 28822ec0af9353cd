#pragma once
// "bar": the record owns a scroll bar and forwards drawing, the mouse, hit
// tests, save and restore to it; its priority is the bar's current z.
#include "objects/ZanObjectDataCustom.h"
#include "scene/ImageScrollBar.h"

#include <memory>

namespace tsukimi {

class TZanObjectDataScrollBar final : public TZanObjectDataCustom
{
public:
    TZanObjectDataScrollBar(std::string name, uint8_t kind, uint8_t group,
                            const TImageLibContext& context);

    TImageScrollBar& Bar() { return *bar_; }
    const TImageScrollBar& Bar() const { return *bar_; }
    // Exchanges the bars of two records; names and kinds stay.
    void SwapBar(TZanObjectDataScrollBar& other) { bar_.swap(other.bar_); }

    void Reset() override;
    std::string Describe() const override;
    bool SaveToStream(TMemoryStream& stream) const override;
    bool LoadFromStream(TMemoryStream& stream) override;
    void Update(const TObjectUpdateParams& params) override;
    void Draw(TARGB8888CellDraw& draw, uint32_t drawMask) override;
    void MouseMove(uint32_t inputMask, uint32_t buttons, double x, double y) override;
    void Restore() override;
    void StoreState() override;
    int32_t Priority() const override;
    bool HitTest(uint32_t inputMask, double x, double y) override;
    bool IsExclusive() const override;

private:
    std::unique_ptr<TImageScrollBar> bar_;
};

} // namespace tsukimi

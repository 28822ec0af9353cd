#pragma once
// The records of the kinds that draw: images, system images, message
// windows, buttons and system buttons own an image element (scroll bars
// have a record of their own, ObjectDataScrollBar.h);
// the two cursor kinds address one of the interpreter's cursor layers. The
// record forwards drawing, the mouse, hit tests, save and restore to the
// element and answers the element's z as its priority.
#include "objects/ZanObjectDataCustom.h"
#include "scene/ImageLib.h"

#include <memory>

namespace tsukimi {

class TZanObjectDataVisual : public TZanObjectDataCustom
{
public:
    using TZanObjectDataCustom::TZanObjectDataCustom;

    virtual TImageLib& Element() = 0;
    const TImageLib& Element() const { return const_cast<TZanObjectDataVisual*>(this)->Element(); }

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
};

// "img", "simg", "msg", "btn", "sbtn": the record owns its element.
// Buttons hold a plain element until their own element class takes its
// place.
class TZanObjectDataImage : public TZanObjectDataVisual
{
public:
    TZanObjectDataImage(std::string name, uint8_t kind, uint8_t group,
                        const TImageLibContext& context);
    // With an element of a derived kind (message windows).
    TZanObjectDataImage(std::string name, uint8_t kind, uint8_t group,
                        std::unique_ptr<TImageLib> element);
    TImageLib& Element() override { return *element_; }
    // Exchanges the elements of two records; names and kinds stay.
    void SwapElement(TZanObjectDataImage& other) { element_.swap(other.element_); }

private:
    std::unique_ptr<TImageLib> element_;
};

// "csr" and "scsr": commands go to a cursor layer the interpreter owns and
// draws itself, so the record draws and updates nothing.
class TZanObjectDataCursor final : public TZanObjectDataVisual
{
public:
    TZanObjectDataCursor(std::string name, uint8_t kind, uint8_t group, TImageLib& layer)
        : TZanObjectDataVisual(std::move(name), kind, group), layer_(layer)
    {
    }
    TImageLib& Element() override { return layer_; }
    // The layer belongs to the interpreter: its reset, save, drawing and
    // restore are the interpreter's.
    void Reset() override { TZanObjectDataCustom::Reset(); }
    bool SaveToStream(TMemoryStream&) const override { return true; }
    bool LoadFromStream(TMemoryStream&) override { return true; }
    void Update(const TObjectUpdateParams&) override {}
    void Draw(TARGB8888CellDraw&, uint32_t) override {}
    void MouseMove(uint32_t, uint32_t, double, double) override {}
    void Restore() override {}
    void StoreState() override {}
    int32_t Priority() const override { return DefaultPriority; }
    bool HitTest(uint32_t, double, double) override { return false; }
    bool IsExclusive() const override { return false; }

private:
    TImageLib& layer_;
};

} // namespace tsukimi

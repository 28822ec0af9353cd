#pragma once
// The record of one script object: its name, lower-cased key and key hash,
// kind, pass group and the view transform last applied to it, with the 13
// operations every kind answers. Subclasses wrap the real worker (an image
// element, a string list, ...); the base behaviour is that of a kind with
// no picture.
#include "data/MemoryStream.h"
#include "objects/ObjectCommandContext.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tsukimi {

class TARGB8888CellDraw;

// What an update pass hands every object.
struct TObjectUpdateParams
{
    TARGB8888CellDraw* draw = nullptr;
    uint32_t inputMask = 0;
    uint32_t elapsed = 0;    // the tick's effective time
    uint32_t rawElapsed = 0; // the frame's own time
};

class TZanObjectDataCustom
{
public:
    static constexpr int32_t DefaultPriority = -10000;

    TZanObjectDataCustom(std::string name, uint8_t kind, uint8_t group);
    virtual ~TZanObjectDataCustom() = default;
    TZanObjectDataCustom(const TZanObjectDataCustom&) = delete;
    TZanObjectDataCustom& operator=(const TZanObjectDataCustom&) = delete;

    // The sum over positions i = 1..n of byte i shifted left by (i mod 16).
    static uint32_t KeyHash(std::string_view key);

    const std::string& Name() const { return name_; }
    const std::string& Key() const { return key_; }
    uint32_t Hash() const { return hash_; }
    uint8_t Kind() const { return kind_; }
    uint8_t Group() const { return group_; }
    bool InMask(uint32_t groupMask) const { return ((groupMask >> group_) & 1u) != 0; }

    const TObjectView& View() const { return view_; }
    void SetView(const TObjectView& view) { view_ = view; }
    // A screen point taken into object space by the view transform (objects
    // whose priority is 1000 or more are screen-fixed and take it as it is).
    void TransformPoint(int screenWidth, int screenHeight, double& x, double& y);

    // --- The 13 operations, in slot order.
    virtual void Reset();
    virtual std::string Describe() const { return {}; }
    virtual bool SaveToStream(TMemoryStream& /*stream*/) const { return true; }
    virtual bool LoadFromStream(TMemoryStream& /*stream*/) { return true; }
    virtual void Update(const TObjectUpdateParams& /*params*/) {}
    virtual void Draw(TARGB8888CellDraw& /*draw*/, uint32_t /*drawMask*/) {}
    virtual void MouseMove(uint32_t /*inputMask*/, uint32_t /*buttons*/, double /*x*/,
                           double /*y*/)
    {
    }
    virtual bool ClickQuery(uint32_t /*inputMask*/, double /*x*/, double /*y*/) { return false; }
    virtual void Restore() {}
    virtual void StoreState() {}
    virtual int32_t Priority() const { return DefaultPriority; }
    virtual bool HitTest(uint32_t /*inputMask*/, double /*x*/, double /*y*/) { return false; }
    virtual bool IsExclusive() const { return false; }

private:
    void RefreshAngleCache();

    TObjectView view_;
    float sine_ = 0, cosine_ = 1, cachedAngle_ = 0;
    std::string name_, key_;
    uint8_t kind_;
    uint8_t group_;
    uint32_t hash_;
};

} // namespace tsukimi

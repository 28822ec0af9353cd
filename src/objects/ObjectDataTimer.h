#pragma once
// "timer": the timer's record (pass group 10, so it is updated in every
// play mode). Its save block is the timer's 922-byte record.
#include "objects/ZanObjectDataCustom.h"
#include "objects/ZanTimer.h"

namespace tsukimi {

class TZanObjectDataTimer final : public TZanObjectDataCustom
{
public:
    TZanObjectDataTimer(std::string name, uint8_t kind, uint8_t group, TZanTimer::Fire fire)
        : TZanObjectDataCustom(std::move(name), kind, group), timer_(std::move(fire))
    {}
    TZanTimer& Timer() { return timer_; }
    std::string Describe() const override { return timer_.Describe(); }
    bool SaveToStream(TMemoryStream& stream) const override
    {
        timer_.SaveRecord(stream);
        return true;
    }
    bool LoadFromStream(TMemoryStream& stream) override { return timer_.LoadRecord(stream); }
    void Update(const TObjectUpdateParams& params) override
    {
        timer_.Update(params.inputMask, params.elapsed, params.rawElapsed);
    }

private:
    TZanTimer timer_;
};

} // namespace tsukimi

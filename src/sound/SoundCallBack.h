#pragma once
// TSSoundCallBack: the listeners that receive every mixed block before the
// limiter (movies add their sound there). Registration and dispatch share
// one lock, taken after the player's.
#include <cstdint>
#include <mutex>
#include <vector>

namespace tsukimi {

class TSoundListener
{
public:
    virtual ~TSoundListener() = default;
    // Adds the listener's samples into `buf` (32-bit stereo pairs). `mask`
    // names the interpreter on whose behalf the mix runs; `fixTime` is the
    // play cursor's offset within its half, in ms.
    virtual void WaveRender(int32_t* buf, uint32_t sampleLen, uint32_t mask, int32_t fixTime) = 0;
};

class TSSoundCallBack
{
public:
    void Register(TSoundListener* listener, uintptr_t data);
    // Removes the last entry with both equal.
    void Unregister(TSoundListener* listener, uintptr_t data);
    void Dispatch(int32_t* buf, uint32_t sampleLen, uint32_t mask, int32_t fixTime, bool lock);
    size_t Count() const;

private:
    struct Entry
    {
        TSoundListener* listener;
        uintptr_t data;
    };
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
};

} // namespace tsukimi

#pragma once
// What the sound banks take from the engine, and the helpers they share.
#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace tsukimi {
namespace platform {
class Clock;
}
class TGameData;
class TWaveDataManager;

struct TSoundEnvironment
{
    TGameData* data = nullptr;                  // none: no name resolves
    platform::Clock* clock = nullptr;           // the millisecond timer; none: 0
    const uint8_t* deferredFlag = nullptr;      // the settings' deferred-sound byte
    TWaveDataManager* waves = nullptr;          // the wave cache
    int forceDirectSoundMode = 0;               // non-zero: effects make no buffers
    // Told what a file needed to play (mixed down) or why it cannot
    // (refused): the file's resolved name and the words; none: not told.
    std::function<void(std::string_view name, std::string_view what)> notice;

    bool Deferred() const { return deferredFlag && *deferredFlag != 0; }
    uint32_t Now() const;
};

// The 256-entry category table: 256 = full. Categories outside it (scripts
// and saves give any integer) take the full factor.
class TCategoryTable
{
public:
    TCategoryTable() : values_(256, 256) {}
    int32_t Factor(int32_t category) const
    {
        return category >= 0 && category < 256 ? values_[static_cast<size_t>(category)] : 256;
    }
    void Set(int32_t category, int32_t value)
    {
        if (category >= 0 && category < 256) values_[static_cast<size_t>(category)] = value;
    }

private:
    std::vector<int32_t> values_;
};

// Halves to even.
inline int64_t RoundEven(double x)
{
    return std::isfinite(x) ? static_cast<int64_t>(std::nearbyint(x)) : 0;
}

} // namespace tsukimi

#pragma once
// The element's save record: 4776 bytes, packed, little-endian, written and
// read as one block. It holds the values as stored (zero speeds, easing
// parameters and zooms already written as -1 by the element); file names
// are short strings of at most 127 bytes in 128-byte fields and user
// strings at most 63 bytes in 64-byte fields, clamped on write and on read.
#include "data/MemoryStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace tsukimi {

struct TImageElementRecord
{
    static constexpr size_t Size = 4776;
    static constexpr uint8_t CurrentVersion = 3;
    static constexpr size_t LayerCount = 256;
    static constexpr size_t FileCount = 8;
    static constexpr size_t FileNameCapacity = 127;
    static constexpr size_t UserStringCapacity = 63;

    // Byte offsets of the fields.
    enum Offset : size_t {
        Drawn = 0,
        Enabled = 1,
        SoundVolume = 2,
        Motion = 6,
        Clocks = 10,
        Pauses = 1034,
        Position = 2058,
        Alpha = 2070,
        StreamChannel = 2074,
        EffectBase = 2078,
        File1 = 2082,
        File2 = 2210,
        ExtraHit = 2338,
        LastMouse = 2354,
        Reveal = 2362,
        Start = 2378,
        Target = 2390,
        MotionRemaining = 2402,
        MotionDuration = 2406,
        FadeStartAlpha = 2410,
        FadeTargetAlpha = 2414,
        FadeRemaining = 2418,
        FadeDuration = 2422,
        EasingType = 2426,
        UserInts = 2427,
        UserStrings = 2443,
        AnchorX = 2699,
        AnchorY = 2703,
        InputMask = 2707,
        DrawMask = 2711,
        Navigation = 2715,
        LastNotified = 2723,
        Paused = 2727,
        File3 = 2728,
        File4 = 2856,
        File5 = 2984,
        StreamFlags = 3112,
        Speed = 3120,
        SoundSync = 3124,
        SyncLoop = 3125,
        SyncStart = 3129,
        LipSync = 3133,
        Exclusive = 3137,
        TabNumber = 3138,
        SoundTypePlusOne = 3142,
        EasingParameter = 3146,
        ZoomX = 3150,
        ZoomY = 3162,
        Reserved1 = 3174,
        File6 = 3186,
        File7 = 3314,
        File8 = 3442,
        SlotFlag = 3570,
        Version = 3571,
        BlendMode = 3572,
        FilterMode = 3576,
        Transform = 3577,
        DepthValues = 3641,
        RoundHalf = 3653,
        Flags = 3654,
        Registers = 3686,
        RunningClock = 3718,
        Tone = 3722,
        Tone2 = 3734,
        External = 3746,
        Reserved2 = 3810,
    };

    uint8_t drawn = 0, enabled = 0;
    int32_t soundVolume = 256;
    int32_t motion = 0;
    std::array<int32_t, LayerCount> clocks{}, pauses{};
    std::array<int32_t, 3> position{}; // current x, y, z
    int32_t alpha = 255;
    int32_t streamChannel = 0, effectBase = 0;
    std::array<std::string, FileCount> files; // "\l" arguments in order
    std::array<int32_t, 4> extraHit{};
    std::array<int32_t, 2> lastMouse{};
    std::array<int32_t, 4> reveal{};
    std::array<int32_t, 3> start{}, target{};
    int32_t motionRemaining = 0, motionDuration = 0;
    int32_t fadeStartAlpha = 255, fadeTargetAlpha = 255;
    int32_t fadeRemaining = 0, fadeDuration = 0;
    uint8_t easingType = 1;
    std::array<int32_t, 4> userInts{};
    std::array<std::string, 4> userStrings;
    int32_t anchorX = 0, anchorY = 0;
    int32_t inputMask = 255, drawMask = 255;
    std::array<int32_t, 2> navigation{};
    int32_t lastNotified = 0;
    uint8_t paused = 0;
    std::array<uint8_t, FileCount> streamFlags{};
    int32_t speed = 100;
    uint8_t soundSync = 0;
    int32_t syncLoop = 0, syncStart = 0;
    int32_t lipSync = 100;
    uint8_t exclusive = 0;
    int32_t tabNumber = 0;
    int32_t soundTypePlusOne = 3;
    int32_t easingParameter = 100;
    std::array<int32_t, 3> zoomX{2000, 2000, 2000}; // current, start, target
    std::array<int32_t, 3> zoomY{2000, 2000, 2000};
    uint8_t slotFlag = 1;
    uint8_t version = CurrentVersion;
    int32_t blendMode = 0;
    uint8_t filterMode = 0;
    std::array<float, 16> transform{};
    std::array<int32_t, 3> depth{}; // current, start, target
    uint8_t roundHalf = 1;
    std::array<uint8_t, 32> flags{}, registers{};
    int32_t runningClock = 0;
    std::array<uint32_t, 3> tone{0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
    std::array<uint32_t, 3> tone2{};
    std::array<int32_t, 16> external{};

    std::array<uint8_t, Size> ToBytes() const;
    static TImageElementRecord FromBytes(std::span<const uint8_t, Size> bytes);
    // One stream operation each; Read throws StreamError when fewer than
    // Size bytes remain.
    void Write(TMemoryStream& stream) const;
    static TImageElementRecord Read(TMemoryStream& stream);
};

} // namespace tsukimi

/*
 * Converts TImageElementRecord to and from its fixed-size byte image. ToBytes and FromBytes handle
 * the same fields at the same named offsets in the same order, through TRecordWriter and
 * TRecordReader, so a field added to one must be added to the other at the same offset. Write and
 * Read move the Size bytes through a TMemoryStream. Bytes that no field covers are zero on write
 * and ignored on read.
 */
#include "scene/ImageElementRecord.h"

#include "data/RecordFields.h"

#include <algorithm>
#include <cstring>

namespace tsukimi {

namespace {

using Bytes = std::array<uint8_t, TImageElementRecord::Size>;
using TWriter = TRecordWriter;
using TReader = TRecordReader;

// Offsets of the eight file-name slots, indexed like `files`, so slot i pairs with files[i].
constexpr std::array<size_t, TImageElementRecord::FileCount> FileOffsets{
    TImageElementRecord::File1, TImageElementRecord::File2, TImageElementRecord::File3,
    TImageElementRecord::File4, TImageElementRecord::File5, TImageElementRecord::File6,
    TImageElementRecord::File7, TImageElementRecord::File8};

// User string i starts at UserStrings + 64 * i, so the third one is at UserStrings + 128.
constexpr size_t UserStringField = 64;

} // namespace

std::array<uint8_t, TImageElementRecord::Size> TImageElementRecord::ToBytes() const
{
    // Zero-initialised, so every gap between fields is written as zeros.
    Bytes bytes{};
    TWriter w(bytes);
    w.U8(Drawn, drawn);
    w.U8(Enabled, enabled);
    w.I32(SoundVolume, soundVolume);
    w.I32(Motion, motion);
    w.I32s(Clocks, clocks);
    w.I32s(Pauses, pauses);
    w.I32s(Position, position);
    w.I32(Alpha, alpha);
    w.I32(StreamChannel, streamChannel);
    w.I32(EffectBase, effectBase);
    for (size_t i = 0; i < FileCount; ++i)
        w.Short(FileOffsets[i], files[i], FileNameCapacity);
    w.I32s(ExtraHit, extraHit);
    w.I32s(LastMouse, lastMouse);
    w.I32s(Reveal, reveal);
    w.I32s(Start, start);
    w.I32s(Target, target);
    w.I32(MotionRemaining, motionRemaining);
    w.I32(MotionDuration, motionDuration);
    w.I32(FadeStartAlpha, fadeStartAlpha);
    w.I32(FadeTargetAlpha, fadeTargetAlpha);
    w.I32(FadeRemaining, fadeRemaining);
    w.I32(FadeDuration, fadeDuration);
    w.U8(EasingType, easingType);
    w.I32s(UserInts, userInts);
    // The number of user strings comes from the array size, so it always matches FromBytes.
    for (size_t i = 0; i < userStrings.size(); ++i)
        w.Short(UserStrings + i * UserStringField, userStrings[i], UserStringCapacity);
    w.I32(AnchorX, anchorX);
    w.I32(AnchorY, anchorY);
    w.I32(InputMask, inputMask);
    w.I32(DrawMask, drawMask);
    w.I32s(Navigation, navigation);
    w.I32(LastNotified, lastNotified);
    w.U8(Paused, paused);
    w.U8s(StreamFlags, streamFlags);
    w.I32(Speed, speed);
    w.U8(SoundSync, soundSync);
    w.I32(SyncLoop, syncLoop);
    w.I32(SyncStart, syncStart);
    w.I32(LipSync, lipSync);
    w.U8(Exclusive, exclusive);
    w.I32(TabNumber, tabNumber);
    w.I32(SoundTypePlusOne, soundTypePlusOne);
    w.I32(EasingParameter, easingParameter);
    w.I32s(ZoomX, zoomX);
    w.I32s(ZoomY, zoomY);
    w.U8(SlotFlag, slotFlag);
    w.U8(Version, version);
    w.I32(BlendMode, blendMode);
    w.U8(FilterMode, filterMode);
    for (size_t i = 0; i < transform.size(); ++i)
        w.Float(Transform + 4 * i, transform[i]);
    w.I32s(DepthValues, depth);
    w.U8(RoundHalf, roundHalf);
    w.U8s(Flags, flags);
    w.U8s(Registers, registers);
    w.I32(RunningClock, runningClock);
    // The tone values are written unsigned, unlike the signed I32 fields.
    w.U32s(Tone, tone);
    w.U32s(Tone2, tone2);
    w.I32s(External, external);
    return bytes;
}

// The span has a fixed extent of Size, so a buffer of any other length does not compile as an
// argument.
TImageElementRecord TImageElementRecord::FromBytes(std::span<const uint8_t, Size> bytes)
{
    TReader r(bytes);
    // Starts from the default values; every field below is then overwritten from the bytes.
    TImageElementRecord d;
    d.drawn = r.U8(Drawn);
    d.enabled = r.U8(Enabled);
    d.soundVolume = r.I32(SoundVolume);
    d.motion = r.I32(Motion);
    r.I32s(Clocks, d.clocks);
    r.I32s(Pauses, d.pauses);
    r.I32s(Position, d.position);
    d.alpha = r.I32(Alpha);
    d.streamChannel = r.I32(StreamChannel);
    d.effectBase = r.I32(EffectBase);
    for (size_t i = 0; i < FileCount; ++i)
        d.files[i] = r.Short(FileOffsets[i], FileNameCapacity);
    r.I32s(ExtraHit, d.extraHit);
    r.I32s(LastMouse, d.lastMouse);
    r.I32s(Reveal, d.reveal);
    r.I32s(Start, d.start);
    r.I32s(Target, d.target);
    d.motionRemaining = r.I32(MotionRemaining);
    d.motionDuration = r.I32(MotionDuration);
    d.fadeStartAlpha = r.I32(FadeStartAlpha);
    d.fadeTargetAlpha = r.I32(FadeTargetAlpha);
    d.fadeRemaining = r.I32(FadeRemaining);
    d.fadeDuration = r.I32(FadeDuration);
    d.easingType = r.U8(EasingType);
    r.I32s(UserInts, d.userInts);
    for (size_t i = 0; i < d.userStrings.size(); ++i)
        d.userStrings[i] = r.Short(UserStrings + i * UserStringField, UserStringCapacity);
    d.anchorX = r.I32(AnchorX);
    d.anchorY = r.I32(AnchorY);
    d.inputMask = r.I32(InputMask);
    d.drawMask = r.I32(DrawMask);
    r.I32s(Navigation, d.navigation);
    d.lastNotified = r.I32(LastNotified);
    d.paused = r.U8(Paused);
    r.U8s(StreamFlags, d.streamFlags);
    d.speed = r.I32(Speed);
    d.soundSync = r.U8(SoundSync);
    d.syncLoop = r.I32(SyncLoop);
    d.syncStart = r.I32(SyncStart);
    d.lipSync = r.I32(LipSync);
    d.exclusive = r.U8(Exclusive);
    d.tabNumber = r.I32(TabNumber);
    d.soundTypePlusOne = r.I32(SoundTypePlusOne);
    d.easingParameter = r.I32(EasingParameter);
    r.I32s(ZoomX, d.zoomX);
    r.I32s(ZoomY, d.zoomY);
    d.slotFlag = r.U8(SlotFlag);
    d.version = r.U8(Version);
    d.blendMode = r.I32(BlendMode);
    d.filterMode = r.U8(FilterMode);
    for (size_t i = 0; i < d.transform.size(); ++i)
        d.transform[i] = r.Float(Transform + 4 * i);
    r.I32s(DepthValues, d.depth);
    d.roundHalf = r.U8(RoundHalf);
    r.U8s(Flags, d.flags);
    r.U8s(Registers, d.registers);
    d.runningClock = r.I32(RunningClock);
    r.U32s(Tone, d.tone);
    r.U32s(Tone2, d.tone2);
    r.I32s(External, d.external);
    return d;
}

void TImageElementRecord::Write(TMemoryStream& stream) const
{
    const Bytes bytes = ToBytes();
    // Always writes exactly Size bytes, the length Read consumes.
    stream.WriteBytes(bytes.data(), bytes.size());
}

TImageElementRecord TImageElementRecord::Read(TMemoryStream& stream)
{
    Bytes bytes{};
    // Reads Size bytes into a zeroed buffer, then decodes them with FromBytes.
    stream.ReadBytes(bytes.data(), bytes.size());
    return FromBytes(bytes);
}

} // namespace tsukimi

// The scroll bar's save block: record A (706 bytes: the bar's fields and
// motions), for format 1 record B (385 bytes: the gauge file), then the
// parts' own element blocks (thumb, track and, for format 1, gauge).
#include "scene/ImageScrollBar.h"

#include "data/RecordFields.h"

#include <algorithm>
#include <vector>

namespace tsukimi {

namespace {

namespace a {
// Byte offsets within record A. The two file names span 128 bytes each for a capacity of 127.
constexpr size_t X = 0, Y = 4, Z = 8, Alpha = 12, Orientation = 16;
constexpr size_t ThumbFile = 20, TrackFile = 148;
constexpr size_t Position = 276, Range = 280;
// Four strings of 65 bytes, for a capacity of 64, fill 292..551.
constexpr size_t UserStrings = 292, UserStringStride = 65;
constexpr size_t UserInts = 552;
constexpr size_t InputMask = 568, OutputMask = 572, DragCountdown = 576, Exclusive = 580;
// Each block holds x, y and z as three int32 values: MotionStart covers 581..592 and MotionTarget
// 593..604.
constexpr size_t MotionStart = 581, MotionTarget = 593;
constexpr size_t MotionRemaining = 605, MotionDuration = 609;
constexpr size_t AlphaStart = 613, AlphaTarget = 617, AlphaRemaining = 621, AlphaDuration = 625;
constexpr size_t Easing = 629, Locked = 630;
constexpr size_t GlideRemaining = 631, GlideDuration = 635, GlideStart = 639;
// Bytes after the version are never written and stay zero, because the array is value-initialised.
constexpr size_t Version = 643;
} // namespace a

// The gauge file name opens record B.
constexpr size_t GaugeFileOffset = 0;

} // namespace

// The fields record A carries, as stored.
struct TImageScrollBar::TRecordA
{
    std::array<int32_t, 3> position{}; // x, y, z
    int32_t alpha = 255, orientation = 0;
    std::string thumbFile, trackFile;
    int32_t value = 0, range = DefaultRange;
    std::array<std::string, UserCount> userStrings;
    std::array<int32_t, UserCount> userInts{};
    uint32_t inputMask = FullMask, outputMask = FullMask;
    int32_t dragCountdown = 0;
    bool exclusive = false;
    std::array<int32_t, 3> motionStart{}, motionTarget{};
    int32_t motionRemaining = 0, motionDuration = 0;
    int32_t alphaStart = 255, alphaTarget = 255, alphaRemaining = 0, alphaDuration = 0;
    uint8_t easing = 1;
    bool locked = false;
    int32_t glideRemaining = 0, glideDuration = 0, glideStart = 0;
    int32_t version = FormatVersion;

    // Every field is written at its fixed offset, so the order of the calls does not matter.
    std::array<uint8_t, RecordASize> Bytes() const
    {
        std::array<uint8_t, RecordASize> bytes{};
        TRecordWriter w(bytes);
        w.I32s(a::X, position);
        w.I32(a::Alpha, alpha);
        w.I32(a::Orientation, orientation);
        w.Short(a::ThumbFile, thumbFile, FileNameCapacity);
        w.Short(a::TrackFile, trackFile, FileNameCapacity);
        w.I32(a::Position, value);
        w.I32(a::Range, range);
        for (size_t i = 0; i < UserCount; ++i)
            w.Short(a::UserStrings + i * a::UserStringStride, userStrings[i], UserStringCapacity);
        w.I32s(a::UserInts, userInts);
        w.U32(a::InputMask, inputMask);
        w.U32(a::OutputMask, outputMask);
        w.I32(a::DragCountdown, dragCountdown);
        w.U8(a::Exclusive, exclusive ? 1 : 0);
        w.I32s(a::MotionStart, motionStart);
        w.I32s(a::MotionTarget, motionTarget);
        w.I32(a::MotionRemaining, motionRemaining);
        w.I32(a::MotionDuration, motionDuration);
        w.I32(a::AlphaStart, alphaStart);
        w.I32(a::AlphaTarget, alphaTarget);
        w.I32(a::AlphaRemaining, alphaRemaining);
        w.I32(a::AlphaDuration, alphaDuration);
        w.U8(a::Easing, easing);
        w.U8(a::Locked, locked ? 1 : 0);
        w.I32(a::GlideRemaining, glideRemaining);
        w.I32(a::GlideDuration, glideDuration);
        w.I32(a::GlideStart, glideStart);
        w.I32(a::Version, version);
        return bytes;
    }

    static TRecordA Read(TMemoryStream& stream)
    {
        // Reads exactly RecordASize bytes, then picks each field from its offset.
        const std::vector<uint8_t> bytes = stream.ReadBlock(RecordASize);
        const TRecordReader r(bytes);
        TRecordA record;
        r.I32s(a::X, record.position);
        record.alpha = r.I32(a::Alpha);
        record.orientation = r.I32(a::Orientation);
        record.thumbFile = r.Short(a::ThumbFile, FileNameCapacity);
        record.trackFile = r.Short(a::TrackFile, FileNameCapacity);
        record.value = r.I32(a::Position);
        record.range = r.I32(a::Range);
        for (size_t i = 0; i < UserCount; ++i)
            record.userStrings[i] = r.Short(a::UserStrings + i * a::UserStringStride, UserStringCapacity);
        r.I32s(a::UserInts, record.userInts);
        record.inputMask = r.U32(a::InputMask);
        record.outputMask = r.U32(a::OutputMask);
        record.dragCountdown = r.I32(a::DragCountdown);
        record.exclusive = r.U8(a::Exclusive) != 0;
        r.I32s(a::MotionStart, record.motionStart);
        r.I32s(a::MotionTarget, record.motionTarget);
        record.motionRemaining = r.I32(a::MotionRemaining);
        record.motionDuration = r.I32(a::MotionDuration);
        record.alphaStart = r.I32(a::AlphaStart);
        record.alphaTarget = r.I32(a::AlphaTarget);
        record.alphaRemaining = r.I32(a::AlphaRemaining);
        record.alphaDuration = r.I32(a::AlphaDuration);
        // The easing is held in one byte, so only 0..255 can come back.
        record.easing = r.U8(a::Easing);
        record.locked = r.U8(a::Locked) != 0;
        record.glideRemaining = r.I32(a::GlideRemaining);
        record.glideDuration = r.I32(a::GlideDuration);
        record.glideStart = r.I32(a::GlideStart);
        record.version = r.I32(a::Version);
        return record;
    }
};

TImageScrollBar::TRecordA TImageScrollBar::BuildRecordA() const
{
    TRecordA record;
    // Only the current x, y and z go here; their starts and targets go to MotionStart and
    // MotionTarget.
    record.position = {x_.current, y_.current, z_.current};
    record.alpha = alpha_.current;
    record.orientation = orientation_;
    record.thumbFile = thumbFile_;
    record.trackFile = trackFile_;
    record.value = position_;
    record.range = range_;
    record.userStrings = userStrings_;
    record.userInts = userInts_;
    record.inputMask = inputMask_;
    record.outputMask = outputMask_;
    record.dragCountdown = dragCountdown_;
    record.exclusive = exclusive_;
    record.motionStart = {x_.start, y_.start, z_.start};
    record.motionTarget = {x_.target, y_.target, z_.target};
    record.motionRemaining = motionRemaining_;
    record.motionDuration = motionDuration_;
    record.alphaStart = alpha_.start;
    record.alphaTarget = alpha_.target;
    record.alphaRemaining = alphaRemaining_;
    record.alphaDuration = alphaDuration_;
    // Stored as one byte: the low 8 bits of the type.
    record.easing = static_cast<uint8_t>(easingType_);
    record.locked = locked_;
    record.glideRemaining = glideRemaining_;
    record.glideDuration = glideDuration_;
    record.glideStart = glideStart_;
    // Saving always writes format 1, which is why SaveToStream always writes record B and the
    // gauge block.
    record.version = FormatVersion;
    return record;
}

void TImageScrollBar::ApplyRecordA(const TRecordA& record)
{
    // TMoved takes current, start, then target.
    x_ = {record.position[0], record.motionStart[0], record.motionTarget[0]};
    y_ = {record.position[1], record.motionStart[1], record.motionTarget[1]};
    z_ = {record.position[2], record.motionStart[2], record.motionTarget[2]};
    // Only the current alpha is clamped to 0..255; the fade's start and target are taken as
    // stored.
    alpha_ = {std::clamp(record.alpha, 0, 255), record.alphaStart, record.alphaTarget};
    orientation_ = record.orientation;
    thumbFile_ = record.thumbFile;
    trackFile_ = record.trackFile;
    // A range below 1 would divide by zero in the layout.
    range_ = std::max(record.range, 1);
    // Clamped after the range, so the value fits the range just set.
    position_ = std::clamp(record.value, 0, range_);
    userStrings_ = record.userStrings;
    userInts_ = record.userInts;
    inputMask_ = record.inputMask;
    outputMask_ = record.outputMask;
    dragCountdown_ = record.dragCountdown;
    exclusive_ = record.exclusive;
    motionRemaining_ = record.motionRemaining;
    motionDuration_ = record.motionDuration;
    alphaRemaining_ = record.alphaRemaining;
    alphaDuration_ = record.alphaDuration;
    easingType_ = record.easing;
    locked_ = record.locked;
    glideRemaining_ = record.glideRemaining;
    glideDuration_ = record.glideDuration;
    glideStart_ = record.glideStart;
}

void TImageScrollBar::SaveToStream(TMemoryStream& stream)
{
    const auto recordA = BuildRecordA().Bytes();
    stream.WriteBytes(recordA.data(), recordA.size());
    std::array<uint8_t, RecordBSize> recordB{};
    // The gauge name is written at its offset; the rest of the 385 bytes stays zero.
    TRecordWriter(recordB).Short(GaugeFileOffset, gaugeFile_, FileNameCapacity);
    stream.WriteBytes(recordB.data(), recordB.size());
    // The parts' blocks follow the records in the order thumb, track, gauge, which LoadFromStream
    // reads back in the same order.
    thumb_->SaveToStream(stream);
    track_->SaveToStream(stream);
    gauge_->SaveToStream(stream);
}

void TImageScrollBar::LoadFromStream(TMemoryStream& stream)
{
    // Resets first, so fields the block does not carry (drag tracking, the gauge label, the gauge
    // file in format 0) start from their defaults.
    Reset();
    const TRecordA record = TRecordA::Read(stream);
    // Format 0 has no record B and no gauge block; any version other than 0 or 1 is refused.
    if (record.version != 0 && record.version != FormatVersion)
        throw StreamError("scroll bar block: unknown format " + std::to_string(record.version));
    ApplyRecordA(record);
    if (record.version == FormatVersion) {
        const std::vector<uint8_t> bytes = stream.ReadBlock(RecordBSize);
        gaugeFile_ = TRecordReader(bytes).Short(GaugeFileOffset, FileNameCapacity);
    }
    thumb_->LoadFromStream(stream);
    track_->LoadFromStream(stream);
    // In format 0 the gauge stays as Reset left it.
    if (record.version == FormatVersion) gauge_->LoadFromStream(stream);
    // The lock is the bar's; the parts' blocks do not carry it.
    for (TLockImage* part : {thumb_.get(), track_.get(), gauge_.get()})
        part->SetLocked(locked_);
    // Paused again after its block is read, so the gauge follows only the clock FollowGauge sets.
    gauge_->SetPaused(true);
    // The same order as Load: the geometry from the loaded parts, then the layout that uses it,
    // then the alpha.
    ComputeGeometry();
    Layout();
    ApplyAlpha();
}

} // namespace tsukimi

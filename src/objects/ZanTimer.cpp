/*
 * Implements the timer's counting, its firing and its fixed-size save block. Update adds each
 * tick's time to the accumulated total while the timer is enabled and its mask overlaps the
 * interpreter's. When the total reaches the interval it fires through FireOnce, which runs only
 * "@@" labels and reports whether the timer may still be touched. SaveRecord and LoadRecord write
 * and read one RecordSize block at the offsets below.
 */
#include "objects/ZanTimer.h"

#include "data/RecordFields.h"
#include "objects/CommandArguments.h"

#include <algorithm>
#include <array>

namespace tsukimi {

namespace {

// Each text field is a length byte followed by its full capacity. For example, the option starts
// at 4+1+127=132 and the interval at 132+1+255=388, and the reserved tail starts at 409.
enum : size_t {
    VersionAt = 0,
    LabelAt = 4,
    OptionAt = LabelAt + 1 + TZanTimer::LabelCapacity,
    IntervalAt = OptionAt + 1 + TZanTimer::OptionCapacity,
    AccumulatedAt = IntervalAt + 4,
    EnabledAt = AccumulatedAt + 4,
    InputMaskAt = EnabledAt + 1,
    OutputMaskAt = InputMaskAt + 4,
    ModeAt = OutputMaskAt + 4,
    ReservedAt = ModeAt + 4,
};
// Keeps the layout and RecordSize in step: 409+513=922. Resizing a field stops the build instead
// of shifting saved data.
static_assert(ReservedAt + 513 == TZanTimer::RecordSize);

constexpr uint32_t RecordVersion = 1;

} // namespace

void TZanTimer::Reset()
{
    label_.clear();
    option_.clear();
    interval_ = 0;
    accumulated_ = 0;
    enabled_ = false;
    inputMask_ = outputMask_ = DefaultMask;
    mode_ = 0;
}

void TZanTimer::SetLabel(std::string label, std::string option)
{
    label_ = ClampText(std::move(label), LabelCapacity);
    option_ = ClampText(std::move(option), OptionCapacity);
}

void TZanTimer::Update(uint32_t inputMask, uint32_t elapsed, uint32_t rawElapsed)
{
    // Time is not banked while the timer is off or masked out, so re-enabling starts from zero.
    if (!enabled_ || (inputMask & inputMask_) == 0) {
        accumulated_ = 0;
        return;
    }
    const uint32_t counted = mode_ == 0 ? rawElapsed : elapsed;
    // The sum is taken in 64 bits and capped, so a long run cannot wrap negative.
    accumulated_ =
        static_cast<int32_t>(std::min<int64_t>(int64_t{accumulated_} + counted, INT32_MAX));
    if (accumulated_ < interval_) return;
    if (mode_ == 0) {
        // Only the remainder is kept. With interval 100 and 250 accumulated, it fires once and
        // keeps 50. An interval of 0 keeps 0 instead of taking a modulo by zero.
        accumulated_ = interval_ > 0 ? accumulated_ % interval_ : 0;
        FireOnce();
        return;
    }
    // The catch-up loop needs a positive interval, so a zero interval fires once and restarts.
    if (interval_ <= 0) {
        accumulated_ = 0;
        FireOnce();
        return;
    }
    // The label may change the interval or delete the timer: both are
    // looked at again after every firing.
    for (int i = 0; i < MaxFiringsPerUpdate && interval_ > 0 && accumulated_ >= interval_; ++i) {
        accumulated_ -= interval_;
        // Returns without touching any member, since the timer may have been freed.
        if (!FireOnce()) return;
    }
    // Time left after the firing cap is dropped to under one interval. With interval 10 and 3000
    // accumulated, 256 firings leave 440, and 440 % 10 gives 0.
    accumulated_ = interval_ > 0 ? accumulated_ % interval_ : 0;
}

bool TZanTimer::FireOnce()
{
    // Only a label of the "@@" form runs; any other counts without effect.
    if (label_.size() <= 2 || label_.compare(0, 2, "@@") != 0 || !fire_) return true;
    // The call may free this timer: nothing of it is touched unless it
    // still exists.
    if (!fire_(label_, option_)) return false;
    // A label that disables the timer also ends the catch-up loop.
    return enabled_;
}

std::string TZanTimer::Describe() const
{
    return std::string("enable(") + (enabled_ ? "1" : "0") + ") interval(" +
           std::to_string(interval_) + ") label(" + label_ + ") option(" + option_ + ") mask(" +
           std::to_string(inputMask_) + "," + std::to_string(outputMask_) + ") ";
}

void TZanTimer::SaveRecord(TMemoryStream& stream) const
{
    // Zero-filled, so the reserved tail and the unused text bytes are saved as zeros.
    std::array<uint8_t, RecordSize> bytes{};
    TRecordWriter record(bytes);
    record.U32(VersionAt, RecordVersion);
    record.Short(LabelAt, label_, LabelCapacity);
    record.Short(OptionAt, option_, OptionCapacity);
    record.I32(IntervalAt, interval_);
    record.I32(AccumulatedAt, accumulated_);
    record.U8(EnabledAt, enabled_ ? 1 : 0);
    record.U32(InputMaskAt, inputMask_);
    record.U32(OutputMaskAt, outputMask_);
    record.I32(ModeAt, mode_);
    stream.WriteBytes(bytes);
}

bool TZanTimer::LoadRecord(TMemoryStream& stream)
{
    // Checked before reading, so a short stream leaves both the stream and the timer as they were.
    if (stream.Remaining() < RecordSize) return false;
    std::array<uint8_t, RecordSize> bytes{};
    stream.ReadBytes(bytes.data(), bytes.size());
    const TRecordReader record(bytes);
    label_ = record.Short(LabelAt, LabelCapacity);
    option_ = record.Short(OptionAt, OptionCapacity);
    // The masks and the mode are taken as stored, while the interval and the time are raised to at
    // least 0.
    interval_ = std::max(record.I32(IntervalAt), 0);
    accumulated_ = std::max(record.I32(AccumulatedAt), 0);
    enabled_ = record.U8(EnabledAt) != 0;
    inputMask_ = record.U32(InputMaskAt);
    outputMask_ = record.U32(OutputMaskAt);
    mode_ = record.I32(ModeAt);
    return true;
}

} // namespace tsukimi

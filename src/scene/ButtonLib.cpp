/*
 * Implements the clickable, checkable and lockable message window on top of TMessageLib. The
 * constructor fixes the message options so the label is laid out whole. ClickQuery turns a hit
 * into a click motion plus a countdown that Update lowers once per call, and SetChecked and
 * SetLocked re-pick the motion through MouseLabels. Save and load append a fixed-size button
 * record after the message window's own block, so in both the base call has to run first to keep
 * the stream in step.
 */
#include "scene/ButtonLib.h"

#include "scene/ButtonMotions.h"
#include "data/RecordFields.h"

namespace tsukimi {

namespace {

TMessageOptions ButtonOptions()
{
    TMessageOptions options;
    options.defaultInterval = 0;
    options.followTextSpeed = false;
    options.paging = false;
    options.backlog = false;
    return options;
}

} // namespace

// Writes the three fields at offsets 0, 1 and 2..5; every other byte of the RecordSize array stays
// zero from value-initialisation.
std::array<uint8_t, TButtonLib::RecordSize> TButtonLib::TButtonRecord::Bytes() const
{
    std::array<uint8_t, RecordSize> bytes{};
    TRecordWriter writer(bytes);
    writer.U8(0, checked ? 1 : 0);
    writer.U8(1, locked ? 1 : 0);
    writer.I32(2, countdown);
    return bytes;
}

// Consumes exactly RecordSize bytes, so the reserved tail is skipped too; any nonzero flag byte
// reads as true.
TButtonLib::TButtonRecord TButtonLib::TButtonRecord::Read(TMemoryStream& stream)
{
    const std::vector<uint8_t> bytes = stream.ReadBlock(RecordSize);
    const TRecordReader reader(bytes);
    TButtonRecord record;
    record.checked = reader.U8(0) != 0;
    record.locked = reader.U8(1) != 0;
    record.countdown = reader.I32(2);
    return record;
}

TButtonLib::TButtonLib(TImageLibContext context, TMessageServices services)
    : TMessageLib(std::move(context), services, ButtonOptions())
{
}

bool TButtonLib::ClickQuery(uint32_t inputMask, int x, int y)
{
    SetLastMouse(x, y);
    if (!Enabled() || (inputMask & InputMask()) == 0 || locked_ || !HitTest(inputMask, x, y))
        return false;
    // When the animation lacks the event, the motion index is negative and the motion is left
    // alone, but the countdown and the callback still run.
    const int motion = EventMotion(checked_ ? TImageEvent::OnCheckClick : TImageEvent::OnClick);
    if (motion >= 0) SetMotion(motion, true);
    // With ClickUpdates = 4, four Update calls bring ClickCountdown() back to 0.
    countdown_ = ClickUpdates;
    if (clicked_) clicked_();
    return true;
}

void TButtonLib::SetChecked(bool checked)
{
    // An unchanged value returns early, so the callbacks fire only on a real change.
    if (checked == checked_) return;
    checked_ = checked;
    // The motion is re-chosen before the callback runs, so the callback already sees the new
    // state's motion.
    MouseLabels();
    const Callback& callback = checked ? onChecked_ : onUnchecked_;
    if (callback) callback();
}

void TButtonLib::SetLocked(bool locked)
{
    if (locked == locked_) return;
    locked_ = locked;
    MouseLabels();
}

void TButtonLib::MouseLabels()
{
    const TImagePoint point = MousePoint();
    const bool hovering = Hovering(point.x, point.y);
    // Locked takes precedence, so a button that is both locked and checked follows the locked
    // rules.
    if (locked_) {
        TButtonMotions::Locked(*this, hovering, Pressed());
    } else if (checked_) {
        TButtonMotions::Checked(*this, hovering, Pressed());
    } else {
        TButtonMotions::LeaveStates(*this);
        TImageLib::MouseLabels();
    }
}

void TButtonLib::Reset()
{
    TMessageLib::Reset();
    // The state is cleared without calling MouseLabels or the callbacks; the stored callbacks are
    // kept.
    checked_ = locked_ = false;
    countdown_ = 0;
}

void TButtonLib::Update(TARGB8888CellDraw* drawContext, uint32_t elapsedMs)
{
    TMessageLib::Update(drawContext, elapsedMs);
    // Counts down only while positive, so it stops at 0, and a negative value set through
    // SetClickCountdown stays unchanged.
    if (countdown_ > 0) --countdown_;
}

void TButtonLib::SaveToStream(TMemoryStream& stream)
{
    TMessageLib::SaveToStream(stream);
    const auto bytes = TButtonRecord{checked_, locked_, countdown_}.Bytes();
    stream.WriteBytes(bytes.data(), bytes.size());
}

void TButtonLib::LoadFromStream(TMemoryStream& stream)
{
    TMessageLib::LoadFromStream(stream);
    // Read after the base block, matching the order SaveToStream writes.
    const TButtonRecord record = TButtonRecord::Read(stream);
    checked_ = record.checked;
    locked_ = record.locked;
    countdown_ = record.countdown;
}

} // namespace tsukimi

/*
 * Keeps the camera as a TCameraRecord of integers. MoveCamera turns the current values into the
 * start values and sets new targets, UpdateCamera advances the elapsed time and eases each value
 * from start to target by a progress p in 0..1024, and Current converts the values back to
 * doubles. With easing 6, position easing adds a shrinking random shake. SaveCamera and LoadCamera
 * map the record to 161 little-endian bytes through ForEachField, so both use the same offsets.
 */
#include "scene/Camera.h"

#include "data/MTRandom.h"
#include "data/MemoryStream.h"
#include "scene/ImageMotion.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace tsukimi {

namespace {

constexpr double CurveParameter = 2.0; // k = 1.4 * 2 + 1 = 3.8
constexpr int32_t ShakeRange = -40;    // draws -20 .. 19
// The fields end at byte 69 (targetAngle at 65 plus 4 bytes); the remaining 92 bytes are written
// as zeros.
constexpr size_t ReservedAt = 69;

// value rounded to nearest with ties to even, saturated to 32 bits, NaN 0.
int32_t StoreRounded(double value)
{
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);
    if (r >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (r <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t StoreZoom(double factor)
{
    const int32_t zoom = StoreRounded(factor * 1000.0);
    // A zoom that rounds to 0 or below becomes 1, e.g. a factor of 0.0004 gives 0.4, which rounds
    // to 0 and is stored as 1.
    return zoom <= 0 ? 1 : zoom;
}

// The record's fields in their file order, with their offsets.
template <typename Record, typename Visit>
void ForEachField(Record& r, Visit&& visit)
{
    // The eight position and time ints fill bytes 0..31 and byte 32 holds the easing, so the zoom
    // and angle fields start at 33 and are unaligned.
    visit(0, r.x);
    visit(4, r.y);
    visit(8, r.startX);
    visit(12, r.startY);
    visit(16, r.targetX);
    visit(20, r.targetY);
    visit(24, r.elapsed);
    visit(28, r.duration);
    visit(33, r.zoomX);
    visit(37, r.zoomY);
    visit(41, r.startZoomX);
    visit(45, r.startZoomY);
    visit(49, r.targetZoomX);
    visit(53, r.targetZoomY);
    visit(57, r.angle);
    visit(61, r.startAngle);
    visit(65, r.targetAngle);
}

constexpr size_t EasingAt = 32;

} // namespace

int32_t CameraEasedValue(int type, int64_t p, int32_t start, int32_t target, int32_t shake)
{
    // At or before the start the result is exactly start, and at or after the end exactly target,
    // so a shake is added only strictly between the two; type 0 also returns start without a
    // shake.
    if (p <= 0) return start;
    if (p >= 1024) return target;
    const double e = static_cast<double>(p) / 1024.0;
    double value = 0;
    switch (type) {
    case 0:
        return start;
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
        value = EaseCurve(type, CurveParameter, e, start, target);
        break;
    default:
        // Linear: start 0, target 100, p 256 gives e = 0.25 and the value 25.
        value = static_cast<double>(start) * (1 - e) + static_cast<double>(target) * e;
        break;
    }
    // The shake shrinks as the move proceeds: a shake of -20 at p 512 adds -10.
    value += static_cast<double>(1024 - p) * shake / 1024.0;
    return RoundHalfAway(value);
}

TCamera::TCamera(TRandomTable* table) : table_(table)
{
    ResetCamera();
}

void TCamera::ResetCamera()
{
    record_ = TCameraRecord{};
    record_.easing = 1;
    // With time 0 this writes the current, start and target values all as rest values, with
    // elapsed and duration 0.
    MoveCamera(0, 0, 1, 1, 0, 0);
}

void TCamera::MoveCamera(int32_t time, double angle, double zoomY, double zoomX, double y, double x)
{
    TCameraRecord& r = record_;
    const int32_t nx = StoreRounded(x), ny = StoreRounded(y);
    const int32_t nzx = StoreZoom(zoomX), nzy = StoreZoom(zoomY);
    const int32_t na = StoreRounded(angle * 1000.0);
    // With a nonzero time the current values are kept, so the move starts from wherever the camera
    // is now, even partway through an earlier move.
    if (time == 0) {
        r.x = nx;
        r.y = ny;
        r.zoomX = nzx;
        r.zoomY = nzy;
        r.angle = na;
    }
    r.startX = r.x;
    r.startY = r.y;
    r.startZoomX = r.zoomX;
    r.startZoomY = r.zoomY;
    r.startAngle = r.angle;
    r.targetX = nx;
    r.targetY = ny;
    r.targetZoomX = nzx;
    r.targetZoomY = nzy;
    r.targetAngle = na;
    r.elapsed = 0;
    r.duration = time;
}

void TCamera::UpdateCamera(int64_t elapsedMs)
{
    TCameraRecord& r = record_;
    // Negative steps count as 0, and elapsed stays within 0..duration. Progress p is in 1024ths,
    // e.g. 500 of 2000 ms gives 256; a zero or negative duration gives 1024, so the target is
    // reached at once.
    r.elapsed = static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(r.elapsed) + std::max<int64_t>(elapsedMs, 0), 0, std::max(r.duration, 0)));
    // In 64 bits: elapsed * 1024 passes 2^31 after about 35 minutes.
    const int64_t p = r.duration <= 0 ? 1024 : static_cast<int64_t>(r.elapsed) * 1024 / r.duration;
    int type = r.easing;
    if (type == 6 && !shake_) type = 3;
    const bool shaking = type == 6;
    const int eased = shaking ? 1 : type; // zoom and angle of type 6 move linearly
    r.x = Eased(type, p, r.startX, r.targetX, shaking);
    r.y = Eased(type, p, r.startY, r.targetY, shaking);
    r.zoomX = CameraEasedValue(eased, p, r.startZoomX, r.targetZoomX);
    r.zoomY = CameraEasedValue(eased, p, r.startZoomY, r.targetZoomY);
    r.angle = CameraEasedValue(eased, p, r.startAngle, r.targetAngle);
}

int32_t TCamera::Eased(int type, int64_t p, int32_t start, int32_t target, bool shaking)
{
    int32_t shake = 0;
    // One draw per call, so x and y get separate shake offsets; no draw is made at either end of
    // the move.
    if (shaking && p > 0 && p < 1024) shake = (table_ ? *table_ : SharedRandomTable()).Next(ShakeRange);
    return CameraEasedValue(type, p, start, target, shake);
}

void TCamera::SaveCamera(TMemoryStream& stream) const
{
    std::array<uint8_t, RecordSize> bytes{};
    ForEachField(record_, [&](size_t at, int32_t value) {
        const auto u = static_cast<uint32_t>(value);
        for (size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(u >> (8 * i));
    });
    // The easing byte sits between duration and zoomX, at the offset ForEachField leaves unused.
    bytes[EasingAt] = record_.easing;
    static_assert(ReservedAt + 92 == RecordSize);
    stream.WriteBytes(bytes.data(), bytes.size());
}

bool TCamera::LoadCamera(TMemoryStream& stream)
{
    // Checked before reading, so a failed load leaves the stream where it was.
    if (stream.Remaining() < RecordSize) return false;
    std::array<uint8_t, RecordSize> bytes{};
    stream.ReadBytes(bytes.data(), bytes.size());
    TCameraRecord r;
    ForEachField(r, [&](size_t at, int32_t& value) {
        uint32_t u = 0;
        for (size_t i = 0; i < 4; ++i) u |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        value = static_cast<int32_t>(u);
    });
    r.easing = bytes[EasingAt];
    // A zero-filled record therefore loads at zoom 1 rather than 0.
    for (int32_t* zoom : {&r.zoomX, &r.zoomY, &r.startZoomX, &r.startZoomY, &r.targetZoomX, &r.targetZoomY})
        if (*zoom == 0) *zoom = 1000;
    r.elapsed = std::clamp(r.elapsed, 0, std::max(r.duration, 0));
    record_ = r;
    return true;
}

TCameraView TCamera::Current() const
{
    // Zoom 1500 gives the factor 1.5, and angle 250 gives a quarter turn.
    return {static_cast<double>(record_.x), static_cast<double>(record_.y), record_.zoomX / 1000.0,
            record_.zoomY / 1000.0, record_.angle / 1000.0};
}

} // namespace tsukimi

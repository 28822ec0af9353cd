#pragma once
// The camera: a position, two zooms and an angle over the scene, moved over
// time along an easing curve, saved as a fixed 161-byte record.
#include <cstddef>
#include <cstdint>

namespace tsukimi {

class TMemoryStream;
class TRandomTable;

// Positions in pixels, zooms in thousandths, angles in thousandths of a
// turn, times in ms.
struct TCameraRecord
{
    int32_t x = 0, y = 0;
    int32_t startX = 0, startY = 0;
    int32_t targetX = 0, targetY = 0;
    int32_t elapsed = 0, duration = 0;
    uint8_t easing = 1;
    int32_t zoomX = 1000, zoomY = 1000;
    int32_t startZoomX = 1000, startZoomY = 1000;
    int32_t targetZoomX = 1000, targetZoomY = 1000;
    int32_t angle = 0, startAngle = 0, targetAngle = 0;

    bool operator==(const TCameraRecord&) const = default;
};

// The camera's current values as the view wants them.
struct TCameraView
{
    double x = 0, y = 0;
    double zoomX = 1, zoomY = 1;
    double angle = 0; // turns
};

class TCamera
{
public:
    static constexpr size_t RecordSize = 161;

    // Shakes draw from `table`; null: the engine's shared table.
    explicit TCamera(TRandomTable* table = nullptr);

    // Zero record, linear easing, at (0, 0), zoom 1, angle 0.
    void ResetCamera();
    // Moves to the given place within `time` ms (0 jumps at once). Zooms
    // are factors, the angle in turns; each is stored times 1000 rounded to
    // nearest (ties to even), saturating, NaN as 0; a zoom of 0 or less is
    // stored as 1.
    void MoveCamera(int32_t time, double angle, double zoomY, double zoomX, double y, double x);
    void SetCameraEasing(uint8_t type) { record_.easing = type; }
    // Advances the move by `elapsedMs`.
    void UpdateCamera(int64_t elapsedMs);

    void SaveCamera(TMemoryStream& stream) const;
    // Reads a record (false, the stream's position unchanged, when fewer
    // than 161 bytes remain). Zero zooms become 1000; an elapsed time
    // outside 0..duration is clamped into it.
    bool LoadCamera(TMemoryStream& stream);

    // With shaking off, easing 6 runs as 3 (ease-out) without the shake.
    void SetShake(bool on) { shake_ = on; }
    bool Shake() const { return shake_; }

    const TCameraRecord& Record() const { return record_; }
    TCameraView Current() const;
    // True while a move has time left.
    bool Moving() const { return record_.elapsed < record_.duration; }

private:
    int32_t Eased(int type, int64_t p, int32_t start, int32_t target, bool shaking);

    TCameraRecord record_;
    TRandomTable* table_;
    bool shake_ = true;
};

// The value eased from `start` to `target` at progress p (0..1024) with
// easing `type` (0, 3, 4, 7, 8; any other linear), curve parameter 2,
// rounded half away from zero, plus `shake` * (1024 - p) / 1024.
int32_t CameraEasedValue(int type, int64_t p, int32_t start, int32_t target, int32_t shake = 0);

} // namespace tsukimi

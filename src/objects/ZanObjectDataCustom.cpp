/*
 * Implements the base object record. The constructor derives the lower-cased key and its hash
 * once, Reset puts the view back to its default, and TransformPoint maps screen points into object
 * space using a sine and cosine cached for the current view angle.
 */
#include "objects/ZanObjectDataCustom.h"

#include "data/TextHelpers.h"

#include <cmath>
#include <numbers>

namespace tsukimi {

namespace {

// A zoom this small counts as 0.001: the point would fly off otherwise.
constexpr float MinimumZoom = 0.0001f;
constexpr float SmallZoom = 0.001f;

float UsableZoom(float zoom)
{
    return zoom < MinimumZoom ? SmallZoom : zoom;
}

} // namespace

// Only the low 4 bits of group are kept, so 18 becomes 2 and InMask shifts by 15 at most. key_ is
// made from name_ and hash_ from key_, so these members must keep their declaration order.
TZanObjectDataCustom::TZanObjectDataCustom(std::string name, uint8_t kind, uint8_t group)
    : name_(std::move(name)), key_(LowerText(name_)), kind_(kind), group_(group & 15),
      hash_(KeyHash(key_))
{
}

uint32_t TZanObjectDataCustom::KeyHash(std::string_view key)
{
    uint32_t hash = 0;
    // The shift uses the 1-based position: "ab" gives 97 << 1 plus 98 << 2, that is 194 + 392 =
    // 586.
    for (size_t i = 1; i <= key.size(); ++i)
        hash += static_cast<uint32_t>(static_cast<uint8_t>(key[i - 1])) << (i % 16);
    return hash;
}

void TZanObjectDataCustom::Reset()
{
    view_ = TObjectView{};
}

void TZanObjectDataCustom::RefreshAngleCache()
{
    if (view_.angle == cachedAngle_) return;
    // The angle is in turns: 0.25 gives pi / 2. The starting cache (angle 0, sine 0, cosine 1)
    // already matches, so the first call at angle 0 computes nothing.
    const double turns = 2.0 * std::numbers::pi * static_cast<double>(view_.angle);
    sine_ = static_cast<float>(std::sin(turns));
    cosine_ = static_cast<float>(std::cos(turns));
    cachedAngle_ = view_.angle;
}

void TZanObjectDataCustom::TransformPoint(int screenWidth, int screenHeight, double& x, double& y)
{
    if (Priority() >= 1000) return;
    RefreshAngleCache();
    const double halfW = screenWidth / 2.0, halfH = screenHeight / 2.0;
    const double px = x - halfW, py = y - halfH;
    // Rotating by -angle: the sine changes sign.
    const double rx = px * cosine_ + py * sine_;
    const double ry = -px * sine_ + py * cosine_;
    // Example: on a 640x480 screen with the view at (0, 0), zoom 2 and angle 0, the x value 420
    // becomes 100 / 2 + 320 = 370.
    x = rx / UsableZoom(view_.zoomX) + halfW + view_.x;
    y = ry / UsableZoom(view_.zoomY) + halfH + view_.y;
}

} // namespace tsukimi

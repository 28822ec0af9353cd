/*
 * Presents into a surface in memory instead of a window. Present converts the frame's rows into
 * surface_ in format_, and Pixels reads them back as opaque 32-bit pixels. The Enter calls set the
 * mode state and zero width_ and height_, so the next Present rebuilds the surface. presents_,
 * forced_ and rowsConverted_ record what each present did.
 */
#include "platform/display/Presenter.h"

#include <algorithm>
#include <cstring>

namespace tsukimi::platform {

// A zero argument matches any value: HasMode(640, 480, 0, 0) asks for the size alone.
bool Presenter::HasMode(int width, int height, int refresh, int depth)
{
    for (const auto& mode : Modes())
        if ((width == 0 || mode.width == width) && (height == 0 || mode.height == height) &&
            (refresh == 0 || mode.refresh == refresh) && (depth == 0 || mode.depth == depth))
            return true;
    return false;
}

// 32, 0 and any depth not listed give Xrgb8888.
SurfaceFormat FormatForDepth(int depth)
{
    switch (depth) {
    case 24: return SurfaceFormat::Rgb888;
    case 16: return SurfaceFormat::Rgb565;
    case 15: return SurfaceFormat::Rgb555;
    default: return SurfaceFormat::Xrgb8888;
    }
}

bool HeadlessPresenter::Present(const PresentRequest& request)
{
    const FrameView& frame = request.frame;
    // Frames with no pixels, no area or rows shorter than their width are refused and the surface
    // is left unchanged.
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width)
        return false;
    bool force = request.force;
    // A new size rebuilds a zeroed surface whose rows carry PitchPadding spare pixels, and every
    // row is drawn.
    if (frame.width != width_ || frame.height != height_) {
        width_ = frame.width;
        height_ = frame.height;
        pitch_ = (width_ + PitchPadding) * BytesPerPixel(format_);
        surface_.assign(static_cast<size_t>(pitch_) * height_, 0);
        force = true;
    }
    rowsConverted_ = 0;
    for (int y = 0; y < height_; ++y) {
        if (!force) {
            // Without force only rows in bands marked for redraw are copied: with bandHeight 16
            // row 37 is band 2. A missing mark array or a band past bandCount skips the row.
            const int band = y / std::max(request.bandHeight, 1);
            if (!request.bandRedraws || band >= request.bandCount || request.bandRedraws[band] == 0)
                continue;
        }
        // Half-line requests copy only rows whose parity equals lineParity's low bit.
        if (request.halfLine && (y & 1) != (request.lineParity & 1))
            continue;
        const uint32_t* row = frame.pixels + static_cast<size_t>(y) * frame.stride;
        uint8_t* out = surface_.data() + static_cast<size_t>(y) * pitch_;
        // 32-bit rows are kept as they are; alpha is ignored when read back.
        if (format_ == SurfaceFormat::Xrgb8888)
            std::memcpy(out, row, static_cast<size_t>(width_) * 4);
        else
            ConvertRow(format_, row, out, static_cast<size_t>(width_));
        ++rowsConverted_;
    }
    dest_ = request.dest;
    ++presents_;
    // Counts requests that asked for force, not presents forced by a size change.
    if (request.force)
        ++forced_;
    return true;
}

// Reads the surface back as 0xFFRRGGBB, moving 5- and 6-bit channels into the top of each byte, so
// a 565 red of 0x1F reads as 0xF8.
std::vector<uint32_t> HeadlessPresenter::Pixels() const
{
    std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
    for (int y = 0; y < height_; ++y) {
        const uint8_t* row = surface_.data() + static_cast<size_t>(y) * pitch_;
        for (int x = 0; x < width_; ++x) {
            uint32_t p = 0;
            switch (format_) {
            case SurfaceFormat::Xrgb8888:
                std::memcpy(&p, row + 4 * x, 4);
                p |= 0xFF000000u;
                break;
            case SurfaceFormat::Rgb888:
                p = 0xFF000000u | uint32_t{row[3 * x + 2]} << 16 | uint32_t{row[3 * x + 1]} << 8 | row[3 * x];
                break;
            case SurfaceFormat::Rgb565: {
                const uint32_t v = uint32_t{row[2 * x]} | uint32_t{row[2 * x + 1]} << 8;
                p = 0xFF000000u | ((v >> 11) & 0x1F) << 19 | ((v >> 5) & 0x3F) << 10 | (v & 0x1F) << 3;
                break;
            }
            case SurfaceFormat::Rgb555: {
                const uint32_t v = uint32_t{row[2 * x]} | uint32_t{row[2 * x + 1]} << 8;
                p = 0xFF000000u | ((v >> 10) & 0x1F) << 19 | ((v >> 5) & 0x1F) << 11 | (v & 0x1F) << 3;
                break;
            }
            }
            out[static_cast<size_t>(y) * width_ + x] = p;
        }
    }
    return out;
}

ClientPlacement HeadlessPresenter::Placement(Size windowClient)
{
    // With no emulated mode the client fills the window; with one it is fitted into the desktop
    // size, not into windowClient.
    if (emulated_.width <= 0)
        return ClientPlacement{windowClient};
    return FitClient(emulated_, desktop_, FullScreenSettings().integerScale);
}

bool HeadlessPresenter::EnterWindowed(int width, int height)
{
    fullScreen_ = desktopFullScreen_ = false;
    emulated_ = {};
    format_ = SurfaceFormat::Xrgb8888;
    output_ = {width, height};
    width_ = height_ = 0; // the next present rebuilds the surface
    return true;
}

bool HeadlessPresenter::EnterFullScreen(int width, int height, int depth)
{
    if (refuseFullScreen_ || !HasMode(width, height, 0, depth))
        return false;
    // A real mode change only when the settings allow it and modes_ has the size at any depth;
    // otherwise the mode is emulated on a desktop-sized output.
    const bool real = FullScreenSettings().realModeChanges &&
                      std::any_of(modes_.begin(), modes_.end(),
                                  [&](const DisplayMode& m) { return m.width == width && m.height == height; });
    fullScreen_ = true;
    desktopFullScreen_ = false;
    emulated_ = real ? Size{} : Size{width, height};
    format_ = FormatForDepth(depth);
    output_ = real ? Size{width, height} : desktop_;
    width_ = height_ = 0;
    return true;
}

bool HeadlessPresenter::EnterDesktopFullScreen()
{
    if (refuseFullScreen_)
        return false;
    // output_ is left as the last mode set it.
    fullScreen_ = false;
    desktopFullScreen_ = true;
    emulated_ = {};
    format_ = SurfaceFormat::Xrgb8888;
    width_ = height_ = 0;
    return true;
}

} // namespace tsukimi::platform

#pragma once
// Shows 32-bit frames in the main window's client area: the display modes,
// full screen, and the per-band upload of changed rows.
#include "platform/display/PixelConvert.h"
#include "platform/system/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tsukimi::platform {

struct DisplayMode
{
    int width = 0, height = 0, depth = 0, refresh = 0;
    // Not a mode of the display: full screen in it covers the desktop
    // without changing the display's mode, the mode's area scaled to fit.
    bool emulated = false;
    bool operator==(const DisplayMode&) const = default;
};

// How full screen is made; given before every switch.
struct FullScreenOptions
{
    // Sizes offered as emulated modes beside the display's own.
    std::vector<Size> emulatedSizes;
    // Change the display's mode when it lists the exact size; without this
    // every full-screen mode is emulated.
    bool realModeChanges = false;
    // The filter of scaled pictures: 1 nearest, 2 linear, anything else
    // nearest at whole-number scales and linear otherwise.
    int filter = 0;
    // Emulated modes scale by whole numbers when the mode fits at least once.
    bool integerScale = false;
};

// Where the client area the engine lays its picture out in lies in the
// window: client pixel (x, y) starts at window point (left + x * scaleX,
// top + y * scaleY). The identity unless an emulated mode is in force, whose
// client is the mode's size.
struct ClientPlacement
{
    Size client;
    double left = 0, top = 0, scaleX = 1, scaleY = 1;
};

// A client of size `mode` fitted into `window` points, aspect kept and
// centred on whole points; whole-number scales only with `integerScale`
// when the mode fits at least once.
ClientPlacement FitClient(Size mode, Size window, bool integerScale);

// `dest` (client pixels) in the pixels of an output of `output` pixels
// behind a window of `window` points (larger on HiDPI desktops), the client
// placed by `placement`.
Rect OutputPixels(const Rect& dest, const ClientPlacement& placement, Size window, Size output);

// Whether a copy of `source` pixels into `target` pixels is filtered
// linearly under `filter` (FullScreenOptions::filter).
bool LinearScaling(int filter, Size source, Size target);

// One frame to show. Without `force`, only the bands (rows b * bandHeight
// .. b * bandHeight + bandHeight - 1) whose redraw count is above 0 are
// converted and uploaded; the whole output is shown either way.
struct PresentRequest
{
    FrameView frame;
    Rect dest;
    bool force = true;
    const uint8_t* bandRedraws = nullptr;
    int bandCount = 0;
    int bandHeight = 100;
    // Half-line mode: rows whose parity differs from `lineParity` are left.
    bool halfLine = false;
    int lineParity = 0;
};

class Presenter
{
public:
    virtual ~Presenter() = default;
    // False until the output can take frames (and while it is lost).
    virtual bool Ready() = 0;
    virtual bool Present(const PresentRequest& request) = 0;
    // Copies the whole of `frame` to `dest` (client pixels), scaling when
    // the sizes differ.
    bool Present(const FrameView& frame, const Rect& dest)
    {
        PresentRequest request;
        request.frame = frame;
        request.dest = dest;
        return Present(request);
    }
    // Fills the client area with black (the window before the engine exists).
    virtual void Clear() = 0;
    virtual void SetVSync(bool on) = 0;
    // Tries to bring a lost output back; true when it is ready again.
    virtual bool Restore() { return Ready(); }

    // The display modes (at most 511), each size at each depth it offers,
    // and after them the emulated ones of the full-screen options.
    virtual std::vector<DisplayMode> Modes() { return {}; }
    virtual void SetFullScreenOptions(FullScreenOptions options) { fullScreenOptions_ = std::move(options); }
    const FullScreenOptions& FullScreenSettings() const { return fullScreenOptions_; }
    // Where the engine's client area lies in a window of `windowClient`
    // points.
    virtual ClientPlacement Placement(Size windowClient) { return ClientPlacement{windowClient}; }
    // Some mode matches every argument that is not 0.
    bool HasMode(int width, int height, int refresh, int depth);
    // A window with a client area of that size.
    virtual bool EnterWindowed(int width, int height)
    {
        (void)width;
        (void)height;
        return true;
    }
    // Exclusive full screen in that mode; the depth picks the surface format.
    virtual bool EnterFullScreen(int width, int height, int depth)
    {
        (void)width;
        (void)height;
        (void)depth;
        return false;
    }
    // Full screen as a borderless window over the desktop.
    virtual bool EnterDesktopFullScreen() { return false; }
    virtual void SetAlwaysOnTop(bool on) { (void)on; }
    // Present through the window's own surface instead of the renderer.
    virtual void SetWindowSurfaceMode(bool on) { (void)on; }
    // The output's size in pixels (larger than the client size on scaled
    // desktops).
    virtual Size OutputSize() { return {}; }
    virtual SurfaceFormat Format() const { return SurfaceFormat::Xrgb8888; }

    // Receives the display's log lines.
    std::function<void(const std::string&)> Log;

protected:
    // The display's own modes followed by the emulated sizes at every depth
    // (a size the display has is not repeated), at most 511 in all.
    std::vector<DisplayMode> WithEmulatedModes(std::vector<DisplayMode> real) const;

private:
    FullScreenOptions fullScreenOptions_;
};

// Keeps the last frame in memory, in the surface format with a padded
// pitch (32-bit rows as they come, alpha included), and records what was
// asked of it.
class HeadlessPresenter final : public Presenter
{
public:
    static constexpr int PitchPadding = 16;

    using Presenter::Present;
    bool Ready() override { return true; }
    bool Present(const PresentRequest& request) override;
    void Clear() override { ++clears_; }
    void SetVSync(bool on) override { vsyncRequests_.push_back(on); }
    std::vector<DisplayMode> Modes() override { return WithEmulatedModes(modes_); }
    ClientPlacement Placement(Size windowClient) override;
    bool EnterWindowed(int width, int height) override;
    bool EnterFullScreen(int width, int height, int depth) override;
    bool EnterDesktopFullScreen() override;
    void SetAlwaysOnTop(bool on) override { onTop_ = on; }
    void SetWindowSurfaceMode(bool on) override { windowSurface_ = on; }
    Size OutputSize() override { return output_; }
    SurfaceFormat Format() const override { return format_; }

    void SetModes(std::vector<DisplayMode> modes) { modes_ = std::move(modes); }
    void SetOutputSize(Size size) { output_ = size; }
    // The desktop that full screen covers.
    void SetDesktopSize(Size size) { desktop_ = size; }
    // Every kind of full screen fails, as on a platform that refuses it.
    void SetRefuseFullScreen(bool refuse) { refuseFullScreen_ = refuse; }

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The presented image as 0xAARRGGBB (converted back from the surface).
    std::vector<uint32_t> Pixels() const;
    const std::vector<uint8_t>& Surface() const { return surface_; }
    int Pitch() const { return pitch_; }
    Rect Destination() const { return dest_; }
    int PresentCount() const { return presents_; }
    int ForcedCount() const { return forced_; }
    // Rows converted by the last present.
    int RowsConverted() const { return rowsConverted_; }
    int ClearCount() const { return clears_; }
    bool VSync() const { return !vsyncRequests_.empty() && vsyncRequests_.back(); }
    const std::vector<bool>& VSyncRequests() const { return vsyncRequests_; }
    bool FullScreen() const { return fullScreen_; }
    // The emulated mode in force (0 x 0: none).
    Size EmulatedMode() const { return emulated_; }
    bool DesktopFullScreen() const { return desktopFullScreen_; }
    bool OnTop() const { return onTop_; }
    bool WindowSurface() const { return windowSurface_; }

private:
    int width_ = 0, height_ = 0, pitch_ = 0;
    std::vector<uint8_t> surface_;
    SurfaceFormat format_ = SurfaceFormat::Xrgb8888;
    Rect dest_;
    Size output_;
    Size desktop_{1920, 1080};
    Size emulated_;
    bool refuseFullScreen_ = false;
    int presents_ = 0, forced_ = 0, clears_ = 0, rowsConverted_ = 0;
    std::vector<bool> vsyncRequests_;
    std::vector<DisplayMode> modes_;
    bool fullScreen_ = false, desktopFullScreen_ = false, onTop_ = false, windowSurface_ = false;
};

// The depth of a mode as a surface format (15 and 16 are 555 and 565).
SurfaceFormat FormatForDepth(int depth);

} // namespace tsukimi::platform

/*
 * Shows frames through an SDL renderer or, when requested or when no accelerated renderer exists,
 * through the window's own surface; it also switches between windowed, real-mode full screen and
 * emulated full screen, and lists display modes. On the renderer path, Present ensures a streaming
 * texture and Upload sends runs of wanted rows, converted through shadow_ for the 15/16/24-bit
 * formats. The texture is then copied into the destination from OutputRect, with the bars cleared
 * only when the copy leaves any. forceNext_ is set by everything that invalidates the output (a
 * new renderer or texture, a mode switch, a surface-mode change), so the next present uploads
 * every row. lastTarget_ and lastOutput_ detect moves between presents. capture_ is a one-shot
 * read-back consumed by the next present on either path.
 */
#include "platform/display/SdlPresenter.h"

#include "platform/window/SdlWindow.h"
#include "platform/window/X11Desktop.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <cmath>
#include <string>

namespace tsukimi::platform {
namespace {

// Cap applied by the add lambda in DisplayModes: once 511 distinct modes are listed, further ones
// are dropped.
constexpr size_t kMaxModes = 511;

// Texture format for the surface format; Xrgb8888 and any unlisted value take the default.
Uint32 SdlFormat(SurfaceFormat format)
{
    switch (format) {
    case SurfaceFormat::Rgb888: return SDL_PIXELFORMAT_RGB24;
    case SurfaceFormat::Rgb565: return SDL_PIXELFORMAT_RGB565;
    case SurfaceFormat::Rgb555: return SDL_PIXELFORMAT_RGB555;
    // The frame's 0xAARRGGBB words as they are, the top byte unused: the
    // format of the software output, so the copy to it is a plain one.
    default: return SDL_PIXELFORMAT_RGB888;
    }
}

// 24-bit textures upload bytes B, G, R in memory order.
bool RowsIn(const PresentRequest& request, int y, bool force)
{
    // A row is wanted when its parity fits (half-line mode only), and then either when forced or
    // when its band's redraw count is above 0. Example: bandHeight 100, y 250 gives band 2, wanted
    // only if bandCount > 2 and bandRedraws[2] > 0. A bandHeight of 0 or below is treated as 1.
    if (request.halfLine && (y & 1) != (request.lineParity & 1))
        return false;
    if (force)
        return true;
    const int band = y / std::max(request.bandHeight, 1);
    return request.bandRedraws && band < request.bandCount && request.bandRedraws[band] > 0;
}

// False when bandRedraws is null or bandCount is 0 or negative.
bool AnyBand(const PresentRequest& request)
{
    for (int b = 0; b < request.bandCount; ++b)
        if (request.bandRedraws && request.bandRedraws[b] > 0)
            return true;
    return false;
}

} // namespace

// The hint makes nearest filtering the default for textures created afterwards; a renderer that
// fails here is retried by Present and Restore.
SdlPresenter::SdlPresenter(SdlWindow& window) : window_(window)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    CreateRenderer();
}

SdlPresenter::~SdlPresenter()
{
    DropRenderer();
}

// Appends SDL's last error in parentheses; does nothing while Log is unset.
void SdlPresenter::Fail(const char* what)
{
    if (Log)
        Log(std::string(what) + "(" + SDL_GetError() + ")");
}

void SdlPresenter::Note(const std::string& what)
{
    if (Log)
        Log(what);
}

// Tries an accelerated renderer first, then the window surface, then a software renderer. The
// limits stay 0 (no clipping) when the renderer info cannot be read. vsync_ is reapplied so a
// recreated renderer keeps the last SetVSync setting.
bool SdlPresenter::CreateRenderer()
{
    renderer_ = SDL_CreateRenderer(window_.Handle(), -1, SDL_RENDERER_ACCELERATED);
    // Without a graphics device the window's own surface is the output: a
    // software renderer would copy every frame once more.
    if (renderer_ == nullptr && SDL_GetWindowSurface(window_.Handle()) != nullptr) {
        // surfaceOnly_ makes SetWindowSurfaceMode ignore later requests, so this window never gets
        // a renderer again.
        windowSurface_ = surfaceOnly_ = true;
        forceNext_ = true;
        return true;
    }
    if (renderer_ == nullptr)
        renderer_ = SDL_CreateRenderer(window_.Handle(), -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        Fail("DirectDrawオブジェクトが作成できません");
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        maxWidth_ = info.max_texture_width;
        maxHeight_ = info.max_texture_height;
    }
    SDL_RenderSetVSync(renderer_, vsync_ ? 1 : 0);
    forceNext_ = true;
    return true;
}

// The texture belongs to the renderer, so it is destroyed first.
void SdlPresenter::DropRenderer()
{
    DropTexture();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

void SdlPresenter::DropTexture()
{
    if (texture_)
        SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    // Zero sizes make the next EnsureTexture mismatch and create a new texture.
    textureWidth_ = textureHeight_ = 0;
}

bool SdlPresenter::EnsureTexture(int width, int height)
{
    // Tested before the size check, so a reset texture of the right size is still recreated.
    if (window_.TakeRenderReset()) {
        // Lost textures come back empty: recreate and show everything.
        DropTexture();
        forceNext_ = true;
    }
    if (texture_ && width == textureWidth_ && height == textureHeight_)
        return true;
    DropTexture();
    forceNext_ = true;
    // Larger than the output can take: clip to the largest texture.
    width = maxWidth_ > 0 ? std::min(width, maxWidth_) : width;
    height = maxHeight_ > 0 ? std::min(height, maxHeight_) : height;
    texture_ = SDL_CreateTexture(renderer_, SdlFormat(format_), SDL_TEXTUREACCESS_STREAMING, width, height);
    if (texture_ == nullptr) {
        Fail("バックバッファの作成に失敗しました");
        return false;
    }
    // No blending, so the unused top byte of each word has no effect. linear_ is reset because a
    // new texture starts out nearest; Present reapplies linear filtering when needed.
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    linear_ = false;
    textureWidth_ = width;
    textureHeight_ = height;
    return true;
}

// Walks the rows and groups consecutive wanted rows into runs [y, end), each sent with one
// SDL_UpdateTexture. Example: bandHeight 100, only band 1 redrawn, not forced: rows 100..199 go up
// as the rectangle {0, 100, width, 100}.
bool SdlPresenter::Upload(const PresentRequest& request, bool force)
{
    const FrameView& frame = request.frame;
    // A texture smaller than the frame (clipped) is never overrun.
    const int width = std::min(frame.width, textureWidth_);
    const int height = std::min(frame.height, textureHeight_);
    // Row length in bytes in the texture format; shadow_ holds the whole frame, so each row keeps
    // its own offset from one present to the next.
    const size_t pitch = static_cast<size_t>(width) * static_cast<size_t>(BytesPerPixel(format_));
    const bool direct = format_ == SurfaceFormat::Xrgb8888;
    if (!direct)
        shadow_.resize(pitch * static_cast<size_t>(height));
    int y = 0;
    while (y < height) {
        // In half-line mode, y ^ 1 pairs row 2k with 2k+1; a skipped row next to a wanted one
        // joins the run, so runs do not break at every other row.
        if (!RowsIn(request, y, force) && !(request.halfLine && RowsIn(request, y ^ 1, force))) {
            ++y;
            continue;
        }
        int end = y + 1;
        while (end < height && (RowsIn(request, end, force) || (request.halfLine && RowsIn(request, end ^ 1, force))))
            ++end;
        const SDL_Rect rect{0, y, width, end - y};
        int result = 0;
        // frame.stride counts 32-bit words, so the byte pitch is stride * 4; each wanted row goes
        // up alone, so the run's other rows are not overwritten.
        if (direct && request.halfLine) {
            // Rows of the other parity keep what the texture has.
            for (int row = y; row < end && result == 0; ++row) {
                const SDL_Rect line{0, row, width, 1};
                if (RowsIn(request, row, force))
                    result = SDL_UpdateTexture(texture_, &line, frame.pixels + static_cast<size_t>(row) * frame.stride,
                                               frame.stride * 4);
            }
        } else if (direct) {
            // The texture takes the frame's words: the rows go up as they are.
            result = SDL_UpdateTexture(texture_, &rect, frame.pixels + static_cast<size_t>(y) * frame.stride,
                                       frame.stride * 4);
        } else {
            // Only wanted rows are converted. The run's other rows go up as shadow_ holds them
            // from an earlier conversion.
            for (int row = y; row < end; ++row)
                if (RowsIn(request, row, force))
                    ConvertRow(format_, frame.pixels + static_cast<size_t>(row) * frame.stride,
                               shadow_.data() + static_cast<size_t>(row) * pitch, static_cast<size_t>(width));
            result = SDL_UpdateTexture(texture_, &rect, shadow_.data() + static_cast<size_t>(y) * pitch,
                                       static_cast<int>(pitch));
        }
        if (result != 0) {
            Fail("サーフェスのアンロックに失敗しました");
            return false;
        }
        y = end;
    }
    return true;
}

ClientPlacement SdlPresenter::Placement(Size windowClient)
{
    // With no emulated mode, the client area is the whole window.
    if (emulated_.width <= 0)
        return ClientPlacement{windowClient};
    return FitClient(emulated_, windowClient, FullScreenSettings().integerScale);
}

SDL_Rect SdlPresenter::OutputRect(const Rect& dest)
{
    int cw = 0, ch = 0, ow = 0, oh = 0;
    // Window size in points; the output size falls back to it when there is no renderer
    // (window-surface path) or the query fails.
    SDL_GetWindowSize(window_.Handle(), &cw, &ch);
    // The window's surface has the window's size; a renderer's output may
    // be larger (HiDPI).
    if (!renderer_ || SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0) {
        ow = cw;
        oh = ch;
    }
    const Rect r = OutputPixels(dest, Placement({cw, ch}), {cw, ch}, {ow, oh});
    return SDL_Rect{r.left, r.top, r.Width(), r.Height()};
}

bool SdlPresenter::Present(const PresentRequest& request)
{
    const FrameView& frame = request.frame;
    // A stride below the width would make rows overlap, so such frames are refused along with null
    // and empty ones.
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width)
        return false;
    if (windowSurface_)
        return PresentToWindowSurface(request);
    if (renderer_ == nullptr && !CreateRenderer())
        return false;
    if (!EnsureTexture(frame.width, frame.height))
        return false;
    const SDL_Rect target = OutputRect(request.dest);
    const Size output = OutputSize();
    // A new place or output size (a resized window, a mode switch) shows
    // everything again, bars included.
    const bool moved = target.x != lastTarget_.x || target.y != lastTarget_.y || target.w != lastTarget_.w ||
                       target.h != lastTarget_.h || !(output == lastOutput_);
    // forceNext_ makes this one present after a reset or switch upload everything, even when the
    // caller asked for bands only.
    const bool force = request.force || forceNext_ || moved;
    // Nothing changed and nothing forced: the window still shows the frame.
    if (!force && !AnyBand(request) && !capture_)
        return true;
    if (!Upload(request, force))
        return false;
    // Cleared only after a successful upload, so a failed one is retried in full.
    forceNext_ = false;
    lastTarget_ = target;
    lastOutput_ = output;
    // Decided again each present from the texture and target sizes; the scale mode is changed only
    // when the choice differs.
    const bool linear = LinearScaling(FullScreenSettings().filter, {textureWidth_, textureHeight_}, {target.w, target.h});
    if (linear != linear_) {
        SDL_SetTextureScaleMode(texture_, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        linear_ = linear;
    }
    // The bars are cleared only when there are bars.
    if (target.x > 0 || target.y > 0 || target.x + target.w < output.width || target.y + target.h < output.height) {
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
    }
    const SDL_Rect source{0, 0, textureWidth_, textureHeight_};
    bool copied = true;
    // An empty target skips the copy but still presents, so the bars are shown.
    if (target.w > 0 && target.h > 0 && SDL_RenderCopy(renderer_, texture_, &source, &target) != 0) {
        Fail("画面への転送に失敗しました");
        copied = false;
    }
    if (capture_) {
        capture_ = false;
        const Size size = OutputSize();
        // The read-back follows the copy and precedes the present, covering the whole output at
        // width * 4 bytes per row. On failure captured_ is empty while capturedSize_ still holds
        // the size.
        captured_.assign(static_cast<size_t>(size.width) * size.height, 0);
        capturedSize_ = size;
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888, captured_.data(), size.width * 4) != 0)
            captured_.clear();
    }
    SDL_RenderPresent(renderer_);
    return copied;
}

namespace {

// Black in the strips of `surface` around `target`.
void FillBars(SDL_Surface* surface, const SDL_Rect& target)
{
    // The top and bottom strips span the full width; the left and right strips cover only the
    // target's rows. Example: surface 800x600, target {80, 0, 640, 600}: top and bottom have 0
    // height and are skipped, left is {0, 0, 80, 600}, right {720, 0, 80, 600}.
    const Uint32 black = SDL_MapRGB(surface->format, 0, 0, 0);
    const int right = target.x + target.w, bottom = target.y + target.h;
    const SDL_Rect bars[] = {
        {0, 0, surface->w, std::max(target.y, 0)},
        {0, bottom, surface->w, std::max(surface->h - bottom, 0)},
        {0, target.y, std::max(target.x, 0), target.h},
        {right, target.y, std::max(surface->w - right, 0), target.h},
    };
    for (const SDL_Rect& bar : bars)
        if (bar.w > 0 && bar.h > 0)
            SDL_FillRect(surface, &bar, black);
}

bool Inside(const SDL_Rect& r, const SDL_Surface* surface)
{
    // Guards the direct row copy and the linear stretch, which write surface memory at the
    // target's offsets.
    return r.x >= 0 && r.y >= 0 && r.x + r.w <= surface->w && r.y + r.h <= surface->h;
}

} // namespace

// Window-surface counterpart of Present. A forced present paints the bars and updates the whole
// surface. Otherwise only the copied area is updated: the target as one rectangle when `all`, else
// one rectangle per redrawn band. Example: 6 bands with 3 changed gives 6 >= 6, so the whole
// target is copied as one piece.
bool SdlPresenter::PresentToWindowSurface(const PresentRequest& request)
{
    SDL_Surface* surface = SDL_GetWindowSurface(window_.Handle());
    if (!surface) {
        Fail("プライマリ・サーフェスの作成に失敗しました");
        return false;
    }
    const FrameView& frame = request.frame;
    const SDL_Rect target = OutputRect(request.dest);
    const Size output{surface->w, surface->h};
    const bool sameSize = target.w == frame.width && target.h == frame.height;
    const bool moved = target.x != lastTarget_.x || target.y != lastTarget_.y || target.w != lastTarget_.w ||
                       target.h != lastTarget_.h || !(output == lastOutput_);
    int changed = 0;
    const int bands = std::max(request.bandCount, 0);
    for (int b = 0; b < bands; ++b)
        changed += request.bandRedraws && request.bandRedraws[b] > 0;
    const bool force = request.force || forceNext_ || moved;
    if (!force && changed == 0 && !capture_)
        return true;
    // forceNext_ is cleared only near the end, so an early failure leaves the next present forced.
    lastTarget_ = target;
    lastOutput_ = output;
    std::vector<SDL_Rect> rects;
    if (force) {
        FillBars(surface, target);
        rects.push_back(SDL_Rect{0, 0, surface->w, surface->h});
    }
    const bool all = force || !sameSize || changed * 2 >= bands;
    const int bandHeight = std::max(request.bandHeight, 1);
    // The direct path needs an unscaled frame, a surface whose pixels are RGB888 words, and a
    // target wholly inside it; it copies only the rows RowsIn accepts.
    if (sameSize && surface->format->format == SDL_PIXELFORMAT_RGB888 && Inside(target, surface)) {
        // The frame's words are the surface's pixels: one copy of the rows.
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        auto* base = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(target.y) * surface->pitch +
                     static_cast<size_t>(target.x) * 4;
        for (int y = 0; y < frame.height; ++y)
            if (RowsIn(request, y, all))
                std::memcpy(base + static_cast<size_t>(y) * surface->pitch,
                            frame.pixels + static_cast<size_t>(y) * frame.stride, static_cast<size_t>(frame.width) * 4);
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        // When forced, the full-surface rectangle already covers the target.
        if (!force && all)
            rects.push_back(target);
        // Band heights are cut at the frame's bottom: bandHeight 100, frame height 250, band 2
        // gives min(100, 50) = 50 rows.
        for (int b = 0; !all && b < bands; ++b)
            if (request.bandRedraws[b])
                rects.push_back(SDL_Rect{target.x, target.y + b * bandHeight, target.w,
                                         std::min(bandHeight, frame.height - b * bandHeight)});
    } else {
        // Wraps the frame's own memory for blitting; SDL only reads it here, and it is freed
        // below.
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(frame.pixels), frame.width,
                                                                 frame.height, 32, frame.stride * 4,
                                                                 SDL_PIXELFORMAT_RGB888);
        if (!source) {
            Fail("バックバッファの作成に失敗しました");
            return false;
        }
        SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
        if (all) {
            SDL_Rect to = target;
            const bool linear =
                LinearScaling(FullScreenSettings().filter, {frame.width, frame.height}, {target.w, target.h});
            // Linear stretching is tried only inside the surface; when it is not chosen or fails,
            // SDL_BlitScaled does the stretch.
            if (sameSize)
                SDL_BlitSurface(source, nullptr, surface, &to);
            else if (!linear || !Inside(target, surface) || SDL_SoftStretchLinear(source, nullptr, surface, &to) != 0)
                SDL_BlitScaled(source, nullptr, surface, &to);
            if (!force)
                rects.push_back(target);
        } else {
            for (int b = 0; b < bands; ++b) {
                if (!request.bandRedraws[b])
                    continue;
                SDL_Rect from{0, b * bandHeight, frame.width, std::min(bandHeight, frame.height - b * bandHeight)};
                SDL_Rect to{target.x, target.y + from.y, from.w, from.h};
                SDL_BlitSurface(source, &from, surface, &to);
                rects.push_back(to);
            }
        }
        SDL_FreeSurface(source);
    }
    if (capture_)
        CaptureSurface(surface);
    forceNext_ = false;
    return SDL_UpdateWindowSurfaceRects(window_.Handle(), rects.data(), static_cast<int>(rects.size())) == 0;
}

// Converts whatever format the window surface has into XRGB8888 words; on failure captured_ is
// emptied.
void SdlPresenter::CaptureSurface(SDL_Surface* surface)
{
    capture_ = false;
    capturedSize_ = {surface->w, surface->h};
    captured_.assign(static_cast<size_t>(surface->w) * surface->h, 0);
    if (SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                          SDL_PIXELFORMAT_RGB888, captured_.data(), surface->w * 4) != 0)
        captured_.clear();
}

// The surface path fills and shows the surface at once; the renderer path clears and presents;
// with neither, nothing happens.
void SdlPresenter::Clear()
{
    if (windowSurface_) {
        if (SDL_Surface* surface = SDL_GetWindowSurface(window_.Handle())) {
            SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
            SDL_UpdateWindowSurface(window_.Handle());
        }
        return;
    }
    if (renderer_ == nullptr)
        return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
}

void SdlPresenter::SetVSync(bool on)
{
    // Kept so CreateRenderer applies it to a renderer made later.
    vsync_ = on;
    if (renderer_)
        SDL_RenderSetVSync(renderer_, on ? 1 : 0);
}

std::vector<DisplayMode> SdlPresenter::Modes()
{
    return WithEmulatedModes(DisplayModes());
}

std::vector<DisplayMode> SdlPresenter::DisplayModes()
{
    std::vector<DisplayMode> modes;
    // A negative (failed) display index is taken as display 0.
    const int display = std::max(SDL_GetWindowDisplayIndex(window_.Handle()), 0);
    const int count = SDL_GetNumDisplayModes(display);
    // Drops repeats, for example two listed modes that differ only in their pixel format give
    // identical entries here.
    auto add = [&](DisplayMode mode) {
        if (modes.size() < kMaxModes && std::find(modes.begin(), modes.end(), mode) == modes.end())
            modes.push_back(mode);
    };
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        if (SDL_GetDisplayMode(display, i, &mode) != 0)
            continue;
        // The 16-, 15- and 24-bit surfaces are emulated with textures of
        // that format, so every size offers every depth.
        for (int depth : {32, 24, 16, 15})
            add({mode.w, mode.h, depth, mode.refresh_rate});
    }
    return modes;
}

bool SdlPresenter::EnterWindowed(int width, int height)
{
    // Logs the requested size at 32 bits, then leaves full screen, restores the border and the
    // size before BackToWindowed restores the saved position.
    Note("スクリーンモード" + std::to_string(width) + " x " + std::to_string(height) + " x 32 として初期化を開始します");
    Note("ウィンドウモードで初期化を開始します");
    SDL_SetWindowFullscreen(window_.Handle(), 0);
    SDL_SetWindowBordered(window_.Handle(), SDL_TRUE);
    SDL_SetWindowSize(window_.Handle(), width, height);
    BackToWindowed();
    // The texture is dropped only when the format actually changes; a full redraw is forced either
    // way.
    if (format_ != SurfaceFormat::Xrgb8888) {
        format_ = SurfaceFormat::Xrgb8888;
        DropTexture();
    }
    forceNext_ = true;
    return true;
}

bool SdlPresenter::EnterFullScreen(int width, int height, int depth)
{
    Note("スクリーンモード" + std::to_string(width) + " x " + std::to_string(height) + " x " + std::to_string(depth) +
         " として初期化を開始します");
    Note("フルスクリーンで初期化を開始します");
    // HasMode also accepts emulated sizes; refresh 0 matches any rate.
    if (!HasMode(width, height, 0, depth))
        return false;
    const auto real = DisplayModes();
    // A real switch needs the option and a listed mode of that size at any depth or refresh.
    const bool change = FullScreenSettings().realModeChanges &&
                        std::any_of(real.begin(), real.end(), [&](const DisplayMode& m) {
                            return m.width == width && m.height == height;
                        });
    const std::string failure =
        "画面モード" + std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth) + "の初期化に失敗しました";
    // Saves the windowed position before the window changes; it does nothing when already in full
    // screen, so the saved place is not overwritten.
    LeaveWindowed();
    if (change) {
        SDL_DisplayMode wanted{}, closest{};
        wanted.w = width;
        wanted.h = height;
        const int display = std::max(SDL_GetWindowDisplayIndex(window_.Handle()), 0);
        // Only the size is asked for; SDL picks the closest mode, and a null result counts as
        // failure.
        if (!SDL_GetClosestDisplayMode(display, &wanted, &closest) ||
            SDL_SetWindowDisplayMode(window_.Handle(), &closest) != 0 ||
            SDL_SetWindowFullscreen(window_.Handle(), SDL_WINDOW_FULLSCREEN) != 0) {
            Fail(failure.c_str());
            return false;
        }
        // A real mode fills the window, so Placement is the identity.
        emulated_ = {};
    } else {
        // The display keeps its mode: the desktop of the display the window
        // is on is covered and the mode's area scaled into it.
        if (!CoverDesktop()) {
            Fail(failure.c_str());
            return false;
        }
        // Placement then fits this size into the covered desktop.
        emulated_ = {width, height};
    }
    inFullScreen_ = true;
    // The depth picks the texture format; dropping the texture makes the next present create one
    // in that format.
    format_ = FormatForDepth(depth);
    DropTexture();
    forceNext_ = true;
    return true;
}

bool SdlPresenter::EnterDesktopFullScreen()
{
    // Desktop full screen is always 32-bit and never emulated.
    LeaveWindowed();
    if (!CoverDesktop()) {
        Fail("フルスクリーンでの初期化に失敗しました");
        return false;
    }
    emulated_ = {};
    inFullScreen_ = true;
    format_ = SurfaceFormat::Xrgb8888;
    DropTexture();
    forceNext_ = true;
    return true;
}

bool SdlPresenter::CoverDesktop()
{
    SDL_Window* window = window_.Handle();
    // When DesktopHasWindowManager reports true, SDL's desktop full screen is used and its result
    // returned.
    if (DesktopHasWindowManager(window))
        return SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
    // Nobody acts on a full-screen request: the window itself loses its
    // border and covers the bounds of the display it is on.
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &bounds) != 0)
        return false;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    return true;
}

void SdlPresenter::LeaveWindowed()
{
    // The position is recorded only while windowed.
    if (inFullScreen_)
        return;
    SDL_GetWindowPosition(window_.Handle(), &windowedX_, &windowedY_);
    windowedPlaceKnown_ = true;
}

void SdlPresenter::BackToWindowed()
{
    // The position goes back only after full screen with a recorded place; the emulated mode ends
    // either way.
    if (inFullScreen_ && windowedPlaceKnown_)
        SDL_SetWindowPosition(window_.Handle(), windowedX_, windowedY_);
    inFullScreen_ = false;
    emulated_ = {};
}

void SdlPresenter::SetAlwaysOnTop(bool on)
{
    SDL_SetWindowAlwaysOnTop(window_.Handle(), on ? SDL_TRUE : SDL_FALSE);
}

void SdlPresenter::SetWindowSurfaceMode(bool on)
{
    // Ignored when nothing changes or when no accelerated renderer could be made. Turning the mode
    // on destroys the renderer; turning it off creates a new one.
    if (on == windowSurface_ || surfaceOnly_)
        return;
    // The window's surface and a renderer cannot share one window.
    windowSurface_ = on;
    if (on)
        DropRenderer();
    else
        CreateRenderer();
    forceNext_ = true;
}

Size SdlPresenter::OutputSize()
{
    int w = 0, h = 0;
    // Renderer output in pixels when it can be read; otherwise the window size in points.
    if (renderer_ && SDL_GetRendererOutputSize(renderer_, &w, &h) == 0)
        return {w, h};
    SDL_GetWindowSize(window_.Handle(), &w, &h);
    return {w, h};
}

} // namespace tsukimi::platform

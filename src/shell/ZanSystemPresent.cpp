// Presenting: the frame of the current mode goes to the presenter in its
// changed bands, a lost output is restored, and the last frame may be kept.
#include "shell/ZanSystem.h"

#include "shell/DirectXPack.h"
#include "shell/SystemData.h"
#include "shell/SystemDialogs.h"

#include <algorithm>

namespace tsukimi {

void TZanSystem::Paint()
{
    Present(nullptr, true);
}

void TZanSystem::Present(TZanScriptInterface* script, bool force)
{
    if (!pack_ || !pack_->Ready())
        return;
    if (!script)
        script = Current();
    auto& presenter = *env_.Platform.presenter;
    if (!presenter.Ready()) {
        // A lost output is brought back while the window is active; when
        // that fails the engine cannot go on.
        if (!env_.Platform.window->IsActive())
            return;
        if (!presenter.Restore()) {
            env_.Dialogs.ShowDialog1("", Message("BackBufferResetERROR"), Message("OK"));
            if (Halt)
                Halt();
            return;
        }
    }
    platform::FrameView frame;
    const auto mode = static_cast<TEngineMode>(mode_);
    if (mode == TEngineMode::GameRunning || mode == TEngineMode::SystemRunning) {
        if (script->FrameOverrideClaims()) {
            script->ResetDrawingTransform();
            script->LastAfterFrameHook();
            return;
        }
        frame = script->Graphic();
    } else if (mode >= TEngineMode::Menu && mode <= TEngineMode::LoadScreen) {
        frame = script->ContextImage();
    } else {
        frame = script->Graphic();
    }
    if (!frame.pixels)
        return;
    platform::PresentRequest request;
    request.frame = frame;
    request.dest = pack_->GameRect();
    // A frame that starts or ends a screen transition goes whole.
    if (mode == TEngineMode::GameRunning || mode == TEngineMode::SystemRunning)
        force = script->TakeFreshFrame() || force;
    request.force = force;
    request.halfLine = env_.Settings.User.Interlace == 1 && !force;
    request.lineParity = static_cast<int>(frameCounter_ & 1);
    int bands = 0;
    request.bandRedraws = script->BandRedraws(bands);
    request.bandCount = bands;
    if (!request.bandRedraws) {
        allBands_.assign(static_cast<size_t>((frame.height + 99) / 100), 1);
        request.bandRedraws = allBands_.data();
        request.bandCount = static_cast<int>(allBands_.size());
    }
    presenter.Present(request);
    if (keepFrames_) {
        lastSize_ = {frame.width, frame.height};
        lastPixels_.resize(static_cast<size_t>(frame.width) * frame.height);
        for (int y = 0; y < frame.height; ++y)
            std::copy_n(frame.pixels + static_cast<size_t>(y) * frame.stride, frame.width,
                        lastPixels_.begin() + static_cast<ptrdiff_t>(y) * frame.width);
    }
}

} // namespace tsukimi

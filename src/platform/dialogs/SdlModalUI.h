#pragma once
// Modal dialogs in a window of their own over the game window, drawn with
// ImGui. The event pump is the dialog's alone: the engine does not run
// meanwhile, the game window's close box is ignored, and a shutdown request
// closes the dialog within 100 ms.
#include "platform/dialogs/ModalDialog.h"

#include <memory>
#include <vector>

namespace tsukimi::platform {

class SdlWindow;

class SdlModalUI final : public ModalUI
{
public:
    // `owner` (may be null) is the game window the dialogs stand over.
    explicit SdlModalUI(SdlWindow* owner);
    ~SdlModalUI() override;

    // Frames drawn by the last dialog (tests, benchmarks).
    int FramesDrawn() const { return frames_; }
    // Draw frames back to back instead of waiting for the player's input
    // (benchmarks).
    void SetContinuousFrames(bool continuous) { continuous_ = continuous; }
    // Dialogs drawn at 1, 2 or 3 times their size; 0 (the default) picks 2
    // on a display 2000 pixels tall or more, else 1.
    void SetScale(int scale) { scale_ = scale; }
    // The scale the last dialog was drawn at.
    int ScaleUsed() const { return scaleUsed_; }

protected:
    void Show(ModalDialog& dialog) override;
    bool Interactive() const override { return true; }

private:
    struct Context;
    void EnsureContext(int scale);
    int PickScale() const;

    SdlWindow* owner_;
    std::unique_ptr<Context> context_;
    int frames_ = 0;
    bool continuous_ = false;
    int scale_ = 0;
    int scaleUsed_ = 1;
};

} // namespace tsukimi::platform

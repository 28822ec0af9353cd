#pragma once
// Replay records of a run: the SHA-256 of every frame the engine presented,
// or of every N-th (--frame-hashes, --hash-every), and PNG copies of chosen
// frames (--snapshot). Frames are
// numbered like the scripted input: frame N is the N-th pass of the message
// loop since the engine booted (0-based); a pass that presented nothing has
// no record, one that presented several times records the last.
#include "platform/display/Presenter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tsukimi {

struct TSnapshotOption
{
    uint64_t Frame = 0;
    std::string File;
};

class TFrameRecorder
{
public:
    // Hashes the frames whose number is a multiple of `hashEvery` (0: none).
    TFrameRecorder(uint64_t hashEvery, std::vector<TSnapshotOption> snapshots);

    bool Wanted() const { return hashEvery_ > 0 || !snapshots_.empty(); }
    // A frame was shown during the current pass.
    void Presented(const platform::FrameView& frame);
    // The loop finished pass `frame`: its last presented frame is hashed
    // and written to the snapshots asked for it.
    void EndFrame(uint64_t frame);

    // "FRAME HASH" lines, one per presented frame hashed.
    std::string HashText() const;
    const std::vector<std::pair<uint64_t, std::string>>& Hashes() const { return records_; }
    // Problems so far (snapshots that could not be written), and at the end
    // of the run also the snapshots whose frame was never presented.
    std::vector<std::string> Problems() const;

    // The hash of a frame as recorded: its pixels as 32-bit little-endian
    // 0xAARRGGBB words, row by row, alpha forced to 0xFF.
    static std::string FrameHash(const uint32_t* pixels, int width, int height, int stride);

private:
    bool HashWanted(uint64_t frame) const { return hashEvery_ > 0 && frame % hashEvery_ == 0; }
    bool SnapshotWanted(uint64_t frame) const;

    uint64_t hashEvery_ = 0;
    std::vector<TSnapshotOption> snapshots_;
    std::vector<bool> written_;
    uint64_t current_ = 0;
    bool pending_ = false;
    // The pending frame, opaque and packed (width pixels a row).
    std::vector<uint32_t> pixels_;
    int width_ = 0, height_ = 0;
    // The last frame hashed and its hash.
    std::vector<uint32_t> lastPixels_;
    int lastWidth_ = 0;
    std::string lastHash_;
    std::vector<std::pair<uint64_t, std::string>> records_;
    std::vector<std::string> problems_;
};

// Passes everything to the real presenter and shows each presented frame to
// the recorder.
class TRecordingPresenter final : public platform::Presenter
{
public:
    TRecordingPresenter(std::unique_ptr<platform::Presenter> inner, TFrameRecorder& recorder);

    using Presenter::Present;
    bool Ready() override { return inner_->Ready(); }
    bool Present(const platform::PresentRequest& request) override;
    void Clear() override { inner_->Clear(); }
    void SetVSync(bool on) override { inner_->SetVSync(on); }
    bool Restore() override { return inner_->Restore(); }
    std::vector<platform::DisplayMode> Modes() override { return inner_->Modes(); }
    void SetFullScreenOptions(platform::FullScreenOptions options) override
    {
        inner_->SetFullScreenOptions(std::move(options));
    }
    platform::ClientPlacement Placement(platform::Size windowClient) override
    {
        return inner_->Placement(windowClient);
    }
    bool EnterWindowed(int width, int height) override { return inner_->EnterWindowed(width, height); }
    bool EnterFullScreen(int width, int height, int depth) override
    {
        return inner_->EnterFullScreen(width, height, depth);
    }
    bool EnterDesktopFullScreen() override { return inner_->EnterDesktopFullScreen(); }
    void SetAlwaysOnTop(bool on) override { inner_->SetAlwaysOnTop(on); }
    void SetWindowSurfaceMode(bool on) override { inner_->SetWindowSurfaceMode(on); }
    platform::Size OutputSize() override { return inner_->OutputSize(); }
    platform::SurfaceFormat Format() const override { return inner_->Format(); }

private:
    std::unique_ptr<platform::Presenter> inner_;
    TFrameRecorder& recorder_;
};

} // namespace tsukimi

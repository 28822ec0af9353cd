/*
 * Captures presented frames for replay checks. TRecordingPresenter forwards each Present to the
 * wrapped presenter and then hands the frame to TFrameRecorder::Presented, which copies it (opaque
 * and packed) only when the pass in progress is due a hash or a snapshot. EndFrame closes that
 * pass: it hashes the pending copy, reusing the previous hash when the pixels have not changed,
 * and writes the PNG snapshots asked for that pass, collecting write failures. Presented learns
 * the pass number only from the preceding EndFrame, so EndFrame must run once per loop pass,
 * including passes that presented nothing.
 */
#include "shell/FrameRecorder.h"

#include "data/Sha256.h"
#include "graphics/PngWriter.h"

#include <fstream>

namespace tsukimi {
namespace {

// The frame's pixels with alpha forced to 0xFF, packed `width` a row.
void CopyOpaque(const uint32_t* pixels, int width, int height, int stride, std::vector<uint32_t>& out)
{
    // The size_t casts come before the multiply, so a large frame cannot overflow int.
    out.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Stride counts uint32_t pixels, not bytes; row y starts y*stride words in, and the
        // padding past `width` is dropped.
        const uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * stride;
        uint32_t* target = out.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x)
            target[x] = row[x] | 0xFF000000u;
    }
}

bool WritePng(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height)
{
    const auto png = EncodePng(pixels.data(), width, height, width, true);
    // A failed encode returns false, which EndFrame turns into a problem line.
    if (!png)
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // The file is truncated, so an existing file is replaced; false when it cannot be opened or
    // the write fails.
    return out && out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// SHA-256 of packed pixels as little-endian words.
std::string HashPacked(const std::vector<uint32_t>& pixels, int width, int height)
{
    // The buffer is packed, so its stride is its width.
    return Sha256Pixels(pixels.data(), width, height, width);
}

} // namespace

// written_ holds one flag per snapshot option, parallel to snapshots_ and all false at the start.
TFrameRecorder::TFrameRecorder(uint64_t hashEvery, std::vector<TSnapshotOption> snapshots)
    : hashEvery_(hashEvery), snapshots_(std::move(snapshots)), written_(snapshots_.size(), false)
{}

bool TFrameRecorder::SnapshotWanted(uint64_t frame) const
{
    for (const auto& snapshot : snapshots_)
        if (snapshot.Frame == frame)
            return true;
    return false;
}

void TFrameRecorder::Presented(const platform::FrameView& frame)
{
    if (!frame.pixels || frame.width <= 0 || frame.height <= 0 || frame.stride < frame.width)
        return;
    // current_ is the pass the last EndFrame announced. Several presents in one pass overwrite
    // pixels_, so the last one wins.
    if (!HashWanted(current_) && !SnapshotWanted(current_)) return;
    CopyOpaque(frame.pixels, frame.width, frame.height, frame.stride, pixels_);
    width_ = frame.width;
    height_ = frame.height;
    pending_ = true;
}

void TFrameRecorder::EndFrame(uint64_t frame)
{
    // This is set before the pending check, so a pass with nothing presented still advances the
    // count: after EndFrame(4), Presented tests pass 5.
    current_ = frame + 1;
    if (!pending_)
        return;
    pending_ = false;
    if (HashWanted(frame)) {
        // A still scene shows the same pixels frame after frame: hash once.
        if (lastHash_.empty() || width_ != lastWidth_ || pixels_ != lastPixels_) {
            lastHash_ = HashPacked(pixels_, width_, height_);
            lastPixels_ = pixels_;
            lastWidth_ = width_;
        }
        // A record is added on every due pass, even when the cached hash is reused.
        records_.emplace_back(frame, lastHash_);
    }
    for (size_t i = 0; i < snapshots_.size(); ++i) {
        if (snapshots_[i].Frame != frame)
            continue;
        // The snapshot is marked before writing, so a failed write is reported as unwritable
        // rather than as never presented.
        written_[i] = true;
        if (!WritePng(snapshots_[i].File, pixels_, width_, height_))
            problems_.push_back(snapshots_[i].File + ": cannot write the snapshot");
    }
}

std::string TFrameRecorder::HashText() const
{
    std::string text;
    for (const auto& [frame, hash] : records_)
        text += std::to_string(frame) + " " + hash + "\n";
    return text;
}

std::vector<std::string> TFrameRecorder::Problems() const
{
    std::vector<std::string> out = problems_;
    // Unreached snapshots are added on every call, so this list is only final once the run has
    // ended.
    for (size_t i = 0; i < snapshots_.size(); ++i)
        if (!written_[i])
            out.push_back(snapshots_[i].File + ": frame " + std::to_string(snapshots_[i].Frame) +
                          " was not presented");
    return out;
}

std::string TFrameRecorder::FrameHash(const uint32_t* pixels, int width, int height, int stride)
{
    // Invalid input gives an empty string instead of a hash.
    if (!pixels || width <= 0 || height <= 0 || stride < width)
        return {};
    std::vector<uint32_t> opaque;
    // Uses the same opaque copy as recording, so this hash equals the recorded one for the same
    // pixels.
    CopyOpaque(pixels, width, height, stride, opaque);
    return HashPacked(opaque, width, height);
}

TRecordingPresenter::TRecordingPresenter(std::unique_ptr<platform::Presenter> inner, TFrameRecorder& recorder)
    : inner_(std::move(inner)), recorder_(recorder)
{
    // The display's log lines go wherever this presenter's log is pointed.
    inner_->Log = [this](const std::string& text) {
        // With no Log set, the display's lines are dropped.
        if (Log)
            Log(text);
    };
}

bool TRecordingPresenter::Present(const platform::PresentRequest& request)
{
    // The frame goes to the recorder whether or not the inner presenter reports it as shown.
    const bool shown = inner_->Present(request);
    recorder_.Presented(request.frame);
    return shown;
}

} // namespace tsukimi

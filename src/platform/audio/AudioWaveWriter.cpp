/*
 * Writes a 44-byte PCM header with zero sizes on Open, and appends interleaved 16-bit stereo
 * frames as little-endian bytes on Append. Close seeks back and rewrites the header with the final
 * data size. One mutex serialises the three calls, so a mixer sink on another thread can append
 * while the owner opens and closes. Any write error sets failed_, which Close reports.
 */
#include "platform/audio/AudioWaveWriter.h"

#include <algorithm>
#include <array>

namespace tsukimi::platform {
namespace {

constexpr uint32_t kHeaderBytes = 44;
// A RIFF size is 32 bits: frames past it are not written.
constexpr uint64_t kMaxDataBytes = 0xFFFFFFFFull - kHeaderBytes;

void Put32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

std::array<uint8_t, kHeaderBytes> Header(uint32_t dataBytes)
{
    std::array<uint8_t, kHeaderBytes> h{};
    const auto text = [&](size_t at, const char* four) { std::copy(four, four + 4, h.begin() + at); };
    text(0, "RIFF");
    // The RIFF size counts everything after its own first 8 bytes, so 1000 data bytes give 1036.
    Put32(&h[4], dataBytes + kHeaderBytes - 8);
    text(8, "WAVE");
    text(12, "fmt ");
    Put32(&h[16], 16);
    h[20] = 1;   // PCM
    h[22] = 2;   // channels
    Put32(&h[24], 44100);
    // The byte rate is 44100 frames of 4 bytes each, which is 176400.
    Put32(&h[28], 44100 * 4);
    h[32] = 4;   // block align
    h[34] = 16;  // bits
    text(36, "data");
    Put32(&h[40], dataBytes);
    return h;
}

} // namespace

bool AudioWaveWriter::Open(const std::string& path)
{
    std::lock_guard guard(lock_);
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) return false;
    const auto header = Header(0);
    failed_ = std::fwrite(header.data(), 1, header.size(), file_) != header.size();
    frames_ = 0;
    return !failed_;
}

void AudioWaveWriter::Append(const int16_t* frames, size_t count)
{
    std::lock_guard guard(lock_);
    if (!file_) return;
    // Frames past the 32-bit size limit are dropped rather than letting the header sizes wrap.
    // room cannot underflow, because frames_ only grows by what fits.
    const uint64_t room = (kMaxDataBytes - frames_ * 4) / 4;
    count = static_cast<size_t>(std::min<uint64_t>(count, room));
    uint8_t bytes[4096];
    for (size_t done = 0; done < count;) {
        const size_t n = std::min<size_t>(count - done, sizeof bytes / 4);
        for (size_t i = 0; i < n * 2; ++i) {
            // Each sample is written low byte first, so the file is little-endian whatever the
            // host's byte order.
            const auto v = static_cast<uint16_t>(frames[done * 2 + i]);
            bytes[2 * i] = static_cast<uint8_t>(v);
            bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        if (std::fwrite(bytes, 1, n * 4, file_) != n * 4) failed_ = true;
        done += n;
    }
    frames_ += count;
}

bool AudioWaveWriter::Close()
{
    std::lock_guard guard(lock_);
    if (!file_) return !failed_;
    const auto header = Header(static_cast<uint32_t>(frames_ * 4));
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header.data(), 1, header.size(), file_) != header.size())
        failed_ = true;
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

} // namespace tsukimi::platform

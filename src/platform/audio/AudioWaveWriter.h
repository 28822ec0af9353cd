#pragma once
// Streams 44100 Hz 16-bit stereo frames to a RIFF WAVE file on disk; the
// header's sizes are filled in when the writer closes.
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace tsukimi::platform {

class AudioWaveWriter
{
public:
    AudioWaveWriter() = default;
    ~AudioWaveWriter() { Close(); }
    AudioWaveWriter(const AudioWaveWriter&) = delete;
    AudioWaveWriter& operator=(const AudioWaveWriter&) = delete;

    // False when the file cannot be created.
    bool Open(const std::string& path);
    // Thread-safe; ignored when not open.
    void Append(const int16_t* frames, size_t count);
    // Fills in the sizes; false when any write failed.
    bool Close();
    uint64_t FramesWritten() const { return frames_; }

private:
    std::mutex lock_;
    std::FILE* file_ = nullptr;
    uint64_t frames_ = 0;
    bool failed_ = false;
};

} // namespace tsukimi::platform

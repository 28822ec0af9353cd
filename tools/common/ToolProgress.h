#pragma once
// What a long tool run tells the author on a terminal: a progress line that
// redraws itself (files and bytes done of the total, and the rate) and, at
// the end, one summary line (files, bytes in and out, time). Silent when
// standard error is not a terminal or the author asked for quiet.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace tsukimi::tools {

class ToolProgress
{
public:
    using Clock = std::chrono::steady_clock;

    // `tool` begins every line; nothing is written unless `enabled`.
    ToolProgress(std::string tool, std::ostream& out, bool enabled);
    // A run that ends early (a failure) ends the progress line, so that the
    // error starts a line of its own.
    ~ToolProgress();
    ToolProgress(const ToolProgress&) = delete;
    ToolProgress& operator=(const ToolProgress&) = delete;
    // On the process's standard error when it is a terminal and not `quiet`.
    static ToolProgress ForStandardError(std::string tool, bool quiet);

    // Starts a phase ("packing") of `files` files and `bytes` bytes.
    void Begin(std::string phase, uint64_t files, uint64_t bytes);
    // One more file of `bytes` bytes is done.
    void Step(uint64_t bytes);
    // Ends the run with its summary line.
    void Finish(uint64_t files, uint64_t bytesIn, uint64_t bytesOut);

    // "1.5 MB", "512 bytes".
    static std::string Bytes(uint64_t bytes);

private:
    void Draw();

    std::string tool_;
    std::ostream& out_;
    bool enabled_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point phaseStart_ = start_;
    Clock::time_point drawn_{};
    std::string phase_;
    uint64_t files_ = 0, bytes_ = 0;
    uint64_t filesDone_ = 0, bytesDone_ = 0;
    size_t lineWidth_ = 0; // of the progress line on screen, to clear it
};

} // namespace tsukimi::tools

/*
 * Draws a one-line progress report that a tool rewrites in place using carriage returns. Begin
 * resets the counters for a phase, each Step adds one file and its bytes and redraws at most every
 * 100 ms, and Finish replaces the line with a summary and ends it. The counters advance even when
 * drawing is disabled.
 */
#include "ToolProgress.h"

#include "platform/process/Terminal.h"

#include <cstdio>
#include <iostream>
#include <utility>

namespace tsukimi::tools {
namespace {

// Redraws at most this often; the last step of a phase is always drawn.
constexpr auto kRedraw = std::chrono::milliseconds(100);

double Seconds(ToolProgress::Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

} // namespace

ToolProgress::ToolProgress(std::string tool, std::ostream& out, bool enabled)
    : tool_(std::move(tool)), out_(out), enabled_(enabled)
{}

ToolProgress::~ToolProgress()
{
    // A progress line left without a Finish is ended here, so later output starts on a new line.
    if (lineWidth_ > 0) out_ << '\n' << std::flush;
}

ToolProgress ToolProgress::ForStandardError(std::string tool, bool quiet)
{
    // Drawing is on only when not quiet and standard error is a terminal, so redirected output
    // gets no carriage-return lines.
    return ToolProgress(std::move(tool), std::cerr, !quiet && platform::StandardErrorIsTerminal());
}

std::string ToolProgress::Bytes(uint64_t bytes)
{
    // Uses decimal units and a singular for one byte: 999 prints "999 bytes" and 1500 prints "1.5
    // kB".
    if (bytes < 1000) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    char text[32];
    const double value = static_cast<double>(bytes);
    if (bytes < 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f kB", value / 1e3);
    else if (bytes < uint64_t{1000} * 1000 * 1000)
        std::snprintf(text, sizeof text, "%.1f MB", value / 1e6);
    else
        std::snprintf(text, sizeof text, "%.2f GB", value / 1e9);
    return text;
}

void ToolProgress::Begin(std::string phase, uint64_t files, uint64_t bytes)
{
    phase_ = std::move(phase);
    files_ = files;
    bytes_ = bytes;
    filesDone_ = bytesDone_ = 0;
    phaseStart_ = Clock::now();
    drawn_ = {};
}

void ToolProgress::Step(uint64_t bytes)
{
    ++filesDone_;
    bytesDone_ += bytes;
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    // Draws when the phase's last file is reached, on the first step after Begin (which resets
    // drawn_ to the epoch), or once 100 ms have passed since the last draw.
    if (filesDone_ < files_ && drawn_ != Clock::time_point{} && now - drawn_ < kRedraw) return;
    drawn_ = now;
    Draw();
}

void ToolProgress::Draw()
{
    const double seconds = Seconds(Clock::now() - phaseStart_);
    std::string line = tool_ + ": " + phase_ + " " + std::to_string(filesDone_) + "/" +
                       std::to_string(files_) + " files, " + Bytes(bytesDone_) + " of " +
                       Bytes(bytes_);
    // The rate is skipped when no time has elapsed, which avoids a division by zero.
    if (seconds > 0)
        line +=
            ", " + Bytes(static_cast<uint64_t>(static_cast<double>(bytesDone_) / seconds)) + "/s";
    const size_t width = line.size();
    // Pads with spaces to the previous line's width, so a shorter line fully overwrites a longer
    // one after the carriage return.
    if (width < lineWidth_) line.append(lineWidth_ - width, ' ');
    lineWidth_ = width;
    out_ << '\r' << line << std::flush;
}

void ToolProgress::Finish(uint64_t files, uint64_t bytesIn, uint64_t bytesOut)
{
    if (!enabled_) return;
    char time[32];
    std::snprintf(time, sizeof time, "%.1f s", Seconds(Clock::now() - start_));
    std::string line = tool_ + ": " + std::to_string(files) +
                       (files == 1 ? " file, " : " files, ") + Bytes(bytesIn) + " in, " +
                       Bytes(bytesOut) + " out, " + time;
    if (line.size() < lineWidth_) line.append(lineWidth_ - line.size(), ' ');
    out_ << (lineWidth_ > 0 ? "\r" : "") << line << '\n' << std::flush;
    // Resetting the width tells the destructor that the line has already been ended.
    lineWidth_ = 0;
}

} // namespace tsukimi::tools

/*
 * Turns on the path log only when TSUKIMI_PATH_LOG is exactly "1". Each written line gets CR LF.
 * The first write of an instance replaces path.debug, and later writes append to it.
 */
#include "shell/PathLog.h"

#include "platform/files/FileSystem.h"

#include <cstdlib>
#include <string>

namespace tsukimi {

bool TPathLog::Requested()
{
    const char* value = std::getenv("TSUKIMI_PATH_LOG");
    return value && std::string_view(value) == "1";
}

void TPathLog::Write(std::string_view line)
{
    if (!enabled_) return;
    const std::string text = std::string(line) + "\r\n";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    if (started_)
        files_.Append("path.debug", bytes);
    else
        files_.Replace("path.debug", bytes);
    started_ = true;
}

} // namespace tsukimi

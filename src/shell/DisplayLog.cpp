/*
 * Each entry is written through the file system as one numbered Shift-JIS line ending in CRLF. The
 * first entry replaces the file and later entries append to it.
 */
#include "shell/DisplayLog.h"

#include "platform/files/FileSystem.h"
#include "platform/system/TextCodec.h"

#include <cstdio>

namespace tsukimi {

void TDisplayLog::Write(std::string_view text)
{
    if (!enabled_)
        return;
    char number[32];
    // The counter is raised before formatting, so the first entry reads "debug#00001 ... ".
    std::snprintf(number, sizeof number, "debug#%.5d ... ", ++count_);
    const std::string line = number + platform::Utf8ToSjis(text) + "\r\n";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    if (count_ == 1)
        files_.Replace(file_, bytes);
    else
        files_.Append(file_, bytes);
}

} // namespace tsukimi

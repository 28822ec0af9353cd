// Script errors: kept for the overlay, told to the error listener and
// written to the game folder's error log.
#include "shell/ZanSystem.h"

namespace tsukimi {

void TZanSystem::ReportScriptError(std::string_view message)
{
    ReportScriptErrorAt(message, {});
}

void TZanSystem::ReportScriptErrorAt(std::string_view message, const TSourcePlace& place)
{
    if (!scriptErrorFlag_)
        errorPlace_ = place;
    if (OnScriptError)
        OnScriptError(place, message);
    scriptErrorFlag_ = true;
    std::string line = "[ERROR]:";
    line += message;
    errors_.push_back(line);
    line += "\r\n";
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(line.data()), line.size());
    auto& files = *env_.Platform.files;
    // The log is a diagnostic, not player data: the first line of a list
    // starts a new file, later lines are appended; failures are ignored.
    if (errors_.size() == 1)
        files.Replace("ERRORLOG.txt", bytes);
    else
        files.Append("ERRORLOG.txt", bytes);
}

} // namespace tsukimi

#pragma once
// Disk paths in scripts ("\stf", "\ptof", "\gfe", "\fsha", "\exct"): a path
// starting with "\" is absolute in engine form, a drive-letter path ("C:")
// names nothing here, anything else is taken against the game folder.
// Names are found ignoring case.
#include "objects/UtilityObjectHost.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tsukimi {

struct TDiskFile
{
    platform::FileSystem* files = nullptr;
    std::string name; // below `files`
};

// nullopt for a drive-letter path, an empty one, or without a host.
std::optional<TDiskFile> DiskFile(TUtilityObjectHost* host, std::string_view path);
// The native path of an existing file (not a folder); nullopt when none.
std::optional<std::string> ExistingDiskFile(TUtilityObjectHost* host, std::string_view path);
// Writes the bytes through the safe replace; false when it could not.
bool WriteDiskFile(TUtilityObjectHost* host, std::string_view path, std::span<const uint8_t> bytes);

} // namespace tsukimi

#pragma once
// What the utility objects ("clip", "misc", and a list's "\stf") ask of the
// engine beyond their interpreter: the clipboard, the disk, the clock and
// calendar, the machine and the command line. Texts are Shift-JIS; paths
// handed to the shell are native.
#include "platform/window/Clipboard.h"
#include "platform/files/FileSystem.h"
#include "platform/process/LocalTime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

// Language identifiers: the primary language and the sub-language, for the
// system's default and for the user's.
struct TLanguageIds
{
    int systemPrimary = 9, systemSub = 1;
    int userPrimary = 9, userSub = 1;
};

class TUtilityObjectHost
{
public:
    virtual ~TUtilityObjectHost() = default;
    virtual platform::Clipboard& Clipboard() = 0;
    // Relative disk paths are taken against the game folder; paths that
    // start with "\" against the root of the file system.
    virtual platform::FileSystem& GameFolder() = 0;
    virtual platform::FileSystem& DiskRoot() = 0;
    // The game folder in engine form, with its trailing "\".
    virtual std::string GameFolderName() = 0;
    // The running program's file as an absolute disk path in engine form
    // ("\usr\bin\tsukimi"), for "\fsha,self".
    virtual std::string ProgramFile() = 0;
    // The machine's answer to an information key (keys ignore case).
    virtual std::optional<std::string> SystemInfo(std::string_view key) = 0;
    // Opens a native path with the parameters (Shift-JIS, split at spaces).
    virtual void Open(const std::string& nativePath, std::string_view parameters) = 0;
    // The parameters after "--" on the command line, in Shift-JIS.
    virtual std::vector<std::string> Parameters() = 0;
    virtual uint32_t Milliseconds() = 0;
    virtual platform::LocalDateTime LocalTime() = 0;
    // 16 fresh random bytes.
    virtual std::array<uint8_t, 16> NewGuid() = 0;
    // A special folder by its number, in engine form with a trailing "\";
    // empty when there is none.
    virtual std::string SpecialFolder(int number) = 0;
    virtual TLanguageIds Languages() = 0;
};

} // namespace tsukimi

#pragma once
// The engine's side of "clip", "misc" and the list's "\stf": the platform's
// clipboard and files, the disk from its root, the machine's answers (a
// fixed table in headless runs), the desktop shell (recorded only in
// headless runs), identifiers, the command line's parameters and the local
// clock.
#include "objects/UtilityObjectHost.h"
#include "platform/Platform.h"
#include "platform/process/Shell.h"
#include "platform/system/RandomBytes.h"
#include "platform/system/SystemInfo.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tsukimi {

class TEngineUtilityHost final : public TUtilityObjectHost
{
public:
    // `parameters` in UTF-8; `localTime` answers "\now".
    TEngineUtilityHost(platform::Platform& platform, std::vector<std::string> parameters,
                       std::function<platform::LocalDateTime()> localTime);

    platform::Clipboard& Clipboard() override { return *clipboard_; }
    platform::FileSystem& GameFolder() override { return *platform_.files; }
    platform::FileSystem& DiskRoot() override { return *root_; }
    std::string GameFolderName() override;
    std::string ProgramFile() override;
    std::optional<std::string> SystemInfo(std::string_view key) override;
    void Open(const std::string& nativePath, std::string_view parameters) override;
    std::vector<std::string> Parameters() override { return parameters_; }
    uint32_t Milliseconds() override { return platform_.clock->Now(); }
    platform::LocalDateTime LocalTime() override { return localTime_(); }
    std::array<uint8_t, 16> NewGuid() override { return random_->Next16(); }
    std::string SpecialFolder(int number) override;
    TLanguageIds Languages() override;

    // What headless runs asked the shell to open.
    const platform::RecordingShell* Recorded() const;

private:
    platform::Platform& platform_;
    std::unique_ptr<platform::Clipboard> ownClipboard_;
    platform::Clipboard* clipboard_;
    std::unique_ptr<platform::FileSystem> root_;
    std::unique_ptr<platform::SystemInfo> info_;
    std::unique_ptr<platform::Shell> shell_;
    std::unique_ptr<platform::RandomBytes> random_;
    std::vector<std::string> parameters_;
    std::function<platform::LocalDateTime()> localTime_;
};

// A native path in engine form: Shift-JIS, "\" between the parts.
std::string EngineFormPath(std::string_view nativeUtf8);

} // namespace tsukimi

/*
 * Most overrides return a public field as it stands, so a test sets the answers before it runs a
 * command and reads what was recorded afterwards. Open calls append to opened in call order.
 * NewGuid is the one answer computed on each call. The game and root file systems are plain
 * pointers that a test may replace between commands.
 */
#pragma once
// A utility host for the object tests: a clipboard in memory, a game folder
// and a "root" folder in temporary folders, a settable clock and calendar,
// fixed machine answers, and a record of what the shell was asked to open.
#include "objects/UtilityObjectHost.h"
#include "support/TempDir.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tsukimi::testing {

class FakeUtilityHost final : public TUtilityObjectHost
{
public:
    // One Open call as received: the native path and the parameters text.
    struct TOpened
    {
        std::string path, parameters;
    };

    platform::Clipboard& Clipboard() override { return clipboard; }
    // Dereferences game on every call, so a test that swaps game for another file system (one that
    // fails writes, say) affects each later command.
    platform::FileSystem& GameFolder() override { return *game; }
    platform::FileSystem& DiskRoot() override { return *root; }
    // A fixed name, with a backslash at both ends.
    std::string GameFolderName() override { return "\\games\\moon\\"; }
    std::string ProgramFile() override { return program; }
    // A key absent from info gives nullopt rather than an empty string, so a test can tell unknown
    // keys from empty answers.
    std::optional<std::string> SystemInfo(std::string_view key) override
    {
        const auto it = info.find(std::string(key));
        if (it == info.end()) return std::nullopt;
        return it->second;
    }
    void Open(const std::string& nativePath, std::string_view parameters) override
    {
        opened.push_back({nativePath, std::string(parameters)});
    }
    std::vector<std::string> Parameters() override { return parameters; }
    uint32_t Milliseconds() override { return milliseconds; }
    platform::LocalDateTime LocalTime() override { return now; }
    // Each byte is the next counter value times 37, cut to eight bits. The first call gives 37,
    // 74, 111, … and its sixteenth byte is 592 mod 256 = 80. The counter is kept between calls, so
    // the second call starts at 17 × 37 mod 256 = 117 and no two calls return the same bytes.
    std::array<uint8_t, 16> NewGuid() override
    {
        std::array<uint8_t, 16> bytes{};
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(++guidCounter * 37);
        return bytes;
    }
    // A folder number missing from folders gives an empty string.
    std::string SpecialFolder(int number) override
    {
        const auto it = folders.find(number);
        return it == folders.end() ? std::string() : it->second;
    }
    TLanguageIds Languages() override { return languages; }

    // Declared before game and root because members are built in declaration order, and both file
    // systems need the folder paths from Str() while they are built.
    TempDir gameDir, rootDir;
    std::unique_ptr<platform::FileSystem> game = platform::CreateNativeFileSystem(gameDir.Str());
    std::unique_ptr<platform::FileSystem> root = platform::CreateNativeFileSystem(rootDir.Str());
    platform::HeadlessClipboard clipboard;
    std::string program;
    std::map<std::string, std::string> info;
    std::vector<TOpened> opened;
    std::vector<std::string> parameters;
    uint32_t milliseconds = 0;
    platform::LocalDateTime now;
    int guidCounter = 0;
    std::map<int, std::string> folders;
    TLanguageIds languages;
};

} // namespace tsukimi::testing

/*
 * Gives the engine's utility commands the platform's services in the engine's own text form. Texts
 * and paths crossing over are converted between UTF-8 and Shift-JIS, and paths get backslashes.
 * Headless runs get fixed system information, a recording shell and seeded random bytes; other
 * runs get the machine's information, the desktop shell and system randomness. A headless
 * clipboard stands in when the platform has no clipboard.
 */
#include "shell/EngineUtilityHost.h"

#include "platform/process/Instance.h"
#include "platform/system/Languages.h"
#include "platform/system/TextCodec.h"
#include "platform/system/UserFolders.h"

namespace tsukimi {

namespace {

// Identifiers of headless runs repeat from run to run.
constexpr uint64_t kHeadlessSeed = 0x7473756B696D69ull;

// Appends a backslash unless the path already ends in one; an empty path becomes a single
// backslash.
std::string WithSlash(std::string path)
{
    if (path.empty() || path.back() != '\\') path += '\\';
    return path;
}

} // namespace

// Converts to Shift-JIS first and then turns '/' into '\\', e.g. "C:/a/b" becomes "C:\\a\\b"; a
// byte after a lead byte in 0x81..0x9F or 0xE0..0xFC is left unchanged.
std::string EngineFormPath(std::string_view nativeUtf8)
{
    std::string sjis = platform::Utf8ToSjis(nativeUtf8);
    for (size_t i = 0; i < sjis.size(); ++i) {
        const auto byte = static_cast<uint8_t>(sjis[i]);
        if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) {
            ++i; // a double-byte character's trail may be 0x5C or 0x2F
            continue;
        }
        if (sjis[i] == '/') sjis[i] = '\\';
    }
    return sjis;
}

TEngineUtilityHost::TEngineUtilityHost(platform::Platform& platform,
                                       std::vector<std::string> parameters,
                                       std::function<platform::LocalDateTime()> localTime)
    : platform_(platform), clipboard_(platform.clipboard.get()),
      root_(platform::CreateNativeFileSystem("/")), parameters_(std::move(parameters)),
      localTime_(std::move(localTime))
{
    if (!clipboard_) {
        ownClipboard_ = std::make_unique<platform::HeadlessClipboard>();
        clipboard_ = ownClipboard_.get();
    }
    // The parameters are converted to Shift-JIS once, here.
    for (std::string& parameter : parameters_)
        parameter = platform::Utf8ToSjis(parameter);
    if (platform.headless) {
        info_ = platform::CreateFixedSystemInfo();
        shell_ = std::make_unique<platform::RecordingShell>();
        random_ = platform::CreateSeededRandomBytes(kHeadlessSeed);
    } else {
        const std::string game = platform.files->RootPath();
        // When "SaveData" does not resolve, the game folder is used for saves too.
        const std::optional<std::string> saves = platform.files->Resolve("SaveData");
        info_ = platform::CreateMachineSystemInfo({game, saves.value_or(game)});
        shell_ = platform::CreateDesktopShell();
        random_ = platform::CreateSystemRandomBytes();
    }
}

std::string TEngineUtilityHost::GameFolderName()
{
    return WithSlash(EngineFormPath(platform_.files->RootPath()));
}

std::string TEngineUtilityHost::ProgramFile()
{
    return EngineFormPath(platform::ProgramPath());
}

std::optional<std::string> TEngineUtilityHost::SystemInfo(std::string_view key)
{
    // The key goes out as UTF-8 and the answer comes back as Shift-JIS; an unknown key stays
    // empty.
    std::optional<std::string> answer = info_->Query(platform::SjisToUtf8(key));
    if (answer) *answer = platform::Utf8ToSjis(*answer);
    return answer;
}

void TEngineUtilityHost::Open(const std::string& nativePath, std::string_view parameters)
{
    // Only the parameters are converted; the path is passed on as given.
    shell_->Open(nativePath, platform::SjisToUtf8(parameters));
}

std::string TEngineUtilityHost::SpecialFolder(int number)
{
    const std::optional<std::string> folder =
        platform::UserFolder(number, platform::ProcessEnvironment());
    // A folder number the platform does not know gives an empty string.
    return folder ? WithSlash(EngineFormPath(*folder)) : std::string();
}

TLanguageIds TEngineUtilityHost::Languages()
{
    const platform::LanguagePair user = platform::UserLanguage(platform::ProcessEnvironment());
    const platform::LanguagePair system = platform::SystemLanguage();
    // The system language comes first, then the user's.
    return {system.primary, system.sub, user.primary, user.sub};
}

const platform::RecordingShell* TEngineUtilityHost::Recorded() const
{
    // Only a RecordingShell is returned, which the constructor makes for headless runs; otherwise
    // this yields null.
    return dynamic_cast<const platform::RecordingShell*>(shell_.get());
}

} // namespace tsukimi

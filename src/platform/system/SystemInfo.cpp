/*
 * Answers machine questions by key. MachineSystemInfo lower-cases each key and routes it by prefix
 * to one reader: /proc files, CPUID, os-release, uname, SDL, or statvfs on its folder list;
 * nothing is cached, so each query reads its source again. FixedSystemInfo looks the lower-cased
 * key up in the constant table from FixedSystemInfoTable instead. MemInfoBytes and OsReleaseValue
 * keep the text parsing apart from the file reads.
 */
#include "platform/system/SystemInfo.h"

#include <SDL.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstring>
#include <fstream>
#include <sstream>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace tsukimi::platform {

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    // The cast keeps bytes above 0x7F from reaching tolower as negative values, which it does not
    // accept.
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string Trim(std::string_view text)
{
    const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    // Strips isspace characters from both ends: "  2400.000\n" gives "2400.000".
    while (!text.empty() && space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string ReadWhole(const char* path)
{
    // A missing or unreadable file gives an empty string, which the parsers below treat as holding
    // no fields.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The value after "field:" on the first line that starts with it.
std::optional<std::string> ColonField(std::string_view text, std::string_view field)
{
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        // Both sides of the colon are trimmed, so "cpu MHz\t\t: 2400.000" matches the field "cpu
        // MHz" with value "2400.000"; a line without a colon is skipped.
        if (colon == std::string::npos || Trim(line.substr(0, colon)) != field) continue;
        return Trim(std::string_view(line).substr(colon + 1));
    }
    return std::nullopt;
}

std::optional<std::string> CpuidAnswer(std::string_view key)
{
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // Without CPUID leaf 0, every cpu key, even one not handled below, answers "N/A".
    if (__get_cpuid(0, &a, &b, &c, &d) == 0) return "N/A";
    if (key == "cpu,vendor") {
        // The vendor text is the twelve bytes of EBX, EDX and ECX in that order; the thirteenth
        // element stays zero and ends the string.
        std::array<char, 13> vendor{};
        std::memcpy(vendor.data(), &b, 4);
        std::memcpy(vendor.data() + 4, &d, 4);
        std::memcpy(vendor.data() + 8, &c, 4);
        return std::string(vendor.data());
    }
    if (key == "cpu,name") {
        // Three extended leaves give sixteen bytes each, 48 in all; the extra zero element ends
        // the string when none of them is zero, and Trim removes surrounding blanks. Any leaf
        // missing answers "N/A".
        std::array<unsigned, 12> brand{};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            if (__get_cpuid(0x80000002u + leaf, &brand[leaf * 4], &brand[leaf * 4 + 1],
                            &brand[leaf * 4 + 2], &brand[leaf * 4 + 3]) == 0)
                return "N/A";
        }
        std::array<char, 49> name{};
        std::memcpy(name.data(), brand.data(), 48);
        return Trim(name.data());
    }
    __get_cpuid(1, &a, &b, &c, &d);
    // The base family is bits 8 to 11; only when it is 0xF are the extended family bits 20 to 27
    // added, so base 0xF with extended 0x0A gives 25.
    const unsigned family = ((a >> 8) & 0xF) + (((a >> 8) & 0xF) == 0xF ? (a >> 20) & 0xFF : 0);
    if (key == "cpu,family") return std::to_string(family);
    // The model joins bits 4 to 7 with bits 16 to 19 as its high nibble whatever the family: model
    // 0x5 with extended model 0x9 gives 0x95, printed as 149.
    if (key == "cpu,model") return std::to_string(((a >> 4) & 0xF) | ((a >> 12) & 0xF0));
    if (key == "cpu,stepping") return std::to_string(a & 0xF);
    if (key == "cpu,mmx") return (d >> 23) & 1 ? "1" : "0";
    if (key == "cpu,sse") return (d >> 25) & 1 ? "1" : "0";
    if (key == "cpu,sse2") return (d >> 26) & 1 ? "1" : "0";
    // AVX2 comes from the compiler's runtime feature check rather than the registers read above;
    // an unrecognised cpu key ends in nullopt.
    if (key == "cpu,avx2") return __builtin_cpu_supports("avx2") ? "1" : "0";
    return std::nullopt;
#else
    (void)key;
    // Every cpu key, even an unknown one, answers "N/A" on other processors.
    return "N/A";
#endif
}

std::optional<std::string> CpuInfoAnswer(std::string_view key)
{
    const std::string cpuinfo = ReadWhole("/proc/cpuinfo");
    // Counts "processor" where it first appears and after each newline, so three processor stanzas
    // give "3"; an unreadable file still answers "1".
    if (key == "cpu,cores") {
        size_t count = 0;
        for (size_t at = cpuinfo.find("processor"); at != std::string::npos;
             at = cpuinfo.find("\nprocessor", at + 1))
            ++count;
        return std::to_string(std::max<size_t>(count, 1));
    }
    // Reached only for "cpu,mhz": the first "cpu MHz" value cut at its dot, "2400.000" giving
    // "2400"; a value without a dot stays whole, and no such line answers "N/A".
    const std::optional<std::string> mhz = ColonField(cpuinfo, "cpu MHz");
    if (!mhz) return "N/A";
    return mhz->substr(0, mhz->find('.'));
}

std::optional<std::string> UnameAnswer(std::string_view key)
{
    utsname names{};
    // A failing uname makes every os key from it nullopt; the last return serves "os,host", the
    // only other key Query sends here.
    if (uname(&names) != 0) return std::nullopt;
    if (key == "os,kernel") return names.sysname;
    if (key == "os,release") return names.release;
    if (key == "os,machine") return names.machine;
    return names.nodename;
}

std::optional<std::string> SdlAnswer(std::string_view key)
{
    if (key == "sound,device") {
        // The audio subsystem must already be started; the first playback device's name is
        // preferred, then the current driver's name, and nullopt when neither exists.
        if (SDL_WasInit(SDL_INIT_AUDIO) == 0) return std::nullopt;
        const char* name = SDL_GetNumAudioDevices(0) > 0 ? SDL_GetAudioDeviceName(0, 0) : nullptr;
        if (!name) name = SDL_GetCurrentAudioDriver();
        return name ? std::optional<std::string>(name) : std::nullopt;
    }
    SDL_DisplayMode mode{};
    // Display answers need the video subsystem and describe the current mode of display 0.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(0, &mode) != 0)
        return std::nullopt;
    if (key == "display,width") return std::to_string(mode.w);
    if (key == "display,height") return std::to_string(mode.h);
    // Keys other than width and height, "display,rate" among them, answer the refresh rate.
    return std::to_string(mode.refresh_rate);
}

// "drive,total", "drive,avail,1": bytes on the folder's file system.
std::optional<std::string> DriveAnswer(std::string_view key,
                                       const std::vector<std::string>& folders)
{
    // "drive,total" and "drive,avail" are the same length, so one prefix size strips either:
    // "drive,avail,1" leaves ",1" and reads index 1, while a bare "drive,total" leaves nothing and
    // uses folder 0.
    const bool total = key.starts_with("drive,total");
    size_t index = 0;
    const std::string_view rest = key.substr(std::string_view("drive,total").size());
    if (!rest.empty()) {
        // The rest must be a comma and digits to its end: "drive,totalx", "drive,total," and
        // "drive,total,1a" all answer nullopt.
        if (rest[0] != ',') return std::nullopt;
        const auto [end, error] =
            std::from_chars(rest.data() + 1, rest.data() + rest.size(), index);
        if (error != std::errc() || end != rest.data() + rest.size()) return std::nullopt;
    }
    struct statvfs stats
    {};
    // An index past the folder list, an empty list included, or a failing statvfs answers nullopt.
    if (index >= folders.size() || statvfs(folders[index].c_str(), &stats) != 0)
        return std::nullopt;
    // f_bavail counts the blocks an unprivileged user may still fill; multiplying by the fragment
    // size gives bytes, so 1000 blocks of 4096 give 4096000.
    const uint64_t blocks = total ? stats.f_blocks : stats.f_bavail;
    return std::to_string(blocks * uint64_t{stats.f_frsize});
}

class MachineSystemInfo final : public SystemInfo
{
public:
    explicit MachineSystemInfo(std::vector<std::string> folders) : folders_(std::move(folders)) {}

    std::optional<std::string> Query(std::string_view key) override
    {
        // Lower-casing first lets "CPU,Vendor" and "cpu,vendor" take the same path.
        const std::string lower = Lower(key);
        // These two are checked before the general "cpu," route, which would otherwise send them
        // to CPUID and get nullopt.
        if (lower == "cpu,cores" || lower == "cpu,mhz") return CpuInfoAnswer(lower);
        if (lower.starts_with("cpu,")) return CpuidAnswer(lower);
        // /proc/meminfo is read again on each memory query.
        if (lower == "mem,total") return MemInfoBytes(ReadWhole("/proc/meminfo"), "MemTotal");
        if (lower == "mem,avail") return MemInfoBytes(ReadWhole("/proc/meminfo"), "MemAvailable");
        if (lower == "os,name") return OsReleaseValue(OsRelease(), "NAME");
        if (lower == "os,version") return OsReleaseValue(OsRelease(), "VERSION_ID");
        if (lower == "os,kernel" || lower == "os,release" || lower == "os,machine" ||
            lower == "os,host")
            return UnameAnswer(lower);
        if (lower.starts_with("display,") || lower == "sound,device") return SdlAnswer(lower);
        if (lower.starts_with("drive,total") || lower.starts_with("drive,avail"))
            return DriveAnswer(lower, folders_);
        // A key that no route claims answers nullopt.
        return std::nullopt;
    }

private:
    static std::string OsRelease()
    {
        // /etc/os-release is preferred; /usr/lib/os-release is read only when the first is missing
        // or empty.
        std::string text = ReadWhole("/etc/os-release");
        return text.empty() ? ReadWhole("/usr/lib/os-release") : text;
    }

    // A folder's position here is its drive key index; the first one answers the bare drive keys.
    std::vector<std::string> folders_;
};

class FixedSystemInfo final : public SystemInfo
{
public:
    std::optional<std::string> Query(std::string_view key) override
    {
        // The table's keys are all lower-case, so lower-casing the query lets any case match; keys
        // absent from it, such as "drive,total,2", answer nullopt.
        const auto it = table_.find(Lower(key));
        if (it == table_.end()) return std::nullopt;
        return it->second;
    }

private:
    // Each instance holds its own copy of the table, built at construction.
    std::map<std::string, std::string> table_ = FixedSystemInfoTable();
};

} // namespace

std::optional<std::string> MemInfoBytes(std::string_view meminfo, std::string_view field)
{
    const std::optional<std::string> value = ColonField(meminfo, field);
    if (!value) return std::nullopt;
    uint64_t kib = 0;
    // from_chars reads the leading digits and stops at the space, so "16318480 kB" gives 16318480
    // KiB, answered as 16710123520 bytes; the unit text is not checked, and a value not starting
    // with a digit answers nullopt.
    const auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), kib);
    if (error != std::errc() || end == value->data()) return std::nullopt;
    return std::to_string(kib * 1024);
}

std::optional<std::string> OsReleaseValue(std::string_view osRelease, std::string_view field)
{
    std::istringstream lines{std::string(osRelease)};
    for (std::string line; std::getline(lines, line);) {
        const size_t equals = line.find('=');
        // The whole name before '=' must equal the field, so "VERSION" does not match a VERSION_ID
        // line; the first matching line wins.
        if (equals == std::string::npos || line.compare(0, equals, field) != 0) continue;
        std::string value = Trim(std::string_view(line).substr(equals + 1));
        // A matching pair of double or single quotes is removed: NAME="Debian GNU/Linux" gives
        // Debian GNU/Linux, while unmatched quotes stay.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return std::nullopt;
}

std::map<std::string, std::string> FixedSystemInfoTable()
{
    // Drive answers exist for the bare keys and for folder indexes 0 and 1 only.
    return {
        {"cpu,vendor", "TsukimiVirtual"},
        {"cpu,name", "Tsukimi headless processor"},
        {"cpu,family", "6"},
        {"cpu,model", "0"},
        {"cpu,stepping", "0"},
        {"cpu,mmx", "1"},
        {"cpu,sse", "1"},
        {"cpu,sse2", "1"},
        {"cpu,avx2", "0"},
        {"cpu,cores", "2"},
        {"cpu,mhz", "2000"},
        {"mem,total", "4294967296"},
        {"mem,avail", "2147483648"},
        {"os,name", "Tsukimi headless"},
        {"os,version", "1"},
        {"os,kernel", "Linux"},
        {"os,release", "6.1.0"},
        {"os,machine", "x86_64"},
        {"os,host", "tsukimi"},
        {"display,width", "1920"},
        {"display,height", "1080"},
        {"display,rate", "60"},
        {"sound,device", "Recording"},
        {"drive,total", "107374182400"},
        {"drive,avail", "53687091200"},
        {"drive,total,0", "107374182400"},
        {"drive,avail,0", "53687091200"},
        {"drive,total,1", "107374182400"},
        {"drive,avail,1", "53687091200"},
    };
}

std::unique_ptr<SystemInfo> CreateMachineSystemInfo(std::vector<std::string> folders)
{
    return std::make_unique<MachineSystemInfo>(std::move(folders));
}

std::unique_ptr<SystemInfo> CreateFixedSystemInfo()
{
    return std::make_unique<FixedSystemInfo>();
}

} // namespace tsukimi::platform

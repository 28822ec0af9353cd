#pragma once
// Answers about the machine by key (keys ignore case):
//   "cpu,vendor", "cpu,name", "cpu,family", "cpu,model", "cpu,stepping",
//   "cpu,mmx", "cpu,sse", "cpu,sse2", "cpu,avx2" (CPUID; "N/A" without it),
//   "cpu,cores", "cpu,mhz" (cpuinfo), "mem,total", "mem,avail" (bytes),
//   "os,name", "os,version" (os-release), "os,kernel", "os,release",
//   "os,machine", "os,host" (uname), "display,width", "display,height",
//   "display,rate", "sound,device" (SDL, once started), and
//   "drive,total", "drive,avail" (bytes on the first folder's file system),
//   "drive,total,N", "drive,avail,N" (on folder N, counted from 0).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi::platform {

class SystemInfo
{
public:
    virtual ~SystemInfo() = default;
    // UTF-8; nullopt for an unknown key.
    virtual std::optional<std::string> Query(std::string_view key) = 0;
};

// The machine this runs on; the drive keys report the file systems of
// `folders` (native paths).
std::unique_ptr<SystemInfo> CreateMachineSystemInfo(std::vector<std::string> folders);

// A fixed table, the same on every machine (headless runs and replays).
std::unique_ptr<SystemInfo> CreateFixedSystemInfo();

// The keys of the table, lower-cased, to their answers.
std::map<std::string, std::string> FixedSystemInfoTable();

// "MemTotal:  16318480 kB" lines: the value of `field` in bytes.
std::optional<std::string> MemInfoBytes(std::string_view meminfo, std::string_view field);
// "NAME=\"Debian GNU/Linux\"" lines: the unquoted value of `field`.
std::optional<std::string> OsReleaseValue(std::string_view osRelease, std::string_view field);

} // namespace tsukimi::platform

#pragma once
// "path.debug": one CR LF line for every name the path resolvers look up,
// with the candidates tried and the one found. Kept when TSUKIMI_PATH_LOG=1;
// the first line of a run rewrites the file, later ones append.
#include <string_view>

namespace tsukimi {
namespace platform {
class FileSystem;
}

class TPathLog
{
public:
    TPathLog(platform::FileSystem& files, bool enabled) : files_(files), enabled_(enabled) {}
    // From the environment variable TSUKIMI_PATH_LOG ("1" turns it on).
    static bool Requested();
    bool Enabled() const { return enabled_; }
    // `line` as the resolver wrote it (code page 932 names).
    void Write(std::string_view line);

private:
    platform::FileSystem& files_;
    bool enabled_;
    bool started_ = false;
};

} // namespace tsukimi

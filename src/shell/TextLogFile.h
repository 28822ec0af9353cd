#pragma once
// The file of --text-log: each line the game's objects report, prefixed
// with the frame it happened in and converted to UTF-8, written as the
// game runs.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace tsukimi {

class TTextLogFile
{
public:
    // False when the file cannot be created.
    bool Open(const std::string& path);
    bool IsOpen() const { return out_.is_open(); }
    // The pass of the frame loop that the next lines belong to.
    void SetFrame(uint64_t frame) { frame_ = frame; }
    // A Shift-JIS line without its end.
    void Line(std::string_view sjis);
    // False when a line could not be written.
    bool Good() const { return good_; }

private:
    std::ofstream out_;
    uint64_t frame_ = 0;
    bool good_ = true;
};

} // namespace tsukimi

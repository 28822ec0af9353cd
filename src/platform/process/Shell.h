#pragma once
// Opens files for the player: a program starts with the parameters as its
// arguments (split at spaces, no shell in between); anything else goes to
// the desktop's opener. Paths and parameters are UTF-8.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi::platform {

class Shell
{
public:
    virtual ~Shell() = default;
    virtual void Open(const std::string& path, std::string_view parameters) = 0;
};

// The parameters as arguments: split at runs of spaces.
std::vector<std::string> SplitParameters(std::string_view parameters);

// Starts programs with posix_spawnp and other files with "xdg-open".
std::unique_ptr<Shell> CreateDesktopShell();

// Starts nothing: remembers each request (headless runs and tests).
class RecordingShell final : public Shell
{
public:
    struct Request
    {
        std::string path;
        std::vector<std::string> arguments;
    };
    void Open(const std::string& path, std::string_view parameters) override
    {
        requests_.push_back({path, SplitParameters(parameters)});
    }
    const std::vector<Request>& Requests() const { return requests_; }

private:
    std::vector<Request> requests_;
};

} // namespace tsukimi::platform

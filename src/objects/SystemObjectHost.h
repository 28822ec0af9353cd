#pragma once
// What the "sys" object asks of the engine beyond its interpreter: the main
// window's title and the caption text the engine refreshes once a second.
#include <string>
#include <string_view>

namespace tsukimi {

class TSystemObjectHost
{
public:
    virtual ~TSystemObjectHost() = default;
    virtual std::string WindowTitle() const = 0;
    // Shown at once.
    virtual void SetWindowTitle(std::string_view title) = 0;
    // The caption template ("%%%fps", "%%%limit" and "%%%cpu" are filled in
    // at each refresh).
    virtual std::string CaptionText() const = 0;
    virtual void SetCaptionText(std::string_view text) = 0;
};

} // namespace tsukimi

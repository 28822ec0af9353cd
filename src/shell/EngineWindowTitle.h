#pragma once
// The main window's title and caption text as the "sys" object sets them:
// the title is the game's title setting, shown at once; the caption text
// is the template the engine refreshes the caption from once a second.
#include "objects/SystemObjectHost.h"

namespace tsukimi {

namespace platform {
class Window;
}
struct TSystemData;

class TEngineWindowTitle final : public TSystemObjectHost
{
public:
    TEngineWindowTitle(TSystemData& settings, platform::Window& window) : settings_(settings), window_(window) {}

    std::string WindowTitle() const override;
    void SetWindowTitle(std::string_view title) override;
    std::string CaptionText() const override;
    void SetCaptionText(std::string_view text) override;

private:
    TSystemData& settings_;
    platform::Window& window_;
};

} // namespace tsukimi

/*
 * Stores the window title and caption text in the game settings; setting the title also changes
 * the window's caption at once, while caption text is only stored.
 */
#include "shell/EngineWindowTitle.h"

#include "platform/window/Window.h"
#include "shell/SystemData.h"

namespace tsukimi {

std::string TEngineWindowTitle::WindowTitle() const
{
    return settings_.Game.GameTitle;
}

void TEngineWindowTitle::SetWindowTitle(std::string_view title)
{
    settings_.Game.GameTitle = std::string(title);
    window_.SetCaption(title);
}

std::string TEngineWindowTitle::CaptionText() const
{
    return settings_.Game.FormCaption;
}

void TEngineWindowTitle::SetCaptionText(std::string_view text)
{
    settings_.Game.FormCaption = std::string(text);
}

} // namespace tsukimi

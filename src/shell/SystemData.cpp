/*
 * Gives the game's default font, or the standard Gothic face when none is set.
 */
#include "shell/SystemData.h"

#include "graphics/FontTable.h"

namespace tsukimi {

std::string TSystemData::DefaultFontName() const
{
    return Game.DefaultFont.empty() ? std::string(StandardGothicFace) : Game.DefaultFont;
}

} // namespace tsukimi

#pragma once
// What an object manager hands the objects it builds, and the interpreter
// it belongs to.
#include "scene/ImageLib.h"
#include "scene/MessageServices.h"

#include <functional>
#include <string_view>

namespace tsukimi {

class TSound;
class TSystemObjectHost;
class TUtilityObjectHost;
class TZanScript;

struct TObjectEnvironment
{
    // The interpreter these objects belong to.
    TZanScript* owner = nullptr;
    // The game screen.
    int screenWidth = 0, screenHeight = 0;
    // Channels of the stream bank ("snd") and of the effect bank ("dsnd");
    // taken from the sound services when there are some.
    int streamChannels = 16;
    int effectChannels = 15;
    // The sound services the channel objects play on (none: no sound).
    TSound* sound = nullptr;
    // The frame after a sound "\l" counts no time.
    bool loadTimeDrop = true;
    // The mouse buttons for the hover pass (bit 8 the left button).
    std::function<uint32_t()> mouseButtons;
    // What new image elements load through (their channel counts are
    // taken from the two above).
    TImageLibContext images;
    // What message windows type with: the font table, the backlog and the
    // sound services (the manager supplies the host).
    TMessageServices message;
    // The player's text speed and auto mode times, read when used.
    std::function<TMessageSettings()> messageSettings;
    // A speaking character's voice volume 0..256, below 0 when switched off.
    std::function<int(std::string_view character)> characterVoiceVolume;
    // Where the text log's lines go; none: no text log.
    std::function<void(std::string_view line)> textLog;
    // The window title and caption for "sys"; none: those commands do
    // nothing and their questions answer empty.
    TSystemObjectHost* system = nullptr;
    // The clipboard, the disk, the clock and the machine for "clip",
    // "misc" and the list's "\stf"; none: those do nothing and answer
    // empty.
    TUtilityObjectHost* utility = nullptr;
};

} // namespace tsukimi

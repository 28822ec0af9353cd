#pragma once
// Commands of the sound channel objects: "snd" (a slot of the stream bank)
// and "dsnd" (a slot of the effect bank). The element index of the object's
// name is the channel.
#include "objects/ObjectCommandContext.h"

#include <cstdint>
#include <functional>

namespace tsukimi {

class TSSound;
class TDSound;

struct TSoundCommandSite
{
    TObjectCommandContext& context;
    int channel = 0;
    // Called after every "\l", loaded or not (the next frame's time is
    // dropped while the game asks for it).
    std::function<void()> afterLoad;
};

// True when `code` is one of the channel's commands. Without a bank (no
// sound services) no command is known.
bool RunStreamSoundCommand(const TSoundCommandSite& site, TSSound* streams, uint32_t code,
                           const TCommandTokens& tokens);
bool RunEffectSoundCommand(const TSoundCommandSite& site, TDSound* effects, uint32_t code,
                           const TCommandTokens& tokens);

// The "\gp" answer of a play state: 0 "NoFile", 1 "Stop", 2 "Play",
// 3 "LoopPlay"; the "\?p" answer: 0 stopped or empty, 1 playing, 2 looping.
const char* PlayStateName(int state);
int PlayStateAnswer(int state);

} // namespace tsukimi

/*
 * Answers the message windows' requests from the shared TObjectEnvironment. When a callback or the
 * owner is absent, it falls back to default settings, no delay, no report, no skipping and a
 * volume of 256.
 */
#include "objects/MessageObjectHost.h"

#include "objects/ObjectEnvironment.h"
#include "script/ZanScript.h"

#include <algorithm>

namespace tsukimi {

TMessageSettings TMessageObjectHost::Settings() const
{
    return env_.messageSettings ? env_.messageSettings() : TMessageSettings{};
}

void TMessageObjectHost::AddAutoDelay(int ms)
{
    if (!env_.owner || ms <= 0) return;
    int32_t& countdown = env_.owner->AutoCountdown;
    // The sum is taken in 64 bits and capped, so a countdown near INT32_MAX stops there instead of
    // overflowing.
    countdown = static_cast<int32_t>(std::min<int64_t>(int64_t{countdown} + ms, INT32_MAX));
}

void TMessageObjectHost::ReportError(std::string_view message)
{
    if (env_.owner) env_.owner->Report(message);
}

bool TMessageObjectHost::Skipping() const
{
    return env_.owner && (env_.owner->PlayModeValue == 3 || env_.owner->PlayModeValue == 4);
}

int TMessageObjectHost::CharacterVoiceVolume(std::string_view character) const
{
    return env_.characterVoiceVolume ? env_.characterVoiceVolume(character) : 256;
}

} // namespace tsukimi

#pragma once
// What the message windows of one interpreter ask of it: the player's
// settings, the auto mode's delay, the script error report, whether text is
// being skipped and the characters' voice volumes.
#include "scene/MessageServices.h"

namespace tsukimi {

struct TObjectEnvironment;

class TMessageObjectHost final : public TMessageHost
{
public:
    explicit TMessageObjectHost(const TObjectEnvironment& environment) : env_(environment) {}

    TMessageSettings Settings() const override;
    void AddAutoDelay(int ms) override;
    void ReportError(std::string_view message) override;
    bool Skipping() const override;
    int CharacterVoiceVolume(std::string_view character) const override;

private:
    const TObjectEnvironment& env_;
};

} // namespace tsukimi

#pragma once
// What a message window uses besides the image element's services: the
// font table, its owner (settings, auto mode, error report, voice rules),
// the backlog it commits messages to and the sound services its voices
// play through. Each may be absent.
#include <cstdint>
#include <string>
#include <string_view>

namespace tsukimi {

class TFontTable;
class TSoundInterface;

struct TMessageSettings
{
    int textSpeed = 20;      // ms per character (MessageSpeed)
    int autoCharTime = 100;  // auto mode's time per character (AutoPlayWaitTime)
    int autoPageTime = 3000; // auto mode's wait at a full page (AutoPlayClickTime)
};

class TMessageHost
{
public:
    virtual ~TMessageHost() = default;
    virtual TMessageSettings Settings() const { return {}; }
    // Adds to the auto mode's delay before the next automatic advance.
    virtual void AddAutoDelay(int /*ms*/) {}
    // The script error report.
    virtual void ReportError(std::string_view /*message*/) {}
    // The engine is skipping text: voices do not play.
    virtual bool Skipping() const { return false; }
    // The speaking character's voice volume 0..256; below 0 when the player
    // switched that character's voice off.
    virtual int CharacterVoiceVolume(std::string_view /*character*/) const { return 256; }
};

struct TBacklogEntry
{
    std::string text, name, voiceFile;
    int volume = 255, startOffset = 0, quietLevel = 0, gain = 0;
};

class TBacklogSink
{
public:
    virtual ~TBacklogSink() = default;
    virtual void AddEntry(const TBacklogEntry& entry) = 0;
};

struct TMessageServices
{
    TFontTable* fonts = nullptr; // none: nothing is drawn or measured
    TMessageHost* host = nullptr;
    TBacklogSink* backlog = nullptr;
    TSoundInterface* sound = nullptr;
};

// How a window of a kind behaves: message objects type at their own pace,
// page and keep a backlog; buttons lay their labels out at once.
struct TMessageOptions
{
    int defaultInterval = 50; // ms per character
    bool followTextSpeed = true;
    bool paging = true;
    bool backlog = true;
};

} // namespace tsukimi

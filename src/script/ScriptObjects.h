#pragma once
// What the interpreter asks of its object manager: commands for target
// objects, pointer and click offers, the per-frame update, and the sound and
// message-window states that its waits depend on, the draw pass and the
// restore after a load. TNullScriptObjects knows no objects.
#include "scene/Camera.h"
#include "script/ValueArray.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

class TARGB8888CellDraw;
class TZanScript;

// An object variable the interpreter declares at every reset.
struct TBuiltInObject
{
    std::string variable;
    std::string kind;
    int count = 1;
};

enum class TSwapResult : uint8_t {
    Swapped,
    Failed,       // missing, the same object, or a kind that cannot swap
    KindsDiffer,
    NotAvailable, // the kind's contents cannot be exchanged yet
};

enum class TDispatchResult : uint8_t {
    NotFound,       // no object of that name
    Handled,        // the object's kind took the command
    UnknownCommand, // the object's kind has no such command
};

class TScriptObjects
{
public:
    virtual ~TScriptObjects() = default;

    // Called once by the interpreter that owns these objects, first thing
    // in its constructor.
    virtual void Attach(TZanScript& /*owner*/) {}
    // The callbacks the variable stores use for owning object arrays.
    virtual TObjectCallbacks* Callbacks() { return nullptr; }
    // `arguments[0]` is the command token; `kindName` receives the short
    // name of the object's kind ("none" for a kind without commands).
    virtual TDispatchResult Dispatch(std::string_view target, uint32_t code,
                                     const std::vector<std::string>& arguments,
                                     std::string& kindName) = 0;
    // The same for a command run by `caller` (whose arguments and results
    // the handler uses: with "\\srct" it is not the objects' own interpreter).
    virtual TDispatchResult DispatchFrom(TZanScript& /*caller*/, std::string_view target,
                                         uint32_t code, const std::vector<std::string>& arguments,
                                         std::string& kindName)
    {
        return Dispatch(target, code, arguments, kindName);
    }
    // "\\swap" of two objects: their contents change places, their names
    // stay.
    virtual TSwapResult SwapObjects(std::string_view /*first*/, std::string_view /*second*/)
    {
        return TSwapResult::NotAvailable;
    }
    // The object variables to declare after a reset, in order.
    virtual std::vector<TBuiltInObject> BuiltInObjects() const { return {}; }
    // Records the cells of every object of the group mask; screen-fixed
    // objects (priority 1000 and above) only with `drawFixed`. The others
    // are seen through `view` (null: the view of the last update).
    virtual void DrawObjects(TARGB8888CellDraw& /*draw*/, uint32_t /*drawMask*/,
                             uint32_t /*groupMask*/, bool /*drawFixed*/,
                             const TCameraView* /*view*/)
    {
    }
    // Before a save: each object remembers its enable state and motion.
    virtual void StoreAll() {}
    // After a load: each object rebuilds its resources.
    virtual void RestoreAll() {}
    // One debug line per object: "name kind description".
    virtual std::vector<std::string> DescribeAll() const { return {}; }
    virtual void Reset() {}
    virtual void Update(uint32_t /*elapsed*/) {}
    virtual void Hover(int /*x*/, int /*y*/) {}
    // Kind 0 mouse click, 2 other button. True when an object took it.
    virtual bool OfferClick(int /*x*/, int /*y*/, int /*kind*/) { return false; }
    // Keyboard navigation for the input actions 26..33 (left, right, up,
    // down, tab next, previous, next hundred, previous hundred): where the
    // pointer goes. False for another action.
    virtual bool Navigate(int /*action*/, int /*x*/, int /*y*/, int& /*outX*/, int& /*outY*/)
    {
        return false;
    }
    virtual bool VoicePlaying() const { return false; }
    // Channels of the stream bank; a channel outside counts as stopped.
    virtual int SoundChannelCount() const { return 0; }
    virtual bool SoundPlaying(int /*channel*/) const { return false; }
    // 0 every message window idle, 1 one is printing, 2 one waits for a page.
    virtual int MessageWaitState() const { return 0; }
    // A click in the message waits: every message window takes it.
    virtual void ClickMessages(int /*x*/, int /*y*/) {}
};

class TNullScriptObjects final : public TScriptObjects
{
public:
    TDispatchResult Dispatch(std::string_view, uint32_t, const std::vector<std::string>&,
                             std::string&) override
    {
        return TDispatchResult::NotFound;
    }
};

} // namespace tsukimi

#pragma once
// The system key map of an interpreter: which input codes make which input
// actions. Entries keep their insertion order and a code occurs at most once;
// each frame the first entry whose code passes its input test makes the
// frame's action. Scripts edit it through the built-in object "skey".
//
// Save block: disabled flag (8-bit), entry count (32-bit), then per entry:
// key code (32-bit), action, event text, event target, comment (16-bit-length
// strings).
#include "data/MemoryStream.h"
#include "script/ScriptInput.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi {

struct TSystemKeyData
{
    uint32_t Code = 0;
    std::string Action, EventText, EventTarget, Comment;
    bool operator==(const TSystemKeyData&) const = default;
};

class TZanSystemKey
{
public:
    // Ignored when an entry holds the code already.
    void AddKey(uint32_t code, std::string_view action, std::string_view eventText,
                std::string_view eventTarget, std::string_view comment);
    void RemoveKey(uint32_t code);
    // Empties the map and enables it.
    void ClearKeys();
    bool Disabled() const { return disabled_; }
    void SetDisabled(bool disabled) { disabled_ = disabled; }
    const std::vector<TSystemKeyData>& Entries() const { return entries_; }

    // The first entry, in list order, whose code passes `input`'s test in
    // this frame; null when the map is disabled or none does.
    const TSystemKeyData* PollAction(const TScriptInputSource& input) const;
    // Whether some entry's key index lies in [first, last].
    bool BindsKeys(uint32_t first, uint32_t last) const;

    void SaveToStream(TMemoryStream& stream) const;
    // Replaces the map. False, with the map and the position unchanged, for
    // a short or malformed block.
    bool LoadFromStream(TMemoryStream& stream);

private:
    std::vector<TSystemKeyData> entries_;
    bool disabled_ = false;
};

// The number of an input action name ("click" 1 ... "formclose" 35),
// compared lower-cased; 0 for an unknown name.
int InputActionNumber(std::string_view name);

} // namespace tsukimi

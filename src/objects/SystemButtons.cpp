/*
 * Maps a system button's first user string, lower-cased, to the request code it posts and to the
 * lock and check state it shows. State tries the name tables in a fixed order: lock bits,
 * "selectload", the play-mode buttons, then "custom". It reads only a TInputs snapshot, which
 * InputsOf fills from the interpreter's fields. Act either runs the button's label at once or
 * hands the request to the interpreter through PendingEvent and EventText. For the play-mode
 * buttons, Act can also toggle the button's checked flag.
 */
#include "objects/SystemButtons.h"

#include "data/TextHelpers.h"
#include "scene/ButtonLib.h"
#include "script/ZanScript.h"

#include <array>

namespace tsukimi {

namespace {

struct TRequestName
{
    std::string_view name;
    int code;
};

// These codes are the values written to PendingEvent. Codes 2, 8 and 23 have no button name here.
constexpr std::array<TRequestName, 21> RequestNames{{
    {"formclose", 1},  {"exit", 3},        {"menu", 4},        {"log", 5},
    {"screen", 6},     {"reset", 7},       {"save", 9},        {"load", 10},
    {"config", 11},    {"view", 12},       {"auto", 13},       {"skip", 14},
    {"logskip", 15},   {"quicksave", 16},  {"quickload", 17},  {"selectload", 18},
    {"configvolume", 19}, {"configvoice", 20}, {"scenereturn", 21}, {"custom", 22},
    {"minimize", 24},
}};

// Buttons locked by one lock bit and never checked.
struct TLockedBy
{
    std::string_view name;
    uint32_t lock;
};

// Some names share a bit: "quicksave" follows "save", "quickload" follows "load", and "exit"
// follows "reset".
constexpr std::array<TLockedBy, 11> LockedByBit{{
    {"screen", TZanScript::LockScreen},
    {"log", TZanScript::LockLog},
    {"config", TZanScript::LockConfig},
    {"menu", TZanScript::LockMenu},
    {"save", TZanScript::LockSave},
    {"quicksave", TZanScript::LockSave},
    {"load", TZanScript::LockLoad},
    {"quickload", TZanScript::LockLoad},
    {"reset", TZanScript::LockReset},
    {"exit", TZanScript::LockReset},
    {"minimize", TZanScript::LockMinimize},
}};

// The play-mode buttons and their modes.
constexpr std::array<TRequestName, 4> ModeButtons{{
    {"view", 1}, {"auto", 2}, {"skip", 3}, {"logskip", 4},
}};

} // namespace

int TSystemButtons::RequestCode(std::string_view name)
{
    // The lookup is a linear scan after lower-casing, so "QuickSave" gives 16.
    const std::string lower = LowerText(name);
    for (const TRequestName& entry : RequestNames) {
        if (entry.name == lower) return entry.code;
    }
    return 0;
}

std::optional<TSystemButtons::TState> TSystemButtons::State(std::string_view name, int32_t user0,
                                                            int32_t user1, const TInputs& inputs)
{
    const std::string lower = LowerText(name);
    for (const TLockedBy& entry : LockedByBit) {
        // The first name that matches wins, and these buttons are never shown checked.
        if (entry.name == lower) return TState{(inputs.lockFlags & entry.lock) != 0, false};
    }
    if (lower == "selectload") {
        // "selectload" is locked either by the load bit or when no select save is available.
        return TState{(inputs.lockFlags & TZanScript::LockLoad) != 0 || !inputs.selectLoadAvailable,
                      false};
    }
    for (const TRequestName& entry : ModeButtons) {
        if (entry.name != lower) continue;
        // allowsMode is indexed by mode 1..4, so index 0 is never read. A mode button is shown
        // checked when its mode is the current play mode.
        return TState{!inputs.allowsMode[entry.code], inputs.playMode == entry.code};
    }
    if (lower == "custom") {
        // The lock test comes first. With customMask 0x4 and user0 6, the bits overlap and the
        // button is locked whatever user1 is.
        if ((inputs.customMask & static_cast<uint32_t>(user0)) != 0) return TState{true, false};
        return TState{false, (inputs.customCheckMask & static_cast<uint32_t>(user1)) != 0};
    }
    return std::nullopt;
}

void TSystemButtons::Act(TZanScript& script, TButtonLib& button, bool toggles)
{
    const std::string label = button.UserString(1);
    // The "self" path needs a non-empty label, and it runs even when the first user string names
    // no request.
    if (LowerText(button.UserString(2)) == "self" && !label.empty()) {
        script.RunEventLabel(label, label, true, {});
        return;
    }
    const int code = RequestCode(button.UserString(0));
    if (code == 0) return;
    // Codes 12..15 are "view", "auto", "skip" and "logskip", the same buttons as ModeButtons.
    const bool modeButton = code >= 12 && code <= 15;
    // Clicking a checked mode button with toggles on cancels the mode and unchecks the button
    // without posting anything.
    if (toggles && modeButton && button.Checked()) {
        script.CancelPlayMode(true);
        button.SetChecked(false);
        return;
    }
    // Every request code is at most 24, so it fits in the byte-sized PendingEvent.
    script.PendingEvent = static_cast<uint8_t>(code);
    script.EventText = label;
    if (toggles && modeButton) button.SetChecked(true);
}

TSystemButtons::TInputs TSystemButtons::InputsOf(const TZanScript& script,
                                                 bool selectLoadAvailable)
{
    TInputs inputs;
    inputs.lockFlags = script.LockFlags;
    inputs.playMode = script.PlayModeValue;
    // Index 0 keeps its default of true.
    for (int mode = 1; mode <= 4; ++mode) inputs.allowsMode[mode] = script.AllowsPlayMode(mode);
    inputs.customMask = script.CustomMask;
    inputs.customCheckMask = script.CustomCheckMask;
    inputs.selectLoadAvailable = selectLoadAvailable;
    return inputs;
}

} // namespace tsukimi

#pragma once
// System buttons ("sbtn"): the request each one posts when clicked, and
// the lock and check state each one shows, both named by the button's
// first user string (compared lower-cased).
#include <cstdint>
#include <optional>
#include <string_view>

namespace tsukimi {

class TButtonLib;
class TZanScript;

class TSystemButtons
{
public:
    // How often "selectload" looks for its save file.
    static constexpr int SelectLoadCheckFrames = 40;
    static constexpr std::string_view SelectSaveFile = "SelectSaveData.svd";

    // The system request a button posts: "formclose" 1 ... "minimize" 24;
    // 0 for a name that is none of them.
    static int RequestCode(std::string_view name);

    // What the state of a button depends on.
    struct TInputs
    {
        uint32_t lockFlags = 0;
        int playMode = 0;
        // Whether the interpreter allows play modes 1 .. 4 now.
        bool allowsMode[5] = {true, true, true, true, true};
        uint32_t customMask = 0, customCheckMask = 0;
        bool selectLoadAvailable = false;
    };
    struct TState
    {
        bool locked = false, checked = false;
        bool operator==(const TState&) const = default;
    };
    // The state of a button named `name` with user integers 0 and 1; none
    // when the name is no system action (the button is left alone).
    static std::optional<TState> State(std::string_view name, int32_t user0, int32_t user1,
                                       const TInputs& inputs);
    // A click on `button`: with third user string "self" and a second one,
    // that label runs at once as a subroutine; otherwise the button's
    // request is posted with its second user string as the text. With
    // `toggles` the play-mode buttons end their mode when checked.
    static void Act(TZanScript& script, TButtonLib& button, bool toggles);
    // The interpreter's side of TInputs.
    static TInputs InputsOf(const TZanScript& script, bool selectLoadAvailable);
};

} // namespace tsukimi

#pragma once
// The interpreter's text input dialog over its saved settings: setters,
// defaults, and Execute, which shows TTextInputDlg and leaves the edit box's
// text in the settings (also after cancel).
#include "script/TextInputSettings.h"

#include <string_view>

namespace tsukimi {

namespace platform {
class ModalUI;
}

class TZanTextDialog
{
public:
    explicit TZanTextDialog(TTextInputSettings& settings) : settings_(settings) {}

    void SetCaption(std::string_view caption) { settings_.Caption = caption; }
    void SetPrompt(std::string_view prompt) { settings_.Prompt = prompt; }
    void SetText(std::string_view text) { settings_.Text = text; }
    void SetLimit(int32_t limit) { settings_.Limit = limit; }
    void Reset() { settings_.Reset(); }
    const TTextInputSettings& Settings() const { return settings_; }

    // True when the player confirmed an acceptable text.
    bool Execute(platform::ModalUI& ui);

private:
    TTextInputSettings& settings_;
};

} // namespace tsukimi

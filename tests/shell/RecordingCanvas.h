/*
 * Each draw call appends a Control record to drawn in call order, so a test can read the layout
 * back with Find once the model has drawn. The inputs are set before drawing. press picks which
 * enabled button reports a press, typeText overwrites the text of every edit line and editable
 * memo, and returnInEdit is what every edit line returns. Lists, combos, checks and colour buttons
 * are recorded but never report a change.
 */
#pragma once
// A canvas that records the controls a dialog model draws, and acts on the
// ones a test names: presses buttons by caption, sets edit texts.
#include "platform/dialogs/ModalDialog.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tsukimi::testing {

class RecordingCanvas final : public platform::ModalCanvas
{
public:
    // One recorded draw call; kind is the lower-case name that Add was given, such as "button" or
    // "memo".
    struct Control
    {
        std::string kind, caption;
        platform::Rect box;
        bool enabled = true;
    };

    platform::Size client{400, 300};
    std::vector<Control> drawn;
    std::string press;                  // a button caption to press
    std::optional<std::string> typeText; // what the player types into edit boxes and memos
    bool returnInEdit = false;

    // Returns the first recorded control of that kind, or null when none matches; an empty caption
    // matches any caption, so Find("edit") finds the first edit box whatever its text.
    const Control* Find(std::string_view kind, std::string_view caption = {}) const
    {
        for (const Control& c : drawn)
            if (c.kind == kind && (caption.empty() || c.caption == caption)) return &c;
        return nullptr;
    }

    platform::Size ClientSize() const override { return client; }
    void Group(platform::Rect box, std::string_view caption) override { Add("group", box, caption); }
    void Label(platform::Rect box, std::string_view text) override { Add("label", box, text); }
    // The typed text replaces the model's text before recording, so the record shows what the
    // model will read back.
    bool EditLine(platform::Rect box, std::string& text, bool) override
    {
        if (typeText) text = *typeText;
        Add("edit", box, text);
        return returnInEdit;
    }
    void Memo(platform::Rect box, std::string& text, bool editable) override
    {
        // A read-only memo keeps its text even when typeText is set.
        if (typeText && editable) text = *typeText;
        Add("memo", box, text, editable);
    }
    bool Button(platform::Rect box, std::string_view caption, bool enabled) override
    {
        Add("button", box, caption, enabled);
        // A disabled button is recorded but never reports a press, even when its caption equals
        // press.
        return enabled && caption == press;
    }
    bool List(platform::Rect box, const std::vector<std::string>&, int&) override
    {
        Add("list", box, "");
        return false;
    }
    bool Combo(platform::Rect box, const std::vector<std::string>& items, int& selected, bool enabled) override
    {
        // Only the first item becomes the recorded caption, or an empty one when there are no
        // items; selected is left unchanged.
        Add("combo", box, items.empty() ? "" : items[0], enabled);
        (void)selected;
        return false;
    }
    bool Check(platform::Rect box, std::string_view caption, bool&, bool enabled) override
    {
        Add("check", box, caption, enabled);
        return false;
    }
    bool ColourButton(platform::Rect box, std::string_view caption, uint32_t&, bool enabled) override
    {
        Add("colour", box, caption, enabled);
        return false;
    }
    void Swatch(platform::Rect box, uint32_t) override { Add("swatch", box, ""); }
    void Picture(platform::Rect box, platform::FrameView) override { Add("picture", box, ""); }

private:
    void Add(std::string kind, platform::Rect box, std::string_view caption, bool enabled = true)
    {
        // The caption is copied into a std::string, so the record outlives the view the model
        // passed in.
        drawn.push_back(Control{std::move(kind), std::string(caption), box, enabled});
    }
};

} // namespace tsukimi::testing

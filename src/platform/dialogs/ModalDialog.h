#pragma once
// Modal dialogs drawn by a host: a dialog model describes its controls each
// frame through a ModalCanvas and keeps every rule itself; the host only
// draws (ImGui in a window of its own) or answers for the player (headless
// runs, scripted answers). Every text that crosses this boundary is UTF-8.
#include "platform/system/Geometry.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tsukimi::platform {

class Dialogs;
struct DialogRequest;

inline Rect Box(int x, int y, int width, int height) { return Rect{x, y, x + width, y + height}; }

// Controls at positions in client pixels. The calls that answer bool tell
// whether the player acted on the control in this frame.
class ModalCanvas
{
public:
    virtual ~ModalCanvas() = default;
    // The client area now (a resizable dialog may have grown).
    virtual Size ClientSize() const = 0;
    virtual void Group(Rect box, std::string_view caption) = 0;
    virtual void Label(Rect box, std::string_view text) = 0;
    // A one-line edit box; true when Return was pressed in it. `focus`
    // gives it the keyboard the first time it is drawn.
    virtual bool EditLine(Rect box, std::string& text, bool focus) = 0;
    // A multi-line text with both scroll bars.
    virtual void Memo(Rect box, std::string& text, bool editable) = 0;
    virtual bool Button(Rect box, std::string_view caption, bool enabled = true) = 0;
    // A list box and a drop-down list; true when the choice changed.
    virtual bool List(Rect box, const std::vector<std::string>& items, int& selected) = 0;
    // The same list whose items can be double-clicked: `activated` tells
    // whether the selected item was this frame. Hosts without double
    // clicks draw the plain list.
    virtual bool ActivatableList(Rect box, const std::vector<std::string>& items, int& selected,
                                 bool& activated)
    {
        activated = false;
        return List(box, items, selected);
    }
    virtual bool Combo(Rect box, const std::vector<std::string>& items, int& selected,
                       bool enabled) = 0;
    virtual bool Check(Rect box, std::string_view caption, bool& value, bool enabled) = 0;
    // A button that opens a colour picker; true when the colour (0xRRGGBB)
    // was changed.
    virtual bool ColourButton(Rect box, std::string_view caption, uint32_t& rgb, bool enabled) = 0;
    virtual void Swatch(Rect box, uint32_t rgb) = 0;
    // A picture (0xAARRGGBB, shown opaque), one pixel per client pixel.
    virtual void Picture(Rect box, FrameView pixels) = 0;
};

class ModalDialog
{
public:
    virtual ~ModalDialog() = default;
    virtual std::string Caption() const = 0;
    virtual Size ClientSize() const = 0;
    virtual bool Resizable() const { return false; }
    virtual void Frame(ModalCanvas& canvas) = 0;
    virtual bool Done() const = 0;
    // Closed without a choice (the window's close box, Escape, a shutdown):
    // what cancel does.
    virtual void Close() = 0;
    // A message shown over the dialog until the player dismisses it; empty:
    // none.
    virtual const std::string& Message() const = 0;
    virtual void DismissMessage() = 0;

    // Answering without a window. The buttons that close the dialog, in
    // their answer order (scripted "answer N" is 1-based in this list).
    virtual std::vector<std::string> AnswerButtons() const = 0;
    virtual void Answer(int index) = 0;
    // Text input dialogs: sets the text and presses the accepting button.
    virtual bool TakesText() const { return false; }
    virtual void AnswerText(std::string_view /*text*/) {}
    // List dialogs: chooses line `line` (0-based) and presses the accepting
    // button.
    virtual bool TakesPick() const { return false; }
    virtual void AnswerPick(int line) { (void)line; }
    // After Done: the line it accepted (-1: none).
    virtual int AnsweredPick() const { return -1; }
    // The prompt, for the headless report.
    virtual std::string Prompt() const { return {}; }
    // After Done: the index of the button that closed it (-1: closed
    // without a choice) and, for text input, the text it closed with.
    virtual int AnsweredButton() const = 0;
    virtual std::string AnsweredText() const { return {}; }
};

// One scripted answer: a text (for the next text input dialog), a line of
// a list (`isPick`: `button` is the line, 0-based, for the next list
// dialog) or a button index (0-based, for the next dialog of any kind).
struct ModalAnswer
{
    bool isText = false;
    std::string text;
    int button = 0;
    bool isPick = false;
};

class ModalUI
{
public:
    virtual ~ModalUI() = default;
    // Shows the dialog until it is done. A pending scripted answer is given
    // instead; a shutdown request closes it unanswered.
    void Run(ModalDialog& dialog);
    // The engine's message boxes share the scripted answers: the first
    // queued button answer chooses its button (0-based; past the last one
    // the box counts as closed, -1), a text answer keeps waiting for a text
    // input dialog. Otherwise `dialogs` shows it, and an answer the player
    // gave in a window is reported like a dialog's.
    int ShowMessage(Dialogs& dialogs, const DialogRequest& request);
    void QueueAnswer(ModalAnswer answer) { answers_.push_back(std::move(answer)); }
    bool HasQueuedAnswers() const { return !answers_.empty(); }
    // Told of every dialog the player answered in a window.
    void SetAnswerObserver(std::function<void(const ModalAnswer&)> observer)
    {
        observer_ = std::move(observer);
    }

protected:
    // Runs the dialog with the player until it is done.
    virtual void Show(ModalDialog& dialog) = 0;
    // Whether Show asks a player (false: it answers by itself).
    virtual bool Interactive() const = 0;

private:
    bool ApplyScripted(ModalDialog& dialog);
    // Removes and returns the first queued button answer, or -2 when none.
    int TakeButtonAnswer();

    std::deque<ModalAnswer> answers_;
    std::function<void(const ModalAnswer&)> observer_;
};

// Answers with the first closing button, the values unchanged (a text input
// accepts its preset text), and reports caption, prompt and answer on
// standard error.
class HeadlessModalUI final : public ModalUI
{
public:
    void SetQuiet(bool quiet) { quiet_ = quiet; }
    int Shown() const { return shown_; }

protected:
    void Show(ModalDialog& dialog) override;
    bool Interactive() const override { return false; }

private:
    bool quiet_ = false;
    int shown_ = 0;
};

} // namespace tsukimi::platform

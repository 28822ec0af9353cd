/*
 * Builds platform dialog requests for message boxes with one to three buttons and for the exit
 * dialog, then maps the pressed button's index to the engine's return codes. Each public method
 * returns early on an empty text. Otherwise it fills the caption through Caption, which expands
 * the title placeholder, and the text through Text, which expands the line-break placeholder. It
 * also sets default button captions, accelerator order and button x positions, and hands the
 * request to Show. appTitle_ is held by reference, so each call reads whatever the referenced
 * string holds at that moment.
 */
#include "shell/SystemDialogs.h"
#include "data/TextReplace.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/dialogs/ModalDialog.h"
#include "data/TextHelpers.h"

namespace tsukimi {
namespace {

// An empty text takes the fallback; with an empty fallback the result is empty too.
std::string OrDefault(std::string_view text, std::string_view fallback)
{
    return std::string(text.empty() ? fallback : text);
}

} // namespace

std::string TSystemDialogs::Caption(std::string_view caption) const
{
    // An empty caption becomes the placeholder itself, so it expands to the title: caption "" with
    // title "Foo" gives "Foo".
    const std::string base = caption.empty() ? std::string("%%%app") : std::string(caption);
    std::string out = ReplaceAllIgnoreCase(base, "%%%app", appTitle_);
    // Before the game's title is known (the first boot steps) the dialogs
    // carry the engine's name.
    return out.empty() ? std::string("Tsukimi") : out;
}

std::string TSystemDialogs::Text(std::string_view text, std::string_view lineBreak) const
{
    return ReplaceAllIgnoreCase(text, "%%%n", lineBreak);
}

int TSystemDialogs::Show(const platform::DialogRequest& request)
{
    // With a modal UI the request goes through it together with dialogs_; without one dialogs_
    // shows it directly. Both paths yield the pressed button's index.
    return modal_ ? modal_->ShowMessage(dialogs_, request) : dialogs_.Show(request);
}

void TSystemDialogs::ShowDialog1(std::string_view caption, std::string_view text, std::string_view ok)
{
    // Nothing is shown and nothing is reported.
    if (text.empty())
        return;
    platform::DialogRequest request;
    request.caption = Caption(caption);
    request.text = Text(text, "\r\n");
    request.buttons = {OrDefault(ok, "OK")};
    request.acceleratorOrder = {0};
    request.buttonX = {408};
    Show(request);
}

int TSystemDialogs::ShowDialog2(std::string_view caption, std::string_view text,
                                std::string_view yes, std::string_view no)
{
    // Returns 1 without showing anything.
    if (text.empty())
        return 1;
    platform::DialogRequest request;
    request.caption = Caption(caption);
    request.text = Text(text, "\r\n");
    request.buttons = {OrDefault(yes, "Yes"), OrDefault(no, "No")};
    // Accelerators are checked No, then Yes: the last match wins.
    request.acceleratorOrder = {1, 0};
    request.buttonX = {272, 408};
    // Only button 0 counts as yes; index 1 and any other index a closed box reports map to 0.
    return Show(request) == 0 ? 1 : 0;
}

int TSystemDialogs::ShowDialog3(std::string_view caption, std::string_view text,
                                std::string_view yes, std::string_view no, std::string_view cancel)
{
    if (text.empty())
        return 1;
    platform::DialogRequest request;
    request.caption = Caption(caption);
    request.text = Text(text, "\r\n");
    request.buttons = {OrDefault(yes, "Yes"), OrDefault(no, "No"), OrDefault(cancel, "Cancel")};
    request.acceleratorOrder = {1, 0, 2};
    // The cancel button sits at the left, before yes and no.
    request.buttonX = {272, 408, 16};
    // Index 0 gives 1 and index 2 gives -1; index 1 and anything else give 0.
    switch (Show(request)) {
    case 0: return 1;
    case 2: return -1;
    default: return 0;
    }
}

int TSystemDialogs::ShowExitDialog(std::string_view caption, std::string_view text,
                                   std::string_view exit, std::string_view title,
                                   std::string_view cancel)
{
    if (text.empty())
        return 1;
    auto prepare = [this](std::string_view value, std::string_view fallback) {
        // Unlike the other dialogs, every piece here, buttons included, gets both the line-break
        // and the title expansion. The fallback is applied first, so the default caption "%%%app"
        // also becomes the title.
        return ReplaceAllIgnoreCase(Text(OrDefault(value, fallback), "\n\r"), "%%%app", appTitle_);
    };
    platform::DialogRequest request;
    request.caption = prepare(caption, "%%%app");
    // This is reached only when the title itself is empty.
    if (request.caption.empty())
        request.caption = "Tsukimi";
    request.text = prepare(text, "");
    request.buttons = {prepare(exit, "Yes"), prepare(title, "No"), prepare(cancel, "Cancel")};
    request.acceleratorOrder = {2, 0, 1};
    request.focus = 2; // the cancel button has the focus
    request.width = 500;
    request.buttonX = {240, 16, 368};
    // Button 0 (exit) gives 1 and button 1 (title) gives 0; cancel and any other index give -1.
    switch (Show(request)) {
    case 0: return 1;
    case 1: return 0;
    default: return -1;
    }
}

} // namespace tsukimi

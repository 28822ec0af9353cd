/*
 * Builds the two output sinks of the image decoders, a dialog message sink and a standard-error
 * log, and formats a failure line for the log.
 */
#include "graphics/ImageErrors.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/system/TextCodec.h"

#include <cstdio>

namespace tsukimi {

TImageMessage ImageMessagesTo(platform::Dialogs* dialogs, std::string caption)
{
    if (!dialogs) return {};
    // The caption is moved into the closure; dialogs is captured as a raw pointer, so it must
    // outlive the returned sink.
    return [dialogs, caption = std::move(caption)](std::string_view text) {
        dialogs->Show(caption, text, {"OK"});
    };
}

TImageLog StandardErrorImageLog()
{
    return [](std::string_view line) {
        // Log lines arrive in Shift-JIS and are converted to UTF-8 before printing.
        std::fprintf(stderr, "tsukimi: %s\n", platform::SjisToUtf8(line).c_str());
    };
}

std::string ImageFailureLine(std::string_view name, std::string_view kind, std::string_view reason)
{
    return std::string(name) + ": not a valid " + std::string(kind) + " (" + std::string(reason) + ")";
}

} // namespace tsukimi

/*
 * Asks isatty whether standard error is a terminal; any error counts as not one.
 */
#include "platform/process/Terminal.h"

#include <unistd.h>

namespace tsukimi::platform {

bool StandardErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

} // namespace tsukimi::platform

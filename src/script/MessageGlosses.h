#pragma once
// Short English glosses of the engine's own script-error messages, for
// authors who do not read Japanese. The messages themselves stay as they are
// (ERRORLOG.txt, the error overlay); a gloss is only added beside a message on
// standard error. One table for the messages of every library: a message is
// known by its fixed head (or, for a few, its fixed tail), so the file names
// and arguments the engine appends do not matter.
#include <string_view>

namespace tsukimi {

// The gloss of a message (UTF-8); empty for a message the table does not
// know.
std::string_view EnglishGloss(std::string_view utf8Message);

} // namespace tsukimi

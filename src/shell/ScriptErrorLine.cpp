#include "shell/ScriptErrorLine.h"

#include "platform/system/TextCodec.h"

namespace tsukimi {

std::string ScriptErrorLine(const TSourcePlace& place, std::string_view message)
{
    std::string line = place.File.empty()
                           ? std::string("tsukimi")
                           : platform::SjisToUtf8(place.File) + ":" + std::to_string(place.Line);
    line += ": ";
    line += platform::SjisToUtf8(message);
    line += '\n';
    return line;
}

} // namespace tsukimi

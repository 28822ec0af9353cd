/*
 * Supplies the version string from the build's TSUKIMI_VERSION definition, with a default.
 */
#include "shell/Version.h"

#ifndef TSUKIMI_VERSION
#define TSUKIMI_VERSION "0.0"
#endif

namespace tsukimi {

const char* EngineVersion()
{
    return TSUKIMI_VERSION;
}

} // namespace tsukimi

#pragma once
// The engine's version, which every program of the build reports.

namespace tsukimi {

// "MAJOR.MINOR", from the project's version.
const char* EngineVersion();

} // namespace tsukimi

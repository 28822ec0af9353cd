#pragma once
// Running the built engine (or a tool) as a child process in tests.
#include <string>
#include <sys/types.h>
#include <vector>

namespace tsukimi::testing {

// A program of the build: $TSUKIMI_BIN/NAME (build/bin/NAME without it).
std::string BuiltProgram(const std::string& name);

// Starts the engine with `args`; its standard error goes to `errFile`, its
// standard output is dropped. `environment` entries "NAME=value" set a
// variable for the child, "NAME" alone removes it; the rest is inherited.
// -1 when it could not be started.
pid_t SpawnEngine(const std::vector<std::string>& args, const std::string& errFile,
                  const std::vector<std::string>& environment = {});

// Waits for a spawned child: its exit status, -1 when it did not exit
// normally or was never started.
int WaitForExit(pid_t pid);

} // namespace tsukimi::testing

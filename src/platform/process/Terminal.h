#pragma once
// Whether the process's standard error is a terminal (progress lines are
// drawn only there).
namespace tsukimi::platform {

bool StandardErrorIsTerminal();

} // namespace tsukimi::platform

#pragma once
// Ending the engine from outside. SIGTERM (log-out, `kill`, `timeout`),
// SIGINT (Ctrl+C) and SIGHUP (the terminal went away) ask for an orderly
// shutdown: the frame loop stops at its next pass and the engine shuts down
// as after a normal close, writing the player's settings and system data.
// A second of these signals while that request stands ends the process at
// once.
//
// Modal loops: every dialog host (the message boxes here and any later one,
// such as a dialog drawn inside the game window) checks ShutdownRequested()
// before it shows itself and at least every 100 ms while it waits for the
// player, and when it is set closes at once with the answer "closed without
// a choice" (-1 from Dialogs::Show), as if the player had cancelled. The
// request is one process-wide flag so that a host needs nothing but this
// header to honour it.

namespace tsukimi::platform {

// Installs the handlers for the three signals (again: no effect).
void InstallShutdownSignals();
bool ShutdownRequested();
// What a first signal does; tests call it directly.
void RequestShutdown();
// Forgets a request (tests only: a real request is never withdrawn).
void ClearShutdownRequest();

} // namespace tsukimi::platform

// 月見デモ — the first script the engine runs.
// The engine starts the game thread at @@top; resetting the game from the
// menu goes through @@reset.
//
// The game is told in chapters, one file each under "scene\". Every chapter
// has a label @@main that plays it and returns; "scene\setup.s" declares
// what the chapters share. A chapter can also be played alone after the
// setup: the replay tests in demo/replay/ start at one chapter that way.

@@reset
\go,@@top

@@top
\sub,@@setup,"scene\setup.s"
\sub,@@main,"scene\first.s"
\sub,@@main,"scene\transitions.s"
\sub,@@main,"scene\camera.s"
\sub,@@main,"scene\keys.s"
\sub,@@main,"scene\choice.s"
\sub,@@main,"scene\name.s"
\sub,@@main,"scene\sky.s"
\sub,@@main,"scene\notebook.s"
\sub,@@main,"scene\sound.s"
\sub,@@main,"scene\backlog.s"
\sub,@@main,"scene\lantern.s"
\sub,@@main,"scene\saves.s"
\go,@@top

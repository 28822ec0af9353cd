// What every chapter of the demo shares, declared once per run of @@top.

@@setup
// The story window along the bottom of the screen: a frame animation whose
// "*MesSurface" layer shows the typed text (1120 x 150 inside the frame,
// three lines of 32-pixel characters with room for ruby above each), and a
// name box above its left end that writes in the bitmap font 1.
\gvar,msg,Story,Name
\scp,Story
\l,"anim\window.b"
\ts,40,26,1160,176
\p,40,508,100,0
\t,[pi,0,16][p,0,16]
\scp,Name
\l,"anim\namebox.b"
\ts,16,14,224,44
\p,52,458,101,0
\t,[f,1][s,24,24][rf,1]
\sub,@@keys
\sub,@@logs
// Of the system actions a reset locks, the backlog, the save and load
// screens and the quick save and load work again.
\scp,sys
\lk,$FFFFFE9
\ret

// The key map: which keys, buttons and wheel moves make which actions.
// A code is the key (a Windows virtual key; 1 and 2 the left and right
// buttons, 240 and 241 the wheel turned up and down), plus 0x10000 for
// "clicked" (on the release) or 0x40000 for "held". After a reset the map
// is empty. "log" opens the backlog; S and L the save and load screens,
// F5 and F9 the quick save and the quick load.
@@keys
\scp,skey
\i
\a,65537,"click",,,"left click"
\a,13,"click",,,"Return: also presses what a keyboard-moved pointer is on"
\a,32,"keyclick",,,"Space"
\a,241,"keyclick",,,"wheel turned down"
\a,240,"log",,,"wheel turned up: the backlog"
\a,38,"selectup",,,"arrows move the pointer between what can be clicked"
\a,40,"selectdown"
\a,37,"selectleft"
\a,39,"selectright"
\a,65538,"custom","@@HideWindow","self","right click: the chapter's label hides the window"
\a,$40011,"skipclick",,,"Ctrl held skips"
\a,83,"save",,,"S: the save screen"
\a,76,"load",,,"L: the load screen"
\a,116,"quicksave",,,"F5: quick save"
\a,120,"quickload",,,"F9: quick load"
\ret

// The file log counts how often each still of "image\" was shown; the
// read-text log needs nothing declared.
@@logs
\scp,flog
\i
\a,"\\image\"
\ret

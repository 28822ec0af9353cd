// What every chapter of the demo shares, declared once per run of @@top.

@@setup
\sub,@@keys
\sub,@@logs
\ret

// The key map: which keys, buttons and wheel moves make which actions.
// A code is the key (a Windows virtual key; 1 and 2 the left and right
// buttons, 241 the wheel turned down), plus 0x10000 for "clicked" (on the
// release) or 0x40000 for "held". After a reset the map is empty.
@@keys
\scp,skey
\i
\a,65537,"click",,,"left click"
\a,13,"click",,,"Return: also presses what a keyboard-moved pointer is on"
\a,32,"keyclick",,,"Space"
\a,241,"keyclick",,,"wheel turned down"
\a,38,"selectup",,,"arrows move the pointer between what can be clicked"
\a,40,"selectdown"
\a,37,"selectleft"
\a,39,"selectright"
\a,65538,"custom","@@HideWindow","self","right click: the chapter's label hides the window"
\a,$40011,"skipclick",,,"Ctrl held skips"
\ret

// The file log counts how often each still of "image\" was shown; the
// read-text log needs nothing declared.
@@logs
\scp,flog
\i
\a,"\\image\"
\ret

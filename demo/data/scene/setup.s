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
\ret

// Keys: a chapter played with the keyboard, the wheel, the right button and
// a game pad (the key map is declared in setup.s). A panel stands where the
// text window will be: it is night blue over a line not read before and
// grey over one already read, as the read-text log says ("llog", kept in
// SaveData\SystemData.dat, so a second play shows the lines grey from the
// start). Return, Space and the wheel advance the first lines; the arrows
// move the pointer from one character to the other; Ctrl held skips a run
// of lines; the right button hides and shows the panel; the pad's A button
// advances the last line.

@@main
\gvar,int,Step,ReadHere[9],ReadUpTo,BgSeen[2],Hidden
\gvar,img,KeysBack,KeysNight,KeysPanel,KeysBar,KeysTsuki,KeysKaede
\cal,Step=0,Hidden=0
\scp,KeysBack
\l,"image\garden-dusk.png"
\p,0,0,10,0
\e,1
\scp,KeysPanel
\fr,0,0,1160,150,$C0203060
\p,60,540,60,0
\e,1
// Line 0: Return advances; Tsuki slides in.
\scp,llog
\k
\cal,ReadHere[0]=ResultInt[0]
\sub,@@Tint
\clk
\cal,Step=1
\scp,KeysTsuki
\l,"anim\tsuki.b"
\mm,3,100
\p,-300,336,40,0
\e,1
\p,220,336,40,600
\sp,130,140
// Line 1: Space advances; Kaede slides in.
\scp,llog
\k
\cal,ReadHere[1]=ResultInt[0]
\sub,@@Tint
\clk
\cal,Step=2
\scp,KeysKaede
\l,"anim\kaede.b"
\mm,3,100
\p,1280,336,41,0
\e,1
\p,800,336,41,600
\sp,130,140
// Line 2: the wheel advances; night falls.
\scp,llog
\k
\cal,ReadHere[2]=ResultInt[0]
\sub,@@Tint
\clk
\cal,Step=3
\scp,KeysNight
\l,"image\garden-night.png"
\p,0,0,20,0
\a,0,0
\e,1
\a,255,800
// The arrows move the pointer onto one character, then the other: each
// hops while the pointer rests on it (images hear the pointer in a stop).
\stop,@@Look,1800
// Lines 3-7: Ctrl held skips them; a bar grows by each.
\scp,llog
\k
\cal,ReadHere[3]=ResultInt[0]
\sub,@@Tint
\scp,KeysBar
\fr,0,0,10,20,$FFE0C040
\p,100,660,70,0
\e,1
\for,Step=3,Step<8,Step++
\scp,KeysBar
\fr,0,0,(Step-2)*100,20,$FFE0C040
\clk
\end
// The bar stays a moment; a wait of time is not skipped.
\wait,1000
// Line 8: the right button hides and shows the panel; the pad's A
// button advances.
\scp,llog
\k
\cal,ReadHere[8]=ResultInt[0]
\sub,@@Tint
\clk
\scp,KeysKaede
\a,128,400
// What the logs hold now.
\scp,llog
\g,"scene\keys.s@@main"
\cal,ReadUpTo=ResultInt[0]
\scp,flog
\g,"image\garden-dusk.png"
\cal,BgSeen[0]=ResultInt[0]
\g,"image\garden-night.png"
\cal,BgSeen[1]=ResultInt[0]
\wait,500
\scp,KeysBack,KeysNight,KeysPanel,KeysBar,KeysTsuki,KeysKaede
\d,1
\ret

// The panel's colour: grey over a line read before, night blue otherwise.
@@Tint
\scp,KeysPanel
\if,ReadHere[Step]
\fr,0,0,1160,150,$C0909098
\else
\fr,0,0,1160,150,$C0203060
\end
\ret

// The right button's action ("custom" with the target "self" runs it here).
@@HideWindow
\cal,Hidden=1-Hidden
\scp,KeysPanel
\if,Hidden
\d,1
\else
\e,1
\end
\ret

// Run once a frame during the stop.
@@Look
\ret

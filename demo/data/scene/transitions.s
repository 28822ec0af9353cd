// Screen transitions. The dusk garden leaves through a diagonal rule wipe
// into the night; a memory of the dusk plays in sepia; a dream of the night
// is blurred and opens through a round wipe; the dream leaves as a page
// turning away (a transition animation); the night comes back through a
// fade to white.
//
// Each change follows one pattern: freeze the screen ("\c" of the "eff"
// object), change the scene behind the frozen picture, then let a fade or a
// wipe reveal it ("\fdi"). The rule pictures are made by tsukimi-rule when
// the demo is built.

@@main
\gvar,img,TrDusk,TrNight,TrMemory,TrDream
\gvar,int,TrPart
\scp,TrDusk
\l,"image\garden-dusk.png"
\p,0,0,10,0
\e,1
\wait,400
// 1. A diagonal wipe into the night.
\cal,TrPart=1
\scp,eff
\c
\scp,TrDusk
\d,1
\scp,TrNight
\l,"image\garden-night.png"
\p,0,0,10,0
\e,1
\scp,eff
\fdi,1,1500,"image\rule-diagonal.png",,4
\wait,2000
// 2. A memory in sepia: grey ("chroma,-100"), then multiplied by a warm
// brown; the night cross-fades into it.
\cal,TrPart=2
\scp,eff
\c
\scp,TrNight
\d,1
\scp,TrMemory
\l,"image\garden-dusk.png"
\fo,0,"chroma,-100\color,$FFF0C890,2"
\p,0,0,10,0
\e,1
\scp,eff
\fdi,0,1000
\wait,2000
// 3. A dream: the night garden blurred, opening from the middle.
\cal,TrPart=3
\scp,eff
\c
\scp,TrMemory
\d,1
\scp,TrDream
\l,"image\garden-night.png"
\fo,0,"blur,12"
\p,0,0,10,0
\e,1
\scp,eff
\fdi,1,1200,"image\rule-radial.png",,3
\wait,1800
// 4. The dream turns away like a page, the dusk garden behind it.
\cal,TrPart=4
\scp,eff
\c
\scp,TrDream
\d,1
\scp,TrDusk
\e,1
\scp,eff
\fdi,3,900,"anim\page.b"
\wait,1200
// 5. To white and back into the night.
\cal,TrPart=5
\scp,eff
\fdo,2,700,$FFFFFFFF,0
\wait,900
\scp,TrDusk
\d,1
\scp,TrNight
\e,1
\scp,eff
\fdi,2,700,$FFFFFFFF,0
\wait,1000
\scp,TrNight
\d,1
\cal,TrPart=6
\ret

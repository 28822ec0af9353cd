// The first scene: the title fades in and waits for a click; the garden at
// dusk cross-fades over it; two characters slide in from both sides, each
// with its own easing, and hop when the pointer is over them (their
// animations' "*OnMouse" and "*OffMouse" motions); four beats, each ended by
// a click (or Enter) or by five seconds, move the scene on.

@@main
\gvar,int,Beat,Clicks,ClickTime[4]
\gvar,str,Scene,Lines[4]
// Image objects: the kind name is the type; one object per variable.
\gvar,img,Title,Dusk,Night,Tsuki,Kaede
\cal,Scene="タイトル"
\cal,Lines[0]="月が昇る。"
\cal,Lines[1]="縁側に団子が並ぶ。"
\cal,Lines[2]="すすきが風に揺れる。"
\cal,Lines[3]="今宵は十五夜。"
\sub,@@title
\sub,@@story
\ret

// The title: faded in over 0.8 s, then held until a click.
@@title
\scp,Title
\l,"image\title.png"
\p,0,0,10,0
\a,0,0
\e,1
\a,255,800
\clk
\ret

@@story
\cal,Scene="本編"
// The garden cross-fades over the title: it fades in above it while the
// title fades out.
\scp,Dusk
\l,"image\garden-dusk.png"
\p,0,0,20,0
\a,0,0
\e,1
\a,255,1000
\scp,Title
\a,0,1000
\wait,1000
\scp,Title
\d,1
// Tsuki slides in from the left with an ease-out, Kaede from the right
// easing out and in.
\scp,Tsuki
\l,"anim\tsuki.b"
\mm,3,100
\p,-300,336,40,0
\e,1
\p,220,336,40,900
\scp,Kaede
\l,"anim\kaede.b"
\mm,7,100
\p,1280,336,41,0
\e,1
\p,800,336,41,1200
// For two and a half seconds the scene only waits: images hear the pointer
// in a stop wait, so the two hop when it rests on them.
\stop,@@Look,2500
\for,Beat=0,Beat<4,Beat++
\clk,5000
\cal,ClickTime[Beat]=ResultClkInt[0]
\cal,Clicks=Clicks+1
\case,Beat
\ans,0
// Night falls: the night garden cross-fades in over the dusk one.
\scp,Night
\l,"image\garden-night.png"
\p,0,0,30,0
\a,0,0
\e,1
\a,255,1500
\ans,1
// The two step towards each other.
\scp,Tsuki
\mm,8,100
\p,320,336,40,700
\scp,Kaede
\mm,8,100
\p,700,336,41,700
\ans,2
// Kaede fades to half and back.
\scp,Kaede
\a,128,400
\end
\end
\scp,Kaede
\a,255,300
\cal,Scene="おわり"
\wait,500
\scp,Tsuki,Kaede,Dusk,Night
\d,1
\ret

// Run once a frame while the scene waits in its stop.
@@Look
\ret

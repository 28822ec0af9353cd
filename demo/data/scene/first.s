// The first scene: the title fades in and waits for a click; the garden at
// dusk cross-fades over it; two characters slide in from both sides, each
// with its own easing, and hop when the pointer is over them (their
// animations' "*OnMouse" and "*OffMouse" motions); four beats, each ended by
// a click (or Enter) or by five seconds, move the scene on while the story
// window types a line for each. Then the story window shows what it can:
// ruby, a colour and a size change, a page that waits for a click to scroll,
// and a short poem written downward.

@@main
\gvar,int,Beat,Clicks,ClickTime[4],MesStates[2]
\gvar,str,Scene,Lines[4]
// Image objects: the kind name is the type; one object per variable.
\gvar,img,Title,Dusk,Night,Tsuki,Kaede
\gvar,msg,Poem
\cal,Scene="タイトル"
\cal,Lines[0]="月が昇る。"
\cal,Lines[1]="縁側に団子が並ぶ。"
\cal,Lines[2]="すすきが風に揺れる。"
\cal,Lines[3]="今宵は十五夜。"
\sub,@@title
\sub,@@story
\sub,@@words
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
// The story window and its name box come up.
\scp,Story,Name
\e,1
\for,Beat=0,Beat<4,Beat++
\sub,@@Line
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
\ret

// The line of the current beat, with the speaker in the name box.
@@Line
\scp,Name
\cc
\case,Beat
\ans,0
\t,ツキ
\scp,Story
\cc
\ac,"ツキ"
\t,月が昇る。夜の庭に、虫の声が満ちてゆく。
\lg
\ans,1
\t,カエデ
\scp,Story
\cc
\ac,"カエデ"
\t,縁側に団子が並ぶ。一つ、二つ、三つ……数えるうちに夜が深まる。
\lg
\ans,2
\t,ツキ
\scp,Story
\cc
\ac,"ツキ"
\t,すすきが風に揺れる。銀の穂が、月の光を受けて波のように光る。
\lg
\ans,3
\t,カエデ
\scp,Story
\cc
\ac,"カエデ"
\t,今宵は十五夜。
\lg
\end
\ret

// What the story window can do. Each message is typed to its end (\msg),
// then waits for a click (\clk).
@@words
\scp,Name
\cc
\t,ツキ
\scp,Story
\cc
\ac,"ツキ"
// Ruby over the base text, a colour change and a size change.
\t,今宵は[rb,十五夜,じゅうごや]。空には[c,$ffffd070]まんまるの月[c]、[s,40,40]大きい[s]ね。
\lg
\msg
\clk
// A message longer than the window: the page fills, waits for a click, and
// each click scrolls it by one line. "\?mc" answers 1 while it types.
\scp,Name
\cc
\t,カエデ
\scp,Story
\cc
\ac,"カエデ"
\t,縁側に並んだ団子を数えながら、わたしたちは長いあいだ黙って月を見上げていた。風がすすきを揺らすたび、銀の穂が波のように光り、遠くの田んぼからは蛙の声が聞こえてくる。こんな夜が、いつまでも続けばいいのに。月の光は、遠い昔から少しも変わらずに、そこにあるようだった。
\lg
\?mc
\cal,MesStates[0]=ResultInt[0]
\msg
\?mc
\cal,MesStates[1]=ResultInt[0]
\clk
// A short poem written downward, right to left, in a window of its own.
\scp,Story,Name
\cc
\scp,Poem
\ts,0,0,200,360
\p,1000,60,60,0
\tlt,1
\e,1
\t,[s,36,36][pi,0,16]すすき揺れ[n]団子の白き[n]月今宵
\msg
\clk
\scp,Tsuki,Kaede,Dusk,Night,Story,Name,Poem
\d,1
\ret

// Run once a frame while the scene waits in its stop.
@@Look
\ret

// Keys: a chapter played with the keyboard, the wheel, the right button and
// a game pad (the key map is declared in setup.s). The story window shows a
// line the player has read before in grey, as the read-text log says
// ("llog", kept in SaveData\SystemData.dat, so a second play shows the
// lines grey from the start). Return, Space and the wheel advance the first
// lines; the arrows move the pointer between two choices and Return takes
// the one it is on; Ctrl held skips a run of lines; the right button hides
// and shows the story window; the pad's A button advances the last line.
// The file log ("flog", pattern declared in setup.s) counts how often each
// garden still was shown.

@@main
\gvar,int,Step,ReadHere[10],ReadUpTo,BgSeen[2],KeysHidden,KeysIndex,KeysAnswer
\gvar,img,KeysBack,KeysNight,KeysTsuki,KeysKaede
\gvar,btn,KeysChoice[2]
\cal,Step=0,KeysHidden=0
\scp,KeysBack
\l,"image\garden-dusk.png"
\p,0,0,10,0
\e,1
\scp,Story,Name
\e,1
// Each line asks the read-text log first: "\k" answers for the line it
// stands on, so it stays here in the chapter's own label.
// Line 0: Return advances; Tsuki slides in.
\scp,llog
\k
\sub,@@Say
\clk
\cal,Step=1
\scp,KeysTsuki
\l,"anim\tsuki.b"
\mm,3,100
\p,-300,336,40,0
\e,1
\p,220,336,40,600
// Line 1: Space advances; Kaede slides in.
\scp,llog
\k
\sub,@@Say
\clk
\cal,Step=2
\scp,KeysKaede
\l,"anim\kaede.b"
\mm,3,100
\p,1280,336,41,0
// Opaque again when the chapter is played again: it ends with Kaede faded.
\a,255,0
\e,1
\p,800,336,41,600
// Line 2: the wheel advances; night falls.
\scp,llog
\k
\sub,@@Say
\clk
\cal,Step=3
\scp,KeysNight
\l,"image\garden-night.png"
\p,0,0,20,0
\a,0,0
\e,1
\a,255,800
// Line 3 asks; the arrows move the pointer from choice to choice (each has
// its keyboard point, "\sp") and Return takes the one under it.
\scp,llog
\k
\sub,@@Say
\sub,@@Menu
\btn
\cal,KeysAnswer=ResultBtnInt[0]
// The chosen button flashes a moment before the menu goes.
\wait,300
\scp,KeysChoice[0],KeysChoice[1]
\d,1
// Line 4: the answer.
\cal,Step=4
\scp,llog
\k
\sub,@@Say
\clk
// Lines 5-8: Ctrl held skips them. Each line asks the log from a line of
// its own: the log keeps the furthest line read, so a loop's lines would
// all count as read after its first turn.
\cal,Step=5
\scp,llog
\k
\sub,@@Say
\clk
\cal,Step=6
\scp,llog
\k
\sub,@@Say
\clk
\cal,Step=7
\scp,llog
\k
\sub,@@Say
\clk
\cal,Step=8
\scp,llog
\k
\sub,@@Say
\clk
// The last line stays a moment; a wait of time is not skipped.
\wait,1000
// Line 9: the right button hides and shows the story window; the pad's A
// button advances.
\cal,Step=9
\scp,llog
\k
\sub,@@Say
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
\scp,Story,Name
\cc
\d,1
\scp,KeysBack,KeysNight,KeysTsuki,KeysKaede
\d,1
\ret

// The line of the current step in the story window: grey when the player
// has read it before ("\k" answered just before the call), in the window's
// own colour otherwise.
@@Say
\cal,ReadHere[Step]=ResultInt[0]
\scp,Name
\cc
\case,Step
\ans,0,2,4,6,8
\t,ツキ
\ans,1,3,5,7,9
\t,カエデ
\end
\scp,Story
\cc
\case,Step
\ans,0,2,4,6,8
\ac,"ツキ"
\ans,1,3,5,7,9
\ac,"カエデ"
\end
\if,ReadHere[Step]
\oc,$FF8C8C9A
\end
\case,Step
\ans,0
\t,日が暮れてきたね。（Return で次へ）
\ans,1
\t,庭に出てみようか。（Space で次へ）
\ans,2
\t,ほら、月が昇ってきた。（ホイールを手前に回して次へ）
\ans,3
\t,お月見には何がいい？（矢印キーで選び、Return で決める）
\ans,4
\case,KeysAnswer
\ans,0
\t,お団子だね。台所から持ってくるよ。
\ans,1
\t,すすきだね。庭の隅に揺れている。
\end
\ans,5
\t,（Ctrl を押している間は読み飛ばす）
\ans,6
\t,縁側に並んで座る。虫の声が近くなる。
\ans,7
\t,風が少し冷たい。
\ans,8
\t,雲が月を横切っていく。
\ans,9
\t,きれいな月だね。（右クリックで窓を隠す。パッドの A で次へ）
\end
\if,ReadHere[Step]
\t,[c]
\end
\lg
\msg
\ret

// The two choices, one below the other; each has its keyboard point in
// its middle, where the arrows put the pointer. The buttons outlive the
// chapter (the game plays it again after the last one), so their labels
// are cleared before they are written.
@@Menu
\for,KeysIndex=0,KeysIndex<2,KeysIndex++
\scp,KeysChoice[KeysIndex]
\l,"anim\choice.b"
\ts,28,14,332,50
\p,452,170+KeysIndex*88,200,0
\sp,188,36
\ui,KeysIndex
\e,1
\end
\scp,KeysChoice[0]
\cc
\t,[s,28,28][c,$FFF4E0]お団子
\us,"dango"
\scp,KeysChoice[1]
\cc
\t,[s,28,28][c,$FFF4E0]すすき
\us,"susuki"
\ret

// The right button's action ("custom" with the target "self" runs it here).
@@HideWindow
\cal,KeysHidden=1-KeysHidden
\scp,Story,Name
\if,KeysHidden
\d,1
\else
\e,1
\end
\ret

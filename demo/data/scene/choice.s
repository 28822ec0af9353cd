// Choice: after the story, a menu of three buttons over the night garden.
// Each button is a frame animation ("anim\choice.b") whose label its own
// window types; it slides and glows under the pointer, sinks while pressed
// and flashes when clicked. The third choice is locked: it stays grey and
// only shakes its head under the pointer. A button wait ("\btn") ends on
// the chosen button, and the story window says a line for that choice.
//
// Two system buttons stand in the top right corner: "オート" switches auto
// mode (the engine's request 13; the button shows itself checked while
// auto mode runs), and "隠す" runs @@HideWindow here ("custom" with the
// target "self") to hide and show the story window.

@@main
\gvar,btn,Choice[3]
\gvar,sbtn,AutoButton,HideButton
\gvar,img,ChoiceBack
\gvar,int,ChoiceIndex,ChoiceHidden,Chosen
\cal,ChoiceHidden=0
// After a reset every lock is set; auto mode is the one this chapter offers.
\scp,sys
\lk,$FFFFFBF
\scp,ChoiceBack
\l,"image\garden-night.png"
\p,0,0,10,0
\e,1
\sub,@@Corner
\scp,Story,Name
\e,1
\scp,Name
\cc
\t,ツキ
\scp,Story
\cc
\ac,"ツキ"
\t,月見の夜は長い。さて、何をしようか。
\lg
\msg
\sub,@@Menu
\btn
\cal,Chosen=ResultBtnInt[0]
// The chosen button flashes a moment before the menu goes.
\wait,300
\scp,Choice[0],Choice[1],Choice[2]
\d,1
\scp,Story
\cc
\case,ResultBtnInt[0]
\ans,0
\t,団子をひとつ頬張る。甘い。
\ans,1
\t,見上げると、満月が庭を青く照らしていた。
\ans,2
\t,まだ眠るには早い。
\end
\lg
\msg
\clk
\scp,Story,Name,ChoiceBack,AutoButton,HideButton
\d,1
\scp,sys
\p,0
\scp,sys
\lk
\ret

// The three choices, one below the other; the third is locked. The
// buttons outlive the chapter, so their labels are cleared before they are
// written again.
@@Menu
\for,ChoiceIndex=0,ChoiceIndex<3,ChoiceIndex++
\scp,Choice[ChoiceIndex]
\l,"anim\choice.b"
\ts,28,14,332,50
\p,452,150+ChoiceIndex*88,200,0
\ui,ChoiceIndex
\e,1
\end
\scp,Choice[0]
\cc
\t,[s,28,28][c,$FFF4E0]団子を食べる
\us,"dango"
\scp,Choice[1]
\cc
\t,[s,28,28][c,$FFF4E0]月を見る
\us,"moon"
\scp,Choice[2]
\cc
\t,[s,28,28][c,$FFF4E0]眠る
\us,"sleep"
\lk,1
\ret

// The system buttons: their first user string names what they do. Their
// labels too are cleared before they are written.
@@Corner
\scp,AutoButton
\l,"anim\sysbutton.b"
\ts,16,6,112,32
\p,1136,20,300,0
\cc
\t,[s,22,22][c,$FFF4E0]オート
\us,"auto"
\e,1
\scp,HideButton
\l,"anim\sysbutton.b"
\ts,16,6,112,32
\p,1136,68,300,0
\cc
\t,[s,22,22][c,$FFF4E0]隠す
\us,"custom","@@HideWindow","self"
\e,1
\ret

// The "隠す" button's label (and the right button's, as declared in
// setup.s): the story window and its name box go and come back.
@@HideWindow
\cal,ChoiceHidden=1-ChoiceHidden
\scp,Story,Name
\if,ChoiceHidden
\d,1
\else
\e,1
\end
\ret

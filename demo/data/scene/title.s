// The title: the title picture fades in with four buttons below it, typed
// like the choices. "はじめから" is a button the button wait ("\btn") takes:
// the story begins. The other three are system buttons: "つづきから" opens
// the load screen, "設定" the configuration (locked for now: it shows its
// lock), "終了" asks whether to quit. The buttons outlive the chapter, so
// their labels are cleared before they are written. There is no story to
// save yet: the title sets the save lock (the menu shows SAVE and Q.SAVE
// locked) and clears it as the story begins.

@@main
\scp,sys
\lk,$FFFF90B
\gvar,img,TitleBack
\gvar,btn,TitleStart
\gvar,sbtn,TitleSystem[3]
\gvar,int,TitleIndex
\scp,TitleBack
\l,"image\title.png"
\p,0,0,10,0
\a,0,0
\e,1
\a,255,800
\scp,TitleStart
\l,"anim\choice.b"
\ts,28,14,332,50
\p,870,392,200,0
\for,TitleIndex=0,TitleIndex<3,TitleIndex++
\scp,TitleSystem[TitleIndex]
\l,"anim\choice.b"
\ts,28,14,332,50
\p,870,464+TitleIndex*72,200,0
\end
\scp,TitleStart
\cc
\t,[s,28,28][c,$FFF4E0]はじめから
\scp,TitleSystem[0]
\cc
\t,[s,28,28][c,$FFF4E0]つづきから
\us,"load"
\scp,TitleSystem[1]
\cc
\t,[s,28,28][c,$FFF4E0]設定
\us,"config"
\scp,TitleSystem[2]
\cc
\t,[s,28,28][c,$FFF4E0]終了
\us,"exit"
\scp,TitleStart,TitleSystem[0],TitleSystem[1],TitleSystem[2]
\e,1
\btn
// The story's own title picture takes over in the same frame.
\scp,TitleStart,TitleSystem[0],TitleSystem[1],TitleSystem[2],TitleBack
\d,1
\cal,TitleDone=1
\scp,sys
\lk,$FFFF909
\ret

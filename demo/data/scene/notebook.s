// The moon-viewing notebook: the player's choices are written into a list
// object as "name=value" lines, beside the date of the evening ("misc"
// "\now"). Meanwhile two timers run: one makes a star twinkle every 700 ms
// (mode 1: a late frame catches up on what it missed) and one moves the
// moon along an arc every 50 ms, its place worked out with "math" "\sin"
// and "\cos" (angles in thousandths of a radian). At the end the story
// window reads the notebook out ("\txt") and "clip" "\cl" copies it to the
// clipboard, each line followed by CR LF.
//
// A timer runs its label as a subroutine call at once, in the middle of
// whatever waits; the label changes the objects in scope, so the chapter
// names its objects again after every wait.

@@main
\gvar,img,NoteBack,NoteMoon,NoteStar
\gvar,btn,NoteChoice[3]
\gvar,list,Notebook
\gvar,timer,Twinkle,MoonPath
\gvar,int,NoteIndex,NoteAngle,NoteX,NoteY,NoteSin,NoteTwinkles
\gvar,str,NoteText
\cal,NoteAngle=2740,NoteTwinkles=0
\scp,NoteBack
\l,"image\garden-night.png"
\p,0,0,10,0
\e,1
\scp,NoteStar
\l,"image\star.png"
\p,1010,70,15,0
\e,1
\scp,NoteMoon
\l,"image\moon.png"
\sub,@@NoteMoonStep
\e,1
// The notebook starts with the evening's date.
\scp,misc
\now
\scp,Notebook
\i
\v,"年",ResultInt[0]
\v,"月",ResultInt[1]
\v,"日",ResultInt[2]
\scp,Twinkle
\l,@@NoteTwinkle
\t,700
\tt,1
\e
\scp,MoonPath
\l,@@NoteMoonStep
\t,50
\e
\scp,Story,Name
\e,1
\scp,Name
\cc
\t,ツキ
\scp,Story
\cc
\ac,"ツキ"
\sub,@@NoteAsk,self,"今夜のお月見を、手帳に書きとめておこう。お供は何にする？","お供","お団子","お茶","すすき"
\sub,@@NoteAsk,self,"それから、何を眺めようか。","眺めたもの","満月","星","庭の虫"
\scp,NoteChoice[0],NoteChoice[1],NoteChoice[2]
\d,1
// The notebook read out, and copied to the clipboard.
\scp,Notebook
\txt,"、"
\cal,NoteText=ResultStr[0]
\scp,clip
\cl,Notebook
\scp,Story
\cc
\exop,"\t,手帳："+NoteText+"[n]（クリップボードに写しました）"
\lg
\msg
\clk
\scp,Twinkle,MoonPath
\d
\scp,Story,Name,NoteBack,NoteMoon,NoteStar
\d,1
\ret

// A question in the story window and a menu of three answers; the chosen
// answer goes into the notebook under the name given.
@@NoteAsk
\var,str,NoteKey
\cal,NoteKey=ParamStr[1]
\scp,Story
\cc
\exop,"\t,"+ParamStr[0]
\lg
\msg
\sub,@@NoteMenu,self,ParamStr[2],ParamStr[3],ParamStr[4]
\btn
\scp,Notebook
\v,NoteKey,ResultBtnStr[0]
\wait,300
\ret

// The three choices of a menu, with the texts given; each button's user
// string is its text, which the notebook keeps.
@@NoteMenu
\for,NoteIndex=0,NoteIndex<3,NoteIndex++
\scp,NoteChoice[NoteIndex]
\l,"anim\choice.b"
\ts,28,14,332,50
\p,452,150+NoteIndex*88,200,0
\ui,NoteIndex
\cc
\exop,"\t,[s,28,28][c,$FFF4E0]"+ParamStr[NoteIndex]
\us,ParamStr[NoteIndex]
\e,1
\end
\ret

// Every 700 ms the star brightens or dims.
@@NoteTwinkle
\cal,NoteTwinkles=NoteTwinkles+1
\scp,NoteStar
\if,NoteTwinkles%2==1
\a,90,300
\else
\a,255,300
\end
\ret

// Every 50 ms the moon moves a little along its arc, from the left over
// the garden to the right, and starts again.
@@NoteMoonStep
\cal,NoteAngle=NoteAngle-6
\if,NoteAngle<400
\cal,NoteAngle=2740
\end
\scp,math
\cos,NoteAngle
\cal,NoteX=592+ResultInt[0]*52/100
\sin,NoteAngle
\cal,NoteSin=ResultInt[0]
\cal,NoteY=330-NoteSin*26/100
\scp,NoteMoon
\p,NoteX,NoteY,12,0
\ret

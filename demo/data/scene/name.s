// Name: the game asks the player's name in the engine's text input dialog
// ("dlg"): a caption, a prompt, the preset 月見 and a limit of 16 bytes
// (eight full-width characters). A name with a character a script text
// cannot hold, or too long, is refused by the dialog itself; cancelling
// keeps the preset. Until the text window lands, the name is shown under
// the night sky as a bar of one tile per character: moon yellow for the
// preset, jade for a name of the player's own.

@@main
\gvar,str,PlayerName
\gvar,int,NameAccepted,NameLength
\gvar,img,NameBack,NameBar
\scp,NameBack
\l,"image\garden-night.png"
\p,0,0,10,0
\e,1
\wait,300
\scp,dlg
\i
\t,"名前の入力"
\c,"主人公の名前を入力してください。"
\p,"月見"
\l,16
\e
\cal,NameAccepted=ResultInt[0]
\cal,PlayerName="月見"
\if,NameAccepted
\if,ResultStr[0]!=""
\cal,PlayerName=ResultStr[0]
\end
\end
\len,PlayerName
\cal,NameLength=ResultInt[0]
\scp,NameBar
\if,PlayerName=="月見"
\fr,0,0,NameLength*48-8,40,$FFE8D070
\else
\fr,0,0,NameLength*48-8,40,$FF40B088
\end
\p,100,600,30,0
\e,1
\wait,2000
\scp,NameBack,NameBar
\d,1
\ret

// Name: the game asks the player's name in the engine's text input dialog
// ("dlg"): a caption, a prompt, the preset 月見 and a limit of 16 bytes
// (eight full-width characters). A name with a character a script text
// cannot hold, or too long, is refused by the dialog itself; cancelling
// keeps the preset. The story window then greets the player by name, and
// the window's title carries it ("sys" "\tc"; "\fc" keeps it there when
// the engine refreshes the caption with the frame rate).
//
// "\t" types its text as written, so the line with the name is built as a
// command text and run by "\exop". The dialog refuses every character
// that could break that command (`"`, `,`, `\`, `{`, `}`).

@@main
\gvar,str,PlayerName,Greeting
\gvar,int,NameAccepted
\gvar,img,NameBack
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
\scp,sys
\tc,PlayerName+"さんの月見"
\scp,sys
\fc,PlayerName+"さんの月見  %%%fps fps"
\cal,Greeting=PlayerName+"さん、ようこそ。今夜の月は、あなたのために昇る。"
\scp,Story,Name
\e,1
\scp,Name
\cc
\t,ツキ
\scp,Story
\cc
\ac,"ツキ"
\exop,"\t,"+Greeting
\lg
\msg
\wait,1500
\scp,Story,Name
\cc
\d,1
\scp,NameBack
\d,1
\ret

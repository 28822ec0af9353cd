// Saves: Tsuki and Kaede mark the moonrise so they can come back to it.
// S opens the save screen and L the load screen (System\FileSelect\), F5
// quick-saves and F9 shows the quick saves, newest first (the keys are
// declared in setup.s). Before each line the chapter sets the texts a save
// made there carries ("sys" "\n"): the speaker as text 0 and a summary as
// text 4, which the slots print as "%%%name0" and "%%%text".

@@main
\gvar,int,SavesLine
\gvar,img,SavesDusk
\scp,SavesDusk
\l,"image\garden-dusk.png"
\p,0,0,20,0
\a,0,0
\e,1
\a,255,500
\wait,500
\scp,Story,Name
\e,1
\for,SavesLine=0,SavesLine<6,SavesLine++
\sub,@@Say
\clk
\end
\scp,Story,Name
\cc
\d,1
\scp,SavesDusk
\a,0,500
\wait,500
\d,1
\ret

// One line: its save texts, the speaker in the name box, the text.
@@Say
\case,SavesLine
\ans,0,2,4
\scp,Name
\cc
\t,カエデ
\scp,Story
\cc
\ac,"カエデ"
\ans,1,3,5
\scp,Name
\cc
\t,ツキ
\scp,Story
\cc
\ac,"ツキ"
\end
\case,SavesLine
\ans,0
\scp,sys
\n,"カエデ","","","","月の出を待つ"
\scp,Story
\t,月が出たら、この夜に印をつけておこう。（Ｓでセーブ）
\ans,1
\scp,sys
\n,"ツキ","","","","印をつける"
\scp,Story
\t,印？　どうやって？
\ans,2
\scp,sys
\n,"カエデ","","","","戻ってこられる夜"
\scp,Story
\t,こうして残しておけば、いつでもこの夜に戻ってこられる。（Ｌでロード）
\ans,3
\scp,sys
\n,"ツキ","","","","急ぎの印"
\scp,Story
\t,急ぐときは、ひと押しで残せるんだね。（Ｆ５でクイックセーブ）
\ans,4
\scp,sys
\n,"カエデ","","","","新しい印から"
\scp,Story
\t,戻るときは、新しい印から順に並んでいるよ。（Ｆ９でクイックロード）
\ans,5
\scp,sys
\n,"ツキ","","","","月の下で"
\scp,Story
\t,じゃあ、月がいちばん高いところで、もうひとつ。
\end
\lg
\ret

// The backlog: six lines between Tsuki and Kaede, each committed to the
// backlog by the story window (\lg) as it is shown. Tsuki's first line is
// voiced through the window itself (\ac names the speaker, \wf plays the
// file), so her row in the backlog carries a loudspeaker and a click on it
// plays the voice again. Turning the wheel away (up) opens the backlog
// ("log" in the key map of scene\setup.s); the wheel down past the newest
// line, Esc or a right click closes it. At the end the chapter reads the
// backlog back through the "log" object.

@@main
\gvar,int,LogLine,LogCount,LogVolume,LogGain
\gvar,str,LogName,LogText,LogVoice
\gvar,img,LogNight
\scp,LogNight
\l,"image\garden-night.png"
\p,0,0,20,0
\a,0,0
\e,1
\a,255,500
\wait,500
\scp,Story,Name
\e,1
\for,LogLine=0,LogLine<6,LogLine++
\sub,@@Say
\clk
\end
\scp,log
\?c
\cal,LogCount=ResultInt[0]
\?o,0
\cal,LogName=ResultStr[0],LogText=ResultStr[1],LogVoice=ResultStr[2]
\cal,LogVolume=ResultInt[0],LogGain=ResultInt[1]
\scp,Story,Name
\cc
\d,1
\scp,LogNight
\a,0,500
\wait,500
\d,1
\ret

// One line: the speaker's name in the name box and as the window's
// speaker, the text typed and committed to the backlog at once.
@@Say
\case,LogLine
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
\case,LogLine
\ans,0
\t,今夜の月は、少し赤いね。
\ans,1
\wf,"sound\voice.ogg"
\t,聞こえる？　すすきの向こうで、虫が鳴いている。
\ans,2
\t,[rb,団子,だんご]、もうひとつ食べてもいい？
\ans,3
\t,いいよ。でも、最後のひとつは月にあげよう。
\ans,4
\t,月は団子を食べるの？
\ans,5
\t,食べないよ。だから、ずっとそこにあるんだ。（ホイールを奥へ回すと、話を読み返せる）
\end
\lg
\ret

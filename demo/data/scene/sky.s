// The night sky's brightness on a scroll bar. The thumb slides along the
// track: drag it, or press anywhere on the track and it glides there; the
// gauge fills up to it. Every frame the chapter asks the bar for its value
// ("\?v") and, when it changed, redraws the sky through the picture's
// "bright" effect: 50 shows the sky as painted, 0 takes 100 levels away,
// 100 adds 100.
//
// The bar: "\l2" loads thumb, track and gauge (orientation 0: horizontal),
// "\mv" sets the range, "\vt" the glide in ms, "\v,value,1" jumps without
// gliding. During a "\stop" the objects hear the pointer, so the bar can be
// dragged while @@SkyPoll runs once a frame.

@@main
\gvar,img,SkyNight
\gvar,bar,SkyBar
\gvar,int,SkyValue,SkyShown
\scp,SkyNight
\l,"image\garden-night.png"
\p,0,0,10,0
\e,1
\scp,SkyBar
\l2,"anim\skythumb.b","anim\skytrack.b","anim\skygauge.b",0
\p,320,400,500,0
\mv,100
\vt,250
\v,50,1
\e
\cal,SkyShown=-1
// Above the bar, the story window says what to do while the bar is live.
\scp,Story,Name
\e,1
\scp,Name
\cc
\t,カエデ
\scp,Story
\cc
\ac,"カエデ"
\t,つまみを動かすと、夜空の明るさが変わるよ。
\lg
\stop,@@SkyPoll,5000
\scp,Story,Name
\cc
\d,1
\scp,SkyNight,SkyBar
\d
\ret

// Once a frame: the bar's value, and the sky redrawn when it moved.
@@SkyPoll
\scp,SkyBar
\?v
\cal,SkyValue=ResultInt[0]
\if,SkyValue!=SkyShown
\cal,SkyShown=SkyValue
\scp,SkyNight
\fo,0,"bright,"+(SkyValue-50)*2
\end
\ret

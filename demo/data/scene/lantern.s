// Moon-viewing: a paper lantern turns slowly in the night garden, lit by
// the moon from the upper left with a soft highlight and a glow of its
// own, and drifts back into the mist, which takes its far side first.
// Fireflies drift over the garden: a motion movie with alpha, played at
// its own speed by the animation. The lantern is a 3D model built from
// a Wavefront OBJ file by tsukimi-model.

@@main
\gvar,img,LanternNight,Lantern
\scp,LanternNight
\l,"image\garden-night.png"
\p,0,0,10,0
\e,1
\scp,Lantern
\l,"anim\lantern.b"
\p,0,0,20,0
\e,1
\scp,Story,Name
\e,1
\scp,Name
\cc
\t,ツキ
\scp,Story
\cc
\t,灯籠がゆっくり回って、蛍が庭を舞っているよ。
\wait,6000
\scp,Story,Name
\cc
\d,1
\scp,LanternNight,Lantern
\d
\ret

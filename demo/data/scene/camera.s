// The camera over the night garden. It closes in on Tsuki (180 %, easing
// out), pans across to Kaede, tilts a few degrees in a gust, shakes once on
// the beat and eases back. The caption band lies at z 1000: screen-fixed,
// the camera never moves, zooms or turns it.
//
// Camera units: positions in scene pixels (the "cam" object's "\p2" and
// "\p3" name the scene point that comes to the screen centre), zooms in
// percent, angles in degrees, times in ms; "\mm" picks the easing.

@@main
\gvar,img,CamNight,CamTsuki,CamKaede,CamCaption,CamLabel
\gvar,int,CamPart,CamTilt[5]
\scp,CamNight
\l,"image\garden-night.png"
\p,0,0,10,0
\e,1
\scp,CamTsuki
\l,"anim\tsuki.b"
\p,320,336,40,0
\e,1
\scp,CamKaede
\l,"anim\kaede.b"
\p,800,336,41,0
\e,1
\scp,CamCaption
\fr,0,0,1280,72,$C0101028
\p,0,648,1000,0
\e,1
\scp,CamLabel
\fr,0,0,320,10,$FFE8D890
\p,40,679,1001,0
\e,1
\scp,cam
\i
\wait,400
// 1. Closing in on Tsuki's face.
\cal,CamPart=1
\scp,cam
\mm,3
\p2,448,440,180,180,1500
\wait,1800
// 2. Across to Kaede, easing out and in.
\cal,CamPart=2
\scp,cam
\mm,7
\p2,928,440,180,180,1500
\wait,1800
// 3. A gust tilts the view six degrees; the camera reports where it is
// heading.
\cal,CamPart=3
\scp,cam
\mm,8
\p3,928,440,180,180,6,600
\?p3
\cal,CamTilt[0]=ResultInt[0]
\cal,CamTilt[1]=ResultInt[1]
\cal,CamTilt[2]=ResultInt[2]
\cal,CamTilt[3]=ResultInt[3]
\cal,CamTilt[4]=ResultInt[4]
\wait,900
// 4. The beat: one shake in place (easing 6 shakes while it settles).
\cal,CamPart=4
\scp,cam
\mm,6
\p3,928,440,180,180,6,700
\wait,900
// 5. Back to the whole garden.
\cal,CamPart=5
\scp,cam
\mm,3
\p,0,0,1500
\wait,1800
\cal,CamPart=6
\scp,CamNight,CamTsuki,CamKaede,CamCaption,CamLabel
\d,1
\scp,cam
\i
\ret

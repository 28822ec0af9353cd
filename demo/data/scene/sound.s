// Sound: music, a voice and effects. The music starts on the title card
// and loops from 12 s back to its loop point at 4 s (a "*looptime" comment
// in the file); at one beat Tsuki speaks on her own "snd" channel (type 1,
// voice) and her mouth follows the voice's level; a click and a chime play
// on "dsnd" channels; a gust of wind, a longer effect streamed on a "snd"
// channel, pans from left to right across the garden. When the scene
// closes, the music fades out over two seconds.

@@main
\gvar,int,MusicTime,MusicState,VoiceType,VoiceLevel,WindPan,ChimeState,ClickState
\gvar,str,MusicFile,MusicStateName
\gvar,img,SoundTitle,SoundNight,SoundTsuki,SoundKaede
\sub,@@title
\sub,@@garden
\sub,@@voice
\sub,@@wind
\sub,@@loop
\sub,@@close
\ret

// The title card; the music (type 0, BGM) starts with it, looping.
@@title
\scp,SoundTitle
\l,"image\title.png"
\p,0,0,10,0
\a,0,0
\e,1
\a,255,600
\scp,snd[0]
\t,0
\l,"sound\music.ogg"
\p,1
\?l
\cal,MusicFile=ResultStr[0]
// Wait until the music has played 1.5 s.
\sndt,0,1500
\ret

// The night garden and the two characters; a click and a chime. Two plays
// of one effect in the same frame sound once.
@@garden
\scp,SoundNight
\l,"image\garden-night.png"
\p,0,0,20,0
\a,0,0
\e,1
\a,255,500
\scp,SoundTitle
\a,0,500
\scp,SoundTsuki
\l,"anim\tsuki.b"
\p,220,336,40,0
\e,1
\scp,SoundKaede
\l,"anim\kaede.b"
\p,800,336,41,0
\e,1
\scp,dsnd[0]
\t,2
\l,"sound\click.wav"
\p
\p
\wait,500
\scp,dsnd[1]
\t,2
\l,"sound\chime.wav"
\v,200
\p
\gp
\cal,ChimeState=ResultInt[0]
\scp,dsnd[0]
\?p
\cal,ClickState=ResultInt[0]
\wait,800
\ret

// Tsuki speaks: the voice plays on channel 1 as type 1. Her element reads
// that channel's level, and her animation's motion "talk" opens her mouth
// (a level jump) while the voice is loud enough.
@@voice
\scp,SoundTsuki
\sc,1
\m,"talk"
\scp,snd[1]
\t,1
\l,"sound\voice.ogg"
\p
\wait,700
\?nv,2
\cal,VoiceLevel=ResultInt[0]
\?t
\cal,VoiceType=ResultInt[0]
\wav,1
\ret

// A gust of wind streamed on channel 2, panned from the left edge to the
// right one over its three seconds.
@@wind
\scp,snd[2]
\t,2
\l,"sound\wind.ogg"
\pan,-256,0
\p
\pan,256,3000
\wait,1500
\?pan
\cal,WindPan=ResultInt[0]
\wav,2
\ret

// The music passes its loop point at 12 s and goes on from 4 s: wait for
// 11 s into the music, then 2 s more.
@@loop
\sndt,0,11000
\wait,2000
\scp,snd[0]
\?nt
\cal,MusicTime=ResultInt[0]
\gp
\cal,MusicState=ResultInt[0],MusicStateName=ResultStr[0]
\ret

// The scene closes: everything fades, the music over two seconds.
@@close
\scp,SoundNight
\a,0,2000
\scp,SoundTsuki,SoundKaede
\a,0,2000
\scp,snd[0]
\v,0,2000
\wait,2000
\scp,snd[0]
\s
\scp,SoundNight,SoundTsuki,SoundKaede
\d,1
\ret

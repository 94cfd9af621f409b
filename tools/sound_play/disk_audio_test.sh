#!/bin/sh
# Plays 2 s of looping music (a 440 Hz tone of amplitude 0.5, Ogg Vorbis) and,
# 1 s in, a 0.3 s sound effect (a 1 kHz tone of amplitude 0.5, WAV at
# 22.05 kHz) through the game's application, under Xvfb when there is no
# display, with SDL's disk audio driver writing the mixed output to a file.
# sox then checks the recording: the sound lasts about 2 s, the music alone
# has its level, and the effect adds its own on top.
# Usage: disk_audio_test.sh PLAYER MODULE_FOLDER
set -u
player=$1 modules=$2
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
sox -n -r 44100 -c 2 "$work/music.ogg" synth 3 sine 440 vol 0.5 || exit 1
sox -n -r 22050 -c 1 "$work/effect.wav" synth 0.3 sine 1000 vol 0.5 || exit 1

run() {
  if [ -n "${DISPLAY:-}" ]; then "$@"; else xvfb-run -a -s "-screen 0 1024x768x24 -noreset" "$@"; fi
}
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/out.raw" VELA_NO_MESSAGE_BOX=1 \
  run "$player" --module-folder "$modules" --music "$work/music.ogg" --loop \
  --effect "$work/effect.wav" --effect-at 1000 --length 2000 || { echo "the player failed"; exit 1; }

# The recording is the mixer's format: 32-bit float stereo at 44.1 kHz. Cut
# the silence before and after the sound.
sox -t f32 -r 44100 -c 2 "$work/out.raw" "$work/sound.wav" \
  silence 1 0.005 0.5% reverse silence 1 0.005 0.5% reverse || exit 1
length=$(soxi -D "$work/sound.wav")
rms() {
  sox "$work/sound.wav" -n trim "$1" "$2" stat 2>&1 | sed -n 's/^RMS *amplitude: *//p'
}
music=$(rms 0.3 0.5)
both=$(rms 1.1 0.15)
after=$(rms 1.5 0.25)
echo "length $length s; RMS of the music $music, with the effect $both, after it $after"
# A tone of amplitude 0.5 has an RMS of 0.354; two such tones 0.5.
awk -v l="$length" -v m="$music" -v b="$both" -v a="$after" 'BEGIN {
  ok = l >= 1.8 && l <= 2.3 && m > 0.33 && m < 0.38 && b > 0.46 && b < 0.54 && a > 0.33 && a < 0.38
  exit ok ? 0 : 1
}' || { echo "the recording is not what was played"; exit 1; }

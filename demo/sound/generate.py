#!/usr/bin/python3
"""Generates every sound of the demo game:

    OUT/music/BGMnn.ogg     the music loops (table _music), Ogg Vorbis; the
                            title's theme and the gallery's also as WAV
    OUT/se/*.wav, *.ogg     sound effects: the screens' WAV blips, the story's Ogg sounds
    OUT/voice/*.ogg         voices, spoken by espeak-ng from the readings in voices.csv
                            (the story's, and the title's: its calls, its opening
                            pair and the answers to clicks on its logo)

A voice whose reading cannot be spoken (no espeak-ng or no Japanese voice) is
made a short tone instead, so that the game still has a file to play.
Usage: generate.py OUT
"""
import csv
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import effects  # noqa: E402
import music  # noqa: E402
import numpy as np  # noqa: E402
from synth import RATE, normalise, write_wav  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# The title screen plays its theme by the name "music/BGM01.wav" and the
# gallery its music box by "music/BGM12.wav", so these are also kept as WAV
# (mono, 22050 Hz).
TITLE_MUSIC = {"BGM01", "BGM12"}

# espeak-ng settings per speaker: voice, pitch (0-99) and speed (words a minute).
SPEAKERS = {
    "nanami": ("ja+f4", 62, 160),
    "shiori": ("ja+f2", 48, 135),
    "minato": ("ja+f1", 82, 175),
}


def encode_ogg(wav_path, ogg_path, quality):
    subprocess.run(["sox", "-q", wav_path, "-C", str(quality), ogg_path], check=True)


def stand_in_tone(speaker):
    """A short, clear two-note tone in place of a voice that could not be spoken."""
    base = {"nanami": 660, "shiori": 520, "minato": 780}.get(speaker, 600)
    t = np.arange(int(0.5 * RATE)) / RATE
    tone = np.where(t < 0.22, np.sin(2 * np.pi * base * t), np.sin(2 * np.pi * base * 1.25 * t))
    return normalise(tone * np.exp(-4 * t), 0.5)


def speak(reading, speaker, wav_path):
    voice, pitch, speed = SPEAKERS[speaker]
    if not shutil.which("espeak-ng"):
        return False
    result = subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", wav_path, reading],
                            capture_output=True)
    return result.returncode == 0 and os.path.getsize(wav_path) > 1000


def voices(out, work):
    folder = os.path.join(out, "voice")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(HERE, "voices.csv"), encoding="utf-8") as table:
        for row in csv.DictReader(table):
            raw = os.path.join(work, "raw.wav")
            wav = os.path.join(work, "voice.wav")
            if speak(row["reading"], row["speaker"], raw):
                # Mono 22050 Hz, trimmed of silence, a little softer.
                subprocess.run(["sox", "-q", raw, "-r", str(RATE), "-c", "1", wav, "silence", "1", "0.02", "0.5%",
                                "reverse", "silence", "1", "0.02", "0.5%", "reverse", "gain", "-n", "-3"],
                               check=True)
            else:
                write_wav(wav, stand_in_tone(row["speaker"]))
            encode_ogg(wav, os.path.join(folder, row["file"]), 2)


def main(out):
    work = tempfile.mkdtemp()
    try:
        os.makedirs(os.path.join(out, "music"), exist_ok=True)
        for name, make in music.PIECES.items():
            wav = os.path.join(work, name + ".wav")
            write_wav(wav, make())
            encode_ogg(wav, os.path.join(out, "music", name + ".ogg"), 3)
            if name in TITLE_MUSIC:
                shutil.copy(wav, os.path.join(out, "music", name + ".wav"))
        os.makedirs(os.path.join(out, "se"), exist_ok=True)
        for name, (make, kind) in effects.EFFECTS.items():
            wav = os.path.join(work if kind == "ogg" else os.path.join(out, "se"), name + ".wav")
            write_wav(wav, make())
            if kind == "ogg":
                encode_ogg(wav, os.path.join(out, "se", name + ".ogg"), 2)
        voices(out, work)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: generate.py OUT")
    main(sys.argv[1])

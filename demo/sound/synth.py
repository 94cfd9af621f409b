"""A small synthesiser for the demo's music and sound effects (numpy).

Everything is mono at 22050 Hz. Instruments are functions (frequency,
seconds) -> samples; a Track places notes on a timeline of beats and can wrap
the tails of its last notes around to its start, so that a piece loops
without a seam.
"""
import wave

import numpy as np

RATE = 22050


def midi(note):
    """Frequency of a MIDI note number (69 = A4 = 440 Hz)."""
    return 440.0 * 2 ** ((note - 69) / 12)


NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'A4', 'Bb3', 'F#5' -> MIDI number."""
    base = NOTE_NAMES[name[0]]
    rest = name[1:]
    if rest.startswith("#"):
        base, rest = base + 1, rest[1:]
    elif rest.startswith("b"):
        base, rest = base - 1, rest[1:]
    return 12 * (int(rest) + 1) + base


def times(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def envelope(t, attack, decay_rate, hold, release):
    """Rises over attack, decays exponentially, and fades out over release after hold seconds."""
    env = np.minimum(1.0, t / max(attack, 1e-4)) * np.exp(-decay_rate * t)
    fade = np.clip(1 - (t - hold) / max(release, 1e-4), 0, 1)
    return env * fade


# ---------------------------------------------------------------- instruments

def piano(f, length):
    t = times(length + 0.8)
    env = envelope(t, 0.005, 2.2, length, 0.6)
    tone = sum(a * np.sin(2 * np.pi * k * f * t) * np.exp(-k * 0.8 * t) for k, a in
               [(1, 1.0), (2, 0.45), (3, 0.2), (4, 0.1)])
    return 0.5 * env * tone


def pad(f, length):
    t = times(length + 1.0)
    env = np.minimum(1.0, t / 0.5) * np.clip(1 - (t - length) / 1.0, 0, 1)
    vibrato = 1 + 0.003 * np.sin(2 * np.pi * 5 * t)
    tone = (np.sin(2 * np.pi * f * t * vibrato) + 0.35 * np.sin(2 * np.pi * 2 * f * t) +
            0.5 * np.sin(2 * np.pi * f * 1.004 * t))
    return 0.12 * env * tone


def marimba(f, length):
    t = times(min(length, 0.6) + 0.5)
    tone = np.sin(2 * np.pi * f * t) * np.exp(-7 * t) + 0.35 * np.sin(2 * np.pi * 4 * f * t) * np.exp(-28 * t)
    return 0.55 * tone * np.minimum(1.0, t / 0.003)


def bass(f, length):
    t = times(length + 0.2)
    env = envelope(t, 0.01, 1.5, length, 0.15)
    return 0.55 * env * (np.sin(2 * np.pi * f * t) + 0.3 * np.sin(2 * np.pi * 2 * f * t))


def bell(f, length, ratio=3.5, index=2.0, decay=2.2):
    t = times(max(length, 1.2) + 1.0)
    modulator = index * np.exp(-3 * t) * np.sin(2 * np.pi * ratio * f * t)
    return 0.35 * np.exp(-decay * t) * np.sin(2 * np.pi * f * t + modulator) * np.minimum(1.0, t / 0.002)


def music_box(f, length):
    return bell(f, length, ratio=2.0, index=1.2, decay=1.8) + 0.08 * bell(2 * f, length, ratio=3.0, decay=4)


def noise(seconds, seed):
    return np.random.default_rng(seed).uniform(-1, 1, int(seconds * RATE))


def smooth(signal, width):
    """A moving average: a gentle low-pass filter."""
    if width <= 1:
        return signal
    return np.convolve(signal, np.ones(width) / width, mode="same")


def hat(f=None, length=0.05, seed=1):
    n = noise(0.09, seed)
    high = n - smooth(n, 4)
    t = times(0.09)
    return 0.25 * high * np.exp(-55 * t)


def kick(f=None, length=0.2):
    t = times(0.25)
    pitch = 110 * np.exp(-18 * t) + 45
    return 0.7 * np.sin(2 * np.pi * np.cumsum(pitch) / RATE) * np.exp(-14 * t)


# ---------------------------------------------------------------- arranging

class Track:
    def __init__(self, bpm, bars, beats_per_bar=4):
        self.beat = 60.0 / bpm
        self.length = int(round(bars * beats_per_bar * self.beat * RATE))
        self.buffer = np.zeros(self.length + RATE * 3)

    def add(self, instrument, at_beat, beats, pitch=None, gain=1.0):
        f = midi(pitch) if isinstance(pitch, int) else (midi(note(pitch)) if pitch else None)
        samples = instrument(f, beats * self.beat) * gain
        start = int(round(at_beat * self.beat * RATE))
        end = min(len(self.buffer), start + len(samples))
        self.buffer[start:end] += samples[:end - start]

    def melody(self, instrument, notes, start_beat=0, gain=1.0):
        """notes: [(pitch name or None for a rest, beats)]."""
        at = start_beat
        for pitch, beats in notes:
            if pitch:
                self.add(instrument, at, beats, pitch, gain)
            at += beats
        return at

    def looped(self):
        """The piece with its tail wrapped around to its start."""
        out = self.buffer[:self.length].copy()
        tail = self.buffer[self.length:]
        out[:len(tail)] += tail[:self.length]
        return out


def chord_tones(name):
    """'F', 'Dm', 'Bb', 'C7' -> MIDI notes of the triad around octave 3-4."""
    root = name[0] + (name[1] if len(name) > 1 and name[1] in "#b" else "")
    kind = name[len(root):]
    base = note(root + "3")
    third = 3 if kind.startswith("m") else 4
    return [base, base + third, base + 7]


def normalise(signal, peak=0.89):
    top = np.max(np.abs(signal))
    return signal if top == 0 else signal * (peak / top)


def write_wav(path, signal):
    data = (np.clip(signal, -1, 1) * 32767).astype("<i2")
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(data.tobytes())

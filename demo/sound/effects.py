"""The demo's sound effects (folder se/): interface blips and the story's sounds."""
import numpy as np

from synth import RATE, bell, noise, normalise, smooth, times


def mix_in(out, signal, at, gain=1.0):
    """Adds signal into out from at seconds on, cut at out's end."""
    start = int(at * RATE)
    end = min(len(out), start + len(signal))
    if end > start:
        out[start:end] += gain * signal[:end - start]


def blip(freq, seconds, decay):
    t = times(seconds)
    return np.sin(2 * np.pi * freq * t) * np.exp(-decay * t) * np.minimum(1.0, t / 0.002)


def select():
    """se_select01: the focus blip of the screens' buttons."""
    return normalise(blip(1320, 0.08, 45), 0.5)


def confirm():
    """se_confirm01: a two-note chime when a button is pressed."""
    out = np.zeros(int(0.25 * RATE))
    mix_in(out, blip(988, 0.12, 25), 0)
    mix_in(out, blip(1480, 0.2, 18), 0.06)
    return normalise(out, 0.55)


def punch_light():
    """punch_light: the sample of the effects volume: a soft thump."""
    t = times(0.18)
    thump = np.sin(2 * np.pi * np.cumsum(160 * np.exp(-20 * t) + 60) / RATE) * np.exp(-22 * t)
    hit = smooth(noise(0.18, 3), 3) * np.exp(-60 * t)
    return normalise(thump + 0.4 * hit, 0.7)


def train():
    """se_train: a local train pulls in, clacking, with the platform's chime."""
    seconds = 3.2
    t = times(seconds)
    rumble = smooth(noise(seconds, 5), 40) * 6 * np.minimum(1.0, t / 0.6) * np.clip((seconds - t) / 1.0, 0, 1)
    out = rumble
    for k, at in enumerate([0.3, 0.45, 1.1, 1.25, 1.95, 2.1]):
        mix_in(out, smooth(noise(0.06, 10 + k), 2) * np.exp(-70 * times(0.06)), at, 0.8)
    for at, freq in [(1.6, 1046), (2.0, 784)]:
        mix_in(out, bell(freq, 1.0, ratio=2.0, index=0.8), at, 0.9)
    return normalise(out, 0.7)


def loop_envelope(t, period):
    """A slow swell that repeats exactly over the loop."""
    return 0.6 + 0.4 * np.sin(2 * np.pi * t / period) ** 2


def cicada():
    """se_cicada: a loop of summer cicadas."""
    seconds = 4.0
    t = times(seconds)
    buzz = np.sin(2 * np.pi * 4200 * t) * (0.5 + 0.5 * np.sign(np.sin(2 * np.pi * 62 * t)))
    buzz += 0.6 * np.sin(2 * np.pi * 5150 * t) * (0.5 + 0.5 * np.sin(2 * np.pi * 47 * t))
    hiss = noise(seconds, 7)
    hiss = hiss - smooth(hiss, 3)
    return normalise((buzz + 0.3 * hiss) * loop_envelope(t, seconds), 0.5)


def waves():
    """se_waves: a loop of waves on the shore."""
    seconds = 6.0
    t = times(seconds)
    surf = smooth(noise(seconds, 9), 12)
    swell = 0.25 + 0.75 * np.sin(np.pi * t / 3.0) ** 4
    return normalise(surf * swell, 0.6)


def door():
    """se_door: the little bells over the cafe's door."""
    out = np.zeros(int(1.4 * RATE))
    for k, (at, freq) in enumerate([(0.0, 2350), (0.09, 3120), (0.22, 2600), (0.31, 3300), (0.5, 2350)]):
        mix_in(out, bell(freq, 0.6, ratio=2.4, index=0.6, decay=5), at, 1 - 0.12 * k)
    return normalise(out, 0.6)


def crash():
    """se_crash: boxes fall over."""
    out = np.zeros(int(1.0 * RATE))
    for k, at in enumerate([0.0, 0.12, 0.2, 0.38, 0.55]):
        length = 0.3
        t = times(length)
        thud = np.sin(2 * np.pi * (90 + 20 * k) * t) * np.exp(-18 * t)
        rattle = smooth(noise(length, 20 + k), 2) * np.exp(-25 * t)
        mix_in(out, thud + 0.6 * rattle, at, 1 - 0.15 * k)
    return normalise(out, 0.8)


def firework():
    """se_firework: a boom and the crackle after it."""
    seconds = 2.6
    t = times(seconds)
    boom = np.sin(2 * np.pi * np.cumsum(70 * np.exp(-4 * t) + 35) / RATE) * np.exp(-3.5 * t)
    boom += 0.5 * smooth(noise(seconds, 30), 30) * 8 * np.exp(-5 * t)
    rng = np.random.default_rng(31)
    crackle = np.zeros_like(t)
    for at in rng.uniform(0.6, 2.3, 60):
        mix_in(crackle, rng.uniform(-1, 1, 40), at, np.exp(-(at - 0.6)))
    return normalise(boom + 0.35 * crackle, 0.8)


def chime():
    """se_chime: three bells for the eyecatch."""
    out = np.zeros(int(2.0 * RATE))
    for at, freq in [(0.0, 1046), (0.18, 1318), (0.36, 1568)]:
        mix_in(out, bell(freq, 1.2, ratio=2.0, index=1.0), at)
    return normalise(out, 0.6)


def pop():
    """se_pop: the cork gun at the festival stall."""
    t = times(0.2)
    return normalise(smooth(noise(0.2, 40), 2) * np.exp(-45 * t) + np.sin(2 * np.pi * 600 * t) * np.exp(-60 * t), 0.7)


# name -> (maker, format): WAV for the interface sounds the screens name, Ogg Vorbis for the rest.
EFFECTS = {
    "se_select01": (select, "wav"),
    "se_confirm01": (confirm, "wav"),
    "punch_light": (punch_light, "wav"),
    "se_train": (train, "ogg"),
    "se_cicada": (cicada, "ogg"),
    "se_waves": (waves, "ogg"),
    "se_door": (door, "ogg"),
    "se_crash": (crash, "ogg"),
    "se_firework": (firework, "ogg"),
    "se_chime": (chime, "ogg"),
    "se_pop": (pop, "ogg"),
}

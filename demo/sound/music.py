"""The demo's music: seven short loops (table _music)."""
from synth import Track, bass, bell, chord_tones, hat, kick, marimba, music_box, normalise, pad, piano

# The theme's tune, bar by bar (F major), shared by BGM01 and the music box of BGM12.
THEME = [
    [("A4", 1), ("C5", 1), ("F5", 1.5), ("E5", 0.5)],
    [("D5", 1), ("C5", 1), ("G4", 2)],
    [("A4", 1), ("C5", 1), ("D5", 1.5), ("C5", 0.5)],
    [("Bb4", 1), ("A4", 1), ("F4", 2)],
    [("A4", 1), ("C5", 1), ("F5", 1), ("G5", 1)],
    [("A5", 1.5), ("G5", 0.5), ("E5", 2)],
    [("D5", 1), ("F5", 1), ("E5", 1), ("D5", 1)],
    [("C5", 3), (None, 1)],
    [("D5", 1), ("E5", 1), ("F5", 1.5), ("A5", 0.5)],
    [("G5", 1), ("E5", 1), ("C5", 2)],
    [("D5", 1), ("C5", 1), ("Bb4", 1), ("D5", 1)],
    [("C5", 2), ("A4", 2)],
    [("Bb4", 1), ("D5", 1), ("G5", 1.5), ("F5", 0.5)],
    [("E5", 1), ("G5", 1), ("C5", 2)],
    [("F5", 1.5), ("E5", 0.5), ("D5", 1), ("C5", 1)],
    [("G4", 2), (None, 2)],
]
THEME_CHORDS = ["F", "C", "Dm", "Bb", "F", "C", "Bb", "C", "Dm", "Am", "Bb", "F", "Gm", "C", "F", "C"]


def theme():
    """BGM01: the title theme, piano over a soft pad."""
    track = Track(bpm=84, bars=16)
    at = 0
    for bar in THEME:
        at = track.melody(piano, bar, at, gain=0.9)
    for i, chord in enumerate(THEME_CHORDS):
        tones = chord_tones(chord)
        for tone in tones:
            track.add(pad, i * 4, 4, tone + 12, gain=0.9)
        track.add(bass, i * 4, 2, tones[0] - 12, gain=0.8)
        track.add(bass, i * 4 + 2, 2, tones[0] - 12 + 7, gain=0.6)
        for k, tone in enumerate([tones[0], tones[2], tones[0] + 12, tones[1] + 12] * 2):
            track.add(piano, i * 4 + k * 0.5, 0.5, tone, gain=0.28)
    return normalise(track.looped())


def everyday():
    """BGM02: a light everyday tune for marimba, bass and a little drum."""
    track = Track(bpm=116, bars=16)
    chords = ["C", "Am", "F", "G", "C", "Am", "Dm", "G", "F", "G", "Em", "Am", "Dm", "G", "C", "G"]
    phrases = [
        [("E5", 0.5), ("G5", 0.5), ("C6", 1), ("B5", 0.5), ("A5", 0.5), ("G5", 1)],
        [("A5", 0.5), ("G5", 0.5), ("E5", 1), ("C5", 1), (None, 1)],
        [("F5", 0.5), ("A5", 0.5), ("C6", 1), ("A5", 0.5), ("F5", 0.5), ("A5", 1)],
        [("G5", 1.5), ("F5", 0.5), ("E5", 0.5), ("D5", 0.5), (None, 1)],
    ]
    at = 0
    for bar in range(16):
        at = track.melody(marimba, phrases[bar % 4] if bar < 12 else phrases[(bar + 1) % 4], at, gain=0.75)
    for i, chord in enumerate(chords):
        tones = chord_tones(chord)
        for k, tone in enumerate([tones[0], tones[2], tones[0] + 12, tones[2]]):
            track.add(bass, i * 4 + k, 0.9, tone - 12 if k != 2 else tone - 12, gain=0.7)
        for k in range(4):
            track.add(marimba, i * 4 + k + 0.5, 0.5, tones[1 + k % 2] + 12, gain=0.25)
            track.add(hat, i * 4 + k + 0.5, 0.25, None, gain=0.6)
        track.add(kick, i * 4, 0.5, None, gain=0.5)
        track.add(kick, i * 4 + 2, 0.5, None, gain=0.4)
    return normalise(track.looped())


def night():
    """BGM03: a quiet night, bells over a pad."""
    track = Track(bpm=70, bars=12)
    chords = ["Am", "F", "C", "G", "Am", "F", "Dm", "E", "F", "G", "C", "E"]
    tune = [("E5", 2), ("C5", 2), ("A4", 3), (None, 1), ("G4", 2), ("C5", 2), ("B4", 4),
            ("A4", 2), ("C5", 2), ("E5", 3), ("D5", 1), ("F5", 2), ("E5", 1), ("D5", 1), ("E5", 4),
            ("C5", 2), ("A4", 2), ("B4", 2), ("D5", 2), ("C5", 3), ("E5", 1), ("G#4", 4)]
    track.melody(bell, tune, 0, gain=0.7)
    for i, chord in enumerate(chords):
        tones = chord_tones(chord) if chord != "E" else [52, 56, 59]
        for tone in tones:
            track.add(pad, i * 4, 4, tone + 12, gain=1.1)
        for k, tone in enumerate([tones[0] + 12, tones[1] + 12, tones[2] + 12, tones[1] + 24]):
            track.add(bell, i * 4 + k, 1, tone, gain=0.22)
        track.add(bass, i * 4, 4, tones[0] - 12, gain=0.55)
    return normalise(track.looped())


def music_box_theme():
    """BGM12: the theme on a music box, for the gallery."""
    track = Track(bpm=76, bars=8)
    at = 0
    for bar in THEME[:8]:
        at = track.melody(music_box, bar, at, gain=0.9)
    for i, chord in enumerate(THEME_CHORDS[:8]):
        tones = chord_tones(chord)
        for k, tone in enumerate([tones[0], tones[1], tones[2]]):
            track.add(music_box, i * 4 + k * 1.33, 1, tone + 12, gain=0.35)
    return normalise(track.looped())


def arpeggios(bpm, chords, lead, lead_gain, pattern, bass_gain=0.55, pad_gain=0.0, drums=False):
    """A loop of broken chords: lead plays the pattern (chord-tone indexes, one a half beat) over each bar's
    chord, with a bass, an optional pad and an optional light drum."""
    track = Track(bpm=bpm, bars=len(chords))
    for i, chord in enumerate(chords):
        tones = chord_tones(chord)
        tones = tones + [t + 12 for t in tones] + [t + 24 for t in tones]
        for k, index in enumerate(pattern):
            track.add(lead, i * 4 + k * 0.5, 0.5, tones[index] + 12, gain=lead_gain)
        track.add(bass, i * 4, 2, tones[0] - 12, gain=bass_gain)
        track.add(bass, i * 4 + 2, 2, tones[2] - 12, gain=bass_gain * 0.8)
        if pad_gain:
            for tone in tones[:3]:
                track.add(pad, i * 4, 4, tone + 12, gain=pad_gain)
        if drums:
            track.add(kick, i * 4, 0.5, None, gain=0.5)
            for k in range(4):
                track.add(hat, i * 4 + k + 0.5, 0.25, None, gain=0.5)
    return normalise(track.looped())


def festival():
    """BGM04: the summer festival, marimba and drum."""
    return arpeggios(132, ["F", "C", "Dm", "Bb", "F", "C", "Bb", "C"], marimba, 0.6, [0, 2, 4, 2, 3, 5, 4, 2],
                     drums=True)


def sea_breeze():
    """BGM05: the sea breeze, slow piano over a pad."""
    return arpeggios(72, ["C", "Am", "F", "G", "C", "Em", "F", "G"], piano, 0.45, [0, 1, 2, 3, 4, 3, 2, 1],
                     pad_gain=0.8)


def meteors():
    """BGM06: the meteor shower, bells high over a pad."""
    return arpeggios(88, ["Am", "F", "C", "G", "Am", "F", "Dm", "E"], bell, 0.4, [3, 5, 4, 6, 5, 4, 3, 2],
                     bass_gain=0.45, pad_gain=1.0)


PIECES = {"BGM01": theme, "BGM02": everyday, "BGM03": night, "BGM04": festival, "BGM05": sea_breeze, "BGM06": meteors,
          "BGM12": music_box_theme}

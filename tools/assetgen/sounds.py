"""Sound effects, praise words and the background music, as short MP3 files.

Tones and noises are synthesised here (noise from a seeded generator), words are spoken by
espeak-ng and trimmed by sox (dither off), and lame encodes every file with fixed settings, so the
same input gives the same bytes.

The background music is 48 bars of 4/4 at 112 beats a minute (102.86 s).  Every note of every
voice has its own envelope that reaches silence before the end of its slot, so the last sample of
the loop and the first are both silent: the seam has no step, whatever the player does with the
encoder's delay and padding (lame records both in its header for players that loop gaplessly).
The juicer's "Mixture.mp3", the one looping effect, is made of whole cycles of its loop length
with its noise cross-faded end into start.
"""
import functools
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 22050  # effects and words
MUSIC_RATE = 44100


# ------------------------------------------------------------------ the tools' surroundings
def tool_env(tmp):
    """The environment every outside tool runs in: a fresh empty home with its own config, cache
    and runtime folders inside `tmp`, one fixed locale, and an audio server address that leads
    nowhere.  espeak-ng links the PulseAudio client even when it only writes a file, and on its
    first run in a home the client's setup changes the noise in the voice; with no server to
    look for, and nothing of the user's, the same text gives the same samples on every machine."""
    home = os.path.join(tmp, "home")
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", "TZ": "UTC",
           "PULSE_SERVER": "unix:" + os.path.join(tmp, "no-audio-server"),
           "PULSE_RUNTIME_PATH": os.path.join(tmp, "pulse")}
    for var, sub in (("XDG_CONFIG_HOME", ".config"), ("XDG_CACHE_HOME", ".cache"),
                     ("XDG_DATA_HOME", ".local/share"), ("XDG_RUNTIME_DIR", "run")):
        env[var] = os.path.join(home, sub)
        os.makedirs(env[var], mode=0o700, exist_ok=True)
    return env


def run_tool(args, tmp):
    subprocess.run(args, check=True, capture_output=True, env=tool_env(tmp), stdin=subprocess.DEVNULL)


# ------------------------------------------------------------------ synthesis helpers
class Track:
    def __init__(self, seconds, rate=RATE):
        self.rate = rate
        self.s = [0.0] * int(round(seconds * rate))

    def add(self, part, at):
        i0 = int(round(at * self.rate))
        for i, v in enumerate(part):
            j = i0 + i
            if 0 <= j < len(self.s):
                self.s[j] += v


def midi(n):
    return 440.0 * 2 ** ((n - 69) / 12.0)


def tone(f0, dur, f1=None, shape="sine", vol=0.5, attack=0.004, decay=None, vibrato=(0.0, 0.0), rate=RATE,
         harmonics=None):
    """A tone from f0 to f1 (Hz, exponential glide) with an attack, an optional exponential decay
    (time constant in seconds) and a release that reaches zero at the end."""
    n = int(round(dur * rate))
    f1 = f1 or f0
    out = []
    ph = 0.0
    rel = min(0.02, dur / 4)
    for i in range(n):
        t = i / rate
        f = f0 * (f1 / f0) ** (t / dur)
        if vibrato[0]:
            f *= 1 + vibrato[1] * math.sin(2 * math.pi * vibrato[0] * t)
        ph += 2 * math.pi * f / rate
        if shape == "sine":
            v = math.sin(ph)
        elif shape == "square":
            v = 1.0 if math.sin(ph) >= 0 else -1.0
        elif shape == "tri":
            v = 2 / math.pi * math.asin(math.sin(ph))
        else:  # a soft organ-like sum of harmonics
            v = sum(a * math.sin(k * ph) for k, a in (harmonics or ((1, 1.0), (2, 0.4), (3, 0.2))))
        e = min(1.0, t / attack) if attack else 1.0
        if decay:
            e *= math.exp(-t / decay)
        if t > dur - rel:
            e *= max(0.0, (dur - t) / rel)
        out.append(vol * e * v)
    return out


def noise(dur, seed, cutoff=(4000, 4000), vol=0.5, attack=0.005, decay=None, rate=RATE, shape=None):
    """Low-passed white noise; the cut-off glides from cutoff[0] to cutoff[1] Hz.  `shape` is an
    optional envelope function of the time fraction 0..1."""
    rnd = random.Random(seed)
    n = int(round(dur * rate))
    y = 0.0
    out = []
    rel = min(0.02, dur / 4)
    for i in range(n):
        t = i / rate
        c = cutoff[0] + (cutoff[1] - cutoff[0]) * (t / dur)
        a = 1 - math.exp(-2 * math.pi * c / rate)
        y += a * (rnd.uniform(-1, 1) - y)
        e = min(1.0, t / attack) if attack else 1.0
        if decay:
            e *= math.exp(-t / decay)
        if shape:
            e *= shape(t / dur)
        if t > dur - rel:
            e *= max(0.0, (dur - t) / rel)
        out.append(vol * e * y)
    return out


def bell(freq, dur, vol=0.4, rate=RATE):
    a = tone(freq, dur, vol=vol, decay=dur / 3, rate=rate)
    b = tone(freq * 2.76, dur, vol=vol * 0.3, decay=dur / 6, rate=rate)
    return [x + y for x, y in zip(a, b)]


def hump(u):
    return math.sin(math.pi * min(1.0, max(0.0, u)))


# ------------------------------------------------------------------ the effects
def click():
    t = Track(0.08)
    t.add(tone(1800, 0.06, 1200, vol=0.6, decay=0.012), 0)
    t.add(noise(0.02, 1, (6000, 3000), vol=0.4, decay=0.004), 0)
    return t


def sparkle_start():
    t = Track(0.7)
    for k, n in enumerate((84, 88, 91, 96)):
        t.add(bell(midi(n), 0.35, 0.35), k * 0.06)
    t.add(noise(0.5, 2, (8000, 3000), vol=0.15, shape=lambda u: (1 - u) ** 2), 0.1)
    return t


def whoosh(seed=3, dur=0.45, lo=400, hi=3500):
    t = Track(dur + 0.02)
    t.add(noise(dur, seed, (lo, hi), vol=0.9, attack=0, shape=hump), 0)
    return t


def back_to_place():
    t = Track(0.22)
    t.add(tone(620, 0.18, 300, vol=0.6, decay=0.08), 0)
    return t


def select_one():
    t = Track(0.45)
    t.add(bell(midi(88), 0.3), 0)
    t.add(bell(midi(95), 0.35), 0.08)
    return t


def select_three():
    t = Track(0.5)
    for k, n in enumerate((84, 88, 91)):
        t.add(bell(midi(n), 0.3), k * 0.07)
    return t


# An item that lands plays "item1.mp3" and, at the same moment, a praise word: the glissando is
# over (notes and sparkle faded) by PRAISE_AT, where the word begins, so the word is heard alone.
CHIME_END = 0.30
PRAISE_AT = 0.32
PRAISE_VOICE = ("en-us+f5", 62, 150)  # espeak-ng voice, pitch, words a minute
PRAISE_SHIFT = 200  # cents


def magic():
    t = Track(CHIME_END)
    for k in range(8):
        t.add(tone(midi(84 + k * 2), 0.1, vol=0.25, decay=0.04, shape="tri"), k * 0.028)
    t.add(noise(0.25, 4, (9000, 5000), vol=0.1, shape=lambda u: (1 - u) ** 2), 0.03)
    return t


def pick_up():
    t = Track(0.12)
    t.add(tone(300, 0.09, 900, vol=0.6, decay=0.05), 0)
    return t


def bloop():
    t = Track(0.42)
    t.add(tone(220, 0.22, 720, vol=0.6, decay=0.12, vibrato=(18, 0.04)), 0)
    t.add(tone(330, 0.15, 900, vol=0.35, decay=0.07), 0.2)
    return t


def blender(loop=2.0):
    """A motor hum: 110 Hz with harmonics and a throb of 8 per second (whole cycles in the loop),
    plus a noise whirr whose end is cross-faded into its start."""
    n = int(round(loop * RATE))
    out = []
    for i in range(n):
        t = i / RATE
        ph = 2 * math.pi * 110 * t
        v = 0.5 * math.sin(ph) + 0.3 * math.sin(2 * ph) + 0.2 * math.sin(3 * ph) + 0.1 * math.sin(5 * ph)
        out.append(v * (0.75 + 0.25 * math.sin(2 * math.pi * 8 * t)) * 0.5)
    fade = int(0.25 * RATE)
    whirr = noise(loop + 0.25, 5, (1800, 1800), vol=0.35, attack=0)
    for i in range(n):
        w = whirr[i + fade] if i >= fade else whirr[i + fade] * (i / fade) + whirr[n + i] * (1 - i / fade)
        out[i] += w
    t = Track(loop)
    t.s = out
    return t


def pour():
    t = Track(2.1)
    t.add(noise(2.0, 6, (900, 700), vol=0.6, attack=0.08, shape=lambda u: 0.7 + 0.3 * math.sin(u * 40)), 0)
    rnd = random.Random(7)
    for k in range(14):
        at = 0.1 + k * 0.13 + rnd.uniform(0, 0.05)
        t.add(tone(rnd.uniform(380, 600), 0.06, rnd.uniform(800, 1100), vol=0.25, decay=0.03), at)
    return t


def tools_coming():
    t = whoosh(8, 0.6, 300, 2500)
    t.add(tone(500, 0.4, 250, vol=0.15, decay=0.2, shape="tri"), 0.1)
    return t


def win_jingle():
    t = Track(1.6)
    for k, n in enumerate((72, 76, 79, 84)):
        t.add(tone(midi(n), 0.14, vol=0.35, decay=0.1, shape="organ"), k * 0.11)
    for n in (72, 76, 79, 84):
        t.add(tone(midi(n), 1.0, vol=0.22, decay=0.45, shape="organ"), 0.46)
    for k in range(8):
        t.add(bell(midi(96 + (k % 4) * 3), 0.25, 0.12), 0.5 + k * 0.1)
    return t


def boing():
    t = Track(0.36)
    t.add(tone(240, 0.32, 820, vol=0.6, decay=0.2, vibrato=(22, 0.05), shape="tri"), 0)
    return t


def coin_sound():
    t = Track(0.42)
    t.add(tone(midi(83), 0.07, vol=0.35, shape="square"), 0)
    t.add(tone(midi(88), 0.34, vol=0.35, decay=0.12, shape="square"), 0.07)
    return t


def oops():
    """A gentle "uh-oh": two soft falling notes, the second lower and a little longer."""
    t = Track(0.62)
    t.add(tone(midi(76), 0.2, midi(75), vol=0.5, attack=0.012, decay=0.16, harmonics=((1, 1.0), (2, 0.25)),
               shape="organ"), 0)
    t.add(tone(midi(72), 0.36, midi(70), vol=0.5, attack=0.012, decay=0.2, vibrato=(6, 0.006),
               harmonics=((1, 1.0), (2, 0.25)), shape="organ"), 0.22)
    return t


# ------------------------------------------------------------------ music
# 48 bars at 112 beats a minute (102.86 s before it repeats), six sections of 8 bars in which no
# bar's melody repeats another's:
#   A  C G Am F C G F G      organ lead over off-beat chords, full drums
#   B  F C Dm G F C Dm G     bell melody over held chords, lighter drums
#   C  Am Em F C Dm Am F G   a plucked, syncopated tune over a walking bass
#   D  F G Em Am Dm G C C    the breakdown: long bell notes, held chords, only a kick and claps
#   A' C G Am F C G F G      the first tune varied, a bell counter-line answering it
#   E  F C Dm G F C G G7     the organ sings a new line, and a turnaround leads into the first bar
# A bar is 4 beats of 23 625 samples at 44 100 Hz, so the loop is a whole number of samples.
# Melodies are lists of (MIDI note or None, length in eighths).
BPM = 112
CHORDS = {"C": (48, 52, 55), "G": (43, 47, 50), "Am": (45, 48, 52), "F": (41, 45, 48), "Dm": (50, 53, 57),
          "G7": (43, 47, 53), "Em": (40, 43, 47)}


def eighths(*notes):
    return [(n, 1) for n in notes]


A_TUNE = [eighths(76, 79, 84, 79, 81, 79, 76, 79), eighths(74, 79, 83, 79, 81, 79, 74, 71),
          eighths(72, 76, 81, 76, 79, 76, 72, 76), eighths(77, 81, 84, 81, 79, 74, 76, None),
          eighths(79, 84, 88, 84, 86, 84, 79, 84), eighths(74, 79, 83, 79, 81, 83, 86, 83),
          eighths(84, 81, 77, 81, 79, 77, 76, 74), [(72, 2), (76, 2), (79, 3), (None, 1)]]
B_TUNE = [[(69, 2), (72, 2), (77, 3), (76, 1)], [(76, 2), (74, 2), (72, 4)],
          [(74, 2), (77, 2), (81, 3), (79, 1)], [(79, 2), (77, 2), (74, 4)],
          [(77, 2), (76, 2), (77, 2), (81, 2)], [(79, 3), (76, 1), (72, 4)],
          [(74, 2), (77, 2), (76, 2), (74, 2)], [(71, 2), (74, 2), (79, 3), (None, 1)]]
C_TUNE = [[(81, 1), (None, 1), (81, 1), (84, 1), (None, 1), (83, 1), (81, 2)],
          [(79, 1), (None, 1), (79, 1), (83, 1), (None, 1), (81, 1), (79, 2)],
          [(77, 1), (None, 1), (77, 1), (81, 1), (None, 1), (84, 1), (81, 2)],
          [(79, 2), (81, 1), (79, 1), (76, 4)],
          [(77, 1), (None, 1), (77, 1), (81, 1), (None, 1), (86, 1), (84, 2)],
          [(84, 1), (83, 1), (81, 2), (76, 2), (72, 2)],
          [(72, 1), (74, 1), (77, 1), (81, 1), (84, 2), (81, 2)],
          [(83, 2), (79, 1), (77, 1), (74, 2), (None, 2)]]
D_TUNE = [[(81, 4), (77, 4)], [(79, 4), (71, 4)], [(76, 4), (79, 4)], [(69, 2), (72, 2), (76, 4)],
          [(77, 2), (81, 2), (86, 4)], [(83, 2), (86, 2), (79, 4)], [(84, 4), (79, 2), (76, 2)],
          [(84, 2), (83, 1), (81, 1), (79, 1), (77, 1), (76, 1), (74, 1)]]
A2_TUNE = [eighths(76, 79, 84, 86, 88, 86, 84, 79), eighths(74, 79, 83, 86, 83, 79, 77, 74),
           eighths(72, 76, 81, 84, 81, 76, 72, 69), [(77, 2), (81, 2), (84, 2), (86, 2)],
           eighths(84, 83, 84, 88, 84, 79, 76, 79), eighths(83, 79, 74, 79, 83, 86, 83, 79),
           eighths(81, 84, 81, 77, 76, 77, 79, 81), [(79, 1), (77, 1), (76, 1), (74, 1), (71, 2), (None, 2)]]
# the bells answer the varied tune, a sixth above, on the off-beats of each bar's end
A2_BELLS = [[(None, 5), (88, 1), (91, 1), (88, 1)], [(None, 5), (86, 1), (91, 1), (86, 1)],
            [(None, 5), (84, 1), (88, 1), (84, 1)], [(None, 5), (89, 1), (93, 1), (89, 1)],
            [(None, 5), (88, 1), (91, 1), (88, 1)], [(None, 5), (86, 1), (91, 1), (95, 1)],
            [(None, 5), (89, 1), (88, 1), (86, 1)], [(None, 8)]]
E_TUNE = [[(72, 2), (77, 1), (79, 1), (81, 3), (79, 1)], [(79, 2), (76, 2), (72, 2), (76, 2)],
          [(74, 2), (77, 1), (81, 1), (84, 2), (81, 2)], [(83, 3), (79, 1), (74, 4)],
          [(81, 2), (77, 2), (72, 2), (77, 2)], [(76, 2), (79, 2), (84, 2), (88, 2)],
          [(83, 1), (81, 1), (79, 1), (77, 1), (76, 2), (74, 2)],
          [(74, 1), (76, 1), (77, 1), (79, 1), (83, 2), (None, 2)]]
# (style, chords, melody): the style picks the lead, the bass, the chords' playing and the drums
SCORE = [("A", ["C", "G", "Am", "F", "C", "G", "F", "G"], A_TUNE),
         ("B", ["F", "C", "Dm", "G", "F", "C", "Dm", "G"], B_TUNE),
         ("C", ["Am", "Em", "F", "C", "Dm", "Am", "F", "G"], C_TUNE),
         ("D", ["F", "G", "Em", "Am", "Dm", "G", "C", "C"], D_TUNE),
         ("A", ["C", "G", "Am", "F", "C", "G", "F", "G"], A2_TUNE),
         ("A", ["F", "C", "Dm", "G", "F", "C", "G", "G7"], E_TUNE)]
COUNTER = {4: A2_BELLS}  # section index -> a bell line over it
LEADS = {"A": "lead", "B": "bell", "C": "pluck", "D": "bell"}


@functools.lru_cache(maxsize=None)
def _note(kind, n, dur):
    """One note of the tune, rendered once: it ends in silence inside its own length."""
    r, f = MUSIC_RATE, midi(n)
    if kind == "lead":
        return tuple(tone(f, dur, vol=0.22, decay=0.3, shape="organ", rate=r))
    if kind == "bell":
        a = tone(f, dur, vol=0.2, decay=dur / 2.5, rate=r)
        b = tone(f * 3, dur, vol=0.05, decay=dur / 6, rate=r)
        return tuple(x + y for x, y in zip(a, b))
    if kind == "bass":
        return tuple(tone(f, dur, vol=0.3, decay=0.4, shape="tri", rate=r))
    if kind == "pluck":  # a marimba-like lead: quick attack, short ring, a soft octave above
        a = tone(f, dur, vol=0.2, decay=0.16, shape="tri", rate=r)
        b = tone(f * 2, dur, vol=0.06, decay=0.07, rate=r)
        return tuple(x + y for x, y in zip(a, b))
    if kind == "stab":  # a short plucked chord note on the off-beat
        return tuple(tone(f, dur, vol=0.07, decay=0.06, shape="tri", rate=r))
    # "pad": a soft organ chord note held through the bar
    return tuple(tone(f, dur, vol=0.05, attack=0.12, shape="organ", rate=r,
                      harmonics=((1, 1.0), (2, 0.3), (4, 0.1))))


@functools.lru_cache(maxsize=None)
def _drum(kind, seed):
    r = MUSIC_RATE
    if kind == "kick":
        return tuple(tone(90, 0.12, 45, vol=0.3, decay=0.05, rate=r))
    if kind == "snare":
        return tuple(noise(0.09, seed, (3500, 2000), vol=0.18, decay=0.03, rate=r))
    if kind == "clap":
        return tuple(noise(0.05, seed, (5000, 2500), vol=0.2, decay=0.012, rate=r))
    return tuple(noise(0.03, seed, (9000, 7000), vol=0.06, decay=0.01, rate=r))  # hi-hat


def _play(t, kind, bars, at, gap=0.01):
    step = 60.0 / BPM / 2
    for b, bar in enumerate(bars):
        pos = at + b * 8 * step
        for n, length in bar:
            if n is not None:
                t.add(_note(kind, n, round(length * step - gap, 4)), pos)
            pos += length * step


def _section(t, chords, tune, at, style):
    beat = 60.0 / BPM
    bar = 4 * beat
    _play(t, LEADS[style], tune, at)
    held = style in ("B", "D")
    for b, name in enumerate(chords):
        start = at + b * bar
        root, third, fifth = CHORDS[name]
        bass = {"A": (root, root + 7, root, root + 7), "B": (root, root, root + 7, root),
                "C": (root, third, fifth, third), "D": (root, None, root + 7, None)}[style]
        for k, n in enumerate(bass):
            if n is not None:
                t.add(_note("bass", n, round(beat - 0.02, 4)), start + k * beat)
        if held:  # a held chord, no stabs: the middle breathes
            for n in (third + 12, fifth + 12, root + 24):
                t.add(_note("pad", n, round(bar - 0.03, 4)), start)
        else:
            for k in range(4):
                if style == "C" and k % 2 == 0:
                    continue  # the plucked section leaves the stabs to beats 2 and 4
                for n in (third + 12, fifth + 12, root + 24):
                    t.add(_note("stab", n, round(beat / 2 - 0.02, 4)), start + k * beat + beat / 2)
        for k in range(8):  # hi-hat on the eighths (only the off-beats in the middle, none in the breakdown)
            if style in ("A", "C") or (style == "B" and k % 2):
                t.add(_drum("hat", 100 + k), start + k * beat / 2)
        for k in range(4):
            if k % 2 == 0 and (style in ("A", "C") or k == 0):
                t.add(_drum("kick", 0), start + k * beat)
            elif k % 2 and (style != "D" or b % 2):
                t.add(_drum("clap" if held or style == "C" else "snare", 200 + k), start + k * beat)


def music():
    bar = 4 * 60.0 / BPM
    t = Track(8 * len(SCORE) * bar, MUSIC_RATE)
    for i, (style, chords, tune) in enumerate(SCORE):
        _section(t, chords, tune, i * 8 * bar, style)
        if i in COUNTER:
            _play(t, "bell", COUNTER[i], i * 8 * bar)
    return t


# ------------------------------------------------------------------ speech
def speak(text, pitch=70, speed=140, voice="en-us+f4", shift=0):
    """Speech from espeak-ng, trimmed of silence and normalised by sox, its pitch raised by `shift`
    cents (formants with it, which is what makes a grown voice sound like a child's); as a Track."""
    with tempfile.TemporaryDirectory() as tmp:
        raw, clean = os.path.join(tmp, "raw.wav"), os.path.join(tmp, "clean.wav")
        run_tool(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw, text], tmp)
        effects = ["pitch", str(shift)] if shift else []
        run_tool(["sox", "-D", raw, "-r", str(RATE), "-c", "1", clean] + effects +
                 ["silence", "1", "0.01", "0.5%", "reverse", "silence", "1", "0.01", "0.5%", "reverse",
                  "norm", "-1"], tmp)
        with wave.open(clean) as w:
            frames = w.readframes(w.getnframes())
    t = Track(0)
    t.s = [v / 32768.0 for v in struct.unpack("<%dh" % (len(frames) // 2), frames)]
    t.s += [0.0] * int(0.05 * RATE)
    return t


def jingle(notes, at, vol=0.1, step=0.07):
    """A few quiet bell notes and a sparkle, to sit under a word."""
    t = Track(at + step * len(notes) + 0.5)
    for k, n in enumerate(notes):
        t.add(bell(midi(n), 0.4, vol), at + k * step)
    t.add(noise(0.4, 11 + notes[0], (9000, 5000), vol=vol * 0.4, shape=lambda u: (1 - u) ** 2), at + 0.05)
    return t


def praise(text, notes):
    """A praise word in a bright young voice, raised two semitones only (further up the words stop
    being heard as words), after the landing chime; a little jingle follows the word."""
    voice, pitch, speed = PRAISE_VOICE
    word = speak(text, pitch, speed, voice, shift=PRAISE_SHIFT)
    end = PRAISE_AT + len(word.s) / RATE
    after = jingle(notes, 0.0, vol=0.08)
    t = Track(end + len(after.s) / RATE)
    t.add(word.s, PRAISE_AT)
    t.add(after.s, end - 0.05)
    return t


def cheer():
    """Children cheering: "yay" in several child-pitched voices, with clapping and a rising jingle."""
    t = Track(1.7)
    for k, (voice, pitch, at) in enumerate((("en-us+f2", 70, 0.0), ("en-us+f4", 60, 0.08), ("en-us+f5", 80, 0.15),
                                            ("en-us+f1", 66, 0.05))):
        t.add([v * 0.45 for v in speak("yay!", pitch, 150, voice, shift=450).s], at)
    rnd = random.Random(9)
    for k in range(16):
        t.add(noise(0.03, 300 + k, (5000, 2500), vol=0.35, decay=0.008), 0.3 + k * 0.07 + rnd.uniform(0, 0.03))
    t.add(jingle((84, 88, 91, 96), 0.05, vol=0.12).s, 0)
    return t


# ------------------------------------------------------------------ loudness
# Every effect is brought to one loudness (the RMS of the whole file, as sox reports it); the loss
# sound sits well below it, so that a mistake is a gentle note and never the loudest thing heard.
# The music is mastered a little above the effects: the game plays it at 0.3, about 10 dB down,
# so in play it stays under every effect.  A limiter keeps every peak under the ceiling, with room
# for the few tenths of a dB that MP3 encoding adds to a peak.
TARGET_DB = -16.0
LOUDNESS = {"Wrong_match.mp3": -23.0, "bg_music.mp3": -15.0}
CEILING_DB = -2.0


def db(x):
    return 20 * math.log10(max(x, 1e-12))


def rms(s):
    return math.sqrt(sum(v * v for v in s) / max(1, len(s)))


def _ride(need, coef, backwards):
    """The gain that never exceeds `need` and recovers towards 1 by `coef` a sample, running
    forwards or backwards; stretches at full gain are skipped (within 1e-9 counts as full)."""
    n = len(need)
    gain = [1.0] * n
    marks = [i for i in range(n) if need[i] < 1.0]
    if backwards:
        marks.reverse()
    step = -1 if backwards else 1
    g, k, i = 1.0, 0, (n - 1 if backwards else 0)
    while True:
        if g == 1.0:
            while k < len(marks) and (marks[k] > i if backwards else marks[k] < i):
                k += 1
            if k == len(marks):
                return gain
            i = marks[k]
        if not 0 <= i < n:
            return gain
        g = min(need[i], g + (1 - g) * coef)
        if g > 1 - 1e-9:
            g = 1.0
        gain[i] = g
        i += step


def limit(s, ceiling, rate):
    """Gain riding that keeps every sample within +-ceiling: the gain a sample needs is reached
    1.5 ms ahead of it (a backward pass) and recovers over 40 ms after it (a forward pass)."""
    need = [ceiling / abs(v) if abs(v) > ceiling else 1.0 for v in s]
    ahead = _ride(need, 1 - math.exp(-1 / (0.0015 * rate)), True)
    gain = _ride(ahead, 1 - math.exp(-1 / (0.04 * rate)), False)
    return [v * g for v, g in zip(s, gain)]


def master(s, rate, target_db, ceiling_db=CEILING_DB):
    """The samples at the target loudness with no peak over the ceiling."""
    ceiling = 10 ** (ceiling_db / 20)
    gain = 10 ** (target_db / 20) / max(1e-12, rms(s))
    if gain * max(abs(v) for v in s) <= ceiling:
        return [v * gain for v in s]
    lo, hi = gain, gain * 8  # limiting lowers the loudness: search the gain that reaches the target
    for _ in range(14):
        mid = math.sqrt(lo * hi)
        if db(rms(limit([v * mid for v in s], ceiling, rate))) < target_db:
            lo = mid
        else:
            hi = mid
    return limit([v * hi for v in s], ceiling, rate)


SOUNDS = {
    "button_press.mp3": click,
    "particle.mp3": sparkle_start,
    "whoosh.mp3": whoosh,
    "item_back_to_place.mp3": back_to_place,
    "item_selection_1.mp3": select_one,
    "item_selection_3.mp3": select_three,
    "item1.mp3": magic,
    "item_pick_up.mp3": pick_up,
    "sfx_heart.mp3": bloop,
    "Mixture.mp3": blender,
    "pour.mp3": pour,
    "ToolsComingGoing.mp3": tools_coming,
    "Star_win_01.mp3": win_jingle,
    "kids_arrive.mp3": cheer,
    "jump_test3.mp3": boing,
    "coins_2.mp3": coin_sound,
    "Wrong_match.mp3": oops,
    "Nice.mp3": lambda: praise("Nice!", (84, 88, 91)),
    "perfect.mp3": lambda: praise("Perfect!", (84, 88, 91, 96)),
    "awesome.mp3": lambda: praise("Awesome!", (79, 84, 88, 91, 96)),
    "bg_music.mp3": music,
}


def _encode(samples, rate, tmp):
    """MP3 bytes of the samples, and the samples that a decoder gives back (-1..1)."""
    pcm = struct.pack("<%dh" % len(samples), *(int(round(max(-1.0, min(1.0, v)) * 32767)) for v in samples))
    src, dst = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.mp3")
    with wave.open(src, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm)
    kbps = "96" if rate == MUSIC_RATE else "64"
    run_tool(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", kbps, src, dst], tmp)
    with open(dst, "rb") as f:
        data = f.read()
    return data, decode(dst)[0]


def decode(path):
    """The samples (-1..1) and rate of an MP3 file as a gapless decoder gives them back."""
    with tempfile.TemporaryDirectory() as tmp:
        back = os.path.join(tmp, "back.wav")
        run_tool(["lame", "--quiet", "--decode", path, back], tmp)
        with wave.open(back) as w:
            frames, rate = w.readframes(w.getnframes()), w.getframerate()
    return [v / 32768.0 for v in struct.unpack("<%dh" % (len(frames) // 2), frames)], rate


def mp3_bytes(name):
    """The sound encoded at its loudness.  The encoder's low-pass takes a little level away and its
    ringing adds a little to the peaks, so the decoded file is measured and the level corrected
    until it lands within 0.1 dB of the target with its peak under -1 dBFS."""
    track = SOUNDS[name]()
    target, ceiling = LOUDNESS.get(name, TARGET_DB), CEILING_DB
    aim = target
    with tempfile.TemporaryDirectory() as tmp:
        for _ in range(4):
            data, heard = _encode(master(track.s, track.rate, aim, ceiling), track.rate, tmp)
            level, peak = db(rms(heard)), db(max(abs(v) for v in heard))
            if abs(level - target) <= 0.1 and peak <= -1.0:
                break
            aim += target - level
            ceiling -= max(0.0, peak + 1.05)
        return data

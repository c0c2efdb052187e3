"""Sound effects, praise words and the background music, as short MP3 files.

Tones and noises are synthesised here (noise from a seeded generator), words are spoken by
espeak-ng and trimmed by sox (dither off), and lame encodes every file with fixed settings, so the
same input gives the same bytes.

The background music is four bars of 4/4 at 112 beats a minute (8.571 s).  Every note of every
voice has its own envelope that reaches silence before the end of its slot, so the last sample of
the loop and the first are both silent: the seam has no step, whatever the player does with the
encoder's delay and padding (lame records both in its header for players that loop gaplessly).
The juicer's "Mixture.mp3", the one looping effect, is made of whole cycles of its loop length
with its noise cross-faded end into start.
"""
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 22050  # effects and words
MUSIC_RATE = 44100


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


def magic():
    t = Track(0.65)
    for k in range(10):
        t.add(tone(midi(84 + k * 2), 0.12, vol=0.25, decay=0.05, shape="tri"), k * 0.045)
    t.add(noise(0.5, 4, (9000, 5000), vol=0.1, shape=lambda u: (1 - u)), 0.05)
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


def buzz():
    t = Track(0.62)
    t.add(tone(200, 0.25, 190, vol=0.35, shape="square"), 0)
    t.add(tone(160, 0.32, 140, vol=0.35, shape="square", decay=0.25), 0.28)
    return t


# ------------------------------------------------------------------ music
MELODY = [76, 79, 84, 79, 81, 79, 76, 79,
          74, 79, 83, 79, 81, 79, 74, 71,
          72, 76, 81, 76, 79, 76, 72, 76,
          77, 81, 84, 81, 79, 74, 76, None]
BASS = [48, 55, 48, 55, 43, 50, 43, 50, 45, 52, 45, 52, 41, 48, 43, 47]


def music():
    beat = 60.0 / 112
    bars = 4
    t = Track(bars * 4 * beat, MUSIC_RATE)
    r = MUSIC_RATE
    for k, n in enumerate(MELODY):
        if n is not None:
            t.add(tone(midi(n), beat / 2 - 0.01, vol=0.22, decay=0.25, shape="organ", rate=r), k * beat / 2)
    for k, n in enumerate(BASS):
        t.add(tone(midi(n), beat - 0.02, vol=0.3, decay=0.4, shape="tri", rate=r), k * beat)
    for k in range(bars * 8):  # hi-hat on every eighth, kick on 1 and 3, snare on 2 and 4
        t.add(noise(0.03, 100 + k, (9000, 7000), vol=0.06, decay=0.01, rate=r), k * beat / 2)
    for k in range(bars * 4):
        if k % 2 == 0:
            t.add(tone(90, 0.12, 45, vol=0.45, decay=0.05, rate=r), k * beat)
        else:
            t.add(noise(0.09, 200 + k, (3500, 2000), vol=0.18, decay=0.03, rate=r), k * beat)
    return t


# ------------------------------------------------------------------ speech
def speak(text, pitch=70, speed=140, voice="en-us+f4"):
    """Speech from espeak-ng, trimmed of silence and normalised by sox; as a Track."""
    with tempfile.TemporaryDirectory() as tmp:
        raw, clean = os.path.join(tmp, "raw.wav"), os.path.join(tmp, "clean.wav")
        subprocess.run(["espeak-ng", "-v", voice, "-p", str(pitch), "-s", str(speed), "-w", raw, text],
                       check=True, capture_output=True)
        subprocess.run(["sox", "-D", raw, "-r", str(RATE), "-c", "1", clean, "silence", "1", "0.01", "0.5%",
                        "reverse", "silence", "1", "0.01", "0.5%", "reverse", "norm", "-1"],
                       check=True, capture_output=True)
        with wave.open(clean) as w:
            frames = w.readframes(w.getnframes())
    t = Track(0)
    t.s = [v / 32768.0 for v in struct.unpack("<%dh" % (len(frames) // 2), frames)]
    t.s += [0.0] * int(0.05 * RATE)
    return t


def cheer():
    """Children cheering: "yay" in several voices, with clapping."""
    t = Track(1.6)
    for k, (voice, pitch, at) in enumerate((("en-us+f2", 90, 0.0), ("en-us+f4", 75, 0.08), ("en-us+f5", 99, 0.15),
                                            ("en-us+f1", 85, 0.05))):
        t.add([v * 0.45 for v in speak("yay!", pitch, 150, voice).s], at)
    rnd = random.Random(9)
    for k in range(16):
        t.add(noise(0.03, 300 + k, (5000, 2500), vol=0.35, decay=0.008), 0.3 + k * 0.07 + rnd.uniform(0, 0.03))
    return t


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
    "Wrong_match.mp3": buzz,
    "Nice.mp3": lambda: speak("Nice!", 72),
    "perfect.mp3": lambda: speak("Perfect!", 72),
    "awesome.mp3": lambda: speak("Awesome!", 72),
    "bg_music.mp3": music,
}


def mp3_bytes(name):
    track = SOUNDS[name]()
    peak = max(1e-9, max(abs(v) for v in track.s))
    gain = 0.89 / peak
    pcm = struct.pack("<%dh" % len(track.s), *(int(round(max(-1.0, min(1.0, v * gain)) * 32767)) for v in track.s))
    kbps = "96" if track.rate == MUSIC_RATE else "64"
    with tempfile.TemporaryDirectory() as tmp:
        src, dst = os.path.join(tmp, "in.wav"), os.path.join(tmp, "out.mp3")
        with wave.open(src, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(track.rate)
            w.writeframes(pcm)
        subprocess.run(["lame", "--quiet", "--noreplaygain", "-m", "m", "-b", kbps, src, dst], check=True)
        with open(dst, "rb") as f:
            return f.read()

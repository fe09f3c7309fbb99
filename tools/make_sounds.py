#!/usr/bin/env python3
"""Makes the game's sounds and music, and the sound test fixtures.

Everything is synthesised here from sine, triangle and noise voices with
simple envelopes, written as 16-bit WAV and encoded to Ogg Vorbis with
oggenc (Debian package vorbis-tools). Music tracks are rendered on a circular
buffer, so tails that run past the end come back at the start and the track
loops without a seam.

    python3 tools/make_sounds.py            # assets/sounds, assets/music
    python3 tools/make_sounds.py --fixtures # tests/fixtures/sound
"""
import math
import os
import random
import struct
import subprocess
import sys
import tempfile
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATE = 22050
TAU = 2.0 * math.pi


def note(n):
    """Frequency of a MIDI note number."""
    return 440.0 * 2.0 ** ((n - 69) / 12.0)


def silence(seconds, rate=RATE):
    return [0.0] * int(seconds * rate)


def add(buf, start, samples, circular=False):
    n = len(buf)
    for i, v in enumerate(samples):
        j = start + i
        if j >= n:
            if not circular:
                break
            j %= n
        buf[j] += v


def tone(freq, seconds, amp=0.3, attack=0.005, decay=6.0, shape="sine",
         harmonics=(), vibrato=0.0, glide=0.0, rate=RATE):
    """A note with a short attack and an exponential decay."""
    out = []
    count = int(seconds * rate)
    phase = 0.0
    release = min(0.02, seconds / 4)
    for i in range(count):
        t = i / rate
        f = freq * (1.0 + glide * t / seconds)
        if vibrato:
            f *= 1.0 + 0.004 * math.sin(TAU * vibrato * t)
        phase += TAU * f / rate
        if shape == "triangle":
            x = 2.0 / math.pi * math.asin(math.sin(phase))
        else:
            x = math.sin(phase)
        for k, a in harmonics:
            x += a * math.sin(phase * k)
        env = min(1.0, t / attack) if attack > 0 else 1.0
        env *= math.exp(-decay * t)
        left = seconds - t
        if left < release:
            env *= left / release
        out.append(amp * env * x)
    return out


def noise_sweep(seconds, amp=0.12, lo=0.02, hi=0.35, rate=RATE, seed=7):
    """Soft filtered noise whose brightness rises and falls: a whoosh."""
    rng = random.Random(seed)
    out = []
    count = int(seconds * rate)
    y = 0.0
    for i in range(count):
        t = i / count
        k = lo + (hi - lo) * math.sin(math.pi * t)
        y += k * (rng.uniform(-1.0, 1.0) - y)
        out.append(amp * math.sin(math.pi * t) ** 2 * y * 3.0)
    return out


def sequence(notes, total, **kw):
    """notes: (start seconds, midi note, length seconds)."""
    buf = silence(total)
    for start, n, length in notes:
        add(buf, int(start * RATE), tone(note(n), length, **kw))
    return buf


def normalise(buf, peak):
    top = max(1e-9, max(abs(v) for v in buf))
    return [v * peak / top for v in buf]


# ---- the game's sounds ----

def sounds():
    s = {}
    s["fillcell"] = tone(note(81), 0.14, amp=0.3, decay=28, harmonics=((2, 0.2),))
    s["wrongcolor"] = sequence([(0.0, 52, 0.14), (0.12, 49, 0.2)], 0.34,
                               shape="triangle", amp=0.3, decay=10)
    s["colorselected"] = tone(note(76), 0.12, amp=0.3, decay=20, glide=0.5)
    s["colorcomplete"] = sequence([(0.0, 72, 0.3), (0.08, 76, 0.3), (0.16, 79, 0.35)], 0.55,
                                  amp=0.25, decay=8, harmonics=((2, 0.15),))
    s["hint"] = sequence([(0.0, 84, 0.5), (0.1, 91, 0.45)], 0.6, amp=0.2, decay=6, vibrato=6)
    s["levelcomplete"] = sequence([(0.0, 72, 0.4), (0.15, 76, 0.4), (0.3, 79, 0.4), (0.45, 84, 0.9)],
                                  1.4, amp=0.25, decay=4, harmonics=((2, 0.2), (3, 0.05)))
    s["gotstar"] = sequence([(0.0, 88, 0.9), (0.05, 95, 0.85)], 1.0, amp=0.2, decay=5,
                            harmonics=((2, 0.1),))
    gamename = silence(1.8)
    for n in (60, 64, 67, 72):
        add(gamename, 0, tone(note(n), 1.8, amp=0.12, attack=0.4, decay=1.5, vibrato=4))
    s["gamename"] = gamename
    s["mapselectboard"] = noise_sweep(0.45, amp=0.1)
    s["btnmouseenter"] = tone(note(93), 0.05, amp=0.15, decay=60)
    s["btnmousedown"] = tone(note(79), 0.07, amp=0.25, decay=45, shape="triangle")
    s["flywindow"] = noise_sweep(0.35, amp=0.08, lo=0.05, hi=0.5, seed=11)
    s["showtutorial"] = sequence([(0.0, 79, 0.35), (0.18, 84, 0.45)], 0.65, amp=0.2, decay=7)
    s["cellmove"] = tone(note(69), 0.08, amp=0.2, decay=40, shape="triangle")
    tick = silence(1.0)
    add(tick, 0, tone(note(96), 0.04, amp=0.12, decay=90))
    add(tick, RATE // 2, tone(note(91), 0.04, amp=0.12, decay=90))
    s["clockticking"] = tick
    return {k: normalise(v, 0.35) for k, v in s.items()}


# ---- music ----

def render_track(chords, melody, bpm, seed, bass=True):
    """chords: one chord (list of midi notes) per bar of 4 beats;
    melody: (beat, midi note, beats) in the loop."""
    beat = 60.0 / bpm
    bar = 4 * beat
    total = len(chords) * bar
    buf = silence(total)
    for b, chord in enumerate(chords):
        start = int(b * bar * RATE)
        for n in chord:  # soft pad, swelling in and out within the bar
            add(buf, start, tone(note(n), bar * 1.1, amp=0.05, attack=bar * 0.35, decay=0.6,
                                 vibrato=3), circular=True)
        if bass:
            for k in (0, 2):
                add(buf, start + int(k * beat * RATE),
                    tone(note(chord[0] - 12), beat * 1.6, amp=0.12, decay=2.5, shape="triangle"),
                    circular=True)
    for at, n, length in melody:
        add(buf, int(at * beat * RATE),
            tone(note(n), length * beat + 0.4, amp=0.1, decay=3.0, harmonics=((2, 0.12), (3, 0.04))),
            circular=True)
    return normalise(buf, 0.3)


def melody_for(chords, seed, density=0.6):
    rng = random.Random(seed)
    scale = [0, 2, 4, 7, 9]  # pentatonic: nothing clashes
    out = []
    for b, chord in enumerate(chords):
        root = chord[0] + 12
        for k in range(8):
            if rng.random() < density or k == 0:
                step = rng.choice(scale) + (12 if rng.random() < 0.3 else 0)
                out.append((b * 4 + k * 0.5, root + step if k else chord[-1] + 12, 0.5))
    return out


def music():
    m = {}
    c, am, f, g, em, dm = [60, 64, 67], [57, 60, 64], [53, 57, 60], [55, 59, 62], [52, 55, 59], [50, 53, 57]
    menu = [c, am, f, g, c, em, f, g]
    m["mainmenu"] = render_track(menu, melody_for(menu, 3, 0.45), 84, 3)
    one = [f, c, dm, g, f, c, dm, g]
    m["music1a"] = render_track(one, melody_for(one, 5, 0.35), 76, 5)
    two = [am, f, c, g, am, f, em, am]
    m["music1b"] = render_track(two, melody_for(two, 9, 0.4), 80, 9, bass=False)
    return m


# ---- writing ----

def write_wav(path, channels, rate):
    """channels: list of sample lists (1 or 2)."""
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(rate)
        frames = bytearray()
        for i in range(len(channels[0])):
            for ch in channels:
                v = max(-1.0, min(1.0, ch[i]))
                frames += struct.pack("<h", int(v * 32767))
        w.writeframes(bytes(frames))


def encode(channels, out, rate=RATE, quality="-1"):
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "in.wav")
        write_wav(wav, channels, rate)
        subprocess.run(["oggenc", "-Q", "-q", quality, "-o", out, wav], check=True)
    print(out, os.path.getsize(out), "bytes")


def make_assets():
    for name, buf in sounds().items():
        encode([buf], os.path.join(ROOT, "assets", "sounds", name + ".ogg"))
    for name, buf in music().items():
        encode([buf], os.path.join(ROOT, "assets", "music", name + ".ogg"))


def make_fixtures():
    folder = os.path.join(ROOT, "tests", "fixtures", "sound")
    # Fits one decode block (49152 bytes): 0.3 s mono at 22050 Hz.
    encode([tone(440.0, 0.3, amp=0.5, decay=0.5)], os.path.join(folder, "short.ogg"))
    # Several blocks: 1.5 s stereo at 44100 Hz is about 260 KB of PCM.
    # Noise keeps it from compressing to a single page, so damage in the
    # middle leaves good pages on both sides.
    hiss = noise_sweep(1.5, amp=0.3, lo=0.3, hi=0.9, rate=44100)
    left = [a + b for a, b in zip(tone(330.0, 1.5, amp=0.4, decay=0.2, rate=44100), hiss)]
    right = [a + b for a, b in zip(tone(495.0, 1.5, amp=0.4, decay=0.2, rate=44100), hiss)]
    encode([left, right], os.path.join(folder, "long.ogg"), rate=44100, quality="4")


if __name__ == "__main__":
    if "--fixtures" in sys.argv:
        make_fixtures()
    else:
        make_assets()

#!/usr/bin/python3
"""Makes the effect assets: particle and ring textures, the particle
descriptions and "trajectories.dat".

    /usr/bin/python3 tools/make_effects.py

Writes under assets/:
  textures/fx/particles.png        default particle sheet (4 cells of 32 x 32)
  textures/effect/particles.png    spark sheet (4 x 3 cells of 32 x 32)
  textures/rings/ring*.png, oval*.png and textures/effect/rings/ringwhite.png
  particles/sparkle.ini, particles/stars.ini
  trajectories.dat                 named paths, segment lengths measured along
                                   the same natural cubic splines the game uses

Everything is drawn from simple shapes with Pillow (Debian package
python3-pil); nothing is taken from elsewhere.
"""
import math
import os
import struct

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
K = 4  # supersampling factor

# The game's palette: warm gold, sky blue, leaf green, plum outline.
GOLD = (255, 196, 64)
BLUE = (96, 176, 255)
GREEN = (120, 220, 110)
PINK = (255, 128, 180)
WHITE = (255, 255, 255)


def save(img, rel):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)


def soft_dot(size, colour, hardness=1.0):
    """A round glow: opaque in the middle, fading to nothing at the edge."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    px = img.load()
    c = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            d = math.hypot(x - c, y - c) / (size / 2.0)
            a = max(0.0, 1.0 - d) ** hardness
            px[x, y] = colour + (int(round(255 * a)),)
    return img


def star(size, colour, points=5, inner=0.42, blur=0.6):
    big = Image.new("RGBA", (size * K, size * K), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    c = size * K / 2.0
    r_out = size * K * 0.46
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_out * inner
        a = -math.pi / 2 + i * math.pi / points
        pts.append((c + r * math.cos(a), c + r * math.sin(a)))
    d.polygon(pts, fill=colour + (255,))
    img = big.resize((size, size), Image.LANCZOS)
    return img.filter(ImageFilter.GaussianBlur(blur)) if blur else img


def sparkle(size, colour):
    """A four-pointed glint with a glowing core."""
    big = Image.new("RGBA", (size * K, size * K), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    c = size * K / 2.0
    long_r, thin = size * K * 0.48, size * K * 0.06
    d.polygon([(c, c - long_r), (c + thin, c), (c, c + long_r), (c - thin, c)], fill=colour + (255,))
    d.polygon([(c - long_r, c), (c, c - thin), (c + long_r, c), (c, c + thin)], fill=colour + (255,))
    img = big.resize((size, size), Image.LANCZOS)
    img.alpha_composite(soft_dot(size, colour, 2.5))
    return img


def ring(w, h, colour, width_frac=0.09):
    """A soft-edged ring (ellipse when w != h) filling the image."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    px = img.load()
    cx, cy = (w - 1) / 2.0, (h - 1) / 2.0
    for y in range(h):
        for x in range(w):
            # Distance to the ellipse outline, in fractions of the radius.
            d = math.hypot((x - cx) / (w / 2.0), (y - cy) / (h / 2.0))
            t = abs(d - (1.0 - width_frac * 1.5)) / width_frac
            a = max(0.0, 1.0 - t * t)
            px[x, y] = colour + (int(round(255 * a)),)
    return img


def sheet(cells, cols, cell=32):
    rows = (len(cells) + cols - 1) // cols
    img = Image.new("RGBA", (cols * cell, rows * cell), (0, 0, 0, 0))
    for i, c in enumerate(cells):
        img.alpha_composite(c, ((i % cols) * cell, (i // cols) * cell))
    return img


def make_textures():
    save(sheet([soft_dot(32, WHITE), star(32, WHITE), sparkle(32, WHITE), ring(32, 32, WHITE, 0.14)], 4),
         "textures/fx/particles.png")
    # Spark sheet: row 0 soft dots, row 1 stars, row 2 glints, in white and
    # the three effect colours; (0, 0) is the plain white dot.
    colours = [WHITE, GOLD, BLUE, GREEN]
    cells = [soft_dot(32, c) for c in colours] + [star(32, c) for c in colours] + [sparkle(32, c) for c in colours]
    save(sheet(cells, 4), "textures/effect/particles.png")
    for name, colour in (("yellow", GOLD), ("blue", BLUE), ("green", GREEN)):
        save(ring(128, 128, colour), "textures/rings/ring%s.png" % name)
        save(ring(160, 96, colour), "textures/rings/oval%s.png" % name)
    save(ring(128, 128, WHITE), "textures/effect/rings/ringwhite.png")


SPARKLE_INI = """; Glitter rising from a small area: white and gold glints.
[Default]
ImageFile=textures/fx/particles
nEmission=40
fLifetime=-1
fParticleLifeMin=0.6
fParticleLifeMax=1.4
fDirection=0
fSpread=1.2
fSpeedMin=0.3
fSpeedMax=0.9
fGravityMin=-0.2
fGravityMax=0
fSizeStart=0.6
fSizeEnd=0.1
fSizeVar=0.5
colColorStartR=1
colColorStartG=1
colColorStartB=0.85
colColorStartA=1
colColorEndR=1
colColorEndG=0.77
colColorEndB=0.25
colColorEndA=0
fColorVar=0.5
fAlphaVar=0
iDrawMode=1
bUseRandomRect=1
TextureRect0=0,0,32,32
TextureRect1=64,0,32,32
SrcAreaType=1
SrcAreaSizeX=60
SrcAreaSizeY=20
"""

STARS_INI = """; A short burst of stars in every direction that fall away.
[Default]
ImageFile=textures/fx/particles
nEmission=120
fLifetime=0.4
fParticleLifeMin=0.8
fParticleLifeMax=1.6
fDirection=0
fSpread=6.2831853
fSpeedMin=1.5
fSpeedMax=4
fGravityMin=3
fGravityMax=5
fRadialAccelMin=-1
fRadialAccelMax=0
fSizeStart=0.8
fSizeEnd=0.3
fSizeVar=0.4
colColorStartR=1
colColorStartG=0.9
colColorStartB=0.4
colColorStartA=1
colColorEndR=0.4
colColorEndG=0.7
colColorEndB=1
colColorEndA=0
fColorVar=0.8
fAlphaVar=0
iDrawMode=1
bUseRandomRect=0
TextureRect0=32,0,32,32
SrcAreaType=2
SrcAreaSizeX=30
SrcAreaSizeY=30
"""


def make_inis():
    for name, text in (("sparkle", SPARKLE_INI), ("stars", STARS_INI)):
        path = os.path.join(ROOT, "particles", name + ".ini")
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="\n") as f:
            f.write(text)


def f32(v):
    return struct.unpack("<f", struct.pack("<f", v))[0]


def natural_spline(xs):
    """Segments (a, b, c, d) of the natural cubic spline through xs, in
    single precision like the game."""
    n = len(xs) - 1
    gamma = [0.0] * (n + 1)
    delta = [0.0] * (n + 1)
    D = [0.0] * (n + 1)
    gamma[0] = f32(0.5)
    for i in range(1, n):
        gamma[i] = f32(1.0 / (4.0 - gamma[i - 1]))
    gamma[n] = f32(1.0 / (2.0 - gamma[n - 1]))
    delta[0] = f32(3.0 * (xs[1] - xs[0]) * gamma[0])
    for i in range(1, n):
        delta[i] = f32((3.0 * (xs[i + 1] - xs[i - 1]) - delta[i - 1]) * gamma[i])
    delta[n] = f32((3.0 * (xs[n] - xs[n - 1]) - delta[n - 1]) * gamma[n])
    D[n] = delta[n]
    for i in range(n - 1, -1, -1):
        D[i] = f32(delta[i] - gamma[i] * D[i + 1])
    return [(xs[i], D[i], 3.0 * (xs[i + 1] - xs[i]) - 2.0 * D[i] - D[i + 1],
             2.0 * (xs[i] - xs[i + 1]) + D[i] + D[i + 1]) for i in range(n)]


def evaluate(seg, u):
    a, b, c, d = seg
    return ((d * u + c) * u + b) * u + a


def measure(points):
    """Lengths of the segments: 500 chords along the splines."""
    if len(points) < 2:
        return [0.0] * len(points)
    sx = natural_spline([float(p[0]) for p in points])
    sy = natural_spline([float(p[1]) for p in points])
    lengths = []
    for i in range(len(points) - 1):
        total, lx, ly = 0.0, evaluate(sx[i], 0.0), evaluate(sy[i], 0.0)
        for step in range(1, 501):
            u = step / 500.0
            x, y = evaluate(sx[i], u), evaluate(sy[i], u)
            total += math.hypot(x - lx, y - ly)
            lx, ly = x, y
        lengths.append(total)
    return lengths + [0.0]


def paths():
    """(name, [(x, y, scale, angle in radians)]) in design pixels."""
    out = []
    # A gentle wave from left to right.
    out.append(("wave", [(i * 100, int(40 * math.sin(i * math.pi / 2)), 1.0, 0.0) for i in range(9)]))
    # A rising arc that shrinks towards its end.
    out.append(("rise", [(0, 300, 1.0, 0.0), (120, 120, 0.9, 0.0), (300, 40, 0.7, 0.0), (480, 0, 0.5, 0.0)]))
    # A closed loop (first point repeated at the end).
    loop = [(int(150 + 150 * math.cos(a)), int(100 + 100 * math.sin(a)), 1.0, 0.0)
            for a in (i * math.pi / 4 for i in range(8))]
    out.append(("loop", loop + [loop[0]]))
    # An inward spiral that turns the object one full turn.
    spiral = []
    for i in range(13):
        a = i * math.pi / 3
        r = 200 - 15 * i
        spiral.append((int(200 + r * math.cos(a)), int(200 + r * math.sin(a)), 1.0 - 0.05 * i,
                       2 * math.pi * i / 12))
    out.append(("spiral", spiral))
    # A drop with two bounces.
    out.append(("bounce", [(0, 0, 1.0, 0.0), (60, 300, 1.0, 0.0), (120, 150, 1.0, 0.0), (180, 300, 1.0, 0.0),
                           (220, 240, 1.0, 0.0), (260, 300, 1.0, 0.0)]))
    return out


def make_trajectories():
    data = bytearray()
    all_paths = paths()
    data += struct.pack("<i", len(all_paths))
    for name, pts in all_paths:
        assert len(name) < 20
        data += struct.pack("<i", len(pts))
        data += name.encode("ascii").ljust(20, b"\0")
        for (x, y, scale, angle), length in zip(pts, measure(pts)):
            data += struct.pack("<iifffff", x, y, scale, angle, 1.0, 1.0, length)
    with open(os.path.join(ROOT, "trajectories.dat"), "wb") as f:
        f.write(data)


if __name__ == "__main__":
    make_textures()
    make_inis()
    make_trajectories()

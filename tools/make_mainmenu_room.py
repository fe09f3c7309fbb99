#!/usr/bin/python3
"""Draws the art of the main menu's background room.

Writes under assets/rooms/mainmenu/:
  sun.png       a soft glowing sun
  sunrays.png   the sun's faint halo, pulsing behind it
  cloud1.png    soft clouds, each drawn at the size and opacity it is shown
  cloud2.png    at (a copy scaled or faded while drawing costs the software
  cloud3.png    renderer far more than a plain one)
  hillsfar.png  far hills, lilac-green, the width of the screen
  hillsnear.png near hills, soft green
  grass.png     a tuft of grass that sways at the bottom
  flower1.png   small flowers on the near hills
  flower2.png
  bird.png      a small bird seen from below
  haze.png      a faint strip of high haze that tiles sideways (cloud layer),
                its faintness in the image itself
  glow.png      a warm glow that flickers softly beside the sun (light)
  pollen.png    a soft pollen mote, and pollen.ini, the drifting pollen
  butterfly.png two frames of a butterfly, wings open and closed

Every shape is drawn at four times its size and scaled down, so edges are
smooth; the colours stay pale so that the menu's buttons and pictures read
well on top. Needs python3-pil.
Usage: tools/make_mainmenu_room.py [ASSETS-FOLDER]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SS = 4  # supersampling factor


def save(image, folder, name):
    path = os.path.join(folder, name)
    image.save(path, optimize=True)
    print(path, image.size)


def gradient(colors, width, height):
    """Vertical gradient through the (position, rgb) stops."""
    image = Image.new("RGBA", (width, height))
    px = image.load()
    for y in range(height):
        t = y / (height - 1)
        for (p0, c0), (p1, c1) in zip(colors, colors[1:]):
            if p0 <= t <= p1:
                u = (t - p0) / (p1 - p0) if p1 > p0 else 0.0
                c = tuple(int(round(a + (b - a) * u)) for a, b in zip(c0, c1))
                break
        for x in range(width):
            px[x, y] = c + (255,)
    return image


def soft_disc(size, rgb, radius, blur, core_alpha=255):
    big = Image.new("RGBA", (size * SS, size * SS), rgb + (0,))
    d = ImageDraw.Draw(big)
    c = size * SS / 2
    r = radius * SS
    d.ellipse((c - r, c - r, c + r, c + r), fill=rgb + (core_alpha,))
    big = big.filter(ImageFilter.GaussianBlur(blur * SS))
    return big.resize((size, size), Image.LANCZOS)


def cloud(width, height, puffs, seed_offset):
    big = Image.new("RGBA", (width * SS, height * SS), (255, 255, 255, 0))
    d = ImageDraw.Draw(big)
    for (cx, cy, r) in puffs:
        d.ellipse(((cx - r) * SS, (cy - r) * SS, (cx + r) * SS, (cy + r) * SS), fill=(255, 255, 255, 235))
    # A flat, slightly shaded base.
    d.rectangle((puffs[0][0] * SS, (height * 0.62) * SS, puffs[-1][0] * SS, (height * 0.80) * SS),
                fill=(255, 255, 255, 235))
    big = big.filter(ImageFilter.GaussianBlur(3 * SS))
    shade = Image.new("RGBA", big.size, (226, 230, 246, 0))
    mask = Image.linear_gradient("L").resize(big.size)
    shaded = Image.composite(Image.new("RGBA", big.size, (232, 234, 248, 255)), big, mask.point(lambda v: v // 3))
    shaded.putalpha(big.getchannel("A"))
    del shade
    return shaded.resize((width, height), Image.LANCZOS)


def hills(width, height, rgb, top_rgb, bumps, base):
    big = Image.new("RGBA", (width * SS, height * SS), rgb + (0,))
    d = ImageDraw.Draw(big)
    points = []
    for xs in range(0, width * SS + SS, SS * 2):
        x = xs / SS
        y = base
        for (amp, period, phase) in bumps:
            y -= amp * (0.5 + 0.5 * math.sin(2 * math.pi * x / period + phase))
        points.append((xs, y * SS))
    points += [(width * SS, height * SS), (0, height * SS)]
    d.polygon(points, fill=rgb + (255,))
    big = big.filter(ImageFilter.GaussianBlur(1.2 * SS))
    # Lighter crests: a vertical tint from top_rgb down to rgb.
    tint = gradient([(0.0, top_rgb), (0.6, rgb), (1.0, rgb)], width * SS, height * SS)
    tint.putalpha(big.getchannel("A"))
    return tint.resize((width, height), Image.LANCZOS)


def grass(width, height, rgb):
    big = Image.new("RGBA", (width * SS, height * SS), rgb + (0,))
    d = ImageDraw.Draw(big)
    blades = 9
    for i in range(blades):
        bx = (width * 0.2 + width * 0.6 * i / (blades - 1)) * SS
        lean = (i - blades / 2) * 2.2 * SS
        tip = (bx + lean, (height * (0.05 + 0.25 * ((i * 37) % 5) / 5)) * SS)
        d.polygon([(bx - 3 * SS, height * SS), tip, (bx + 3 * SS, height * SS)], fill=rgb + (255,))
    big = big.filter(ImageFilter.GaussianBlur(0.6 * SS))
    return big.resize((width, height), Image.LANCZOS)


def flower(size, petal_rgb, centre_rgb):
    big = Image.new("RGBA", (size * SS, size * 2 * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    c = size * SS / 2
    # Stem down to the bottom of the image (the sway pivot).
    d.line((c, c, c, size * 2 * SS), fill=(120, 170, 120, 255), width=2 * SS)
    pr = size * 0.22 * SS
    for k in range(5):
        a = 2 * math.pi * k / 5
        px, py = c + math.cos(a) * pr, c + math.sin(a) * pr
        d.ellipse((px - pr, py - pr, px + pr, py + pr), fill=petal_rgb + (255,))
    cr = size * 0.14 * SS
    d.ellipse((c - cr, c - cr, c + cr, c + cr), fill=centre_rgb + (255,))
    return big.resize((size, size * 2), Image.LANCZOS)


def bird(width, height):
    big = Image.new("RGBA", (width * SS, height * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    w, h = width * SS, height * SS
    col = (96, 92, 130, 255)
    # Two curved wings meeting at a small body.
    d.line([(w * 0.05, h * 0.35), (w * 0.25, h * 0.15), (w * 0.45, h * 0.55)], fill=col, width=3 * SS, joint="curve")
    d.line([(w * 0.55, h * 0.55), (w * 0.75, h * 0.15), (w * 0.95, h * 0.35)], fill=col, width=3 * SS, joint="curve")
    d.ellipse((w * 0.42, h * 0.45, w * 0.58, h * 0.75), fill=col)
    return big.resize((width, height), Image.LANCZOS)


def haze(width, height):
    """Soft puffs that wrap around the left and right edges, so the strip
    tiles without a seam."""
    big = Image.new("RGBA", (width * SS, height * SS), (255, 255, 255, 0))
    d = ImageDraw.Draw(big)
    puffs = [(40, 50, 22), (90, 44, 28), (150, 54, 20), (250, 46, 26), (310, 52, 18), (400, 48, 24),
             (470, 52, 20)]
    for (cx, cy, r) in puffs:
        for shift in (-width, 0, width):
            x = cx + shift
            d.ellipse(((x - r * 1.8) * SS, (cy - r) * SS, (x + r * 1.8) * SS, (cy + r * 0.7) * SS),
                      fill=(255, 255, 255, 120))
    big = big.filter(ImageFilter.GaussianBlur(6 * SS))
    return big.resize((width, height), Image.LANCZOS)


def faded(image, opacity):
    """The image with its alpha multiplied by opacity: drawn as it is, it
    looks as the image drawn at that opacity."""
    alpha = image.getchannel("A").point(lambda v: int(round(v * opacity)))
    out = image.copy()
    out.putalpha(alpha)
    return out


def shown(image, scale, opacity):
    """The image at the size and opacity it is shown at."""
    if scale != 1:
        size = (int(round(image.width * scale)), int(round(image.height * scale)))
        image = image.resize(size, Image.LANCZOS)
    return faded(image, opacity)


def mote(size):
    return soft_disc(size, (255, 250, 214), size * 0.22, size * 0.12)


def butterfly(frame_w, frame_h):
    """Two frames side by side: wings spread, then folded up."""
    sheet = Image.new("RGBA", (frame_w * 2 * SS, frame_h * SS), (0, 0, 0, 0))
    d = ImageDraw.Draw(sheet)
    wing = (244, 170, 120, 255)
    spot = (255, 226, 170, 255)
    body = (110, 84, 120, 255)
    for f, spread in enumerate((1.0, 0.35)):
        ox = f * frame_w * SS
        cx, cy = ox + frame_w * SS / 2, frame_h * SS / 2
        ww, wh = frame_w * SS * 0.42 * spread, frame_h * SS * 0.36
        for side in (-1, 1):
            x0 = cx + side * ww
            d.ellipse((min(cx, x0), cy - wh * 1.3, max(cx, x0), cy + wh * 0.2), fill=wing)
            d.ellipse((min(cx, cx + side * ww * 0.8), cy - wh * 0.1, max(cx, cx + side * ww * 0.8), cy + wh),
                      fill=wing)
            sx = cx + side * ww * 0.5
            d.ellipse((sx - 2 * SS * spread, cy - wh * 0.8, sx + 2 * SS * spread, cy - wh * 0.4), fill=spot)
        d.ellipse((cx - 1.5 * SS, cy - wh, cx + 1.5 * SS, cy + wh), fill=body)
    return sheet.resize((frame_w * 2, frame_h), Image.LANCZOS)


POLLEN_INI = """; Pollen drifting up slowly over the hills (the main menu's room).
[Default]
ImageFile=rooms/mainmenu/pollen.png
nEmission=7
fLifetime=-1
fParticleLifeMin=5
fParticleLifeMax=9
fDirection=0
fSpread=1.4
fSpeedMin=0.12
fSpeedMax=0.35
fGravityMin=-0.004
fGravityMax=0
fSizeStart=0.8
fSizeEnd=0.5
fSizeVar=0.4
colColorStartR=1
colColorStartG=0.98
colColorStartB=0.84
colColorStartA=0.85
colColorEndR=1
colColorEndG=0.95
colColorEndB=0.75
colColorEndA=0
fColorVar=0.2
fAlphaVar=0.3
iDrawMode=0
bUseRandomRect=0
TextureRect0=0,0,16,16
"""


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(assets, "rooms", "mainmenu")
    os.makedirs(folder, exist_ok=True)

    save(soft_disc(160, (255, 236, 170), 46, 3), folder, "sun.png")
    save(soft_disc(256, (255, 240, 196), 70, 28, core_alpha=150), folder, "sunrays.png")
    wide = cloud(300, 110, [(50, 70, 34), (110, 50, 46), (180, 56, 40), (240, 72, 30)], 0)
    small = cloud(220, 90, [(40, 58, 26), (95, 40, 36), (160, 52, 30), (185, 62, 22)], 1)
    save(shown(wide, 1, 0.85), folder, "cloud1.png")
    save(shown(small, 0.8, 0.75), folder, "cloud2.png")
    save(shown(wide, 0.7, 0.6), folder, "cloud3.png")
    save(hills(1366, 240, (196, 214, 206), (222, 226, 236), [(60, 700, 0.3), (30, 310, 1.7)], 150), folder,
         "hillsfar.png")
    save(hills(1366, 180, (176, 214, 170), (206, 230, 196), [(40, 560, 2.1), (18, 230, 0.4)], 110), folder,
         "hillsnear.png")
    save(grass(64, 56, (150, 196, 146)), folder, "grass.png")
    save(flower(28, (244, 186, 204), (252, 226, 150)), folder, "flower1.png")
    save(flower(24, (198, 186, 240), (252, 236, 170)), folder, "flower2.png")
    save(bird(40, 22), folder, "bird.png")
    save(faded(haze(512, 96), 0.8), folder, "haze.png")
    save(soft_disc(220, (255, 228, 176), 50, 30, core_alpha=170), folder, "glow.png")
    save(mote(16), folder, "pollen.png")
    save(butterfly(28, 24), folder, "butterfly.png")
    ini = os.path.join(folder, "pollen.ini")
    with open(ini, "w") as out:
        out.write(POLLEN_INI)
    print(ini)


if __name__ == "__main__":
    main()

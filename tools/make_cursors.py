#!/usr/bin/python3
"""Draws the game's mouse cursors (assets/cursors/*.png).

Each cursor is drawn at four times its size from simple shapes and scaled
down, so the edges come out smooth. Run from anywhere:

    /usr/bin/python3 tools/make_cursors.py

Needs the Debian package python3-pil (the system Python). The hotspots written to assets/cursors.xml match the
points marked HOTSPOT below.
"""
import os
from PIL import Image, ImageDraw

SIZE = 32
K = 4  # supersampling factor
OUTLINE = (40, 28, 60, 255)
FILL = (255, 255, 255, 255)
ACCENT = (255, 196, 64, 255)
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "cursors")


def canvas():
    img = Image.new("RGBA", (SIZE * K, SIZE * K), (0, 0, 0, 0))
    return img, ImageDraw.Draw(img)


def scaled(points):
    return [(x * K, y * K) for x, y in points]


def finish(img, name):
    img = img.resize((SIZE, SIZE), Image.LANCZOS)
    os.makedirs(OUT, exist_ok=True)
    img.save(os.path.join(OUT, name + ".png"), optimize=True)


def rounded(draw, box, radius, fill, outline, width):
    x0, y0, x1, y1 = box
    draw.rounded_rectangle((x0 * K, y0 * K, x1 * K, y1 * K), radius * K, fill=fill, outline=outline,
                           width=width * K)


def arrow():
    # HOTSPOT (1, 1): the arrow's tip.
    img, draw = canvas()
    shape = [(1, 1), (1, 24), (7, 18.5), (11, 28), (15, 26.5), (11, 17.5), (19, 17.5)]
    draw.polygon(scaled(shape), fill=OUTLINE)
    inner = [(3, 5.5), (3, 19.5), (7.5, 15.2), (12, 25), (13, 24.6), (8.6, 15.3), (14.6, 15.3)]
    draw.polygon(scaled(inner), fill=FILL)
    # a small warm mark, the game's colour-pencil touch
    draw.polygon(scaled([(3, 5.5), (3, 10), (6.5, 9)]), fill=ACCENT)
    finish(img, "arrow")


def hand(closed):
    # HOTSPOT (12, 2) for the open hand (tip of the index finger),
    # (15, 10) for the closed one (middle of the fist).
    img, draw = canvas()
    palm = (7, 14, 26, 30)
    if not closed:
        rounded(draw, (10, 1, 15, 19), 2.5, FILL, OUTLINE, 1)          # index finger
        for i, top in enumerate((10, 11, 12)):                         # other fingers
            x = 15 + i * 4
            rounded(draw, (x, top, x + 4.5, 20), 2.2, FILL, OUTLINE, 1)
        rounded(draw, (3, 15, 11, 21), 2.5, FILL, OUTLINE, 1)          # thumb
    else:
        for i in range(4):                                             # curled fingers
            x = 9 + i * 4
            rounded(draw, (x, 9, x + 4.5, 17), 2.2, FILL, OUTLINE, 1)
        rounded(draw, (4, 15, 12, 21), 2.5, FILL, OUTLINE, 1)          # thumb
    rounded(draw, palm, 4, FILL, OUTLINE, 1)
    # cover the seams between palm and fingers
    seam_top = 17 if closed else 18
    draw.rectangle((8 * K, seam_top * K, 25 * K, (seam_top + 2) * K), fill=FILL)
    draw.rectangle((22 * K, 26 * K, 25 * K, 28 * K), fill=ACCENT)       # cuff mark
    finish(img, "drag" if closed else "hand")


def ibeam():
    # HOTSPOT (16, 16): the middle of the bar, where the text caret goes.
    img, draw = canvas()
    # outline first, then the white beam inside it
    draw.rectangle((14.5 * K, 5 * K, 17.5 * K, 27 * K), fill=OUTLINE)
    draw.rectangle((10 * K, 3 * K, 22 * K, 7 * K), fill=OUTLINE)
    draw.rectangle((10 * K, 25 * K, 22 * K, 29 * K), fill=OUTLINE)
    draw.rectangle((15.5 * K, 5 * K, 16.5 * K, 27 * K), fill=FILL)
    draw.rectangle((11 * K, 4 * K, 21 * K, 6 * K), fill=FILL)
    draw.rectangle((11 * K, 26 * K, 21 * K, 28 * K), fill=FILL)
    draw.rectangle((15.5 * K, 14.5 * K, 16.5 * K, 17.5 * K), fill=ACCENT)  # the pencil mark
    finish(img, "text")


if __name__ == "__main__":
    arrow()
    hand(False)
    hand(True)
    ibeam()

#!/usr/bin/python3
"""Draws the art of the sample room of saved state, pockets, tools and item
lists (assets/rooms/samples/state/state.xml).

Writes under assets/rooms/samples/state/:
  back_state.png   the study: wall, floor, desk and the room's hints
  cabinet.png      the cabinet that opens the first pocket
  pocket_cabinet.png
                   the cabinet's close-up (the first pocket)
  tin.png          the tin inside the cabinet (opens the second pocket)
  pocket_tin.png   the tin's close-up (the pocket inside the pocket)
  keybit.png keybow.png
                   the two parts of the key to find
  chest.png chest_open.png
                   the chest the key opens, shut and open
  feather.png coin.png shell.png
                   the things of the item list
  medal.png        shown once the list is done
and under assets/textures/tools/samplekey/:
  inv.png fly.png  the assembled key in the inventory and at the pointer

Shapes are drawn at four times their size and scaled down; labels use the
DejaVu fonts (fonts-dejavu-core). Needs python3-pil.
Usage: tools/make_sample_state.py [ASSETS-FOLDER]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SS = 4
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

WOOD = (150, 98, 58)
WOOD_DARK = (96, 60, 36)
BRASS = (214, 170, 72)
BRASS_DARK = (140, 104, 34)


def save(image, folder, name):
    path = os.path.join(folder, name)
    image.save(path, optimize=True)
    print(path, image.size)


def canvas(w, h):
    big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    return big, ImageDraw.Draw(big)


def shrink(big, w, h):
    return big.resize((w, h), Image.LANCZOS)


def backdrop():
    w, h = 1366, 768
    image = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(image)
    for y in range(h):
        if y < 540:
            t = y / 540
            c = (int(214 - 24 * t), int(222 - 22 * t), int(206 - 20 * t))
        else:
            t = (y - 540) / 228
            c = (int(128 - 30 * t), int(96 - 24 * t), int(70 - 18 * t))
        d.line([(0, y), (w, y)], fill=c + (255,))
    d.line([(0, 540), (w, 540)], fill=(90, 66, 46, 255), width=4)
    # A window with a view, and a rug.
    d.rectangle((820, 170, 1080, 410), fill=(170, 206, 226, 255), outline=(110, 86, 62, 255), width=10)
    d.line([(950, 170), (950, 410)], fill=(110, 86, 62, 255), width=8)
    d.line([(820, 290), (1080, 290)], fill=(110, 86, 62, 255), width=8)
    d.ellipse((420, 600, 1000, 740), fill=(150, 64, 60, 255), outline=(112, 44, 40, 255), width=6)
    title = ImageFont.truetype(FONT_BOLD, 32)
    small = ImageFont.truetype(FONT, 18)
    d.text((40, 24), "Saved state, pockets, tools and item lists", font=title, fill=(60, 48, 40, 255))
    d.text((40, 70), "Open the cabinet, find both parts of the key, open the chest.", font=small,
           fill=(70, 56, 46, 255))
    d.text((40, 96), "Find the feather, the coin and the shell (list at the bottom right).", font=small,
           fill=(70, 56, 46, 255))
    d.text((40, 122), "C or a click beside a close-up closes it; W saves; right button drops the key.",
           font=small, fill=(70, 56, 46, 255))
    return image


def cabinet():
    w, h = 160, 220
    big, d = canvas(w, h)
    s = SS
    d.rectangle((4 * s, 4 * s, 156 * s, 216 * s), fill=WOOD + (255,), outline=WOOD_DARK + (255,), width=4 * s)
    for top in (20, 120):
        d.rectangle((16 * s, top * s, 144 * s, (top + 84) * s), outline=WOOD_DARK + (255,), width=3 * s)
        d.ellipse((72 * s, (top + 36) * s, 88 * s, (top + 52) * s), fill=BRASS + (255,),
                  outline=BRASS_DARK + (255,), width=s)
    return shrink(big, w, h)


def close_up(w, h, inner, label):
    big, d = canvas(w, h)
    s = SS
    d.rounded_rectangle((0, 0, w * s - 1, h * s - 1), radius=18 * s, fill=WOOD_DARK + (255,))
    d.rounded_rectangle((14 * s, 14 * s, (w - 14) * s, (h - 14) * s), radius=10 * s, fill=inner + (255,))
    d.line([(14 * s, (h * 0.62) * s), ((w - 14) * s, (h * 0.62) * s)], fill=WOOD + (255,), width=8 * s)
    image = shrink(big, w, h)
    ImageDraw.Draw(image).text((26, 20), label, font=ImageFont.truetype(FONT, 16), fill=(250, 240, 220, 255))
    return image


def tin():
    w, h = 90, 60
    big, d = canvas(w, h)
    s = SS
    d.rounded_rectangle((2 * s, 10 * s, 88 * s, 58 * s), radius=8 * s, fill=(70, 110, 150, 255),
                        outline=(40, 64, 92, 255), width=2 * s)
    d.rounded_rectangle((0, 2 * s, 90 * s - 1, 18 * s), radius=6 * s, fill=(96, 140, 182, 255),
                        outline=(40, 64, 92, 255), width=2 * s)
    d.ellipse((36 * s, 30 * s, 54 * s, 46 * s), fill=(230, 206, 96, 255))
    return shrink(big, w, h)


def key_bit():
    w, h = 70, 40
    big, d = canvas(w, h)
    s = SS
    d.rectangle((2 * s, 14 * s, 66 * s, 24 * s), fill=BRASS + (255,), outline=BRASS_DARK + (255,), width=s)
    d.rectangle((44 * s, 24 * s, 52 * s, 36 * s), fill=BRASS + (255,), outline=BRASS_DARK + (255,), width=s)
    d.rectangle((56 * s, 24 * s, 64 * s, 32 * s), fill=BRASS + (255,), outline=BRASS_DARK + (255,), width=s)
    return shrink(big, w, h)


def key_bow():
    w = h = 50
    big, d = canvas(w, h)
    s = SS
    d.ellipse((4 * s, 4 * s, 46 * s, 46 * s), fill=BRASS + (255,), outline=BRASS_DARK + (255,), width=2 * s)
    d.ellipse((16 * s, 16 * s, 34 * s, 34 * s), fill=(0, 0, 0, 0), outline=BRASS_DARK + (255,), width=2 * s)
    return shrink(big, w, h)


def whole_key(size):
    big, d = canvas(size, size)
    s = size * SS / 64
    d.ellipse((4 * s, 20 * s, 28 * s, 44 * s), fill=BRASS + (255,), outline=BRASS_DARK + (255,), width=int(2 * s))
    d.ellipse((11 * s, 27 * s, 21 * s, 37 * s), fill=(0, 0, 0, 0))
    d.rectangle((26 * s, 29 * s, 60 * s, 35 * s), fill=BRASS + (255,), outline=BRASS_DARK + (255,))
    d.rectangle((48 * s, 35 * s, 53 * s, 44 * s), fill=BRASS + (255,))
    d.rectangle((55 * s, 35 * s, 60 * s, 41 * s), fill=BRASS + (255,))
    return shrink(big, size, size)


def chest(open_):
    w, h = 200, 160
    big, d = canvas(w, h)
    s = SS
    d.rectangle((10 * s, 70 * s, 190 * s, 156 * s), fill=WOOD + (255,), outline=WOOD_DARK + (255,), width=3 * s)
    if open_:
        d.polygon([(10 * s, 70 * s), (30 * s, 4 * s), (170 * s, 4 * s), (190 * s, 70 * s)],
                  fill=WOOD_DARK + (255,))
        d.rectangle((20 * s, 60 * s, 180 * s, 80 * s), fill=(40, 26, 18, 255))
        cx, cy, r = 100 * s, 62 * s, 20 * s
        pts = [(cx + r * math.cos(2 * math.pi * i / 6), cy + r * math.sin(2 * math.pi * i / 6)) for i in range(6)]
        d.polygon(pts, fill=(90, 200, 150, 255), outline=(30, 90, 60, 255))
    else:
        d.rounded_rectangle((10 * s, 30 * s, 190 * s, 80 * s), radius=20 * s, fill=WOOD + (255,),
                            outline=WOOD_DARK + (255,), width=3 * s)
        d.rectangle((88 * s, 64 * s, 112 * s, 96 * s), fill=BRASS + (255,), outline=BRASS_DARK + (255,), width=s)
        d.ellipse((96 * s, 72 * s, 104 * s, 80 * s), fill=(40, 30, 20, 255))
    for x in (40, 160):
        d.rectangle(((x - 4) * s, 70 * s, (x + 4) * s, 156 * s), fill=BRASS_DARK + (255,))
    return shrink(big, w, h)


def feather():
    w, h = 40, 90
    big, d = canvas(w, h)
    s = SS
    d.ellipse((4 * s, 2 * s, 36 * s, 74 * s), fill=(236, 236, 246, 255), outline=(150, 150, 176, 255), width=s)
    d.line([(20 * s, 6 * s), (20 * s, 88 * s)], fill=(120, 110, 100, 255), width=2 * s)
    for i in range(6):
        y = (14 + i * 9) * s
        d.line([(20 * s, y), (8 * s, y + 6 * s)], fill=(190, 190, 210, 255), width=s)
        d.line([(20 * s, y), (32 * s, y + 6 * s)], fill=(190, 190, 210, 255), width=s)
    return shrink(big, w, h)


def coin():
    size = 44
    big, d = canvas(size, size)
    s = SS
    d.ellipse((2 * s, 2 * s, 42 * s, 42 * s), fill=(226, 186, 70, 255), outline=(150, 110, 30, 255), width=2 * s)
    d.ellipse((10 * s, 10 * s, 34 * s, 34 * s), outline=(180, 140, 40, 255), width=2 * s)
    return shrink(big, size, size)


def shell():
    w, h = 60, 52
    big, d = canvas(w, h)
    s = SS
    d.pieslice((2 * s, 2 * s, 58 * s, 92 * s), 180, 360, fill=(240, 190, 170, 255), outline=(170, 110, 96, 255),
               width=2 * s)
    for i in range(1, 6):
        a = math.pi + math.pi * i / 6
        d.line([(30 * s, 46 * s), (30 * s + 27 * s * math.cos(a), 46 * s + 42 * s * math.sin(a))],
               fill=(190, 130, 110, 255), width=s)
    d.rectangle((22 * s, 44 * s, 38 * s, 50 * s), fill=(220, 160, 140, 255))
    return shrink(big, w, h)


def medal():
    size = 90
    big, d = canvas(size, size)
    s = SS
    d.polygon([(30 * s, 0), (45 * s, 30 * s), (60 * s, 0)], fill=(60, 90, 170, 255))
    d.ellipse((15 * s, 28 * s, 75 * s, 88 * s), fill=(232, 190, 70, 255), outline=(150, 110, 30, 255), width=3 * s)
    c = 45 * s
    pts = []
    for i in range(10):
        r = (20 if i % 2 == 0 else 9) * s
        a = math.pi * i / 5 - math.pi / 2
        pts.append((c + r * math.cos(a), 58 * s + r * math.sin(a)))
    d.polygon(pts, fill=(255, 240, 180, 255))
    return shrink(big, size, size)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    room = os.path.join(assets, "rooms", "samples", "state")
    tool = os.path.join(assets, "textures", "tools", "samplekey")
    os.makedirs(room, exist_ok=True)
    os.makedirs(tool, exist_ok=True)
    save(backdrop(), room, "back_state.png")
    save(cabinet(), room, "cabinet.png")
    save(close_up(560, 360, (206, 176, 130), "The cabinet"), room, "pocket_cabinet.png")
    save(tin(), room, "tin.png")
    save(close_up(360, 240, (120, 160, 200), "The tin"), room, "pocket_tin.png")
    save(key_bit(), room, "keybit.png")
    save(key_bow(), room, "keybow.png")
    save(chest(False), room, "chest.png")
    save(chest(True), room, "chest_open.png")
    save(feather(), room, "feather.png")
    save(coin(), room, "coin.png")
    save(shell(), room, "shell.png")
    save(medal(), room, "medal.png")
    save(whole_key(64), tool, "inv.png")
    save(whole_key(48), tool, "fly.png")


if __name__ == "__main__":
    main()

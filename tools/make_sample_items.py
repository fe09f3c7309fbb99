#!/usr/bin/python3
"""Draws the art of the sample rooms of the item kinds.

Writes under assets/rooms/samples/items/:
  back_hidden.png back_finder.png back_movers.png back_arc.png
                  one backdrop per sample room, with the labels of its parts
  ruby.png pearl.png coin.png star.png
                  hidden items
  check.png       the badge shown when an item has been found
  sparkle.png     a frame sheet of 4 frames (64 x 64) of a turning sparkle
  hourglass.png   a frame sheet of 2 frames (64 x 64): sand running
  lamp1.png lamp2.png lamp3.png
                  the frames of the child-frame animation
  button.png      a round push button
  x2.png          the double-score badge
  basket.png shell.png note.png
                  finder and collection pictures
  boat.png ball.png key.png target.png flag.png dot.png
                  movers
  moon.png bee.png flower.png
                  arc movers

Shapes are drawn at four times their size and scaled down; labels use the
DejaVu fonts (fonts-dejavu-core). Needs python3-pil.
Usage: tools/make_sample_items.py [ASSETS-FOLDER]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SS = 4
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def save(image, folder, name):
    path = os.path.join(folder, name)
    image.save(path, optimize=True)
    print(path, image.size)


def canvas(w, h):
    big = Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))
    return big, ImageDraw.Draw(big)


def shrink(big, w, h):
    return big.resize((w, h), Image.LANCZOS)


def backdrop(title, labels, marks=()):
    """A calm wall over a floor, the room's title and its part labels at
    (x, y); marks are small rings at points of a path."""
    w, h = 1366, 768
    image = Image.new("RGBA", (w, h))
    d = ImageDraw.Draw(image)
    for y in range(h):
        if y < 560:
            t = y / 560
            c = (int(236 - 20 * t), int(228 - 18 * t), int(214 - 14 * t))
        else:
            t = (y - 560) / 208
            c = (int(176 - 30 * t), int(140 - 26 * t), int(104 - 20 * t))
        d.line([(0, y), (w, y)], fill=c + (255,))
    d.line([(0, 560), (w, 560)], fill=(120, 92, 66, 255), width=3)
    d.text((40, 24), title, font=ImageFont.truetype(FONT_BOLD, 34), fill=(70, 52, 40, 255))
    small = ImageFont.truetype(FONT, 18)
    for x, y, text in labels:
        d.text((x, y), text, font=small, fill=(90, 70, 56, 255), anchor="mm")
    for x, y in marks:
        d.ellipse((x - 6, y - 6, x + 6, y + 6), outline=(150, 120, 96, 255), width=2)
    return image


def gem(size, body, light, facets=6):
    big, d = canvas(size, size)
    c = size * SS / 2
    r = size * SS * 0.42
    pts = [(c + r * math.cos(2 * math.pi * i / facets - math.pi / 2),
            c + r * math.sin(2 * math.pi * i / facets - math.pi / 2)) for i in range(facets)]
    d.polygon(pts, fill=body + (255,), outline=(40, 30, 30, 255))
    inner = [(c + (x - c) * 0.5, c + (y - c) * 0.5 - r * 0.1) for x, y in pts]
    d.polygon(inner, fill=light + (255,))
    for (x0, y0), (x1, y1) in zip(pts, inner):
        d.line([(x0, y0), (x1, y1)], fill=(40, 30, 30, 160), width=SS)
    return shrink(big, size, size)


def disc(size, body, rim, highlight=True):
    big, d = canvas(size, size)
    m = SS * 2
    d.ellipse((m, m, size * SS - m, size * SS - m), fill=body + (255,), outline=rim + (255,), width=SS * 2)
    if highlight:
        s = size * SS
        d.ellipse((s * 0.25, s * 0.2, s * 0.45, s * 0.38), fill=(255, 255, 255, 140))
    return shrink(big, size, size)


def star_points(cx, cy, r_out, r_in, n, turn=0.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.pi * i / n - math.pi / 2 + turn
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(size, colour):
    big, d = canvas(size, size)
    c = size * SS / 2
    d.polygon(star_points(c, c, c * 0.92, c * 0.42, 5), fill=colour + (255,), outline=(120, 80, 10, 255))
    return shrink(big, size, size)


def sparkle_sheet():
    frame = 64
    sheet = Image.new("RGBA", (frame * 4, frame), (0, 0, 0, 0))
    for i in range(4):
        big, d = canvas(frame, frame)
        c = frame * SS / 2
        turn = i * math.pi / 16
        d.polygon(star_points(c, c, c * 0.95, c * 0.2, 4, turn), fill=(255, 220, 90, 255))
        d.polygon(star_points(c, c, c * 0.55, c * 0.15, 4, turn + math.pi / 4), fill=(255, 250, 210, 255))
        sheet.paste(shrink(big, frame, frame), (frame * i, 0))
    return sheet


def hourglass_sheet():
    frame = 64
    sheet = Image.new("RGBA", (frame * 2, frame), (0, 0, 0, 0))
    for i in range(2):
        big, d = canvas(frame, frame)
        s = frame * SS
        glass = [(s * 0.25, s * 0.1), (s * 0.75, s * 0.1), (s * 0.52, s * 0.5), (s * 0.75, s * 0.9),
                 (s * 0.25, s * 0.9), (s * 0.48, s * 0.5)]
        d.polygon(glass, fill=(220, 236, 246, 255), outline=(90, 70, 50, 255))
        top = 0.3 if i == 0 else 0.4
        d.polygon([(s * (0.5 - (0.5 - top) * 0.5), s * top), (s * (0.5 + (0.5 - top) * 0.5), s * top),
                   (s * 0.5, s * 0.5)], fill=(226, 180, 90, 255))
        bottom = 0.75 if i == 0 else 0.68
        d.polygon([(s * 0.3, s * 0.88), (s * 0.7, s * 0.88), (s * 0.5, s * bottom)], fill=(226, 180, 90, 255))
        d.line([(s * 0.5, s * 0.5), (s * 0.5, s * 0.86)], fill=(226, 180, 90, 255), width=SS)
        d.rectangle((s * 0.2, s * 0.05, s * 0.8, s * 0.12), fill=(130, 96, 60, 255))
        d.rectangle((s * 0.2, s * 0.88, s * 0.8, s * 0.95), fill=(130, 96, 60, 255))
        sheet.paste(shrink(big, frame, frame), (frame * i, 0))
    return sheet


def check_badge():
    big, d = canvas(40, 40)
    s = 40 * SS
    d.ellipse((SS, SS, s - SS, s - SS), fill=(80, 170, 90, 255))
    d.line([(s * 0.28, s * 0.52), (s * 0.44, s * 0.68), (s * 0.74, s * 0.34)], fill=(255, 255, 255, 255),
           width=SS * 4, joint="curve")
    return shrink(big, 40, 40)


def badge_text(text, size, body):
    big, d = canvas(size, size)
    s = size * SS
    d.ellipse((SS, SS, s - SS, s - SS), fill=body + (255,), outline=(90, 60, 20, 255), width=SS * 2)
    d.text((s / 2, s / 2), text, font=ImageFont.truetype(FONT_BOLD, int(s * 0.4)), fill=(255, 255, 255, 255),
           anchor="mm")
    return shrink(big, size, size)


def basket():
    big, d = canvas(72, 56)
    w, h = 72 * SS, 56 * SS
    d.arc((w * 0.2, 0, w * 0.8, h * 0.8), 180, 360, fill=(120, 80, 40, 255), width=SS * 3)
    d.polygon([(0, h * 0.4), (w, h * 0.4), (w * 0.85, h), (w * 0.15, h)], fill=(196, 144, 80, 255))
    for i in range(1, 6):
        x = w * i / 6
        d.line([(x, h * 0.4), (x * 0.7 + w * 0.15, h)], fill=(150, 104, 56, 255), width=SS)
    return shrink(big, 72, 56)


def shell():
    big, d = canvas(48, 48)
    s = 48 * SS
    d.pieslice((SS, SS * 4, s - SS, s * 1.6), 180, 360, fill=(246, 200, 190, 255), outline=(160, 100, 90, 255),
               width=SS * 2)
    for i in range(1, 6):
        a = math.pi + math.pi * i / 6
        d.line([(s / 2, s * 0.8), (s / 2 + s * 0.48 * math.cos(a), s * 0.8 + s * 0.6 * math.sin(a))],
               fill=(190, 130, 120, 255), width=SS)
    return shrink(big, 48, 48)


def note():
    big, d = canvas(96, 72)
    w, h = 96 * SS, 72 * SS
    d.rounded_rectangle((SS, SS, w - SS, h - SS), radius=SS * 6, fill=(250, 244, 226, 255),
                        outline=(150, 120, 90, 255), width=SS * 2)
    for i in range(3):
        y = h * (0.3 + 0.2 * i)
        d.line([(w * 0.15, y), (w * 0.85, y)], fill=(190, 170, 140, 255), width=SS)
    return shrink(big, 96, 72)


def boat():
    big, d = canvas(72, 60)
    w, h = 72 * SS, 60 * SS
    d.polygon([(0, h * 0.6), (w, h * 0.6), (w * 0.8, h), (w * 0.2, h)], fill=(150, 90, 60, 255))
    d.line([(w * 0.5, h * 0.05), (w * 0.5, h * 0.6)], fill=(90, 60, 40, 255), width=SS * 2)
    d.polygon([(w * 0.52, h * 0.08), (w * 0.9, h * 0.5), (w * 0.52, h * 0.5)], fill=(250, 250, 240, 255))
    return shrink(big, 72, 60)


def key():
    big, d = canvas(64, 32)
    w, h = 64 * SS, 32 * SS
    d.ellipse((SS * 2, h * 0.15, h * 0.85, h * 0.85), outline=(200, 160, 40, 255), width=SS * 4)
    d.rectangle((h * 0.8, h * 0.42, w - SS * 2, h * 0.58), fill=(200, 160, 40, 255))
    d.rectangle((w * 0.75, h * 0.58, w * 0.82, h * 0.85), fill=(200, 160, 40, 255))
    d.rectangle((w * 0.88, h * 0.58, w * 0.95, h * 0.8), fill=(200, 160, 40, 255))
    return shrink(big, 64, 32)


def target():
    big, d = canvas(56, 56)
    s = 56 * SS
    for i, colour in enumerate([(200, 50, 50), (250, 250, 250), (200, 50, 50), (250, 250, 250)]):
        m = SS + i * s * 0.11
        d.ellipse((m, m, s - m, s - m), fill=colour + (255,))
    return shrink(big, 56, 56)


def flag():
    big, d = canvas(40, 56)
    w, h = 40 * SS, 56 * SS
    d.line([(w * 0.15, 0), (w * 0.15, h)], fill=(90, 70, 50, 255), width=SS * 3)
    d.polygon([(w * 0.2, h * 0.05), (w, h * 0.2), (w * 0.2, h * 0.38)], fill=(60, 140, 200, 255))
    return shrink(big, 40, 56)


def moon():
    big, d = canvas(56, 56)
    s = 56 * SS
    d.ellipse((SS, SS, s - SS, s - SS), fill=(250, 240, 190, 255))
    d.ellipse((s * 0.3, -s * 0.05, s * 1.1, s * 0.8), fill=(0, 0, 0, 0))
    return shrink(big, 56, 56)


def bee():
    big, d = canvas(48, 40)
    w, h = 48 * SS, 40 * SS
    d.ellipse((w * 0.3, 0, w * 0.6, h * 0.45), fill=(220, 236, 250, 200))
    d.ellipse((w * 0.5, 0, w * 0.8, h * 0.45), fill=(220, 236, 250, 200))
    d.ellipse((w * 0.1, h * 0.3, w * 0.9, h * 0.95), fill=(240, 190, 40, 255))
    for x in (0.35, 0.55, 0.75):
        d.line([(w * x, h * 0.32), (w * x, h * 0.93)], fill=(50, 40, 30, 255), width=SS * 3)
    return shrink(big, 48, 40)


def flower():
    big, d = canvas(48, 48)
    s = 48 * SS
    c = s / 2
    for i in range(6):
        a = 2 * math.pi * i / 6
        x, y = c + s * 0.25 * math.cos(a), c + s * 0.25 * math.sin(a)
        d.ellipse((x - s * 0.17, y - s * 0.17, x + s * 0.17, y + s * 0.17), fill=(240, 130, 170, 255))
    d.ellipse((c - s * 0.14, c - s * 0.14, c + s * 0.14, c + s * 0.14), fill=(250, 210, 80, 255))
    return shrink(big, 48, 48)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(assets, "rooms", "samples", "items")
    os.makedirs(folder, exist_ok=True)

    save(backdrop("Hidden-object items", [
        (174, 150, "fade"), (424, 150, "flip-flop"), (674, 150, "flash"), (924, 150, "flash, repeating"),
        (174, 400, "frame sheet"), (424, 400, "timed counter"), (674, 400, "child frames"),
        (924, 400, "double score"), (424, 520, "press to start"), (674, 520, "press to start"),
        (680, 620, "Click an item: it fades, swings, flashes; a found one shows a tick.")]),
        folder, "back_hidden.png")
    save(backdrop("Finder and collections", [
        (400, 150, "finder: keeps moving"), (400, 420, "collection items and notes"),
        (680, 620, "No collection list exists in the game: notes stay unseen, items ignore presses.")]),
        folder, "back_finder.png")
    save(backdrop("Movers", [
        (300, 130, "click the boat: one step per click"), (880, 130, "looped, keeps going"),
        (300, 420, "no times: jumps"), (880, 420, "target: click to wobble"),
        (680, 620, "The flag shows when the boat reaches its last point.")],
        marks=[(160, 230), (330, 200), (480, 260), (560, 330)]),
        folder, "back_movers.png")
    save(backdrop("Arc movers", [
        (300, 110, "circle, for ever"), (800, 110, "ellipse, three laps back"),
        (300, 440, "flat ellipse, for ever"), (800, 440, "press the button: one lap"),
        (680, 620, "The flower shows when the bee has done its laps.")]),
        folder, "back_arc.png")

    save(gem(48, (200, 40, 60), (250, 120, 140)), folder, "ruby.png")
    save(disc(48, (246, 240, 236), (170, 160, 160)), folder, "pearl.png")
    save(disc(48, (236, 190, 60), (160, 120, 30)), folder, "coin.png")
    save(star(48, (250, 200, 60)), folder, "star.png")
    save(check_badge(), folder, "check.png")
    save(sparkle_sheet(), folder, "sparkle.png")
    save(hourglass_sheet(), folder, "hourglass.png")
    save(disc(48, (250, 210, 80), (150, 110, 40)), folder, "lamp1.png")
    save(disc(48, (120, 200, 110), (60, 120, 60)), folder, "lamp2.png")
    save(disc(48, (110, 160, 230), (50, 90, 150)), folder, "lamp3.png")
    save(disc(56, (210, 80, 70), (120, 40, 30)), folder, "button.png")
    save(badge_text("x2", 56, (230, 150, 40)), folder, "x2.png")
    save(basket(), folder, "basket.png")
    save(shell(), folder, "shell.png")
    save(note(), folder, "note.png")
    save(boat(), folder, "boat.png")
    save(disc(40, (70, 130, 210), (30, 70, 140)), folder, "ball.png")
    save(key(), folder, "key.png")
    save(target(), folder, "target.png")
    save(flag(), folder, "flag.png")
    save(moon(), folder, "moon.png")
    save(bee(), folder, "bee.png")
    save(flower(), folder, "flower.png")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the art of the options, pause, difficulty, help and tutorial windows
in the look of tools/make_gui_art.py (whose shapes it reuses), and renders
the help pages' illustrations from the game's own pictures in
assets/pictures/ (their region id images, colours and outlines).

Usage: /usr/bin/python3 tools/make_options_art.py [assets folder]
"""
import math
import os
import sys
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw, ImageFilter

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gui_art import (CORAL, CORAL_DARK, CORAL_LIGHT, CREAM, PLUM, PLUM_SOFT, SS, TEAL, TEAL_DARK,  # noqa: E402
                          YELLOW, YELLOW_DARK, canvas, down, ellipse, panel, rrect, save, soft_shadow)


def pause_back(w, h):
    """The whole screen dimmed, with a card showing the pause sign."""
    img = Image.new("RGBA", (w, h), (30, 20, 51, 190))
    cw, ch = 420, 300
    card = panel(cw, ch, 0, None, radius=32)
    img.alpha_composite(card, ((w - card.width) // 2, (h - card.height) // 2 - 20))
    sign = canvas(120, 120)
    d = ImageDraw.Draw(sign)
    ellipse(d, (4, 6, 116, 118), CORAL_DARK)
    ellipse(d, (4, 2, 116, 114), CORAL, PLUM, 4)
    rrect(d, (38, 32, 54, 84), 5, CREAM)
    rrect(d, (66, 32, 82, 84), 5, CREAM)
    sign = down(sign)
    img.alpha_composite(sign, ((w - 120) // 2, (h - ch) // 2 - 20 + 40))
    return img


def tutorial_bubble(w, h):
    """A sunny speech bubble for the hints."""
    m = 8
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    rrect(d, (m, m, w - m, h - m), 26, (255, 244, 210, 255), YELLOW_DARK, 4)
    rrect(d, (m + 8, m + 8, w - m - 8, h - m - 8), 20, None, (255, 226, 150, 255), 2)
    out = down(img)
    shadow = soft_shadow(w, h, (m, m, w - m, h - m), 26, offset=5, blur=5)
    return Image.alpha_composite(shadow, out)


def arrow(w, h):
    """A fat arrow pointing right; the hints turn it with their angle."""
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    body = [(4, h * 0.32), (w * 0.58, h * 0.32), (w * 0.58, 6), (w - 4, h / 2), (w * 0.58, h - 6),
            (w * 0.58, h * 0.68), (4, h * 0.68)]
    shadow = [(x + 2, y + 3) for x, y in body]
    d.polygon([(x * SS, y * SS) for x, y in shadow], fill=(120, 40, 30, 120))
    d.polygon([(x * SS, y * SS) for x, y in body], fill=CORAL, outline=PLUM)
    d.line([(x * SS, y * SS) for x, y in body + [body[0]]], fill=PLUM, width=3 * SS, joint="curve")
    d.line([(10 * SS, h * 0.40 * SS), (w * 0.55 * SS, h * 0.40 * SS)], fill=CORAL_LIGHT, width=3 * SS)
    return down(img)


# ---- help illustrations from our pictures -----------------------------------

def read_picture(root, name):
    tree = ET.parse(os.path.join(root, "pictures", name + ".xml"))
    regions = []
    for rect in tree.getroot().iter("rect"):
        info = [int(v) for v in rect.get("infocolor").split(".")]
        colour = [int(v) for v in rect.get("color").split(".")]
        num = [int(v) for v in rect.get("numrect").split(".")]
        regions.append({"id": tuple(info[:3]), "colour": tuple(colour[:3]) + (255,),
                        "index": int(rect.get("coloridx")), "num": num})
    ids = Image.open(os.path.join(root, "pictures", name + ".png")).convert("RGB")
    lines = Image.open(os.path.join(root, "pictures", name + "_line.png")).convert("LA")
    return regions, ids, lines


def render(root, name, painted, tint=None):
    """The picture with the regions for which painted(i) is true in their
    colours (or tint(i)), the others white with their number."""
    regions, ids, lines = read_picture(root, name)
    out = Image.new("RGBA", ids.size, (255, 255, 255, 255))
    lookup = {r["id"]: i for i, r in enumerate(regions)}
    src = ids.load()
    dst = out.load()
    for y in range(ids.height):
        for x in range(ids.width):
            i = lookup.get(src[x, y])
            if i is not None and painted(i):
                dst[x, y] = tint(i) if tint else regions[i]["colour"]
    ink = Image.new("RGBA", ids.size, (60, 40, 80, 255))
    ink.putalpha(lines.split()[1])
    out.alpha_composite(ink)
    d = ImageDraw.Draw(out)
    for i, r in enumerate(regions):
        if painted(i):
            continue
        x, y, w, h = r["num"]
        if w < 14:
            continue
        cx, cy = x + w // 2, y + h // 2
        s = max(4, w // 4)
        d.text((cx - s, cy - s), str(r["index"] + 1), fill=(90, 80, 110, 255))
    return out


def framed(img, size, crop=None):
    if crop:
        img = img.crop(crop)
    img = img.copy()
    img.thumbnail((size[0] - 16, size[1] - 16), Image.LANCZOS)
    card = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(card)
    d.rounded_rectangle((2, 2, size[0] - 3, size[1] - 3), radius=14, fill=(255, 255, 255, 255), outline=PLUM, width=3)
    card.alpha_composite(img.convert("RGBA"), ((size[0] - img.width) // 2, (size[1] - img.height) // 2))
    return card


def palette_strip(colours, selected, w=240, h=44):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    step = w // max(1, len(colours))
    for i, c in enumerate(colours):
        cx = i * step + step // 2
        r = 17 if i == selected else 13
        ellipse(d, (cx - r, h // 2 - r, cx + r, h // 2 + r), c, PLUM, 3 if i == selected else 2)
    return down(img)


def star(d, cx, cy, r, fill):
    pts = []
    for k in range(10):
        a = -math.pi / 2 + k * math.pi / 5
        rr = r if k % 2 == 0 else r * 0.45
        pts.append(((cx + rr * math.cos(a)) * SS, (cy + rr * math.sin(a)) * SS))
    d.polygon(pts, fill=fill)
    d.line(pts + [pts[0]], fill=PLUM, width=3 * SS)


def stars_image(w, h, lit):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    for i in range(3):
        star(d, w * (i + 0.5) / 3, h / 2, min(w / 7, h / 2.4), YELLOW if i < lit else (225, 220, 230, 255))
    return down(img)


def magnifier(img, size):
    img = img.copy()
    d = ImageDraw.Draw(img)
    x, y, r = size
    d.ellipse((x - r, y - r, x + r, y + r), outline=PLUM, width=6)
    d.line((x + r * 0.7, y + r * 0.7, x + r * 1.5, y + r * 1.5), fill=PLUM, width=12)
    return img


def help_images(root):
    out = os.path.join(root, "gui", "help")
    regions, _, _ = read_picture(root, "balloon")
    half = render(root, "balloon", lambda i: i % 2 == 0)
    full = render(root, "balloon", lambda i: True)
    save(framed(half, (260, 300)), root, "gui/help/colouring")
    colours = []
    for r in regions:
        if r["colour"] not in colours:
            colours.append(r["colour"])
    save(palette_strip(colours[:6], 1), root, "gui/help/palette")
    zoom = render(root, "balloon", lambda i: i % 3 == 0)
    w, h = zoom.size
    save(framed(magnifier(zoom.crop((w // 4, h // 5, w * 3 // 4, h * 3 // 5)), (w // 4, h // 5, 60)),
                (260, 220)), root, "gui/help/zoom")
    save(framed(full, (260, 300)), root, "gui/help/finished")
    # A hint: every region still white, one of them glowing.
    glow_index = max(range(len(regions)), key=lambda i: regions[i]["num"][2])
    hint = render(root, "balloon", lambda i: i == glow_index, tint=lambda i: (255, 240, 120, 255))
    save(framed(hint, (260, 300)), root, "gui/help/hint")
    save(stars_image(240, 80, 3), root, "gui/help/stars")
    save(stars_image(240, 80, 1), root, "gui/help/onestar")
    free = render(root, "balloon", lambda i: True,
                  tint=lambda i: [(140, 200, 250, 255), (190, 160, 230, 255), (120, 214, 203, 255)][i % 3])
    save(framed(free, (260, 300)), root, "gui/help/free")
    del out


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    save(panel(720, 560, 70, TEAL), root, "gui/optionswindow")
    save(panel(800, 600, 70, CORAL), root, "gui/difficultywindow")
    save(panel(920, 640, 70, TEAL), root, "gui/helpwindow")
    save(pause_back(1366, 768), root, "gui/pauseback")
    save(tutorial_bubble(520, 190), root, "gui/tutorialbubble")
    save(arrow(96, 56), root, "gui/tutorialarrow")
    help_images(root)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the play screen's own art in the look of the GUI art tool.

Writes under assets/textures/:
  gui/gamescreen/hintbtn.png, menubtn.png, rescalebtn.png, colorupbtn.png,
      colordownbtn.png          round icon buttons, four state rows each
  gui/gamescreen/progressbtn.png  the wide box of the two progress buttons
  gui/gamescreen/backcolor.png    background colour picker (hues over light)
  gui/gamescreen/freecolors.png   free colouring picker (every hue and shade)
  gui/gamescreen/freecolorsback.png  its frame
  gui/gamescreen/pickmarker.png   the ring marking the picked colour
  gui/gamescreen/error.png, errormarked.png  error indicators
  gui/gamescreen/sidepanel.png    the panel behind the controls
  gui/gamescreen/tableback.png, tablepoint.png  the view panel
  gui/windows/hint.png            the fly-hint bubble
  loc/levelcompletetext.png, loc/timebonus.png  the board's big texts
  effect/adot_alpha.png           the soft dot of the rolling-sparks hint

Everything is drawn here from shapes and the DejaVu fonts (fonts-dejavu-core);
nothing is taken from elsewhere.

Usage: /usr/bin/python3 tools/make_board_art.py [assets folder]
"""
import colorsys
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_gui_art import (CORAL, CORAL_DARK, CORAL_LIGHT, CREAM, CREAM_DARK, GREY,  # noqa: E402
                          GREY_DARK, PLUM, PLUM_SOFT, SS, TEAL, TEAL_DARK, TEAL_LIGHT, YELLOW,
                          YELLOW_DARK, canvas, down, ellipse, rrect, soft_shadow)

FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
BUTTON = 64


def round_button(s, body, light, dark, icon, pressed=False, glow=False):
    img = canvas(s, s)
    d = ImageDraw.Draw(img)
    inset = 3 if pressed else 0
    ellipse(d, (2, 4, s - 2, s - 1), dark)
    ellipse(d, (2, 1 + inset, s - 2, s - 4 + inset), body, PLUM, 3)
    ellipse(d, (12, 6 + inset, s - 12, s // 2), light)
    icon(d, s, inset)
    out = down(img)
    if glow:
        halo = Image.new("RGBA", out.size, (0, 0, 0, 0))
        ImageDraw.Draw(halo).ellipse((1, 1, s - 2, s - 2), outline=(255, 240, 180, 220), width=3)
        out = Image.alpha_composite(halo.filter(ImageFilter.GaussianBlur(1.5)), out)
    return out


def sheet_of(rows, w, h):
    sheet = Image.new("RGBA", (w, h * len(rows)), (0, 0, 0, 0))
    for i, row in enumerate(rows):
        sheet.paste(row, (0, i * h), row)
    return sheet


def icon_sheet(icon, colours=(CORAL, CORAL_LIGHT, CORAL_DARK)):
    body, light, dark = colours
    s = BUTTON
    return sheet_of([
        round_button(s, body, light, dark, icon),
        round_button(s, light, (255, 200, 188, 255), dark, icon, glow=True),
        round_button(s, dark, body, (170, 64, 60, 255), icon, pressed=True),
        round_button(s, GREY, (214, 210, 220, 255), GREY_DARK, icon),
    ], s, s)


def P(v):
    return v * SS


def icon_bulb(d, s, dy):
    cx = s // 2
    ellipse(d, (cx - 13, 13 + dy, cx + 13, 39 + dy), YELLOW, PLUM, 3)
    rrect(d, (cx - 7, 37 + dy, cx + 7, 48 + dy), 3, CREAM, PLUM, 3)
    d.line([(P(cx - 5), P(42 + dy)), (P(cx + 5), P(42 + dy))], fill=PLUM, width=P(2))
    for ax, ay, bx, by in ((cx - 19, 14, cx - 15, 18), (cx + 19, 14, cx + 15, 18), (cx, 6, cx, 10)):
        d.line([(P(ax), P(ay + dy)), (P(bx), P(by + dy))], fill=CREAM, width=P(3))


def icon_menu(d, s, dy):
    for i in range(3):
        y = 21 + i * 10 + dy
        rrect(d, (18, y, s - 18, y + 6), 3, CREAM, PLUM, 2)


def icon_fit(d, s, dy):
    c = CREAM
    for (x0, y0, sx, sy) in ((17, 17, 1, 1), (s - 17, 17, -1, 1), (17, s - 21, 1, -1), (s - 17, s - 21, -1, -1)):
        pts = [(x0, y0 + dy), (x0 + 11 * sx, y0 + dy), (x0 + 11 * sx, y0 + 4 * sy + dy),
               (x0 + 4 * sx, y0 + 4 * sy + dy), (x0 + 4 * sx, y0 + 11 * sy + dy), (x0, y0 + 11 * sy + dy)]
        d.polygon([(P(x), P(y)) for x, y in pts], fill=c, outline=PLUM)
    rrect(d, (26, 25 + dy, s - 26, s - 29 + dy), 2, TEAL_LIGHT, PLUM, 2)


def icon_arrow(up):
    def draw(d, s, dy):
        cx = s // 2
        if up:
            pts = [(cx, 15), (cx + 16, 33), (cx + 7, 33), (cx + 7, 46), (cx - 7, 46), (cx - 7, 33), (cx - 16, 33)]
        else:
            pts = [(cx, 48), (cx + 16, 30), (cx + 7, 30), (cx + 7, 17), (cx - 7, 17), (cx - 7, 30), (cx - 16, 30)]
        d.polygon([(P(x), P(y + dy)) for x, y in pts], fill=CREAM, outline=PLUM, width=P(2))
    return draw


def progress_sheet(w, h):
    def box(fill, ring):
        img = canvas(w, h)
        d = ImageDraw.Draw(img)
        rrect(d, (2, 4, w - 2, h - 1), h // 2 - 2, TEAL_DARK)
        rrect(d, (2, 2, w - 2, h - 3), h // 2 - 2, fill, ring, 3)
        return down(img)
    row = box(TEAL, PLUM)
    return sheet_of([row, row, row, box(TEAL_LIGHT, PLUM_SOFT)], w, h)


def light_hue(h, amount):
    r, g, b = colorsys.hls_to_rgb(h, 0.5, 0.85)
    base = (250, 244, 232)
    return tuple(int(base[i] * (1 - amount) + c * 255 * amount) for i, c in enumerate((r, g, b)))


def back_picker(w, h):
    """Hues across; strong at the top, paling to cream at the bottom row."""
    img = Image.new("RGB", (w, h))
    px = img.load()
    for y in range(h):
        amount = 0.85 * (1 - y / (h - 1)) ** 1.2
        for x in range(w):
            px[x, y] = light_hue(x / w, amount)
    return img.convert("RGBA")


def free_picker(w, h):
    """Hues across; dark at the top, full in the middle, light at the bottom;
    the last columns are greys from black to white."""
    img = Image.new("RGB", (w, h))
    px = img.load()
    grey_cols = 12
    for y in range(h):
        t = y / (h - 1)
        for x in range(w):
            if x >= w - grey_cols:
                v = int(round(255 * t))
                px[x, y] = (v, v, v)
                continue
            r, g, b = colorsys.hls_to_rgb(x / (w - grey_cols), 0.12 + 0.8 * t, 0.9)
            px[x, y] = (int(r * 255), int(g * 255), int(b * 255))
    return img.convert("RGBA")


def framed(w, h, pad):
    img = canvas(w + 2 * pad, h + 2 * pad)
    d = ImageDraw.Draw(img)
    rrect(d, (0, 2, w + 2 * pad, h + 2 * pad), 12, TEAL_DARK)
    rrect(d, (0, 0, w + 2 * pad, h + 2 * pad - 2), 12, CREAM, PLUM, 3)
    return down(img)


def marker(s):
    img = canvas(s, s)
    d = ImageDraw.Draw(img)
    ellipse(d, (0, 0, s, s), None, (255, 255, 255, 255), 3)
    ellipse(d, (1, 1, s - 1, s - 1), None, PLUM, 1)
    return down(img)


def error_icon(s, marked):
    img = canvas(s, s)
    d = ImageDraw.Draw(img)
    ellipse(d, (1, 2, s - 1, s), TEAL_DARK if not marked else CORAL_DARK)
    ellipse(d, (1, 0, s - 1, s - 2), CREAM if not marked else CORAL, PLUM, 2)
    if marked:
        m = s // 3
        d.line([(P(m), P(m - 1)), (P(s - m), P(s - m - 1))], fill=CREAM, width=P(3))
        d.line([(P(s - m), P(m - 1)), (P(m), P(s - m - 1))], fill=CREAM, width=P(3))
    return down(img)


def side_panel(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img = Image.alpha_composite(img, soft_shadow(w, h, (6, 6, w - 6, h - 8), 26))
    c = canvas(w, h)
    d = ImageDraw.Draw(c)
    rrect(d, (6, 6, w - 6, h - 10), 26, CREAM, PLUM, 3)
    rrect(d, (6, 6, w - 6, 58), 26, TEAL)
    d.rectangle((P(9), P(40), P(w - 9), P(58)), fill=TEAL)
    d.line([(P(8), P(58)), (P(w - 8), P(58))], fill=PLUM, width=P(3))
    return Image.alpha_composite(img, down(c))


def table_back(w, h):
    c = canvas(w, h)
    d = ImageDraw.Draw(c)
    rrect(d, (0, 0, w, h), 8, CREAM_DARK, PLUM, 2)
    return down(c)


def dot(s, colour):
    c = canvas(s, s)
    ellipse(ImageDraw.Draw(c), (0, 0, s, s), colour, PLUM, 1)
    return down(c)


def bubble(w, h):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    img = Image.alpha_composite(img, soft_shadow(w, h, (10, 10, w - 10, h - 12), 30))
    c = canvas(w, h)
    d = ImageDraw.Draw(c)
    rrect(d, (10, 10, w - 10, h - 14), 30, (255, 252, 240, 245), PLUM, 3)
    rrect(d, (18, 18, 30, 30), 6, YELLOW, PLUM, 2)
    return Image.alpha_composite(img, down(c))


def big_text(text, size, fill, outline):
    font = ImageFont.truetype(FONT_BOLD, size)
    l, t, r, b = font.getbbox(text, stroke_width=size // 10)
    pad = size // 4
    w, h = r - l + 2 * pad, b - t + 2 * pad
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    shadow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(shadow).text((pad - l + 4, pad - t + 6), text, font=font, fill=(40, 20, 60, 150),
                                stroke_width=size // 10, stroke_fill=(40, 20, 60, 150))
    img = Image.alpha_composite(img, shadow.filter(ImageFilter.GaussianBlur(4)))
    ImageDraw.Draw(img).text((pad - l, pad - t), text, font=font, fill=fill, stroke_width=size // 10,
                             stroke_fill=outline)
    return img


def soft_dot(s):
    img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
    px = img.load()
    c = (s - 1) / 2
    for y in range(s):
        for x in range(s):
            r = ((x - c) ** 2 + (y - c) ** 2) ** 0.5 / (s / 2)
            px[x, y] = (255, 255, 255, int(255 * max(0.0, 1.0 - r) ** 1.6))
    return img


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    tex = os.path.join(root, "textures")

    def save(img, rel):
        path = os.path.join(tex, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        img.save(path, optimize=True)

    teal = (TEAL, TEAL_LIGHT, TEAL_DARK)
    save(icon_sheet(icon_bulb, (YELLOW_DARK, YELLOW, (190, 130, 40, 255))), "gui/gamescreen/hintbtn.png")
    save(icon_sheet(icon_menu), "gui/gamescreen/menubtn.png")
    save(icon_sheet(icon_fit, teal), "gui/gamescreen/rescalebtn.png")
    save(icon_sheet(icon_arrow(True), teal), "gui/gamescreen/colorupbtn.png")
    save(icon_sheet(icon_arrow(False), teal), "gui/gamescreen/colordownbtn.png")
    save(progress_sheet(208, 40), "gui/gamescreen/progressbtn.png")
    save(back_picker(208, 40), "gui/gamescreen/backcolor.png")
    save(free_picker(200, 112), "gui/gamescreen/freecolors.png")
    save(framed(200, 112, 6), "gui/gamescreen/freecolorsback.png")
    save(marker(12), "gui/gamescreen/pickmarker.png")
    save(error_icon(26, False), "gui/gamescreen/error.png")
    save(error_icon(26, True), "gui/gamescreen/errormarked.png")
    save(side_panel(332, 752), "gui/gamescreen/sidepanel.png")
    save(table_back(96, 64), "gui/gamescreen/tableback.png")
    save(dot(12, CORAL), "gui/gamescreen/tablepoint.png")
    save(bubble(1000, 118), "gui/windows/hint.png")
    save(big_text("Picture complete!", 84, YELLOW, PLUM), "loc/levelcompletetext.png")
    save(big_text("Time bonus!", 72, TEAL_LIGHT, PLUM), "loc/timebonus.png")
    save(soft_dot(32), "effect/adot_alpha.png")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the art of the player's road: the logo, the main menu and map
backgrounds, the map's picture card, hover frame and loading clock, the map's
tab and arrow buttons, the level-complete window with its picture frames and
stars, and the panels of the player windows. Everything is drawn here from
shapes and the DejaVu fonts, in the look of tools/make_gui_art.py (whose
helpers it uses); nothing is taken from elsewhere.

Usage: /usr/bin/python3 tools/make_road_art.py [assets folder]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_gui_art as g  # noqa: E402

SS = g.SS
FONT_BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def star_points(cx, cy, r_out, r_in, n=5):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = -math.pi / 2 + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def star(s, filled):
    img = g.canvas(s, s)
    d = ImageDraw.Draw(img)
    c = s / 2
    pts = [(x * SS, y * SS) for x, y in star_points(c, c + 1, s * 0.47, s * 0.2)]
    if filled:
        d.polygon([(x, y + 2 * SS) for x, y in pts], fill=g.YELLOW_DARK)
        d.polygon(pts, fill=g.YELLOW, outline=g.PLUM)
        inner = [(x * SS, y * SS) for x, y in star_points(c - 2, c - 1, s * 0.22, s * 0.1)]
        d.polygon(inner, fill=(255, 240, 200, 255))
    else:
        d.polygon(pts, fill=(214, 198, 232, 160))
    d.line(pts + [pts[0]], fill=g.PLUM if filled else g.PLUM_SOFT, width=3 * SS if filled else 2 * SS, joint="curve")
    return g.down(img)


def card(s):
    """The map's picture box: a white card with a soft rim and shadow."""
    img = g.canvas(s, s)
    d = ImageDraw.Draw(img)
    g.rrect(d, (6, 9, s - 4, s - 1), 22, (120, 90, 150, 90))
    g.rrect(d, (4, 4, s - 6, s - 6), 22, (255, 255, 255, 255), g.PLUM, 3)
    g.rrect(d, (12, 12, s - 14, s - 14), 16, None, g.mix(g.PLUM_SOFT, g.CREAM, 0.2), 2)
    return g.down(img)


def hover_frame(s):
    img = g.canvas(s, s)
    d = ImageDraw.Draw(img)
    g.rrect(d, (2, 2, s - 4, s - 4), 24, None, g.CORAL, 6)
    out = g.down(img)
    glow = out.filter(ImageFilter.GaussianBlur(3))
    return Image.alpha_composite(glow, out)


def clock(s):
    img = g.canvas(s, s)
    d = ImageDraw.Draw(img)
    g.ellipse(d, (3, 3, s - 3, s - 3), g.CREAM, g.PLUM, 4)
    c = s / 2
    for i in range(12):
        a = i * math.pi / 6
        r0, r1 = s * 0.34, s * 0.4
        d.line([((c + r0 * math.cos(a)) * SS, (c + r0 * math.sin(a)) * SS),
                ((c + r1 * math.cos(a)) * SS, (c + r1 * math.sin(a)) * SS)], fill=g.PLUM_SOFT, width=2 * SS)
    d.line([(c * SS, c * SS), (c * SS, (c - s * 0.3) * SS)], fill=g.CORAL_DARK, width=4 * SS)
    d.line([(c * SS, c * SS), ((c + s * 0.2) * SS, c * SS)], fill=g.PLUM, width=4 * SS)
    g.ellipse(d, (c - 4, c - 4, c + 4, c + 4), g.PLUM)
    return g.down(img)


def locked_veil(s):
    """Laid over a map box of a locked stage: a pale veil over the card and a
    padlock in its middle."""
    img = g.canvas(s, s)
    d = ImageDraw.Draw(img)
    g.rrect(d, (4, 4, s - 6, s - 6), 22, (255, 248, 234, 190))
    c = s / 2
    # The shackle: a thick arch above the body.
    d.arc(((c - 26) * SS, (c - 44) * SS, (c + 26) * SS, (c + 8) * SS), 180, 360, fill=g.PLUM, width=11 * SS)
    d.line([((c - 21) * SS, (c - 18) * SS), ((c - 21) * SS, (c - 2) * SS)], fill=g.PLUM, width=11 * SS)
    d.line([((c + 21) * SS, (c - 18) * SS), ((c + 21) * SS, (c - 2) * SS)], fill=g.PLUM, width=11 * SS)
    d.arc(((c - 22) * SS, (c - 40) * SS, (c + 22) * SS, (c + 4) * SS), 200, 340, fill=g.PLUM_SOFT, width=3 * SS)
    # The body with its keyhole.
    g.rrect(d, (c - 38, c - 6, c + 38, c + 50), 10, g.YELLOW, g.PLUM, 4)
    g.rrect(d, (c - 30, c, c + 30, c + 10), 4, (255, 232, 160, 255))
    g.ellipse(d, (c - 8, c + 14, c + 8, c + 30), g.PLUM)
    d.polygon([((c - 5) * SS, (c + 24) * SS), ((c + 5) * SS, (c + 24) * SS), ((c + 3) * SS, (c + 40) * SS),
               ((c - 3) * SS, (c + 40) * SS)], fill=g.PLUM)
    return g.down(img)


def sheet(frames):
    w, h = frames[0].size
    out = Image.new("RGBA", (w, h * len(frames)), (0, 0, 0, 0))
    for i, f in enumerate(frames):
        out.paste(f, (0, i * h), f)
    return out


def tab_sheet(w, h):
    return sheet([
        g.pill_button(w, h, g.CORAL, g.CORAL_LIGHT, g.CORAL_DARK),
        g.pill_button(w, h, g.CORAL_LIGHT, (255, 190, 176, 255), g.CORAL_DARK, glow=True),
        g.pill_button(w, h, g.CORAL_DARK, g.CORAL, (170, 64, 60, 255), pressed=True),
        g.pill_button(w, h, g.TEAL, g.TEAL_LIGHT, g.TEAL_DARK, glow=True),
    ])


def arrow_button(s, body, light, dark, direction, pressed=False):
    img = g.canvas(s, s)
    d = ImageDraw.Draw(img)
    top = 4 if pressed else 0
    g.ellipse(d, (2, 6, s - 2, s - 1), dark)
    g.ellipse(d, (2, 2 + top, s - 2, s - 6 + top), body, g.PLUM, 3)
    g.ellipse(d, (12, 8 + top, s - 12, s // 2 - 2 + top), light)
    c = s / 2
    cy = (s - 4) / 2 + top
    k = s * 0.18
    if direction > 0:
        pts = [(c - k * 0.6, cy - k), (c + k, cy), (c - k * 0.6, cy + k)]
    else:
        pts = [(c + k * 0.6, cy - k), (c - k, cy), (c + k * 0.6, cy + k)]
    d.polygon([(x * SS, y * SS) for x, y in pts], fill=(255, 255, 255, 255), outline=g.PLUM)
    return g.down(img)


def arrow_sheet(s, direction):
    return sheet([
        arrow_button(s, g.TEAL, g.TEAL_LIGHT, g.TEAL_DARK, direction),
        arrow_button(s, g.TEAL_LIGHT, (190, 236, 230, 255), g.TEAL_DARK, direction),
        arrow_button(s, g.TEAL_DARK, g.TEAL, (20, 100, 94, 255), direction, pressed=True),
        arrow_button(s, g.GREY, (214, 210, 220, 255), g.GREY_DARK, direction),
    ])


def picture_back(w, h):
    img = g.canvas(w, h)
    d = ImageDraw.Draw(img)
    g.rrect(d, (0, 0, w, h), 14, (255, 255, 255, 255))
    return g.down(img)


def picture_frame(w, h, border):
    img = g.canvas(w, h)
    d = ImageDraw.Draw(img)
    g.rrect(d, (0, 0, w, h), 18, None, g.YELLOW_DARK, border + 2)
    g.rrect(d, (2, 2, w - 2, h - 2), 16, None, g.YELLOW, border - 2)
    g.rrect(d, (border, border, w - border, h - border), 10, None, g.PLUM, 3)
    return g.down(img)


def logo(w, h):
    """The game's own logo: a crayon-coloured word mark over paint dots."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    colours = [g.CORAL, g.YELLOW, g.TEAL, (190, 160, 230, 255), (140, 200, 250, 255)]
    for i, col in enumerate(colours):
        cx = w // 2 + (i - 2) * 86
        d.ellipse((cx - 38, 34, cx + 38, 110), fill=col, outline=g.PLUM, width=4)
        d.text((cx, 72), str(i + 1), font=ImageFont.truetype(FONT_BOLD, 40), fill=(255, 255, 255, 255),
               anchor="mm", stroke_width=2, stroke_fill=g.PLUM)
    font = ImageFont.truetype(FONT_BOLD, 96)
    text = "Rizurude"
    x = w // 2 - d.textlength(text, font=font) / 2
    for i, ch in enumerate(text):
        d.text((x, 196), ch, font=font, fill=colours[i % len(colours)], anchor="lm", stroke_width=6,
               stroke_fill=g.PLUM)
        x += d.textlength(ch, font=font)
    d.text((w // 2, 282), "colour by numbers", font=ImageFont.truetype(FONT_BOLD, 30), fill=g.PLUM, anchor="mm")
    shadow = img.split()[3].filter(ImageFilter.GaussianBlur(6))
    back = Image.new("RGBA", (w, h), (40, 20, 60, 0))
    back.putalpha(shadow.point(lambda a: a * 0.35))
    return Image.alpha_composite(back, img)


def splash(w, h):
    back = g.screen_back(w, h).convert("RGBA")
    mark = logo(760, 330)
    back.paste(mark, ((w - mark.width) // 2, (h - mark.height) // 2), mark)
    return back


def title_banner(w, h):
    img = g.canvas(w, h)
    d = ImageDraw.Draw(img)
    g.rrect(d, (4, 10, w - 4, h - 2), h // 2 - 6, g.CORAL_DARK)
    g.rrect(d, (4, 4, w - 4, h - 8), h // 2 - 6, g.CORAL, g.PLUM, 4)
    g.rrect(d, (24, 12, w - 24, h // 2 - 2), 10, g.CORAL_LIGHT)
    return g.down(img)


def name_plate(w, h):
    img = g.canvas(w, h)
    d = ImageDraw.Draw(img)
    g.rrect(d, (2, 2, w - 2, h - 2), h // 2 - 2, g.CREAM, g.PLUM, 3)
    return g.down(img)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    g.save(splash(1366, 768), root, "branding/splash1")
    g.save(card(200), root, "textures/map/level")
    g.save(hover_frame(200), root, "textures/map/frame")
    g.save(clock(64), root, "textures/map/clock")
    g.save(locked_veil(200), root, "textures/map/locked")
    g.save(tab_sheet(200, 56), root, "gui/tab")
    g.save(arrow_sheet(72, -1), root, "gui/arrowleft")
    g.save(arrow_sheet(72, 1), root, "gui/arrowright")
    g.save(title_banner(520, 84), root, "gui/titlebanner")
    g.save(name_plate(360, 52), root, "gui/nameplate")
    g.save(g.panel(760, 560, 76, g.TEAL), root, "gui/levelcomplete")
    g.save(g.panel(520, 700, 70, g.CORAL), root, "gui/gamemenu")
    g.save(g.panel(560, 560, 70, g.TEAL), root, "gui/selectuser")
    g.save(star(44, True), root, "textures/gui/levelcomplete/star")
    g.save(star(44, False), root, "textures/gui/levelcomplete/starshape")
    for suffix, (w, h) in (("", (300, 300)), ("big", (360, 300)), ("big15", (380, 260))):
        g.save(picture_back(w, h), root, "textures/gui/levelcomplete/frameback" + suffix)
        g.save(picture_frame(w + 24, h + 24, 14), root, "textures/gui/levelcomplete/frame" + suffix)


if __name__ == "__main__":
    main()

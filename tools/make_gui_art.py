#!/usr/bin/env python3
"""Draws the game's GUI art: the shade, button and check-box sheets, window
and dialog backgrounds, slider track and thumb, progress bar boxes and the
page dots. Everything is drawn here from shapes; nothing is taken from
elsewhere.

One look for all of it: warm cream panels with a soft plum outline, coral
buttons with a glossy top, teal accents and a sunny yellow thumb, rounded
everywhere. Shapes are drawn four times larger and scaled down so the edges
are smooth.

Usage: /usr/bin/python3 tools/make_gui_art.py [assets folder]
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SS = 4  # supersampling factor

PLUM = (74, 48, 109, 255)
PLUM_SOFT = (116, 86, 150, 255)
CREAM = (255, 248, 234, 255)
CREAM_DARK = (245, 230, 206, 255)
CORAL = (255, 122, 107, 255)
CORAL_LIGHT = (255, 152, 136, 255)
CORAL_DARK = (214, 86, 78, 255)
TEAL = (43, 179, 166, 255)
TEAL_LIGHT = (120, 214, 203, 255)
TEAL_DARK = (28, 132, 124, 255)
YELLOW = (255, 209, 102, 255)
YELLOW_DARK = (226, 166, 52, 255)
GREY = (190, 184, 196, 255)
GREY_DARK = (150, 142, 160, 255)
SHADE = (30, 20, 51, 255)


def canvas(w, h):
    return Image.new("RGBA", (w * SS, h * SS), (0, 0, 0, 0))


def down(img):
    return img.resize((img.width // SS, img.height // SS), Image.LANCZOS)


def rrect(draw, box, radius, fill, outline=None, width=0):
    x0, y0, x1, y1 = [v * SS for v in box]
    draw.rounded_rectangle((x0, y0, x1 - 1, y1 - 1), radius=radius * SS, fill=fill,
                           outline=outline, width=width * SS)


def ellipse(draw, box, fill, outline=None, width=0):
    x0, y0, x1, y1 = [v * SS for v in box]
    draw.ellipse((x0, y0, x1 - 1, y1 - 1), fill=fill, outline=outline, width=width * SS)


def soft_shadow(w, h, box, radius, offset=4, blur=6, alpha=70):
    """A blurred dark rounded shape under a panel, at final size."""
    layer = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    x0, y0, x1, y1 = box
    d.rounded_rectangle((x0, y0 + offset, x1 - 1, y1 - 1 + offset), radius=radius,
                        fill=(40, 20, 60, alpha))
    return layer.filter(ImageFilter.GaussianBlur(blur))


def pill_button(w, h, body, light, dark, pressed=False, glow=False):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    r = h // 2 - 2
    inset = 3 if pressed else 1
    # Base (the darker lower edge gives the button its depth).
    rrect(d, (2, inset + 2, w - 2, h - 2), r, dark)
    top = inset + (4 if pressed else 0)
    rrect(d, (2, top, w - 2, h - 6 + (4 if pressed else 0)), r, body)
    # Gloss on the upper half.
    rrect(d, (10, top + 5, w - 10, top + (h - 6) // 2), r // 2, light)
    # Outline.
    rrect(d, (2, top, w - 2, h - 2), r, None, PLUM, 3)
    out = down(img)
    if glow:
        halo = Image.new("RGBA", out.size, (0, 0, 0, 0))
        hd = ImageDraw.Draw(halo)
        hd.rounded_rectangle((1, 1, w - 2, h - 2), radius=r, outline=(255, 240, 180, 200), width=3)
        halo = halo.filter(ImageFilter.GaussianBlur(1.5))
        out = Image.alpha_composite(halo, out)
    return out


def button_sheet(w, h):
    rows = [
        pill_button(w, h, CORAL, CORAL_LIGHT, CORAL_DARK),
        pill_button(w, h, CORAL_LIGHT, (255, 190, 176, 255), CORAL_DARK, glow=True),
        pill_button(w, h, CORAL_DARK, CORAL, (170, 64, 60, 255), pressed=True),
        pill_button(w, h, GREY, (214, 210, 220, 255), GREY_DARK),
    ]
    sheet = Image.new("RGBA", (w, h * len(rows)), (0, 0, 0, 0))
    for i, row in enumerate(rows):
        sheet.paste(row, (0, i * h), row)
    return sheet


def checkbox_sheet(s):
    def box(fill, tick, ring):
        img = canvas(s, s)
        d = ImageDraw.Draw(img)
        rrect(d, (3, 5, s - 3, s - 1), 10, TEAL_DARK)
        rrect(d, (3, 3, s - 3, s - 3), 10, fill, ring, 3)
        if tick:
            pts = [(s * 0.27, s * 0.52), (s * 0.44, s * 0.68), (s * 0.74, s * 0.32)]
            d.line([(x * SS, y * SS) for x, y in pts], fill=(255, 255, 255, 255), width=6 * SS, joint="curve")
            for x, y in (pts[0], pts[2]):
                d.ellipse(((x - 3) * SS, (y - 3) * SS, (x + 3) * SS, (y + 3) * SS), fill=(255, 255, 255, 255))
        return down(img)

    rows = [box(CREAM, False, TEAL_DARK), box((214, 244, 240, 255), False, TEAL), box(TEAL, True, TEAL_DARK)]
    sheet = Image.new("RGBA", (s, s * 3), (0, 0, 0, 0))
    for i, row in enumerate(rows):
        sheet.paste(row, (0, i * s), row)
    return sheet


def mix(colour, base, amount):
    return tuple(int(base[i] + (colour[i] - base[i]) * amount) for i in range(3)) + (255,)


def panel(w, h, band, band_colour, radius=28):
    """A cream panel with a coloured header band and a drop shadow; the
    image is the panel's size plus room for the shadow. The body is one
    plain colour: texts and controls lie on it, and a speck of colour there
    reads as something showing through the window."""
    m = 8  # room for the shadow
    body = canvas(w, h)
    d = ImageDraw.Draw(body)
    d.rectangle((0, 0, w * SS, h * SS), fill=CREAM)
    if band:
        d.rectangle((0, 0, w * SS, (m + band) * SS), fill=band_colour)
        # A lighter stripe along the band's top.
        rrect(d, (m + 16, m + 7, w - m - 16, m + 13), 3, mix((255, 255, 255), band_colour, 0.3))
        # A scalloped edge under the band.
        step = 28
        for cx in range(m + step // 2, w - m + step, step):
            ellipse(d, (cx - step // 2, m + band - step // 4, cx + step // 2, m + band + step // 4), band_colour)
    mask = canvas(w, h)
    rrect(ImageDraw.Draw(mask), (m, m, w - m, h - m), radius, (255, 255, 255, 255))
    img = canvas(w, h)
    img.paste(body, (0, 0), mask.split()[3])
    d = ImageDraw.Draw(img)
    rrect(d, (m + 7, m + 7, w - m - 7, h - m - 7), radius - 7, None, mix(PLUM_SOFT, CREAM, 0.25), 2)
    rrect(d, (m, m, w - m, h - m), radius, None, PLUM, 4)
    out = down(img)
    shadow = soft_shadow(w, h, (m, m, w - m, h - m), radius, offset=5, blur=5)
    return Image.alpha_composite(shadow, out)


def slider_back(w, h, margin):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    cy = h // 2
    rrect(d, (margin - 10, cy - 9, w - margin + 10, cy + 11), 10, (214, 198, 232, 255))
    rrect(d, (margin - 10, cy - 10, w - margin + 10, cy + 8), 9, CREAM_DARK, PLUM, 3)
    # Tick marks at both ends and the middle.
    for tx in (margin, w // 2, w - margin):
        d.rounded_rectangle(((tx - 1) * SS, (cy - 4) * SS, (tx + 1) * SS, (cy + 2) * SS), radius=SS,
                            fill=PLUM_SOFT)
    return down(img)


def slider_thumb(w, h):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    ellipse(d, (3, 6, w - 3, h - 1), YELLOW_DARK)
    ellipse(d, (3, 3, w - 3, h - 4), YELLOW, PLUM, 3)
    ellipse(d, (10, 8, w - 14, h // 2 - 2), (255, 240, 200, 255))
    return down(img)


def progress_back(w, h):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    rrect(d, (1, 1, w - 1, h - 1), h // 2 - 1, (88, 64, 120, 255), PLUM, 3)
    rrect(d, (6, 6, w - 6, h // 2), 6, (110, 86, 146, 255))
    return down(img)


def progress_bar(w, h, cap):
    img = canvas(w, h)
    d = ImageDraw.Draw(img)
    r = h // 2
    rrect(d, (0, 0, w, h), r, TEAL)
    rrect(d, (0, h // 2, w, h), r, TEAL_DARK)
    rrect(d, (0, 0, w, h - 5), r, TEAL)
    rrect(d, (cap // 2, 4, w - cap // 2, h // 2 - 1), 4, TEAL_LIGHT)
    # Diagonal stripes, like crayon strokes.
    stripes = canvas(w, h)
    sd = ImageDraw.Draw(stripes)
    for sx in range(-h, w + h, 18):
        sd.polygon([((sx) * SS, h * SS), ((sx + 8) * SS, h * SS), ((sx + 8 + h) * SS, 0), ((sx + h) * SS, 0)],
                   fill=(255, 255, 255, 40))
    mask = canvas(w, h)
    ImageDraw.Draw(mask).rounded_rectangle((0, 0, w * SS - 1, h * SS - 1), radius=r * SS, fill=(255, 255, 255, 255))
    img = Image.composite(Image.alpha_composite(img, stripes), img, mask.split()[3])
    return down(img)


def page_dots(cell):
    img = canvas(cell * 2, cell)
    d = ImageDraw.Draw(img)
    c = cell // 2
    ellipse(d, (c - 6, c - 6, c + 6, c + 6), (200, 186, 222, 255), PLUM_SOFT, 2)
    c2 = cell + cell // 2
    ellipse(d, (c2 - 10, c - 10, c2 + 10, c + 10), CORAL, PLUM, 3)
    ellipse(d, (c2 - 5, c - 6, c2 + 1, c - 1), (255, 220, 210, 255))
    return down(img)


def screen_back(w, h):
    """A soft paper background with colour splashes for full screens."""
    img = Image.new("RGBA", (w, h), (0, 0, 0, 255))
    px = img.load()
    top = (255, 239, 222)
    bottom = (226, 236, 255)
    for y in range(h):
        t = y / (h - 1)
        row = tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(3)) + (255,)
        for x in range(w):
            px[x, y] = row
    splash = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    d = ImageDraw.Draw(splash)
    blobs = [
        (140, 120, 150, (255, 160, 140, 80)),
        (1230, 140, 170, (120, 214, 203, 80)),
        (1180, 660, 190, (255, 209, 102, 80)),
        (190, 640, 160, (190, 160, 230, 80)),
        (700, 60, 90, (140, 200, 250, 60)),
    ]
    for cx, cy, r, colour in blobs:
        d.ellipse((cx - r, cy - r, cx + r, cy + r), fill=colour)
    splash = splash.filter(ImageFilter.GaussianBlur(30))
    return Image.alpha_composite(img, splash).convert("RGB")


def save(img, root, name):
    path = os.path.join(root, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    img.save(path, optimize=True)
    print("wrote", path, img.size)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    save(Image.new("RGBA", (1366, 768), SHADE), root, "textures/gui/sh1")
    save(button_sheet(200, 60), root, "gui/button")
    save(button_sheet(140, 52), root, "gui/buttonsmall")
    save(checkbox_sheet(44), root, "gui/checkbox")
    save(panel(640, 440, 70, TEAL), root, "gui/window")
    save(panel(540, 320, 64, CORAL), root, "gui/flywindow")
    save(slider_back(320, 40, 24), root, "gui/sliderback")
    save(slider_thumb(36, 40), root, "gui/sliderthumb")
    save(progress_back(344, 36), root, "gui/progressback")
    save(progress_bar(336, 28, 28), root, "gui/progressbar")
    save(page_dots(28), root, "gui/pagedots")
    save(screen_back(1366, 768), root, "gui/screenback")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the play screen's picture and palette images.

Writes under assets/textures/:
  gui/gamescreen/numbers.png      number sheet: white numbers 0..99 in 64 x 64
                                  cells, ten to a row (tinted when drawn)
  gui/gamescreen/numbersprev.png  magnifier sheet: the same numbers, white on a
                                  dark bubble
  gui/gamescreen/numunder.png     the magnifier bubble alone (its size sets the
                                  magnifier's scale)
  gui/gamescreen/net.png          one tile of the checked pattern that the
                                  regions of the selected colour show
  gui/gamescreen/colortableback2.png  palette panel background
  tilesets/color.png              palette swatch (white, tinted when drawn)
  tilesets/frame.png              selection frame of a swatch
  tilesets/complete.png           mark of a completed colour
  tilesets/pastel/*.png           the pastel style: a round swatch (white,
                                  tinted when drawn) standing on a pale tinted
                                  tile (drawn as it is), its frame and mark
  tilesets/preview_classic.png    what each style looks like, for the game
  tilesets/preview_pastel.png     menu's style browser

Needs python3-pil and the DejaVu fonts (fonts-dejavu-core).
Usage: tools/make_gamescreen_images.py [ASSETS-FOLDER]
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
CELL = 64
SWATCH = 48


def fitted_font(text, box, start):
    size = start
    while size > 8:
        font = ImageFont.truetype(FONT, size)
        l, t, r, b = font.getbbox(text)
        if r - l <= box and b - t <= box:
            return font
        size -= 1
    return ImageFont.truetype(FONT, 8)


def draw_centred(draw, cx, cy, text, font, fill, **kw):
    l, t, r, b = draw.textbbox((0, 0), text, font=font, **kw)
    draw.text((cx - (l + r) / 2, cy - (t + b) / 2), text, font=font, fill=fill, **kw)


def number_sheet(path, bubble):
    sheet = Image.new("RGBA", (CELL * 10, CELL * 10), (0, 0, 0, 0))
    draw = ImageDraw.Draw(sheet)
    # One size for every two-digit number so the numbers look alike.
    font = fitted_font("88", 40 if bubble else 54, 60)
    for n in range(100):
        x0, y0 = (n % 10) * CELL, (n // 10) * CELL
        cx, cy = x0 + CELL / 2, y0 + CELL / 2
        if bubble:
            draw.ellipse((x0 + 2, y0 + 2, x0 + CELL - 3, y0 + CELL - 3), fill=(40, 48, 72, 235),
                         outline=(255, 255, 255, 255), width=2)
        draw_centred(draw, cx, cy, str(n), font, (255, 255, 255, 255))
    sheet.save(path)


def bubble(path):
    img = Image.new("RGBA", (CELL, CELL), (0, 0, 0, 0))
    ImageDraw.Draw(img).ellipse((2, 2, CELL - 3, CELL - 3), fill=(40, 48, 72, 235))
    img.save(path)


def net(path, width=24, height=24, step=12):
    """One tile: the picture repeats it from its top-left corner."""
    img = Image.new("RGBA", (width, height), (236, 236, 236, 255))
    draw = ImageDraw.Draw(img)
    for y in range(0, height, step):
        for x in range(0, width, step):
            if (x // step + y // step) % 2:
                draw.rectangle((x, y, x + step - 1, y + step - 1), fill=(200, 200, 200, 255))
    img.save(path)


def panel(path, w=208, h=520):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle((0, 0, w - 1, h - 1), radius=10, fill=(250, 246, 236, 235),
                                          outline=(170, 150, 120, 255), width=2)
    img.save(path)


def swatch(path):
    img = Image.new("RGBA", (SWATCH, SWATCH), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((2, 2, SWATCH - 3, SWATCH - 3), radius=8, fill=(255, 255, 255, 255))
    # A thin darker rim keeps pale colours apart from the panel.
    draw.rounded_rectangle((2, 2, SWATCH - 3, SWATCH - 3), radius=8, outline=(200, 200, 200, 255), width=1)
    img.save(path)


def frame(path):
    img = Image.new("RGBA", (SWATCH, SWATCH), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.rounded_rectangle((0, 0, SWATCH - 1, SWATCH - 1), radius=9, outline=(20, 20, 20, 255), width=4)
    draw.rounded_rectangle((1, 1, SWATCH - 2, SWATCH - 2), radius=8, outline=(255, 210, 40, 255), width=2)
    img.save(path)


def complete(path):
    img = Image.new("RGBA", (SWATCH, SWATCH), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    # Mostly covers the swatch's number: a completed colour shows its tick.
    draw.rounded_rectangle((2, 2, SWATCH - 3, SWATCH - 3), radius=8, fill=(255, 255, 255, 215))
    tick = [(12, 25), (21, 34), (37, 14)]
    draw.line(tick, fill=(255, 255, 255, 255), width=9, joint="curve")
    draw.line(tick, fill=(40, 150, 60, 255), width=5, joint="curve")
    img.save(path)


PASTEL_TILE = (243, 234, 250, 255)
PASTEL_RIM = (206, 188, 226, 255)


def pastel_back(path):
    img = Image.new("RGBA", (SWATCH, SWATCH), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle((1, 1, SWATCH - 2, SWATCH - 2), radius=14, fill=PASTEL_TILE,
                                          outline=PASTEL_RIM, width=2)
    img.save(path)


def pastel_swatch(path):
    img = Image.new("RGBA", (SWATCH, SWATCH), (0, 0, 0, 0))
    ImageDraw.Draw(img).ellipse((6, 6, SWATCH - 7, SWATCH - 7), fill=(255, 255, 255, 255),
                                outline=(214, 214, 214, 255), width=1)
    img.save(path)


def pastel_frame(path):
    img = Image.new("RGBA", (SWATCH, SWATCH), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse((1, 1, SWATCH - 2, SWATCH - 2), outline=(20, 20, 20, 255), width=4)
    draw.ellipse((2, 2, SWATCH - 3, SWATCH - 3), outline=(255, 210, 40, 255), width=2)
    img.save(path)


def pastel_complete(path):
    img = Image.new("RGBA", (SWATCH, SWATCH), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    draw.ellipse((6, 6, SWATCH - 7, SWATCH - 7), fill=(255, 255, 255, 215))
    tick = [(14, 25), (21, 32), (35, 16)]
    draw.line(tick, fill=(255, 255, 255, 255), width=9, joint="curve")
    draw.line(tick, fill=(40, 150, 60, 255), width=5, joint="curve")
    img.save(path)


def preview(path, pastel):
    """One swatch of the style as the palette draws it: a sample colour with
    its number."""
    sample = (232, 96, 84, 255)
    img = Image.new("RGBA", (SWATCH, SWATCH), (0, 0, 0, 0))
    draw = ImageDraw.Draw(img)
    if pastel:
        draw.rounded_rectangle((1, 1, SWATCH - 2, SWATCH - 2), radius=14, fill=PASTEL_TILE, outline=PASTEL_RIM,
                               width=2)
        draw.ellipse((6, 6, SWATCH - 7, SWATCH - 7), fill=sample)
    else:
        draw.rounded_rectangle((2, 2, SWATCH - 3, SWATCH - 3), radius=8, fill=sample, outline=(200, 200, 200, 255),
                               width=1)
    font = fitted_font("88", 24 if pastel else 30, 40)
    draw_centred(draw, SWATCH / 2, SWATCH / 2, "1", font, (255, 255, 255, 255))
    img.save(path)


def main():
    root = os.path.join(sys.argv[1] if len(sys.argv) > 1 else "assets", "textures")
    gs = os.path.join(root, "gui", "gamescreen")
    ts = os.path.join(root, "tilesets")
    os.makedirs(gs, exist_ok=True)
    os.makedirs(ts, exist_ok=True)
    number_sheet(os.path.join(gs, "numbers.png"), False)
    number_sheet(os.path.join(gs, "numbersprev.png"), True)
    bubble(os.path.join(gs, "numunder.png"))
    net(os.path.join(gs, "net.png"))
    panel(os.path.join(gs, "colortableback2.png"))
    swatch(os.path.join(ts, "color.png"))
    frame(os.path.join(ts, "frame.png"))
    complete(os.path.join(ts, "complete.png"))
    pastel = os.path.join(ts, "pastel")
    os.makedirs(pastel, exist_ok=True)
    pastel_back(os.path.join(pastel, "back.png"))
    pastel_swatch(os.path.join(pastel, "color.png"))
    pastel_frame(os.path.join(pastel, "frame.png"))
    pastel_complete(os.path.join(pastel, "complete.png"))
    preview(os.path.join(ts, "preview_classic.png"), False)
    preview(os.path.join(ts, "preview_pastel.png"), True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Bakes a TrueType font into a bitmap font for the game.

Writes one glyph page (white glyphs on a transparent background, PNG) and a
font descriptor next to it. The descriptor defines a "Main" layer with the
glyph rectangles, offsets, advances and kerning pairs, and optionally a
"Shadow" layer (the same glyphs drawn offset and dark, under the face) or an
"Outline" layer (stroked glyphs of their own, drawn under the face).

Usage:
  tools/bake_font.py --ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
      --size 22 --name default --out assets/fonts [--shadow 2] [--outline 2]

Run tools/bake_fonts.sh to rebuild every font of assets/fonts.xml.
"""
import argparse
import os

from PIL import Image, ImageDraw, ImageFont

# Latin-1, Cyrillic (with the Ukrainian and Belarusian letters) and a few
# typographic marks that texts commonly use.
CHARSET = (
    [chr(c) for c in range(0x20, 0x7F)]
    + [chr(c) for c in range(0xA0, 0x100)]
    + [chr(c) for c in range(0x400, 0x460)]
    + [chr(c) for c in (0x490, 0x491)]
    + [chr(c) for c in (0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                        0x2026, 0x20AC, 0x2116)]
)

# Characters whose pairs are checked for kerning: letters, digits and the
# punctuation that sits next to them.
KERN_SET = [ch for ch in CHARSET
            if ch.isalpha() or ch.isdigit() or ch in ".,:;'\"-()!?"]

PAGE_WIDTH = 512
PAD = 1


def quote(ch):
    """One character as a quoted value of the descriptor language."""
    if ch == '"':
        return "'\"'"
    if ch == '\\':
        return '"\\\\"'
    return '"' + ch + '"'


def quote_text(text):
    out = '"'
    for ch in text:
        if ch in '"\\':
            out += '\\'
        out += ch
    return out + '"'


def glyph_image(font, ch, stroke):
    """The glyph's bitmap and its top-left corner relative to the baseline."""
    box = font.getbbox(ch, anchor="ls", stroke_width=stroke)
    w, h = box[2] - box[0], box[3] - box[1]
    if w <= 0 or h <= 0:
        return None, 0, 0
    img = Image.new("L", (w, h), 0)
    ImageDraw.Draw(img).text((-box[0], -box[1]), ch, font=font, fill=255,
                             anchor="ls", stroke_width=stroke, stroke_fill=255)
    return img, box[0], box[1]


class Packer:
    """Places glyph bitmaps in rows on one page."""

    def __init__(self, width):
        self.width = width
        self.x = PAD
        self.y = PAD
        self.row_h = 0
        self.items = []

    def add(self, img):
        w, h = img.size
        if self.x + w + PAD > self.width:
            self.x = PAD
            self.y += self.row_h + PAD
            self.row_h = 0
        pos = (self.x, self.y)
        self.items.append((img, pos))
        self.x += w + PAD
        self.row_h = max(self.row_h, h)
        return pos

    def height(self):
        h = self.y + self.row_h + PAD
        return max(8, (h + 7) // 8 * 8)


def bake(args):
    font = ImageFont.truetype(args.ttf, args.size)
    ascent, descent = font.getmetrics()
    ascent += args.outline
    packer = Packer(args.width)

    def collect(stroke):
        rects, offsets = {}, {}
        for ch in CHARSET:
            img, ox, oy = glyph_image(font, ch, stroke)
            if img is None:
                continue
            x, y = packer.add(img)
            rects[ch] = (x, y, img.size[0], img.size[1])
            offsets[ch] = (ox, oy + ascent)
        return rects, offsets

    main_rects, main_offsets = collect(0)
    outline = collect(args.outline) if args.outline else None

    widths = {ch: int(round(font.getlength(ch))) for ch in CHARSET}
    kerning = []
    for a in KERN_SET:
        la = font.getlength(a)
        for b in KERN_SET:
            k = int(round(font.getlength(a + b) - la - font.getlength(b)))
            if k:
                kerning.append((a + b, max(-128, min(127, k))))

    page = Image.new("LA", (args.width, packer.height()), (255, 0))
    white = Image.new("L", (1, 1), 255)
    for img, pos in packer.items:
        face = Image.merge("LA", (white.resize(img.size), img))
        page.paste(face, pos)
    os.makedirs(args.out, exist_ok=True)
    image_name = args.name + ".png"
    page.convert("RGBA").save(os.path.join(args.out, image_name), optimize=True)

    lines = [
        "# Bitmap font \"%s\" baked by tools/bake_font.py" % args.name,
        "# from %s at %d px." % (os.path.basename(args.ttf), args.size),
        "SetDefaultPointSize %d;" % args.size,
    ]

    def char_list(keys):
        return "(" + ", ".join(quote(c) for c in keys) + ")"

    def layer_glyphs(layer, rects, offsets):
        keys = sorted(rects, key=ord)
        lines.append("LayerSetImage %s %s;" % (layer, quote_text(image_name)))
        lines.append("LayerSetImageMap %s\n  %s\n  (%s);" % (
            layer, char_list(keys),
            ", ".join("(%d, %d, %d, %d)" % rects[c] for c in keys)))
        lines.append("LayerSetCharOffsets %s\n  %s\n  (%s);" % (
            layer, char_list(keys),
            ", ".join("(%d, %d)" % offsets[c] for c in keys)))

    def layer_metrics(layer):
        # Widths and kerning follow the image map: a kerning pair is kept
        # only for a character that has a glyph in the layer.
        lines.append("LayerSetAscent %s %d;" % (layer, ascent))
        lines.append("LayerSetLineSpacingOffset %s %d;" % (layer, args.line_gap))
        widths_keys = sorted(widths, key=ord)
        lines.append("LayerSetCharWidths %s\n  %s\n  (%s);" % (
            layer, char_list(widths_keys),
            ", ".join(str(widths[c]) for c in widths_keys)))
        if kerning:
            lines.append("LayerSetKerningPairs %s\n  (%s)\n  (%s);" % (
                layer, ", ".join(quote_text(p) for p, _ in kerning),
                ", ".join(str(k) for _, k in kerning)))

    # The under-layer is created first and given the lower base order, so
    # every shadow or outline of a string is drawn before any face.
    if args.outline:
        lines.append("CreateLayer Outline;")
        layer_glyphs("Outline", outline[0], outline[1])
        layer_metrics("Outline")
        lines.append("LayerSetColorMult Outline (0, 0, 0, 1);")
        lines.append("LayerSetColorAdd Outline (0.16, 0.1, 0.06, 0);")
        lines.append("LayerSetBaseOrder Outline 0;")
    lines.append("CreateLayer Main;")
    layer_glyphs("Main", main_rects, main_offsets)
    layer_metrics("Main")
    lines.append("LayerSetBaseOrder Main 1;")
    if args.shadow:
        lines.append("CreateLayerFrom Shadow Main;")
        layer_glyphs("Shadow", main_rects, main_offsets)
        layer_metrics("Shadow")
        lines.append("LayerSetOffset Shadow (%d, %d);" % (args.shadow, args.shadow))
        lines.append("LayerSetColorMult Shadow (0, 0, 0, 0.55);")
        lines.append("LayerSetBaseOrder Shadow 0;")

    with open(os.path.join(args.out, args.name + ".fnt"), "w",
              encoding="utf-8-sig", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--ttf", required=True)
    p.add_argument("--size", type=int, required=True)
    p.add_argument("--name", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--shadow", type=int, default=0)
    p.add_argument("--outline", type=int, default=0)
    p.add_argument("--line-gap", type=int, default=0)
    p.add_argument("--width", type=int, default=PAGE_WIDTH)
    bake(p.parse_args())


if __name__ == "__main__":
    main()

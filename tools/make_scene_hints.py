#!/usr/bin/python3
"""Draws the scene layer's hint images: the blink hint's glint
(assets/textures/effect/single_particle.png) and the back-arrow hint
(assets/textures/gui/backarrow.png). Plain shapes with Pillow."""
import math
import os

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def glint(size=64):
    """A soft four-pointed star with a warm white core."""
    img = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    c = size / 2
    rays = Image.new("L", (size, size), 0)
    d = ImageDraw.Draw(rays)
    for angle in (0, 90, 45, 135):
        long_ray = angle % 90 == 0
        r = c - 2 if long_ray else c * 0.55
        w = 3.2 if long_ray else 2.0
        a = math.radians(angle)
        dx, dy = math.cos(a), math.sin(a)
        px, py = -dy * w, dx * w
        d.polygon([(c + dx * r, c + dy * r), (c + px, c + py),
                   (c - dx * r, c - dy * r), (c - px, c - py)], fill=200)
    d.ellipse([c - 9, c - 9, c + 9, c + 9], fill=255)
    rays = rays.filter(ImageFilter.GaussianBlur(1.6))
    colour = Image.new("RGBA", (size, size), (255, 246, 214, 255))
    img.paste(colour, (0, 0), rays)
    return img


def back_arrow(w=96, h=72):
    """A rounded left-pointing arrow in the GUI's warm orange with an outline."""
    scale = 4
    big = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    s = scale
    head = [(6 * s, 36 * s), (40 * s, 6 * s), (40 * s, 22 * s), (88 * s, 22 * s),
            (88 * s, 50 * s), (40 * s, 50 * s), (40 * s, 66 * s)]
    d.polygon(head, fill=(86, 46, 20, 255))
    inner = [(14 * s, 36 * s), (36 * s, 16 * s), (36 * s, 26 * s), (84 * s, 26 * s),
             (84 * s, 46 * s), (36 * s, 46 * s), (36 * s, 56 * s)]
    d.polygon(inner, fill=(246, 160, 52, 255))
    shine = [(20 * s, 34 * s), (36 * s, 20 * s), (36 * s, 29 * s), (82 * s, 29 * s), (82 * s, 34 * s)]
    d.polygon(shine, fill=(255, 214, 140, 255))
    return big.resize((w, h), Image.LANCZOS)


def main():
    os.makedirs(os.path.join(ROOT, "textures", "effect"), exist_ok=True)
    os.makedirs(os.path.join(ROOT, "textures", "gui"), exist_ok=True)
    glint().save(os.path.join(ROOT, "textures", "effect", "single_particle.png"), optimize=True)
    back_arrow().save(os.path.join(ROOT, "textures", "gui", "backarrow.png"), optimize=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Checks every picture the game ships.

Reads assets/stages.xml (both stage lists) and the main menu's demo files
"mainleft.xml" and "mainright.xml", then for every picture description:
  - the id image, the outline image and both preview images exist;
  - every region's key colour ("infocolor") is opaque, neither black nor white,
    used by one region only, and its pixels lie inside the region's "rect"
    (and, in the preview, inside its "prevrect");
  - every opaque pixel of the id image belongs to some region;
  - "coloridx" equals the index of the region's "color" among the distinct
    colours in order of first use in the file;
  - every "numrect" lies inside the region, all its pixels are the region's,
    and it is at least MIN_NUMBER pixels across (a target that can be
    clicked at the board's maximum zoom);
  - the picture has at most MAX_COLOURS colours, any two at least
    MIN_DELTA apart in CIE Lab;
  - a colour closer than MIN_DELTA to the unpainted white is not a paint
    colour (the game paints its regions from the start, and their numbers
    need no room); at least one colour is left to paint;
  - base names of description files are unique;
and that "settings.xml", "rewards.xml" and the tileset files read, with the
tilesets the levels name.
With --render DIR it also writes, per picture, DIR/BASE_page.png: the page as
the player first sees it (every number in its place) beside the finished picture.

Needs python3-pil, python3-numpy and python3-scipy.  Run from the repository root:
  tools/check_pictures.py [--render DIR]
Exit status 1 when anything fails.
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ET

import numpy as np
from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_picture  # noqa: E402  (the colour distance)


# Smallest number square (picture pixels): 25 screen pixels at the board's
# maximum zoom of 5, where the number of any region reads.
MIN_NUMBER = 5
MAX_COLOURS = 24
# Smallest CIE76 distance between two colours of one picture.
MIN_DELTA = 12.0


class Checker:
    def __init__(self, root):
        self.root = root
        self.errors = 0

    def fail(self, where, msg):
        self.errors += 1
        print("%s: %s" % (where, msg))

    def asset(self, path):
        return os.path.join(self.root, "assets", path)


def parse_rect(text):
    parts = text.split(".")
    if len(parts) != 4:
        raise ValueError("bad rectangle %r" % text)
    return tuple(int(p) for p in parts)


def parse_colour(text):
    parts = text.split(".")
    if len(parts) != 4:
        raise ValueError("colour %r is not r.g.b.a" % text)
    return tuple(int(p) for p in parts)


def base_name(path):
    name = path.replace("\\", "/").rsplit("/", 1)[-1]
    return name.rsplit(".", 1)[0] if "." in name else name


def load_rgba(path):
    return np.asarray(Image.open(path).convert("RGBA")).astype(np.uint32)


def packed(a):
    return a[..., 0] | (a[..., 1] << 8) | (a[..., 2] << 16) | (a[..., 3] << 24)


def pack(c):
    return c[0] | (c[1] << 8) | (c[2] << 16) | (c[3] << 24)


def listed_pictures(chk):
    """(description path under assets, where it was named) for every shipped picture."""
    out = []
    stages = chk.asset("stages.xml")
    try:
        root = ET.parse(stages).getroot()
    except (OSError, ET.ParseError) as e:
        chk.fail("stages.xml", str(e))
        return out
    for listname in ("stages", "stagesusual"):
        lst = root.find(listname)
        if lst is None:
            chk.fail("stages.xml", "no %s list" % listname)
            continue
        folder = lst.get("folder", "")
        stages = lst.findall("stage")
        if len(stages) < 2:
            chk.fail("stages.xml", "%s has %d stages" % (listname, len(stages)))
        for si, stage in enumerate(stages):
            levels = stage.findall("level")
            if not 1 <= len(levels) <= 8:
                chk.fail("stages.xml", "%s stage %d has %d pictures (1 to 8 fit the map)"
                         % (listname, si, len(levels)))
            for level in levels:
                if level.get("type", "") not in ("", "mahjong"):
                    chk.fail("stages.xml", "level of type %r" % level.get("type"))
                out.append((folder + level.get("filename", "").lstrip(), "%s stage %d" % (listname, si)))
    for demo in ("mainleft.xml", "mainright.xml"):
        try:
            root = ET.parse(chk.asset(demo)).getroot()
            out.append((root.get("name", ""), demo))
        except (OSError, ET.ParseError) as e:
            chk.fail(demo, str(e))
    return out


def check_picture(chk, desc, render_dir):
    where = desc
    try:
        root = ET.parse(chk.asset(desc)).getroot()
    except (OSError, ET.ParseError) as e:
        chk.fail(where, str(e))
        return
    name, stroke = root.get("name", ""), root.get("strokename", "")
    paths = {}
    for key, stem in (("id", name), ("line", stroke)):
        if not stem:
            chk.fail(where, "no %s image named" % key)
            return
        for suffix in (".png", "prev.png"):
            p = os.path.join(chk.root, stem + suffix)
            if not os.path.isfile(p):
                chk.fail(where, "missing %s" % (stem + suffix))
                return
            paths[key + suffix] = p
    regions = []
    try:
        for r in root.findall("rect"):
            regions.append(dict(rect=parse_rect(r.get("rect", "")),
                                prevrect=parse_rect(r.get("prevrect", "")),
                                numrect=parse_rect(r.get("numrect", "")),
                                color=parse_colour(r.get("color", "")),
                                coloridx=int(r.get("coloridx", "")),
                                infocolor=parse_colour(r.get("infocolor", ""))))
    except ValueError as e:
        chk.fail(where, str(e))
        return
    if not regions:
        chk.fail(where, "no regions")
        return

    palette = []
    for i, r in enumerate(regions):
        if r["color"] not in palette:
            palette.append(r["color"])
        if r["coloridx"] != palette.index(r["color"]):
            chk.fail(where, "region %d: coloridx %d, but its colour is palette entry %d"
                     % (i, r["coloridx"], palette.index(r["color"])))

    if len(palette) > MAX_COLOURS:
        chk.fail(where, "%d colours, more than %d" % (len(palette), MAX_COLOURS))
    delta = make_picture.smallest_distance([c[:3] for c in palette])
    if delta < MIN_DELTA:
        chk.fail(where, "two colours only %.1f apart" % delta)
    paints = make_picture.paint_colours(palette, MIN_DELTA)
    if not paints:
        chk.fail(where, "every colour looks like the unpainted white: nothing to paint")

    keys = [pack(r["infocolor"]) for r in regions]
    if len(set(keys)) != len(keys):
        chk.fail(where, "key colours are not unique")
    for i, r in enumerate(regions):
        k = r["infocolor"]
        if k[3] != 255 or k[:3] in ((0, 0, 0), (255, 255, 255)):
            chk.fail(where, "region %d: unusable key colour %s" % (i, k))

    for img_key, rect_key in (("id.png", "rect"), ("idprev.png", "prevrect")):
        img = packed(load_rgba(paths[img_key]))
        h, w = img.shape
        opaque = (img >> 24) == 255
        known = np.isin(img, np.array(keys, np.uint32))
        stray = opaque & ~known
        if stray.any():
            chk.fail(where, "%s: %d opaque pixels of no region" % (img_key, int(stray.sum())))
        if (((img >> 24) != 0) & ~opaque).any():
            chk.fail(where, "%s: half-transparent pixels" % img_key)
        for i, r in enumerate(regions):
            x, y, rw, rh = r[rect_key]
            if x < 0 or y < 0 or rw <= 0 or rh <= 0 or x + rw > w or y + rh > h:
                chk.fail(where, "region %d: %s %s outside the %dx%d image" % (i, rect_key, r[rect_key], w, h))
                continue
            mine = img == keys[i]
            total = int(mine.sum())
            inside = int(mine[y:y + rh, x:x + rw].sum())
            if inside != total:
                chk.fail(where, "region %d: %d of its pixels outside its %s" % (i, total - inside, rect_key))
            if img_key == "id.png":
                if total == 0:
                    chk.fail(where, "region %d has no pixels" % i)
                nx, ny, nw, nh = r["numrect"]
                if nw <= 0 or nh <= 0 or nx < 0 or ny < 0 or nx + nw > w or ny + nh > h:
                    chk.fail(where, "region %d: numrect %s outside the image" % (i, r["numrect"]))
                elif not mine[ny:ny + nh, nx:nx + nw].all():
                    chk.fail(where, "region %d: numrect %s leaves the region" % (i, r["numrect"]))
                elif min(nw, nh) < MIN_NUMBER and not make_picture.is_blank(r["color"], MIN_DELTA):
                    chk.fail(where, "region %d: numrect %s too small to read" % (i, r["numrect"]))
        if img_key == "id.png":
            id_img = img

    if render_dir:
        render_page(id_img, keys, regions, paints, load_rgba(paths["line.png"]),
                    os.path.join(render_dir, base_name(desc) + "_page.png"))
    blank = sum(1 for r in regions if make_picture.is_blank(r["color"], MIN_DELTA))
    print("%s: %d regions (%d start painted), %d colours to paint, smallest distance %.1f, %dx%d"
          % (desc, len(regions), blank, len(paints), delta, id_img.shape[1], id_img.shape[0]))


def render_page(id_img, keys, regions, paints, line, out):
    """Two views side by side: the page as it starts (white regions already
    painted, a number on every other), and the finished picture."""
    h, w = id_img.shape
    a = line[..., 3:4].astype(np.float32) / 255.0
    views = []
    for painted in (False, True):
        page = np.full((h, w, 3), 255, np.uint8)
        page[(id_img >> 24) == 0] = (200, 205, 210)
        for i, r in enumerate(regions):
            if painted or r["color"] not in paints:
                page[id_img == keys[i]] = r["color"][:3]
        page = (page * (1 - a) + line[..., :3] * a).astype(np.uint8)
        im = Image.fromarray(page, "RGB")
        if not painted:
            d = ImageDraw.Draw(im)
            for r in regions:
                if r["color"] not in paints:
                    continue
                nx, ny, nw, nh = r["numrect"]
                size = max(6, int(min(nw, nh) * 0.8))
                try:
                    font = ImageFont.truetype("DejaVuSans.ttf", size)
                except OSError:
                    font = ImageFont.load_default()
                d.text((nx + nw / 2, ny + nh / 2), str(paints.index(r["color"])), fill=(40, 40, 40),
                       font=font, anchor="mm")
        views.append(im)
    both = Image.new("RGB", (2 * w + 8, h), (255, 255, 255))
    both.paste(views[0], (0, 0))
    both.paste(views[1], (w + 8, 0))
    os.makedirs(os.path.dirname(out), exist_ok=True)
    both.save(out)


def check_data(chk):
    """The other content files the pictures come with."""
    def load(name):
        try:
            return ET.parse(chk.asset(name)).getroot()
        except (OSError, ET.ParseError) as e:
            chk.fail(name, str(e))
            return None

    root = load("settings.xml")
    if root is not None and len(root.findall("settings")) < 3:
        chk.fail("settings.xml", "fewer than three difficulty presets")
    root = load("rewards.xml")
    if root is not None:
        kinds = {"scores", "pairs10", "percent", "removecolls", "3stars", "hint", "shuffle"}
        for r in root.findall("reward"):
            if r.get("type", "") not in kinds:
                chk.fail("rewards.xml", "unknown reward type %r" % r.get("type"))
    root = load("tilesets/tilesets.xml")
    names = set()
    if root is not None:
        for t in root.findall("tileset"):
            names.add(t.get("name", ""))
            if load(t.get("path", "")) is None:
                chk.fail("tilesets/tilesets.xml", "tileset %r has no description" % t.get("name"))
    root = load("stages.xml")
    if root is not None:
        for level in root.iter("level"):
            ts = level.get("tileset", "")
            if ts and ts not in names:
                chk.fail("stages.xml", "level %s names unknown tileset %r" % (level.get("filename"), ts))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--root", default=".", help="repository root")
    ap.add_argument("--render", help="folder for page renderings")
    a = ap.parse_args()
    chk = Checker(a.root)
    check_data(chk)
    pictures = listed_pictures(chk)
    seen = {}
    for desc, where in pictures:
        b = base_name(desc)
        if b in seen and seen[b] != desc:
            chk.fail(desc, "base name %r also used by %s" % (b, seen[b]))
        seen.setdefault(b, desc)
    # Every description in the pictures folder counts for the base-name rule too.
    pic_dir = chk.asset("pictures")
    if os.path.isdir(pic_dir):
        for f in sorted(os.listdir(pic_dir)):
            if f.endswith(".xml"):
                desc = "pictures/" + f
                b = base_name(desc)
                if b in seen and seen[b] != desc:
                    chk.fail(desc, "base name %r also used by %s" % (b, seen[b]))
    for desc in sorted(set(d for d, _ in pictures)):
        check_picture(chk, desc, a.render)
    print("%d pictures, %d problems" % (len(set(d for d, _ in pictures)), chk.errors))
    return 1 if chk.errors else 0


if __name__ == "__main__":
    sys.exit(main())

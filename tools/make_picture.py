#!/usr/bin/python3
"""Turns a piece of vector art into a complete colour-by-number picture.

Writes, for a base name B into the output folder:
  B.xml            the picture description: one "rect" element per region with
                   "rect", "prevrect", "numrect", "color", "coloridx", "infocolor"
  B.png            the id image: every region in its own exact key colour,
                   transparent outside the picture (palette PNG)
  B_line.png       the outline image: black lines with alpha
  Bprev.png        the id image of the small preview (same key colours)
  B_lineprev.png   the outline of the preview

The description's "name" and "strokename" are the image paths without ".png"
as the game opens them from its working folder (--prefix + base name).

Regions are the art's own shapes: the art is rasterised, thin dark strokes
and dark areas become the outline, and the other pixels are quantised in CIE
Lab to a palette of at most COLOURS colours, any two at least 12 apart (the
smallest distance is reported), so a shaded area (a gradient) is cut into
bands of its shades.  A shade closer than 12 to white can't be told from an
unpainted region: it becomes white, and the game paints those regions from
the start (their count is reported).  Every connected area of one palette colour becomes a
region; strips of one colour cut apart only by thin lines (planks, hatching)
join into one region, and regions without a MIN_SIDE square for their
number (too small to click at the board's maximum zoom) join a neighbour.
Numbers sit at each region's most interior point.  Regions are written in
reading order (top row first) and the palette is numbered in order of first
use among them, so "coloridx" always equals the index of the region's
"color" among the distinct colours in file order.  The id image is a palette
PNG while the picture has at most 255 regions.

Needs: python3-pil, python3-numpy, python3-scipy and rsvg-convert (librsvg2-bin).

Usage:
  make_picture.py ART.svg OUTDIR BASE [options]
  make_picture.py --manifest LIST OUTDIR [--only BASE ...]
  make_picture.py --manifest LIST OUTDIR --credits   (rows for assets/CREDITS.md)
A manifest line is "BASE SVG-PATH [option=value ...]"; '#' starts a comment.
"""
import argparse
import multiprocessing
import os
import re
import shlex
import subprocess
import sys
import tempfile
from xml.sax.saxutils import quoteattr

import numpy as np
from PIL import Image
from scipy import ndimage

FOUR = ndimage.generate_binary_structure(2, 1)


def render_svg(svg, box_w, box_h):
    """Rasterises the art to fit inside box_w x box_h, keeping its aspect."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "art.png")
        subprocess.run(["rsvg-convert", "-w", str(box_w), "-h", str(box_h),
                        "--keep-aspect-ratio", "-o", out, svg], check=True)
        img = Image.open(out).convert("RGBA")
        img.load()
    return img


def trim_and_pad(img, box_w, box_h, margin):
    """Crops to the art's extent and scales it to fill the box (less a margin)."""
    a = np.asarray(img)[:, :, 3]
    ys, xs = np.nonzero(a > 8)
    if len(xs) == 0:
        raise SystemExit("the art is empty")
    img = img.crop((xs.min(), ys.min(), xs.max() + 1, ys.max() + 1))
    s = min((box_w - 2 * margin) / img.width, (box_h - 2 * margin) / img.height)
    w, h = max(1, round(img.width * s)), max(1, round(img.height * s))
    return img, (w + 2 * margin, h + 2 * margin), (w, h)


def brightness(rgb):
    """The largest channel: low only for near-black, not for deep reds or blues."""
    return rgb.max(axis=2)


def disk(r):
    y, x = np.ogrid[-r:r + 1, -r:r + 1]
    return x * x + y * y <= r * r


def srgb_to_lab(rgb):
    """CIE L*a*b* (D65) of sRGB values 0..255, any shape ending in 3."""
    c = np.asarray(rgb, np.float64) / 255.0
    c = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    m = np.array([[0.4124564, 0.3575761, 0.1804375],
                  [0.2126729, 0.7151522, 0.0721750],
                  [0.0193339, 0.1191920, 0.9503041]])
    xyz = c @ m.T / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > (6 / 29) ** 3, np.cbrt(xyz), xyz / (3 * (6 / 29) ** 2) + 4 / 29)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]),
                     200 * (f[..., 1] - f[..., 2])], axis=-1)


def lab_distances(pal):
    """Matrix of CIE76 distances between the colours of an RGB palette."""
    lab = srgb_to_lab(np.asarray(pal, np.float64))
    return np.sqrt(((lab[:, None, :] - lab[None, :, :]) ** 2).sum(axis=2))


def smallest_distance(pal):
    if len(pal) < 2:
        return float("inf")
    d = lab_distances(pal)
    return float(d[np.triu_indices(len(pal), 1)].min())


# The colour of an unpainted region in the game.
PAPER = (255, 255, 255)


def is_blank(colour, min_delta=12.0):
    """A colour closer than min_delta to the unpainted white: the game
    doesn't offer it as a paint colour, and its regions start painted."""
    return float(lab_distances([tuple(colour[:3]), PAPER])[0, 1]) < min_delta


def paint_colours(palette, min_delta=12.0):
    """The colours of a palette that the player paints with."""
    return [c for c in palette if not is_blank(c, min_delta)]


def nearest(lab, centres):
    """Index of the nearest centre for every Lab value (chunked)."""
    idx = np.empty(len(lab), np.int64)
    for s0 in range(0, len(lab), 65536):
        chunk = lab[s0:s0 + 65536]
        d = ((chunk[:, None, :] - centres[None, :, :]) ** 2).sum(axis=2)
        idx[s0:s0 + 65536] = np.argmin(d, axis=1)
    return idx


def quantise(rgb, mask, colours, min_delta=12.0, step=13.0):
    """Palette labels (1..n, 0 outside mask) and the palette (RGB).

    The art's colours are gathered in Lab; the most used ones become palette
    colours as long as each lies at least step from those already taken, so
    a flat area keeps its colour and a shaded one (a gradient) is cut into
    bands about step apart.  A few rounds move every palette colour to the
    mean of its pixels; colours closer than min_delta are then joined, the
    less used into the more used, until every pair is clearly apart.
    """
    pix = np.clip(np.rint(rgb[mask]), 0, 255)
    lab = srgb_to_lab(pix)
    # The palette is chosen from the inside of areas: pixels on an edge are
    # blends of the colours (or the line) beside them and never pick a colour.
    r = np.clip(np.rint(rgb), 0, 255)
    spread = (ndimage.maximum_filter(r, size=(3, 3, 1)) - ndimage.minimum_filter(r, size=(3, 3, 1))).sum(axis=2)
    core = (spread < 24)[mask]
    if core.sum() < 0.2 * len(pix):
        core = np.ones(len(pix), bool)
    all_lab, lab = lab, lab[core]
    # Bins of about 3 Lab units: flat colours fall in one bin, gradients spread.
    binned = np.rint(lab / 3.0).astype(np.int64)
    key = (binned[:, 0] + 64) * 1_000_000 + (binned[:, 1] + 256) * 1000 + (binned[:, 2] + 256)
    values, inverse, counts = np.unique(key, return_inverse=True, return_counts=True)
    sums = np.zeros((len(values), 3))
    np.add.at(sums, inverse, lab)
    means = sums / counts[:, None]
    order = np.argsort(-counts, kind="stable")
    min_count = max(30, int(0.0003 * len(lab)))
    centres = []
    for i in order:
        if counts[i] < min_count or len(centres) >= colours:
            break
        if all(np.linalg.norm(means[i] - c) >= step for c in centres):
            centres.append(means[i])
    if not centres:
        centres.append(lab.mean(axis=0))
    centres = np.array(centres)
    for _ in range(4):
        idx = nearest(lab, centres)
        for k in range(len(centres)):
            sel = idx == k
            if sel.any():
                centres[k] = lab[sel].mean(axis=0)
    lab = all_lab
    idx = nearest(lab, centres)
    pal = np.zeros((len(centres), 3), np.int64)
    for k in range(len(centres)):
        sel = idx == k
        if (sel & core).any():
            sel &= core
        if sel.any():
            # The colour most used among the pixels nearest this centre: the
            # art's own flat colour where there is one.
            p = pix[sel].astype(np.int64)
            packed = p[:, 0] << 16 | p[:, 1] << 8 | p[:, 2]
            v, c = np.unique(packed, return_counts=True)
            if c.max() * 4 >= sel.sum():
                best = v[c.argmax()]
                pal[k] = ((best >> 16) & 255, (best >> 8) & 255, best & 255)
            else:
                pal[k] = np.clip(np.rint(p.mean(axis=0)), 0, 255)
    used = np.bincount(idx, minlength=len(pal))
    idx, pal = join_close_colours(idx, pal, used, min_delta)
    labels = np.zeros(mask.shape, np.int32)
    labels[mask] = idx + 1
    return labels, pal


def join_close_colours(idx, pal, used, min_delta):
    """Joins palette colours closer than min_delta (the less used goes)."""
    pal = np.array(pal, np.int64)
    used = np.array(used, np.float64)
    alive = list(np.nonzero(used > 0)[0])
    while len(alive) > 1:
        d = lab_distances(pal[alive])
        np.fill_diagonal(d, np.inf)
        a, b = np.unravel_index(np.argmin(d), d.shape)
        if d[a, b] >= min_delta:
            break
        keep, drop = (alive[a], alive[b]) if used[alive[a]] >= used[alive[b]] else (alive[b], alive[a])
        idx = np.where(idx == drop, keep, idx)
        used[keep] += used[drop]
        used[drop] = 0
        alive.remove(drop)
    remap = np.full(len(pal), -1, np.int64)
    remap[alive] = np.arange(len(alive))
    return remap[idx], pal[alive]


def components(labels):
    """Connected areas of equal non-zero label: (component map, count, label of each)."""
    comp = np.zeros(labels.shape, np.int32)
    colour = [0]
    n = 0
    for lab in np.unique(labels):
        if lab == 0:
            continue
        cl, k = ndimage.label(labels == lab, structure=FOUR)
        sel = cl > 0
        comp[sel] = cl[sel] + n
        colour.extend([lab] * k)
        n += k
    return comp, n, np.array(colour, np.int32)


def border_mask(comp):
    """Pixels that have a 4-neighbour of another component (or the edge)."""
    b = np.zeros(comp.shape, bool)
    b[:, :-1] |= comp[:, :-1] != comp[:, 1:]
    b[:, 1:] |= comp[:, :-1] != comp[:, 1:]
    b[:-1, :] |= comp[:-1, :] != comp[1:, :]
    b[1:, :] |= comp[:-1, :] != comp[1:, :]
    b[0, :] = b[-1, :] = True
    b[:, 0] = b[:, -1] = True
    return b


def fill_from_nearest(comp, art):
    """Every art pixel without a component takes the nearest pixel's component."""
    holes = art & (comp == 0)
    if not holes.any():
        return comp
    if not (comp > 0).any():
        raise SystemExit("no regions left")
    _, (iy, ix) = ndimage.distance_transform_edt(comp == 0, return_indices=True)
    comp = comp.copy()
    comp[holes] = comp[iy[holes], ix[holes]]
    return comp


def join_across_lines(comp, colour, labels, thin_dark, min_area, min_radius, gap=3):
    """Small pieces of one colour cut apart only by thin lines become one region.

    Shading hatches, planks and siding split an area of one colour into strips
    too narrow for a number; such a strip joins the largest piece of its
    colour that it reaches across thin dark lines, or, when all pieces there
    are small, the strips join each other.  Large pieces stay the art's own.
    """
    ids = np.arange(1, comp.max() + 1)
    if len(ids) == 0:
        return comp
    area = ndimage.sum_labels(np.ones(comp.shape), comp, ids)
    edt = ndimage.distance_transform_edt(~border_mask(comp))
    radius = ndimage.maximum(edt, comp, ids)
    small = (area < min_area) | (radius < min_radius)
    remap = np.arange(len(ids) + 1)
    # Lines and the slivers of blended colour along them can be crossed.
    is_small = np.concatenate([[False], small])
    passable = thin_dark | is_small[comp]
    for c in np.unique(colour[ids][small]):
        mine = labels == c
        grown = ndimage.binary_dilation(mine, structure=disk(gap)) & (mine | passable)
        groups, _ = ndimage.label(grown, structure=FOUR)
        members = ids[colour[ids] == c]
        group_of = ndimage.maximum(groups, comp, members).astype(np.int64)
        for g in np.unique(group_of):
            inside = members[group_of == g]
            if len(inside) < 2:
                continue
            big = inside[~small[inside - 1]]
            target = big[np.argmax(area[big - 1])] if len(big) else inside[0]
            for cid in inside[small[inside - 1]]:
                remap[cid] = target
    return remap[comp]


def merge_small(comp, colour, art, visible, min_area, min_radius, max_regions):
    """Merges regions too small for a number into their neighbours.

    comp holds the regions on the visible (not outline) pixels.  Size and room
    for a number are judged on those; the returned map also covers the pixels
    under the outline, each given to its nearest region.  A region never joins
    a shape it does not touch: a small shape standing alone is dropped, and
    when every remaining shape stands alone the region limit gives way.
    """
    prev_alive = None
    for _ in range(16):
        full = fill_from_nearest(comp, art)
        full, colour = split_disconnected(full, colour)
        comp = np.where(visible, full, 0)
        ids = np.arange(1, full.max() + 1)
        area = ndimage.sum_labels(np.ones(comp.shape), comp, ids)
        edt = ndimage.distance_transform_edt(~border_mask(comp))
        radius = ndimage.maximum(edt, comp, ids)
        small = ids[(area > 0) & ((area < min_area) | (radius < min_radius))]
        alive = int((area > 0).sum())
        if len(small) == 0 or (prev_alive is not None and alive >= prev_alive):
            break
        prev_alive = alive
        drop = np.zeros(len(ids) + 1, bool)
        drop[small] = True
        comp = np.where(drop[comp], 0, comp)
    full = fill_from_nearest(np.where(visible, full, 0), art)
    full, colour = split_disconnected(full, colour)
    full = absorb_hidden(full, visible, min_area, min_radius)
    full = limit_regions(full, max_regions)
    return compact(full, colour)


def touching_neighbour(full, cid, sl):
    """The region sharing the longest border with region cid, or 0."""
    grown = tuple(slice(max(0, s.start - 1), s.stop + 1) for s in sl)
    sub = full[grown]
    mine = sub == cid
    ring = ndimage.binary_dilation(mine, structure=FOUR) & ~mine
    around = sub[ring]
    around = around[around > 0]
    return (int(np.bincount(around).argmax()) if len(around) else 0), grown, mine


def limit_regions(full, max_regions):
    """Joins the smallest regions to a touching neighbour until few enough remain."""
    ids = np.arange(1, full.max() + 1)
    area = dict(zip(ids.tolist(), ndimage.sum_labels(np.ones(full.shape), full, ids).tolist()))
    area = {k: v for k, v in area.items() if v > 0}
    lonely = set()
    while len(area) > max_regions:
        candidates = [k for k in area if k not in lonely]
        if not candidates:
            print("warning: %d separate shapes, more than %d regions" % (len(area), max_regions))
            break
        cid = min(candidates, key=lambda k: area[k])
        ys, xs = np.nonzero(full == cid)
        sl = (slice(ys.min(), ys.max() + 1), slice(xs.min(), xs.max() + 1))
        target, grown, mine = touching_neighbour(full, cid, sl)
        if not target:
            lonely.add(cid)
            continue
        full[grown][mine] = target
        area[target] += area.pop(cid)
        lonely.discard(target)
    return full


def absorb_hidden(full, visible, min_area, min_radius):
    """Pieces left (nearly) under the outline join the neighbour they touch most."""
    for _ in range(8):
        ids = np.arange(1, full.max() + 1)
        shown = ndimage.sum_labels(visible, full, ids)
        comp = np.where(visible, full, 0)
        edt = ndimage.distance_transform_edt(~border_mask(comp))
        radius = ndimage.maximum(edt, comp, ids)
        present = np.bincount(full.ravel(), minlength=len(ids) + 1)[1:] > 0
        small = [cid for cid in ids[present]
                 if shown[cid - 1] < min_area or radius[cid - 1] < min_radius]
        if not small:
            break
        slices = ndimage.find_objects(full)
        taken = set()
        for cid in small:
            sl = slices[cid - 1]
            if cid in taken:
                continue   # grew this pass; its box is stale, judge it again
            target, grown, mine = touching_neighbour(full, cid, sl)
            full[grown][mine] = target
            if target:
                taken.add(target)
    return full


def split_disconnected(comp, colour):
    """Gives every connected piece of a component an id of its own."""
    out = comp.copy()
    colour = list(colour)
    nxt = len(colour)
    for cid, sl in enumerate(ndimage.find_objects(comp), start=1):
        if sl is None:
            continue
        cl, k = ndimage.label(comp[sl] == cid, structure=FOUR)
        for piece in range(2, k + 1):
            sub = out[sl]
            sub[cl == piece] = nxt
            colour.append(colour[cid])
            nxt += 1
    return out, np.array(colour, np.int32)


def compact(comp, colour):
    ids = np.unique(comp)
    ids = ids[ids > 0]
    remap = np.zeros(max(comp.max(), len(colour)) + 1, np.int32)
    remap[ids] = np.arange(1, len(ids) + 1)
    return remap[comp], np.concatenate([[0], colour[ids]])


def reading_order(comp):
    """Region ids sorted by their first pixel in reading order."""
    h, w = comp.shape
    n = comp.max()
    pos = np.arange(h * w, dtype=np.int64).reshape(h, w)
    first = ndimage.minimum(pos, comp, np.arange(1, n + 1))
    return list(np.arange(1, n + 1)[np.argsort(first, kind="stable")])


def number_rect(mask, max_size):
    """Square number place at the point farthest from the region's border."""
    pad = np.pad(mask, 1)
    dist = ndimage.distance_transform_edt(pad)[1:-1, 1:-1]
    cy, cx = np.unravel_index(np.argmax(dist), dist.shape)
    r = dist[cy, cx]
    s = int(min(max_size, max(1, r * 1.414 - 1)))
    while s > 1:
        x0, y0 = cx - s // 2, cy - s // 2
        if x0 >= 0 and y0 >= 0 and mask[y0:y0 + s, x0:x0 + s].all() and \
                y0 + s <= mask.shape[0] and x0 + s <= mask.shape[1]:
            return x0, y0, s, s
        s -= 1
    return cx, cy, 1, 1


def key_colour(i):
    """The id image colour of region i: unique, opaque, never black nor white."""
    return (1 + i % 254, 1 + (i // 254) % 254, 100)


def fmt_rect(r):
    return "%d.%d.%d.%d" % tuple(int(v) for v in r)


def fmt_colour(c):
    return "%d.%d.%d.255" % tuple(int(v) for v in c)


def save_id_image(comp, order_keys, path):
    """Palette PNG: index 0 transparent, index k the key colour of region k."""
    n = len(order_keys)
    if n <= 255:
        pal = [0, 0, 0]
        for k in order_keys:
            pal.extend(k)
        img = Image.fromarray(comp.astype(np.uint8), "P")
        img.putpalette(pal + [0, 0, 0] * (256 - n - 1))
        img.save(path, optimize=True, transparency=0)
    else:
        lut = np.zeros((n + 1, 4), np.uint8)
        for i, k in enumerate(order_keys, start=1):
            lut[i] = (*k, 255)
        Image.fromarray(lut[comp], "RGBA").save(path, optimize=True)


def save_outline(alpha, path):
    a = np.clip(alpha, 0, 255).astype(np.uint8)
    la = np.dstack([np.zeros_like(a), a])
    Image.fromarray(la, "LA").save(path, optimize=True)


def number_room(comp, visible, max_number):
    """Number rectangle (x, y, w, h in picture pixels) of every region 1..n."""
    out = []
    for k, sl in enumerate(ndimage.find_objects(comp), start=1):
        if sl is None:
            out.append(None)
            continue
        nx, ny, nw, nh = number_rect((comp[sl] == k) & visible[sl], max_number)
        out.append((sl[1].start + nx, sl[0].start + ny, nw, nh))
    return out


def join_cramped(comp, colour, visible, min_side, max_number):
    """Regions without a min_side square of their own join a touching neighbour.

    Such a region can't hold a number nor be clicked at the board's maximum
    zoom.  A cramped region that touches nothing stays (the caller reports it).
    """
    for _ in range(12):
        rooms = number_room(comp, visible, max_number)
        cramped = [k for k, r in enumerate(rooms, start=1) if r is not None and min(r[2], r[3]) < min_side]
        if not cramped:
            break
        slices = ndimage.find_objects(comp)
        taken, moved = set(), False
        for cid in cramped:
            if cid in taken:
                continue
            target, grown, mine = touching_neighbour(comp, cid, slices[cid - 1])
            if target and target not in taken:
                comp[grown][mine] = target
                taken.add(target)
                moved = True
        if not moved:
            break
        comp, colour = split_disconnected(comp, colour)
        comp, colour = compact(comp, colour)
    return comp, colour


def make_picture(svg, outdir, base, prefix="assets/pictures/", box=(1000, 680), margin=6,
                 colours=24, min_area=50, min_radius=4.3, max_regions=400,
                 max_number=40, prev_box=200, dark=64, min_side=5, step=13.0, min_delta=12.0):
    art_img = render_svg(svg, box[0] * 2, box[1] * 2)
    art_img, (cw, ch), (aw, ah) = trim_and_pad(art_img, box[0], box[1], margin)
    art_img = art_img.resize((aw, ah), Image.LANCZOS)
    canvas = Image.new("RGBA", (cw, ch), (0, 0, 0, 0))
    canvas.paste(art_img, (margin, margin))
    px = np.asarray(canvas).astype(np.float32)
    alpha = px[..., 3] / 255.0
    rgb = px[..., :3] * alpha[..., None] + 255.0 * (1 - alpha[..., None])
    art = ndimage.binary_fill_holes(alpha >= 0.5)
    art = ndimage.binary_opening(art, structure=FOUR) | (alpha >= 0.5)
    lum = brightness(rgb)

    # Dark strokes and dark areas are printed with the outline; the other
    # colours make the regions.
    darkm = art & (lum < dark)
    visible = art & ~darkm
    # Thin dark lines may run under a number; wide dark areas may not.
    thin_dark = darkm & ~ndimage.binary_opening(darkm, structure=disk(2))
    room = visible | thin_dark

    labels, pal = quantise(rgb, visible, colours, min_delta=min_delta, step=step)
    # Shades the player couldn't tell from an unpainted region are the paper
    # itself: the game paints them from the start.
    for k in range(len(pal)):
        if is_blank(pal[k], min_delta):
            pal[k] = PAPER
    comp, _, colour = components(labels)
    comp = join_across_lines(comp, colour, labels, thin_dark, min_area, min_radius)
    comp, colour = merge_small(comp, colour, art, room, min_area, min_radius, max_regions)
    comp, colour = join_cramped(comp, colour, room, min_side, max_number)

    order = reading_order(comp)
    n = len(order)
    new_id = np.zeros(n + 1, np.int32)
    for k, cid in enumerate(order, start=1):
        new_id[cid] = k
    comp = new_id[comp]
    region_colour = [tuple(pal[colour[cid] - 1]) for cid in order]

    # Outline: the art's own strokes plus a line on every region border.
    stroke = np.zeros(comp.shape, np.float32)
    near = ndimage.binary_dilation(darkm, iterations=1)
    stroke[near] = np.clip((170.0 - lum[near]) / 110.0, 0, 1) * alpha[near]
    edge = np.zeros(comp.shape, bool)
    edge[:, :-1] |= comp[:, :-1] != comp[:, 1:]
    edge[:-1, :] |= comp[:-1, :] != comp[1:, :]
    soft = ndimage.gaussian_filter(edge.astype(np.float32), 0.7) * 2.2
    line = np.maximum(stroke, np.clip(soft, 0, 1)) * 255.0

    # Palette in first-use order.
    palette = []
    for c in region_colour:
        if c not in palette:
            palette.append(c)

    # Preview.
    ps = min(prev_box / cw, prev_box / ch)
    pw, ph = max(1, round(cw * ps)), max(1, round(ch * ps))
    prev_comp = np.asarray(Image.fromarray(comp.astype(np.int32), "I").resize(
        (pw, ph), Image.NEAREST)).astype(np.int32)
    prev_line = np.asarray(Image.fromarray(line.astype(np.float32), "F").resize(
        (pw, ph), Image.BOX)) * 1.8

    slices = ndimage.find_objects(comp)
    pslices = ndimage.find_objects(prev_comp, max_label=n)
    keys = [key_colour(i) for i in range(n)]
    rows = []
    for k in range(1, n + 1):
        sl = slices[k - 1]
        y0, y1, x0, x1 = sl[0].start, sl[0].stop, sl[1].start, sl[1].stop
        nx, ny, nw, nh = number_rect((comp[sl] == k) & room[sl], max_number)
        psl = pslices[k - 1]
        if psl is not None:
            prect = (psl[1].start, psl[0].start, psl[1].stop - psl[1].start,
                     psl[0].stop - psl[0].start)
        else:
            px0 = min(pw - 1, int(x0 * ps))
            py0 = min(ph - 1, int(y0 * ps))
            prect = (px0, py0, 1, 1)
        rows.append({
            "rect": (x0, y0, x1 - x0, y1 - y0),
            "prevrect": prect,
            "numrect": (x0 + nx, y0 + ny, nw, nh),
            "color": region_colour[k - 1],
            "coloridx": palette.index(region_colour[k - 1]),
            "infocolor": keys[k - 1],
        })

    os.makedirs(outdir, exist_ok=True)
    stem = os.path.join(outdir, base)
    save_id_image(comp, keys, stem + ".png")
    save_id_image(prev_comp, keys, stem + "prev.png")
    save_outline(line, stem + "_line.png")
    save_outline(prev_line, stem + "_lineprev.png")
    with open(stem + ".xml", "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="utf-8"?>\n')
        f.write("<picture name=%s strokename=%s>\n" % (quoteattr(prefix + base),
                                                        quoteattr(prefix + base + "_line")))
        for r in rows:
            f.write('  <rect rect="%s" prevrect="%s" numrect="%s" color="%s" coloridx="%d" '
                    'infocolor="%s"/>\n' % (fmt_rect(r["rect"]), fmt_rect(r["prevrect"]),
                                             fmt_rect(r["numrect"]), fmt_colour(r["color"]),
                                             r["coloridx"], fmt_colour(r["infocolor"])))
        f.write("</picture>\n")
    small_num = sum(1 for r in rows if min(r["numrect"][2], r["numrect"][3]) < min_side
                    and not is_blank(r["color"], min_delta))
    delta = smallest_distance(palette)
    paper = sum(1 for r in rows if is_blank(r["color"], min_delta))
    print("%s: %dx%d, %d regions (%d white, painted from the start), %d colours, smallest colour distance %.1f, "
          "%d numbers under %d px" % (base, cw, ch, n, paper, len(palette), delta, small_num, min_side))
    if small_num:
        print("warning: %s: %d regions too small to click at the maximum zoom" % (base, small_num))
    if not paint_colours(palette, min_delta):
        print("warning: %s: every region is white: nothing to paint" % base)
    return n, len(palette), delta


OPTION_TYPES = {"colours": int, "min_area": int, "min_radius": float, "max_regions": int,
                "max_number": int, "prev_box": int, "dark": int, "margin": int,
                "min_side": int, "step": float, "min_delta": float}


def parse_box(text):
    m = re.fullmatch(r"(\d+)x(\d+)", text)
    if not m:
        raise argparse.ArgumentTypeError("box is WIDTHxHEIGHT")
    return int(m.group(1)), int(m.group(2))


def run_manifest(path, outdir, only, common, jobs=1, credits=False):
    art_root = "/usr/share/openclipart/svg"
    work = []
    with open(path, encoding="utf-8") as f:
        for raw in f:
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            parts = shlex.split(line)
            base, svg, opts = parts[0], parts[1], dict(common)
            if only and base not in only:
                continue
            for o in parts[2:]:
                k, v = o.split("=", 1)
                opts[k] = parse_box(v) if k == "box" else OPTION_TYPES[k](v)
            if not os.path.isabs(svg):
                svg = os.path.join(art_root, svg)
            work.append((svg, outdir, base, opts))
    if credits:
        for svg, _, base, _ in work:
            print(credit_row(base, svg, art_root))
        return
    if jobs > 1:
        with multiprocessing.Pool(jobs) as pool:
            pool.starmap(make_one, work, chunksize=1)
    else:
        for w in work:
            make_one(*w)


def credit_row(base, svg, art_root):
    """A row of the credits table from the art's own metadata."""
    import xml.etree.ElementTree as ET
    ns = {"dc": "http://purl.org/dc/elements/1.1/", "cc": "http://web.resource.org/cc/",
          "rdf": "http://www.w3.org/1999/02/22-rdf-syntax-ns#"}
    title = author = "?"
    licence = "public domain"
    try:
        root = ET.parse(svg).getroot()
        work = root.find(".//cc:Work", ns)
        if work is not None:
            t = work.find("dc:title", ns)
            a = work.find("dc:creator/cc:Agent/dc:title", ns)
            title = (t.text or "?").strip() if t is not None else "?"
            author = (a.text or "?").strip() if a is not None else "?"
            lic = work.find("cc:license", ns)
            res = lic.get("{%s}resource" % ns["rdf"], "") if lic is not None else ""
            if res and "PublicDomain" not in res and "publicdomain" not in res:
                licence = res
    except ET.ParseError:
        pass
    rel = os.path.relpath(svg, art_root)
    return "| %s | %s | %s | %s | %s |" % (base, rel, title.replace("|", "/"), author.replace("|", "/"), licence)


def make_one(svg, outdir, base, opts):
    return make_picture(svg, outdir, base, **opts)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("args", nargs="+", help="ART.svg OUTDIR BASE, or OUTDIR with --manifest")
    ap.add_argument("--manifest")
    ap.add_argument("--only", nargs="*", default=[])
    ap.add_argument("--prefix", default="assets/pictures/")
    ap.add_argument("--box", type=parse_box, default=(1000, 680),
                    help="size the picture fills (the board's view at the fit zoom)")
    ap.add_argument("--colours", type=int, default=24)
    ap.add_argument("--min-area", type=int, default=50)
    ap.add_argument("--min-radius", type=float, default=4.3)
    ap.add_argument("--min-side", type=int, default=5,
                    help="smallest number square: a target clickable at the maximum zoom")
    ap.add_argument("--max-regions", type=int, default=400)
    ap.add_argument("--max-number", type=int, default=40)
    ap.add_argument("--jobs", type=int, default=1, help="pictures made at once (manifest)")
    ap.add_argument("--credits", action="store_true",
                    help="print the credits table rows of the manifest's art instead")
    a = ap.parse_args()
    common = dict(prefix=a.prefix, box=a.box, colours=a.colours, min_area=a.min_area,
                  min_radius=a.min_radius, min_side=a.min_side, max_regions=a.max_regions,
                  max_number=a.max_number)
    if a.manifest:
        run_manifest(a.manifest, a.args[0], set(a.only), common, a.jobs, a.credits)
    else:
        if len(a.args) != 3:
            ap.error("need ART.svg OUTDIR BASE")
        make_picture(a.args[0], a.args[1], a.args[2], **common)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""Checks make_picture.py on small drawings whose regions are known.

Run by hand:  /usr/bin/python3 tools/test_make_picture.py
"""
import os
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

import numpy as np
from PIL import Image

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_pictures  # noqa: E402
import make_picture  # noqa: E402

# Four outlined boxes: blue, red, blue, and a speck too small for a number.
BOXES = """<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
  <rect x="10" y="10" width="120" height="180" fill="#2040d0" stroke="#000" stroke-width="6"/>
  <rect x="140" y="10" width="120" height="180" fill="#d02020" stroke="#000" stroke-width="6"/>
  <rect x="270" y="10" width="120" height="180" fill="#2040d0" stroke="#000" stroke-width="6"/>
  <rect x="60" y="90" width="4" height="4" fill="#20d020"/>
</svg>"""

# Three stripes side by side in one outline: wide green, narrow yellow, wide blue.
STRIPES = """<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
  <rect x="10" y="10" width="180" height="180" fill="#20a040"/>
  <rect x="190" y="10" width="40" height="180" fill="#e0d020"/>
  <rect x="230" y="10" width="160" height="180" fill="#2040d0"/>
  <rect x="10" y="10" width="380" height="180" fill="none" stroke="#000" stroke-width="6"/>
</svg>"""

# Two blues a few Lab units apart and a red: the blues can't be told apart.
CLOSE_BLUES = """<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
  <rect x="10" y="10" width="120" height="180" fill="#2040d0" stroke="#000" stroke-width="6"/>
  <rect x="140" y="10" width="120" height="180" fill="#2848d4" stroke="#000" stroke-width="6"/>
  <rect x="270" y="10" width="120" height="180" fill="#d02020" stroke="#000" stroke-width="6"/>
</svg>"""

# Planks: yellow strips too narrow for a number, cut by thin lines, beside a
# wide blue box.
PLANKS = """<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
  <rect x="10" y="10" width="180" height="180" fill="#e0c020" stroke="#000" stroke-width="4"/>
  %s
  <rect x="210" y="10" width="180" height="180" fill="#2040d0" stroke="#000" stroke-width="4"/>
</svg>""" % "".join('<line x1="10" x2="190" y1="%d" y2="%d" stroke="#000" stroke-width="2"/>' % (y, y)
                    for y in range(16, 190, 7))


# A paper-white box, a cream one too close to white to tell apart, a red one.
PAPER_BOXES = """<svg xmlns="http://www.w3.org/2000/svg" width="400" height="200">
  <rect x="10" y="10" width="120" height="180" fill="#ffffff" stroke="#000" stroke-width="6"/>
  <rect x="140" y="10" width="120" height="180" fill="#f0ebe6" stroke="#000" stroke-width="6"/>
  <rect x="270" y="10" width="120" height="180" fill="#d02020" stroke="#000" stroke-width="6"/>
</svg>"""


class MakePictureTest(unittest.TestCase):
    def make(self, svg, **opts):
        tmp = tempfile.mkdtemp()
        path = os.path.join(tmp, "art.svg")
        with open(path, "w") as f:
            f.write(svg)
        out = os.path.join(tmp, "assets", "pictures")
        make_picture.make_picture(path, out, "boxes", box=(400, 200), **opts)
        root = ET.parse(os.path.join(out, "boxes.xml")).getroot()
        return tmp, root

    def test_regions_palette_and_numbers(self):
        tmp, root = self.make(BOXES)
        rects = root.findall("rect")
        # Three boxes; the speck is merged into the box around it.
        self.assertEqual(len(rects), 3)
        colours = [check_pictures.parse_colour(r.get("color")) for r in rects]
        # Reading order is left to right here; numbers follow first use.
        self.assertEqual([int(r.get("coloridx")) for r in rects], [0, 1, 0])
        self.assertEqual(colours[0], colours[2])
        self.assertNotEqual(colours[0], colours[1])
        self.assertEqual(root.get("name"), "assets/pictures/boxes")
        self.assertEqual(root.get("strokename"), "assets/pictures/boxes_line")
        chk = check_pictures.Checker(tmp)
        check_pictures.check_picture(chk, "pictures/boxes.xml", None)
        self.assertEqual(chk.errors, 0)

    def test_id_image_keys_are_exact(self):
        tmp, root = self.make(BOXES)
        img = check_pictures.packed(check_pictures.load_rgba(
            os.path.join(tmp, "assets", "pictures", "boxes.png")))
        keys = {check_pictures.pack(check_pictures.parse_colour(r.get("infocolor")))
                for r in root.findall("rect")}
        values = set(np.unique(img).tolist())
        # Only the keys and fully transparent pixels: no blended edges.
        self.assertEqual(values - {0}, keys)

    def test_region_limit_joins_touching_regions(self):
        _, root = self.make(STRIPES, max_regions=2)
        rects = root.findall("rect")
        self.assertEqual(len(rects), 2)
        # The narrowest stripe went to a neighbour; the wide ones stay.
        widths = sorted(check_pictures.parse_rect(r.get("rect"))[2] for r in rects)
        self.assertGreater(widths[0], 100)

    def test_region_limit_never_joins_separate_shapes(self):
        _, root = self.make(BOXES, max_regions=2)
        self.assertEqual(len(root.findall("rect")), 3)

    def test_previews_fit_the_map_box(self):
        tmp, _ = self.make(BOXES)
        for name in ("boxesprev.png", "boxes_lineprev.png"):
            w, h = Image.open(os.path.join(tmp, "assets", "pictures", name)).size
            self.assertLessEqual(max(w, h), 200)

    def test_colours_too_close_become_one(self):
        tmp, root = self.make(CLOSE_BLUES)
        colours = {check_pictures.parse_colour(r.get("color"))[:3] for r in root.findall("rect")}
        self.assertEqual(len(colours), 2)
        self.assertGreaterEqual(make_picture.smallest_distance(sorted(colours)), 12.0)
        chk = check_pictures.Checker(tmp)
        check_pictures.check_picture(chk, "pictures/boxes.xml", None)
        self.assertEqual(chk.errors, 0)

    def test_shades_of_the_paper_become_white_and_are_not_paint_colours(self):
        tmp, root = self.make(PAPER_BOXES)
        colours = [check_pictures.parse_colour(r.get("color"))[:3] for r in root.findall("rect")]
        self.assertEqual(sorted(set(colours)), [(208, 32, 32), (255, 255, 255)])
        self.assertEqual(make_picture.paint_colours(sorted(set(colours))), [(208, 32, 32)])
        self.assertTrue(make_picture.is_blank((240, 235, 230)))
        self.assertFalse(make_picture.is_blank((255, 255, 200)))
        chk = check_pictures.Checker(tmp)
        check_pictures.check_picture(chk, "pictures/boxes.xml", None)
        self.assertEqual(chk.errors, 0)

    def test_lab_distance_of_known_colours(self):
        self.assertAlmostEqual(make_picture.smallest_distance([(0, 0, 0), (255, 255, 255)]), 100.0, places=1)
        self.assertLess(make_picture.smallest_distance([(32, 64, 208), (40, 72, 212), (208, 32, 32)]), 12.0)

    def test_narrow_strips_of_one_colour_join_across_lines(self):
        tmp, root = self.make(PLANKS)
        rects = root.findall("rect")
        colours = [check_pictures.parse_colour(r.get("color"))[:3] for r in rects]
        # One yellow region made of the planks, one blue box.
        self.assertEqual(len(rects), 2)
        self.assertEqual(len(set(colours)), 2)
        yellow = [r for r, c in zip(rects, colours) if c[0] > c[2]]
        self.assertEqual(len(yellow), 1)
        self.assertGreater(check_pictures.parse_rect(yellow[0].get("rect"))[3], 150)
        chk = check_pictures.Checker(tmp)
        check_pictures.check_picture(chk, "pictures/boxes.xml", None)
        self.assertEqual(chk.errors, 0)


if __name__ == "__main__":
    unittest.main()

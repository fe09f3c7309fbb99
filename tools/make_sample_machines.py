#!/usr/bin/python3
"""Makes the sample rooms of the machine kinds (weights, conjunct weights,
maze, fifteen puzzle, gun ball) and their pictures, all drawn here.

    /usr/bin/python3 tools/make_sample_machines.py
writes assets/rooms/samples/machines/.
"""
import os

from PIL import Image, ImageDraw

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "rooms", "samples", "machines")
FOLDER = "rooms/samples/machines/"

WOOD = (150, 100, 60, 255)
DARK = (60, 50, 45, 255)
BRASS = (200, 160, 60, 255)
STEEL = (150, 160, 170, 255)


def save(img, name):
    img.save(os.path.join(OUT, name + ".png"), optimize=True)


def box(w, h, fill, outline=DARK, radius=4):
    img = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    ImageDraw.Draw(img).rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=fill, outline=outline, width=2)
    return img


def disc(d, fill, outline=DARK):
    img = Image.new("RGBA", (d, d), (0, 0, 0, 0))
    ImageDraw.Draw(img).ellipse([1, 1, d - 2, d - 2], fill=fill, outline=outline, width=2)
    return img


def star(d, fill=(250, 220, 60, 255)):
    import math
    img = Image.new("RGBA", (d, d), (0, 0, 0, 0))
    pts = []
    for i in range(10):
        r = d / 2 - 2 if i % 2 == 0 else d / 5
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((d / 2 + r * math.cos(a), d / 2 + r * math.sin(a)))
    ImageDraw.Draw(img).polygon(pts, fill=fill, outline=DARK)
    return img


def label(img, text, colour=(255, 255, 255, 255)):
    d = ImageDraw.Draw(img)
    w, h = img.size
    tw = d.textlength(text)
    d.text(((w - tw) / 2, h / 2 - 6), text, fill=colour)
    return img


def background(name, colour):
    img = Image.new("RGBA", (1366, 768), colour)
    d = ImageDraw.Draw(img)
    for y in range(0, 768, 48):
        d.line([(0, y), (1366, y)], fill=tuple(min(255, c + 8) for c in colour[:3]) + (255,))
    save(img, name)


def write(name, text):
    with open(os.path.join(OUT, name + ".xml"), "w") as f:
        f.write('<?xml version="1.0"?>\n' + text)


def weights():
    background("weights_back", (40, 52, 70, 255))
    beam = Image.new("RGBA", (300, 16), (0, 0, 0, 0))
    ImageDraw.Draw(beam).rounded_rectangle([0, 2, 299, 13], radius=6, fill=BRASS, outline=DARK, width=2)
    save(beam, "beam")
    stand = Image.new("RGBA", (40, 300), (0, 0, 0, 0))
    d = ImageDraw.Draw(stand)
    d.polygon([(14, 0), (26, 0), (30, 280), (10, 280)], fill=WOOD, outline=DARK)
    d.rectangle([0, 276, 39, 299], fill=WOOD, outline=DARK)
    save(stand, "stand")
    plate = Image.new("RGBA", (120, 110), (0, 0, 0, 0))
    d = ImageDraw.Draw(plate)
    d.line([(60, 0), (8, 96)], fill=DARK, width=2)
    d.line([(60, 0), (112, 96)], fill=DARK, width=2)
    d.ellipse([54, 0, 66, 10], fill=BRASS, outline=DARK)
    d.rounded_rectangle([0, 94, 119, 106], radius=5, fill=STEEL, outline=DARK, width=2)
    save(plate, "plate")
    shelf = box(420, 20, WOOD)
    save(shelf, "shelf")
    sizes = {"w1": (34, 1), "w2": (40, 2), "w3": (46, 3), "w4": (52, 4)}
    for wid, (s, kg) in sizes.items():
        img = Image.new("RGBA", (s, s), (0, 0, 0, 0))
        d = ImageDraw.Draw(img)
        d.polygon([(s * 0.2, 4), (s * 0.8, 4), (s - 1, s - 1), (0, s - 1)], fill=(90, 90, 100, 255), outline=DARK)
        d.ellipse([s / 2 - 4, 0, s / 2 + 4, 8], outline=DARK, width=2)
        label(img, "%d" % kg)
        save(img, wid)
    save(star(80), "star")
    items = ""
    x = 460
    for wid, (s, kg) in sizes.items():
        items += ('  <object id="%s" name="%s" x="%d" y="%d" tag="%d" tools="%s" hideaftertaketool="0" '
                  'cob="1"/>\n' % (wid, wid, x, 640 - s, kg, wid))
        x += 90
    write("weights", '''<room name="weights" folder="%s">
<Objects>
  <object id="back" name="weights_back" x="0" y="0"/>
  <object id="stand" name="stand" x="663" y="230" cob="1"/>
  <object id="scale" type="weight_system" name="beam" x="683" y="222" tcx="150" tcy="8" sholder="140"
          maxangle="20" maxweightdif="4" completevalue="10" uat="star" vat="star">
    <object id="left" type="weight_part" name="plate" x="0" y="0" tcx="60" tcy="0" platew="120" platey="96"
            maxobj="3" maxclickstool="99" tool="w1,w2,w3,w4"/>
    <object id="right" type="weight_part" name="plate" x="0" y="0" tcx="60" tcy="0" platew="120" platey="96"
            maxobj="3" maxclickstool="99" tool="w1,w2,w3,w4"/>
  </object>
  <object id="shelf" name="shelf" x="440" y="640" cob="1"/>
%s
  <object id="star" name="star" x="643" y="60" v="0"/>
</Objects>
</room>
''' % (FOLDER, items))


def conjunct():
    background("conjunct_back", (60, 44, 56, 255))
    rail = box(440, 14, WOOD)
    save(rail, "rail")
    goal = box(60, 340, (250, 220, 60, 90), outline=(250, 220, 60, 255))
    save(goal, "goal")
    for i, colour in enumerate([(200, 70, 70, 255), (70, 160, 90, 255), (70, 110, 200, 255)]):
        save(label(disc(56, colour), "abc"[i]), "cw%d" % (i + 1))
    save(star(80), "star")
    rows = ""
    links = {1: "cw2", 2: "", 3: ""}
    starts = {1: 1, 2: 0, 3: 2}
    for i in (1, 2, 3):
        y = 200 + i * 110
        pts = ";".join("%d,%d" % (460 + k * 120, y) for k in range(4))
        rows += '    <object id="rail%d" name="rail" x="455" y="%d"/>\n' % (i, y + 21)
        rows += ('    <object id="cw%d" type="conjunct_weight" name="cw%d" ppos="%s" cpos="%d" objs="%s" '
                 'mov_time="0.25"/>\n' % (i, i, pts, starts[i], links[i]))
    write("conjunct", '''<room name="conjunct" folder="%s">
<Objects>
  <object id="back" name="conjunct_back" x="0" y="0"/>
  <object id="goal" name="goal" x="818" y="300" cob="1"/>
  <object id="rack" type="conjunct_weightp" cor_pos="3" vae="star">
%s  </object>
  <object id="star" name="star" x="643" y="120" v="0"/>
</Objects>
</room>
''' % (FOLDER, rows))


MAZE = [
    "0 0 0 1 0 0 0 0",
    "1 1 0 1 0 1 1 0",
    "0 0 0 0 0 1 0 0",
    "0 1 1 1 0 1 0 1",
    "0 0 0 1 0 0 0 0",
    "1 1 0 0 0 1 1 0",
]


def labyrinth():
    background("maze_back", (36, 60, 48, 255))
    cell = 64
    rows, cols = len(MAZE), 8
    board = Image.new("RGBA", (cols * cell, rows * cell), (210, 200, 170, 255))
    d = ImageDraw.Draw(board)
    for i, row in enumerate(MAZE):
        for j, v in enumerate(row.split()):
            x, y = j * cell, i * cell
            if v == "1":
                d.rectangle([x, y, x + cell - 1, y + cell - 1], fill=(90, 70, 50, 255))
            else:
                d.rectangle([x, y, x + cell - 1, y + cell - 1], outline=(190, 180, 150, 255))
    ex, ey = 7 * cell, 5 * cell
    d.rectangle([ex + 6, ey + 6, ex + cell - 7, ey + cell - 7], outline=(220, 60, 60, 255), width=4)
    save(board, "maze")
    save(disc(44, STEEL), "ball")
    save(star(80), "star")
    maps = "".join('<map row="%s"/>' % r for r in MAZE)
    write("labyrinth", '''<room name="labyrinth" folder="%s">
<Objects>
  <object id="back" name="maze_back" x="0" y="0"/>
  <object id="maze" type="labyrinth_object" name="maze" x="427" y="180" rows="6" cols="8" ballobj="ball"
          vae="star" cob="1">
    <rect width="64" height="64"/>
    <map_desc start_i="0" start_j="0" end_i="5" end_j="7">%s</map_desc>
    <object id="ball" name="ball" x="0" y="0" tcx="22" tcy="22"/>
  </object>
  <object id="star" name="star" x="643" y="60" v="0"/>
</Objects>
</room>
''' % (FOLDER, maps))


def tiles():
    background("tiles_back", (50, 48, 70, 255))
    frame = box(352, 352, (70, 60, 50, 255))
    save(frame, "tiles_frame")
    for v in range(1, 16):
        hue = (60 + v * 12, 90 + (v * 37) % 120, 200 - v * 8, 255)
        img = box(80, 80, hue, radius=8)
        d = ImageDraw.Draw(img)
        d.text((34 if v < 10 else 30, 32), str(v), fill=(255, 255, 255, 255))
        save(img, "tile%d" % v)
    save(box(120, 50, (200, 160, 60, 255)), "unlock")
    save(star(80), "star")
    pos = "".join('<pos x="%d" y="%d"/>' % (515 + (k % 4) * 84, 220 + (k // 4) * 84) for k in range(16))
    images = '<image val="0" filename=""/>'
    images += "".join('<image val="%d" filename="%stile%d"/>' % (v, FOLDER, v) for v in range(1, 16))
    write("tiles", '''<room name="tiles" folder="%s">
<Objects>
  <object id="back" name="tiles_back" x="0" y="0"/>
  <object id="board" type="tag_object" name="tiles_frame" x="507" y="212" l="1" vae="star" cob="1">
    %s
    %s
  </object>
  <object id="key" name="unlock" x="623" y="600" uac="board" hac="key" cob="1"/>
  <object id="star" name="star" x="643" y="100" v="0"/>
</Objects>
</room>
''' % (FOLDER, pos, images))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    weights()
    conjunct()
    labyrinth()
    tiles()

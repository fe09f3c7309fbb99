#!/usr/bin/python3
"""Sample rooms of the decoration and container kinds, one per family, for
the room host (room_host assets/rooms/samples/decor/<room>.xml), with their
small original art drawn from simple shapes.

Writes under assets/rooms/samples/decor/:
  containers.xml  frames that pass presses on, bring the pressed card to the
                  top, groups that lock together, a mouse-events group
  sound.xml       a sound object and a sound played after delays
  particles.xml   sparkles from a triangle and two scrolling cloud layers
  lights.xml      a flickering lamp, a repeated window and scrolling water
  morph.xml       a fading picture, a double fade and a cross-fade
  anim.xml        a hopping ball, a ball that bounces once pressed, a veil that
                  fades in and out, presses passed to the first child
  trajectory.xml  a kite on a path with a sparkling trail
  rotators.xml    a spinning star and a wheel that turns a quarter per press
                  (four presses)
and the images and the sparkle description they use. Needs python3-pil.
Usage: tools/make_sample_decor.py [ASSETS-FOLDER]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFilter

SS = 4


def save(image, folder, name):
    path = os.path.join(folder, name)
    image.save(path, optimize=True)
    print(path, image.size)


def write(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as out:
        out.write(text)
    print(path)


def shape(w, h, draw, blur=0.0, rgb=(0, 0, 0)):
    """Drawn at SS times the size and scaled down; the transparent ground
    takes rgb so that blurred edges keep the shape's colour."""
    big = Image.new("RGBA", (w * SS, h * SS), rgb + (0,))
    draw(ImageDraw.Draw(big), w * SS, h * SS)
    if blur:
        big = big.filter(ImageFilter.GaussianBlur(blur * SS))
    return big.resize((w, h), Image.LANCZOS)


def card(rgb):
    return shape(90, 60, lambda d, w, h: d.rounded_rectangle((2, 2, w - 3, h - 3), 10 * SS, fill=rgb + (255,),
                                                           outline=(60, 60, 80, 255), width=2 * SS))


def disc(size, rgb, alpha=255, blur=0.0):
    return shape(size, size, lambda d, w, h: d.ellipse((w * 0.1, h * 0.1, w * 0.9, h * 0.9), fill=rgb + (alpha,)),
                 blur, rgb)


def star(size, rgb):
    def draw(d, w, h):
        pts = []
        for k in range(10):
            r = (w * 0.48) if k % 2 == 0 else (w * 0.2)
            a = math.pi * k / 5 - math.pi / 2
            pts.append((w / 2 + r * math.cos(a), h / 2 + r * math.sin(a)))
        d.polygon(pts, fill=rgb + (255,))
    return shape(size, size, draw)


def wheel(size):
    def draw(d, w, h):
        d.ellipse((4, 4, w - 5, h - 5), outline=(90, 70, 60, 255), width=5 * SS)
        for k in range(4):
            a = math.pi * k / 2
            # One spoke red, so that a quarter turn shows.
            d.line((w / 2, h / 2, w / 2 + math.cos(a) * w * 0.45, h / 2 + math.sin(a) * h * 0.45),
                   fill=(220, 90, 70, 255) if k == 0 else (90, 70, 60, 255), width=(6 if k == 0 else 4) * SS)
        d.ellipse((w / 2 - 8 * SS, h / 2 - 8 * SS, w / 2 + 8 * SS, h / 2 + 8 * SS), fill=(220, 90, 70, 255))
    return shape(size, size, draw)


def strip(w, h, rgb, alpha):
    """Soft puffs that wrap around the sides, so the strip tiles."""
    def draw(d, ww, hh):
        for (cx, cy, r) in [(0.1, 0.5, 0.2), (0.35, 0.45, 0.25), (0.6, 0.55, 0.18), (0.85, 0.5, 0.22)]:
            for shift in (-1, 0, 1):
                x = (cx + shift) * ww
                d.ellipse((x - r * hh * 1.6, (cy - r) * hh, x + r * hh * 1.6, (cy + r) * hh), fill=rgb + (alpha,))
    return shape(w, h, draw, blur=3, rgb=rgb)


def water(w, h):
    """Horizontal wave bands that tile up and down."""
    img = Image.new("RGBA", (w, h))
    px = img.load()
    for y in range(h):
        t = math.sin(2 * math.pi * y / h * 2)
        for x in range(w):
            u = math.sin(2 * math.pi * (x / w * 2 + y / h))
            v = 0.5 + 0.25 * t + 0.15 * u
            px[x, y] = (int(70 + 50 * v), int(140 + 60 * v), int(200 + 40 * v), 255)
    return img


def sheet(frame, frames, draw_frame):
    img = Image.new("RGBA", (frame * frames, frame), (0, 0, 0, 0))
    for i in range(frames):
        img.paste(shape(frame, frame, lambda d, w, h: draw_frame(d, w, h, i)), (i * frame, 0))
    return img


def ball_frame(d, w, h, i):
    squash = [0.0, 0.08, 0.15, 0.08][i]
    d.ellipse((w * (0.1 - squash / 2), h * (0.1 + squash), w * (0.9 + squash / 2), h * 0.9),
              fill=(90, 160, 230, 255), outline=(40, 70, 120, 255), width=2 * SS)
    d.ellipse((w * 0.3, h * (0.25 + squash), w * 0.45, h * (0.4 + squash)), fill=(230, 240, 255, 255))


def room(body, folder="rooms/samples/decor/"):
    return ('<?xml version="1.0" encoding="utf-8"?>\n<room name="decor" folder="%s">\n'
            '  <Common name="decor" folder="%s"/>\n  <Objects>\n%s  </Objects>\n</room>\n' % (folder, folder, body))


BACK = '    <object id="back" name="back.png" x="0" y="0" onclick="0"/>\n'

ROOMS = {
    "containers.xml": BACK + """\
    <!-- Press a card: the frame lifts it above the others. -->
    <object id="cards" type="bring_to_top" x="0" y="0">
      <object id="red" name="cardred.png" x="200" y="200"/>
      <object id="green" name="cardgreen.png" x="240" y="225"/>
      <object id="blue" name="cardblue.png" x="280" y="250"/>
    </object>
    <!-- A transparent frame gives the press to the card on top only. -->
    <object id="frame" type="transp" x="0" y="0">
      <object id="under" name="cardgreen.png" x="600" y="200"/>
      <object id="over" name="cardred.png" x="640" y="225" hac="over"/>
    </object>
    <!-- A mouse-events group gives the press to both of its cards. -->
    <object id="both" type="me_group" x="0" y="0">
      <object id="one" name="cardblue.png" x="900" y="200" hac="one"/>
      <object id="two" name="cardgreen.png" x="940" y="225" hac="two"/>
    </object>
    <!-- A group whose cards are counted together: once both have been
         pressed the star appears. -->
    <object id="pair" type="fgroup" x="0" y="0" vae="prize">
      <object id="left" name="cardred.png" x="300" y="480" maxclicks="1"/>
      <object id="right" name="cardblue.png" x="420" y="480" maxclicks="1"/>
    </object>
    <object id="prize" name="star.png" x="560" y="480" v="0" onclick="0"/>
    <!-- A group shows, hides, locks and unlocks its cards together: pressing
         the blue card hides the whole group. -->
    <object id="team" type="group" x="0" y="0">
      <object id="g1" name="cardgreen.png" x="800" y="480" onclick="0"/>
      <object id="g2" name="cardblue.png" x="920" y="480" hac="team"/>
    </object>
""",
    "sound.xml": BACK + """\
    <!-- Plays the sound "fillcell" while shown. -->
    <object id="fillcell" type="sound_obj"/>
    <!-- Press the ball: a chime after 1 s and 2 s more, then the star. -->
    <object id="chime" type="delay_loops_sound" sound="wrongcolor" delays="1,2" vae="prize"/>
    <object id="ball" name="ball.png" x="600" y="320" aac="chime"/>
    <object id="prize" name="star.png" x="720" y="320" v="0" onclick="0"/>
""",
    "particles.xml": BACK + """\
    <!-- Two cloud layers scrolling in the top band, clipped to it. -->
    <object id="sky" type="cloud" rect="0,0,1366,200" imgclouds="strip1.png" speed="40" imgclouds2="strip2.png"
            speed2="-15" onclick="0"/>
    <!-- A vertical layer running upwards in a narrow column. -->
    <object id="column" type="cloud" rect="1100,240,160,480" imgclouds="strip1.png" speed="-30" up="1"
            onclick="0"/>
    <!-- Sparkles from a triangle. -->
    <object id="sparks" type="particle" particle="rooms/samples/decor/sparkle.ini" points="400.600;700.600;550.320"
            active="1" onclick="0"/>
""",
    "lights.xml": BACK + """\
    <!-- A lamp that flickers between dim and bright. -->
    <object id="lamp" type="light_obj" name="glow.png" x="200" y="200" mina="0.2" maxa="1" da="0.5"
            mint="0.2" maxt="0.8" onclick="0"/>
    <!-- The same as a "fading_video". -->
    <object id="fading" type="fading_video" name="glow.png" x="400" y="200" mina="0.5" maxa="0.9"
            onclick="0"/>
    <!-- One and three quarter repeats of the water across. -->
    <object id="window" type="uv_obj" name="water.png" x="650" y="200" u1="0.5" u2="2.25" onclick="0"/>
    <!-- Water running down, one height every 3 s, after 2 s. -->
    <object id="river" type="uvspin_obj" name="water.png" x="200" y="460" time="3" stime="2" u2="3" asc="0"
            onclick="0"/>
""",
    "morph.xml": BACK + """\
    <!-- A picture that fades in and out, with pauses of 1 and 2 s. -->
    <object id="fade" type="morph_obj" name="cardblue.png" mname="cardred.png" x="200" y="250" mx="200"
            my="350" time="2" pause="1" pause2="2" onclick="0"/>
    <!-- Two pictures taking turns. -->
    <object id="double" type="double_morph_obj" name="cardgreen.png" mname="cardred.png" x="500" y="250"
            time="1.5" pause="0.5" onclick="0"/>
    <!-- Two pictures cross-fading: each starts fading in 0.6 s after the
         other starts fading out. -->
    <object id="cross" type="morph_obj2" mname1="cardblue.png" mname2="cardgreen.png" x="800" y="250"
            time="1.2" pause="0.6" onclick="0"/>
""",
    "anim.xml": BACK + """\
    <!-- A ball that hops along a square, resting between the moves. -->
    <object id="ball" type="animlinemover" filename="ballsheet.png" cadr_width="48" cadr_height="48"
            frames="4" speed="0.1" play="1" active="1" x="200" y="200" onclick="0">
      <movedat pause="1" startX="200" startY="200" endX="500" endY="200" time="2"/>
      <movedat pause="0.5" diff="0.3" sflp="1" endX="500" endY="450" time="1.5"/>
      <movedat pause="0.5" sflp="1" endX="200" endY="450" time="2" dont_move="0"/>
      <movedat pause="1" sflp="1" endX="200" endY="200" time="1.5"/>
    </object>
    <!-- A ball at rest: press it and it starts to bounce in place. The
         bouncing is an "anim" that is not active, so it draws nothing until
         the press starts it and puts the resting ball away; its rectangle
         takes the press (the sheet is not the object's own image). An
         active "anim" would start playing as soon as the room is shown. -->
    <object id="rest" name="ballrest.png" x="700" y="200" onclick="0"/>
    <object id="still" type="anim" filename="ballsheet.png" cadr_width="48" cadr_height="48" frames="4"
            speed="0.15" x="700" y="200" w="48" h="48" cob="1" aac="still" hac="rest"/>
    <!-- Press the star: the veil fades in. While it shows, it takes every
         press: press anywhere and it fades out. -->
    <object id="star" name="star.png" x="900" y="200" aac="veil"/>
    <object id="veil" type="focuser" name="veil.png" x="0" y="560" a="0.6" time="1" aac="veil"/>
    <!-- A "me_group"-like passing of presses to the first child. -->
    <object id="files" type="animfile">
      <object id="fa" name="cardred.png" x="700" y="420" hac="fa"/>
    </object>
""",
    "trajectory.xml": BACK + """\
    <!-- A kite on the "loop" path with a trail behind it, again 2 s after
         each flight. -->
    <object id="kite" type="trajectorymovercadr2" filename="rooms/samples/decor/kite.png" tr="loop"
            movetime="8" offx="300" offy="150" startagaintime="2" enablerotate="0">
      <object particle="rooms/samples/decor/sparkle.ini" x="20" y="20" z="-1" active="1"/>
    </object>
    <!-- A ball on two straight segments with a hold between. -->
    <object id="hops" type="trajectorymovercadr2" filename="rooms/samples/decor/ball.png" trtype="1"
            points="200,600;700,600;700,600;700,300" movetime="2;2" delayafter="1;1" startagaintime="1"/>
""",
    "rotators.xml": BACK + """\
    <!-- A star that spins for ever once pressed. -->
    <object id="star" type="asterix" name="star.png" x="300" y="300" rot_time="2" aac="star"/>
    <!-- A wheel that turns a quarter at each of its first four presses (a
         whole turn); the ball shows once the first quarter is done. Its
         rectangle takes the presses: the wheel is the rotator's own image,
         not the object's. -->
    <object id="wheel" type="rotator" turns="0.25" time="0.8" x="600" y="250" w="160" h="160" cob="1"
            aac="wheel;wheel;wheel;wheel" vae="ball">
      <img filename="wheel.png" x="680" y="330" pos_is_center="1"/>
    </object>
    <object id="ball" name="ball.png" x="820" y="300" v="0" onclick="0"/>
""",
}

SPARKLE_INI = """; Sparkles for the sample rooms.
[Default]
ImageFile=rooms/samples/decor/spark.png
nEmission=50
fLifetime=-1
fParticleLifeMin=0.5
fParticleLifeMax=1.2
fDirection=0
fSpread=3.1
fSpeedMin=0.3
fSpeedMax=1.0
fSizeStart=1
fSizeEnd=0.2
fSizeVar=0.3
colColorStartR=1
colColorStartG=1
colColorStartB=0.8
colColorStartA=1
colColorEndR=1
colColorEndG=0.7
colColorEndB=0.3
colColorEndA=0
iDrawMode=1
bUseRandomRect=0
TextureRect0=0,0,16,16
"""


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(assets, "rooms", "samples", "decor")
    os.makedirs(folder, exist_ok=True)
    back = Image.new("RGB", (1366, 768))
    d = ImageDraw.Draw(back)
    for y in range(768):
        t = y / 767
        d.line((0, y, 1366, y), fill=(int(232 - 40 * t), int(236 - 20 * t), int(246 - 30 * t)))
    save(back.quantize(64), folder, "back.png")
    save(card((236, 120, 110)), folder, "cardred.png")
    save(card((130, 200, 140)), folder, "cardgreen.png")
    save(card((120, 160, 230)), folder, "cardblue.png")
    save(star(64, (250, 200, 70)), folder, "star.png")
    save(disc(48, (90, 160, 230)), folder, "ball.png")
    save(disc(120, (255, 220, 140), 220, blur=8), folder, "glow.png")
    save(disc(16, (255, 255, 255), 255, blur=1.5), folder, "spark.png")
    save(wheel(160), folder, "wheel.png")
    save(strip(256, 90, (255, 255, 255), 200), folder, "strip1.png")
    save(strip(200, 70, (220, 226, 250), 160), folder, "strip2.png")
    save(water(128, 96).quantize(32), folder, "water.png")
    save(sheet(48, 4, ball_frame), folder, "ballsheet.png")
    save(shape(48, 48, lambda dd, w, h: ball_frame(dd, w, h, 0)), folder, "ballrest.png")
    save(shape(1366, 208, lambda dd, w, h: dd.rectangle((0, 0, w, h), fill=(60, 40, 90, 255))).quantize(4),
         folder, "veil.png")
    save(shape(40, 40, lambda dd, w, h: dd.polygon([(w / 2, 0), (w, h / 2), (w / 2, h), (0, h / 2)],
                                                   fill=(230, 90, 120, 255))), folder, "kite.png")
    write(folder, "sparkle.ini", SPARKLE_INI)
    for name, body in ROOMS.items():
        write(folder, name, room(body))


if __name__ == "__main__":
    main()

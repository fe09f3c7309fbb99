#!/usr/bin/python3
"""Sample rooms of the text, info and dialog, map location, simple control,
switcher and shutter kinds, with their art, for the room host:
    room_host rooms/samples/text/<room>.xml
Writes assets/rooms/samples/text/. Original art from plain shapes (Pillow)."""
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "assets", "rooms", "samples", "text")
FOLDER = "rooms/samples/text/"

BACK = (34, 46, 58, 255)
PANEL = (52, 68, 84, 255)
INK = "230.236.242.255"
DIM = "150.170.190.255"


def save(img, name):
    img.save(os.path.join(OUT, name), optimize=True)


def canvas(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def panel(w, h, fill=PANEL, outline=(96, 120, 140, 255), radius=14):
    img = canvas(w, h)
    ImageDraw.Draw(img).rounded_rectangle((0, 0, w - 1, h - 1), radius, fill=fill, outline=outline, width=3)
    return img


def disc(d, fill, rim=None):
    img = canvas(d, d)
    draw = ImageDraw.Draw(img)
    draw.ellipse((1, 1, d - 2, d - 2), fill=fill, outline=rim or fill, width=3)
    return img


def make_art():
    save(Image.new("RGBA", (1366, 768), BACK), "back.png")
    save(panel(300, 240), "card.png")
    # Lamp, off and lit.
    for name, glass in (("lamp_off.png", (80, 84, 90, 255)), ("lamp_on.png", (255, 214, 80, 255))):
        img = canvas(120, 160)
        draw = ImageDraw.Draw(img)
        if name == "lamp_on.png":
            draw.ellipse((4, 4, 116, 116), fill=(255, 240, 150, 90))
        draw.ellipse((22, 22, 98, 98), fill=glass, outline=(40, 40, 40, 255), width=3)
        draw.rectangle((44, 98, 76, 140), fill=(110, 110, 120, 255), outline=(40, 40, 40, 255), width=3)
        save(img, name)
    save(panel(420, 70, fill=(245, 240, 220, 255), outline=(120, 100, 70, 255), radius=24), "bubble.png")
    # Map: a parchment, a location marker in three states, a visited flag.
    img = Image.new("RGBA", (900, 520), (214, 196, 150, 255))
    draw = ImageDraw.Draw(img)
    draw.rectangle((0, 0, 899, 519), outline=(120, 96, 60, 255), width=6)
    draw.line((120, 400, 330, 250, 560, 300, 780, 150), fill=(150, 120, 80, 255), width=8)
    save(img, "parchment.png")
    for name, fill in (("loc_unav.png", (120, 120, 120, 255)), ("loc_out.png", (200, 70, 50, 255)),
                       ("loc_prev.png", (250, 250, 250, 255))):
        save(disc(90, fill, (60, 40, 30, 255)), name)
    flag = canvas(40, 60)
    draw = ImageDraw.Draw(flag)
    draw.rectangle((4, 0, 9, 59), fill=(60, 40, 30, 255))
    draw.polygon(((10, 2), (38, 14), (10, 26)), fill=(60, 170, 80, 255))
    save(flag, "loc_cur.png")
    # Controls.
    tri = canvas(220, 200)
    ImageDraw.Draw(tri).polygon(((110, 4), (216, 196), (4, 196)), fill=(90, 150, 210, 255))
    save(tri, "triangle.png")
    save(disc(60, (250, 230, 90, 255), (120, 100, 30, 255)), "spark.png")
    save(panel(200, 120, fill=(70, 100, 80, 255)), "hover_box.png")
    save(panel(220, 140, fill=(0, 0, 0, 0), outline=(255, 230, 120, 255)), "hover_glow.png")
    save(panel(200, 70, fill=(70, 130, 90, 255), outline=(30, 60, 40, 255), radius=20), "btn_up.png")
    save(panel(200, 70, fill=(40, 90, 60, 255), outline=(230, 230, 120, 255), radius=20), "btn_down.png")
    save(panel(200, 70, fill=(90, 110, 150, 255), outline=(40, 50, 80, 255), radius=20), "btn_blue.png")
    for i, fill in enumerate(((230, 80, 80, 255), (80, 200, 100, 255), (80, 130, 230, 255))):
        save(disc(70, fill, (30, 30, 30, 255)), "bulb%d.png" % i)
    save(disc(50, (255, 255, 255, 255), (60, 60, 60, 255)), "star.png")
    # Switcher frames: a little traffic light in three states.
    for i, lit in enumerate(((230, 60, 50), (240, 200, 40), (60, 200, 80))):
        img = canvas(90, 230)
        draw = ImageDraw.Draw(img)
        draw.rounded_rectangle((0, 0, 89, 229), 16, fill=(40, 40, 44, 255), outline=(10, 10, 10, 255), width=3)
        for j in range(3):
            colour = lit + (255,) if j == i else (70, 70, 74, 255)
            draw.ellipse((17, 12 + j * 72, 73, 68 + j * 72), fill=colour)
        save(img, "light%d.png" % i)
    # Shutter: a door plate, a ball and a frame behind them.
    img = Image.new("RGBA", (260, 300), (150, 120, 80, 255))
    draw = ImageDraw.Draw(img)
    for y in range(10, 300, 30):
        draw.line((0, y, 259, y), fill=(120, 92, 60, 255), width=4)
    draw.rectangle((0, 0, 259, 299), outline=(70, 50, 30, 255), width=5)
    save(img, "shutter.png")
    save(panel(280, 460, fill=(20, 24, 30, 255), outline=(90, 90, 100, 255), radius=6), "niche.png")
    ball = canvas(160, 80)
    for i in range(2):
        d = ImageDraw.Draw(ball)
        d.ellipse((i * 80 + 6, 6, i * 80 + 73, 73), fill=(200, 60, 160, 255), outline=(60, 20, 50, 255), width=3)
        d.ellipse((i * 80 + 20 + i * 20, 18, i * 80 + 34 + i * 20, 32), fill=(255, 220, 240, 255))
    save(ball, "ball.png")


def text(tid, x, y, w, h, words, font="default", colour=INK, flags=2, extra=""):
    return ('  <object id="%s" type="text_obj" onclick="0" %s>\n'
            '    <object type="text" name="text" x="%d" y="%d" w="%d" h="%d" font="%s" text="%s" flags="%d" '
            'color="%s"/>\n  </object>\n' % (tid, extra, x, y, w, h, font, words, flags, colour))


def room(name, title, hint, body):
    return ('<?xml version="1.0" encoding="utf-8"?>\n'
            '<!-- Sample room of the scene kinds; art: tools/make_sample_text.py. -->\n'
            '<room name="%s" folder="%s">\n  <Common name="%s" folder="%s"/>\n  <Objects>\n'
            '  <object id="back" name="back.png" x="0" y="0" onclick="0"/>\n%s%s%s  </Objects>\n</room>\n'
            % (name, FOLDER, name, FOLDER, text("title", 60, 24, 1246, 60, title, "big", flags=2),
               text("hint", 60, 700, 1246, 40, hint, "default", DIM, flags=2), body))


def write(name, content):
    with open(os.path.join(OUT, name), "w") as f:
        f.write(content)


def make_rooms():
    write("text.xml", room(
        "sampletext", "Text, info and dialog",
        "Click the lamp. Press S to leave and come back: the dialog says its next line.",
        '  <object id="card" name="card.png" x="160" y="200" onclick="0"/>\n'
        '  <object id="lamp" type="textinfoswitch" x="250" y="230" text="a lamp that is lit" '
        'vac="litnote" sound="">\n'
        '    <image_switcher flag="1"><image filename="lamp_off.png" x="250" y="230"/>'
        '<image filename="lamp_on.png" x="250" y="230"/></image_switcher>\n  </object>\n'
        + text("litnote", 160, 460, 300, 40, "The lamp is lit.", extra='v="0"')
        + '  <object id="b1" name="bubble.png" x="700" y="200" v="0" onclick="0"/>\n'
        '  <object id="b2" name="bubble.png" x="700" y="300" v="0" onclick="0"/>\n'
        '  <object id="b3" name="bubble.png" x="700" y="400" v="0" onclick="0"/>\n'
        + text("l1", 720, 215, 380, 40, "Hello, traveller.", colour="60.50.40.255", extra='v="0"')
        + text("l2", 720, 315, 380, 40, "You came back!", colour="60.50.40.255", extra='v="0"')
        + text("l3", 720, 415, 380, 40, "That is all I know.", colour="60.50.40.255", extra='v="0"')
        + '  <object id="dialog" type="dialog_obj" x="700" y="560" w="20" h="20" active="1" maxclicks="3" '
        'vac="b1,l1;b2,l2;b3,l3"/>\n'))
    write("map.xml", room(
        "samplemap", "Map locations",
        "Grey: a room never shown. Red: this room, open. Click the red one to visit it (its link is logged).",
        '  <object id="parchment" name="parchment.png" x="233" y="120" onclick="0"/>\n'
        '  <object id="nowhere" type="map_obj" x="340" y="470" w="90" h="90" cob="1" soundmouseenter="">\n'
        '    <unav_img filename="loc_unav.png" x="340" y="470"/><out_img filename="loc_out.png" x="340" y="470"/>\n'
        '  </object>\n'
        '  <object id="samplemap" type="map_obj" x="800" y="380" w="90" h="90" cob="1" soundmouseenter="">\n'
        '    <unav_img filename="loc_unav.png" x="800" y="380"/><out_img filename="loc_out.png" x="800" y="380"/>\n'
        '    <cur_img filename="loc_cur.png" x="860" y="350"/><prev_img filename="loc_prev.png" x="800" y="380"/>\n'
        '  </object>\n'
        + text("n1", 300, 570, 170, 30, "never shown", colour="70.50.30.255", flags=0)
        + text("n2", 760, 480, 170, 30, "this room", colour="70.50.30.255", flags=0)))
    write("controls.xml", room(
        "samplecontrols", "Simple controls",
        "Triangle: a polygon hot spot. Hover the box. Green button: three presses. Blue: a 2 s timer.",
        '  <object id="tri" name="triangle.png" x="80" y="140" onclick="0"/>\n'
        '  <object id="trishape" type="shape" points="190.144;296.336;84.336" vac="tristar" uac="x"/>\n'
        '  <object id="tristar" name="spark.png" x="160" y="250" v="0" onclick="0"/>\n'
        '  <object id="hover" type="mouse_enter" name="hover_box.png" x="420" y="160" canselect="1">\n'
        '    <object id="glow" name="hover_glow.png" x="410" y="150" onclick="0"/>\n  </object>\n'
        + text("hovertext", 420, 290, 200, 30, "hover or click")
        + '  <object id="press" type="click_button" x="720" y="160" aac="count" fc="1">\n'
        '    <img filename="btn_up.png" x="720" y="160"/><img filename="btn_down.png" x="720" y="160"/>\n'
        '  </object>\n'
        + text("presstext", 720, 160, 200, 70, "press me", flags=0)
        + '  <object id="count" type="counter" count="3" vae="countstar"/>\n'
        '  <object id="countstar" name="star.png" x="795" y="250" v="0" onclick="0"/>\n'
        + text("counttext", 690, 310, 260, 30, "three presses: a star")
        + '  <object id="go" type="click_button" x="1020" y="160" aac="timer">\n'
        '    <img filename="btn_blue.png" x="1020" y="160"/><img filename="btn_down.png" x="1020" y="160"/>\n'
        '  </object>\n'
        + text("gotext", 1020, 160, 200, 70, "start timer", flags=0)
        + '  <object id="timer" type="timer" time="2" vac="timerstar" hac="timerwait" uac="x"/>\n'
        '  <object id="timerstar" name="star.png" x="1095" y="250" v="0" onclick="0"/>\n'
        + text("timerwait", 990, 310, 260, 30, "fires 2 s after the press")
        + '  <object id="seq" type="seq_show" showtime="0.8" delaytime="0.3" count="-1" active="1" onclick="0">\n'
        '    <object id="bulb0" name="bulb0.png" x="560" y="420" onclick="0"/>\n'
        '    <object id="bulb1" name="bulb1.png" x="650" y="420" onclick="0"/>\n'
        '    <object id="bulb2" name="bulb2.png" x="740" y="420" onclick="0"/>\n  </object>\n'
        + text("seqtext", 500, 510, 370, 30, "a show sequence, for ever")))
    write("switcher.xml", room(
        "sampleswitcher", "Switcher",
        "Click the left light: it cross-fades to its next frame. The right one steps by itself every second.",
        '  <object id="left" type="switcher" names="light0.png;light1.png;light2.png" '
        'poss="420,220;420,220;420,220" onclick="1" speed="0.4" w="90" h="230" cob="1"/>\n'
        '  <object id="right" type="switcher" names="light0.png;light1.png;light2.png" '
        'poss="860,220;860,220;860,220" delay="1" activate="1" onclick="0"/>\n'
        + text("lefttext", 365, 470, 200, 30, "click: fade", flags=0)
        + text("righttext", 805, 470, 200, 30, "runs by itself", flags=0)))
    write("shutter.xml", room(
        "sampleshutter", "Shutter",
        "Press the button: the shutter slides open, then its ball rolls down.",
        '  <object id="niche" name="niche.png" x="640" y="150" onclick="0"/>\n'
        '  <object id="opened" name="star.png" x="755" y="540" v="0" onclick="0"/>\n'
        '  <object id="shutter" type="shutter_object" name="shutter.png" x="650" y="160" onclick="0" '
        'shutter_offset="250" ball_offset="220" vae="opened;slid">\n'
        '    <object id="sh_ball" type="cadrobj" name="ball.png" x="740" y="180" w="80" h="80" '
        'texrects="0.0.80.80" frames="2" texw="160" framedelay="0.15" animmode="loop" onclick="0"/>\n'
        '  </object>\n'
        + text("slid", 960, 560, 300, 30, "slid open", extra='v="0"')
        + '  <object id="open" type="click_button" x="140" y="320" aac="shutter">\n'
        '    <img filename="btn_up.png" x="140" y="320"/><img filename="btn_down.png" x="140" y="320"/>\n'
        '  </object>\n'
        + text("opentext", 140, 320, 200, 70, "open", flags=0)))


def main():
    os.makedirs(OUT, exist_ok=True)
    make_art()
    make_rooms()


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the art of the sample rooms of the puzzle kinds.

Writes under assets/rooms/samples/puzzles/:
  back_changers.png back_controls.png back_places.png back_clock.png
  back_sliders.png back_spinners.png
                  one backdrop per sample room, with the labels of its parts
  sun.png moon.png leaf.png
                  the pictures of the click changers and of the spinners
  lampoff.png lampon.png glow.png
                  the activate changers and the blending glow
  wheel.png       a strip of the digits 0 to 3 (48 x 192) for slide rotators
  btnup.png btndown.png btn1.png btn2.png btn3.png btn1d.png btn2d.png btn3d.png
                  light buttons and the numbered sequence buttons, up and down
  plate.png bolt.png wrench.png screwdriver.png
                  the multi-tool plate, its bolts and the two tools
  tile1.png tile2.png tile3.png setmark.png slot.png
                  places pieces, the frame shown over a piece in place and the
                  window behind pictures and reels
  face.png hand_long.png hand_short.png hand_sec.png knob.png
                  the clock face and its hands
  track.png vtrack.png thumb.png vthumb.png
                  slider tracks and thumbs
  done.png        the badge shown when a puzzle is solved

Backdrops, fonts and drawing helpers are those of tools/make_sample_items.py.
Needs python3-pil.
Usage: tools/make_sample_puzzles.py [ASSETS-FOLDER]
"""
import math
import os
import sys

from PIL import Image, ImageDraw, ImageFont

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_sample_items import (FONT_BOLD, SS, backdrop, canvas, check_badge, disc,  # noqa: E402
                               save, shrink, star)


def label_font(px):
    return ImageFont.truetype(FONT_BOLD, px)


def sun(size=64):
    big, d = canvas(size, size)
    c = size * SS / 2
    for k in range(12):
        a = k * math.pi / 6
        d.line([(c + math.cos(a) * c * 0.55, c + math.sin(a) * c * 0.55),
                (c + math.cos(a) * c * 0.92, c + math.sin(a) * c * 0.92)], fill=(240, 160, 30, 255), width=SS * 4)
    r = c * 0.5
    d.ellipse((c - r, c - r, c + r, c + r), fill=(250, 200, 40, 255), outline=(220, 140, 20, 255), width=SS * 2)
    return shrink(big, size, size)


def moon(size=64):
    big, d = canvas(size, size)
    s = size * SS
    d.ellipse((s * 0.12, s * 0.12, s * 0.88, s * 0.88), fill=(90, 110, 190, 255))
    d.ellipse((s * 0.32, s * 0.04, s * 1.02, s * 0.74), fill=(0, 0, 0, 0))
    return shrink(big, size, size)


def leaf(size=64):
    big, d = canvas(size, size)
    s = size * SS
    d.ellipse((s * 0.18, s * 0.08, s * 0.82, s * 0.92), fill=(70, 160, 70, 255), outline=(40, 110, 50, 255),
              width=SS * 2)
    d.line([(s * 0.5, s * 0.12), (s * 0.5, s * 0.96)], fill=(40, 110, 50, 255), width=SS * 2)
    return shrink(big, size, size)


def tile(number, body, size=72):
    big, d = canvas(size, size)
    s = size * SS
    d.rounded_rectangle((SS * 2, SS * 2, s - SS * 2, s - SS * 2), radius=SS * 10, fill=body,
                        outline=(60, 50, 40, 255), width=SS * 3)
    d.text((s / 2, s / 2), str(number), font=label_font(s // 2), fill=(255, 255, 255, 255), anchor="mm")
    return shrink(big, size, size)


def slot(size=80):
    big, d = canvas(size, size)
    s = size * SS
    d.rounded_rectangle((0, 0, s - 1, s - 1), radius=SS * 8, fill=(252, 250, 244, 255), outline=(110, 90, 70, 255),
                        width=SS * 3)
    return shrink(big, size, size)


def frame_mark(size=72):
    big, d = canvas(size, size)
    s = size * SS
    d.rounded_rectangle((SS, SS, s - SS, s - SS), radius=SS * 10, outline=(80, 190, 90, 255), width=SS * 5)
    return shrink(big, size, size)


def button(text, down, size=64):
    big, d = canvas(size, size)
    s = size * SS
    body = (200, 70, 60, 255) if down else (120, 120, 130, 255)
    lift = 0 if down else SS * 3
    d.ellipse((SS * 2, SS * 2 + lift, s - SS * 2, s - SS * 2), fill=(60, 50, 50, 255))
    d.ellipse((SS * 2, SS * 2, s - SS * 2, s - SS * 2 - lift), fill=body, outline=(50, 40, 40, 255), width=SS * 2)
    if text:
        d.text((s / 2, s / 2 - lift / 2), text, font=label_font(s // 3), fill=(255, 255, 255, 255), anchor="mm")
    return shrink(big, size, size)


def wheel_strip(w=48, h=48, count=4):
    image = Image.new("RGBA", (w, h * count))
    d = ImageDraw.Draw(image)
    font = label_font(32)
    for i in range(count):
        top = i * h
        d.rectangle((0, top, w - 1, top + h - 1), fill=(245, 240, 225, 255), outline=(90, 80, 70, 255), width=2)
        d.text((w / 2, top + h / 2), str(i), font=font, fill=(50, 40, 30, 255), anchor="mm")
    return image


def lamp(on, size=64):
    big, d = canvas(size, size)
    s = size * SS
    if on:
        d.ellipse((0, 0, s, s), fill=(255, 240, 150, 90))
    d.ellipse((s * 0.2, s * 0.12, s * 0.8, s * 0.72), fill=(250, 220, 90, 255) if on else (150, 150, 140, 255),
              outline=(80, 70, 60, 255), width=SS * 2)
    d.rectangle((s * 0.36, s * 0.7, s * 0.64, s * 0.9), fill=(110, 110, 120, 255))
    return shrink(big, size, size)


def glow(size=96):
    image = Image.new("RGBA", (size, size))
    c = size / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x + 0.5 - c, y + 0.5 - c) / c
            a = max(0.0, 1.0 - r) ** 1.5
            image.putpixel((x, y), (255, 210, 120, int(255 * a)))
    return image


def plate():
    big, d = canvas(240, 120)
    d.rounded_rectangle((0, 0, 240 * SS - 1, 120 * SS - 1), radius=SS * 12, fill=(150, 160, 170, 255),
                        outline=(80, 90, 100, 255), width=SS * 3)
    return shrink(big, 240, 120)


def bolt(size=48):
    big, d = canvas(size, size)
    s = size * SS
    pts = [(s / 2 + math.cos(k * math.pi / 3) * s * 0.45, s / 2 + math.sin(k * math.pi / 3) * s * 0.45)
           for k in range(6)]
    d.polygon(pts, fill=(190, 170, 90, 255), outline=(100, 80, 40, 255))
    d.line([(s * 0.3, s * 0.5), (s * 0.7, s * 0.5)], fill=(90, 70, 30, 255), width=SS * 3)
    return shrink(big, size, size)


def wrench():
    big, d = canvas(96, 40)
    d.rounded_rectangle((20 * SS, 15 * SS, 88 * SS, 25 * SS), radius=SS * 4, fill=(120, 130, 140, 255))
    d.ellipse((2 * SS, 4 * SS, 34 * SS, 36 * SS), fill=(120, 130, 140, 255))
    d.rectangle((2 * SS, 15 * SS, 14 * SS, 25 * SS), fill=(0, 0, 0, 0))
    return shrink(big, 96, 40)


def screwdriver():
    big, d = canvas(96, 40)
    d.rounded_rectangle((50 * SS, 10 * SS, 94 * SS, 30 * SS), radius=SS * 8, fill=(200, 60, 50, 255))
    d.rectangle((8 * SS, 17 * SS, 52 * SS, 23 * SS), fill=(150, 160, 170, 255))
    d.rectangle((2 * SS, 15 * SS, 10 * SS, 25 * SS), fill=(120, 130, 140, 255))
    return shrink(big, 96, 40)


def clock_face(size=280):
    big, d = canvas(size, size)
    s = size * SS
    d.ellipse((SS * 2, SS * 2, s - SS * 2, s - SS * 2), fill=(250, 246, 235, 255), outline=(90, 70, 50, 255),
              width=SS * 6)
    font = label_font(s // 10)
    for k in range(12):
        a = (k - 2) * math.pi / 6
        d.text((s / 2 + math.cos(a) * s * 0.38, s / 2 + math.sin(a) * s * 0.38), str(k + 1), font=font,
               fill=(70, 55, 40, 255), anchor="mm")
    return shrink(big, size, size)


def hand(length, thick, colour):
    """A hand pointing right; its pivot is the texel (thick, thick)."""
    w, h = length + thick * 2, thick * 2
    big, d = canvas(w, h)
    d.rounded_rectangle((0, h * SS * 0.25, w * SS, h * SS * 0.75), radius=h * SS * 0.25, fill=colour)
    d.ellipse((0, 0, h * SS, h * SS), fill=colour)
    return shrink(big, w, h)


def track(w, h):
    big, d = canvas(w, h)
    d.rounded_rectangle((0, 0, w * SS - 1, h * SS - 1), radius=min(w, h) * SS // 2, fill=(120, 100, 80, 255))
    return shrink(big, w, h)


def thumb(w, h):
    big, d = canvas(w, h)
    d.rounded_rectangle((0, 0, w * SS - 1, h * SS - 1), radius=SS * 6, fill=(60, 120, 200, 255),
                        outline=(30, 60, 110, 255), width=SS * 2)
    return shrink(big, w, h)


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "assets")
    folder = os.path.join(assets, "rooms", "samples", "puzzles")
    os.makedirs(folder, exist_ok=True)

    save(backdrop("Image changers", [
        (330, 150, "click each picture until all three show the sun"),
        (330, 420, "slide rotator: click to turn"),
        (930, 150, "press the switch: the lamps change in turn"),
        (930, 420, "blending glow: press the switch"),
        (680, 640, "A green badge shows when a puzzle is solved.")]), folder, "back_changers.png")
    save(backdrop("Puzzle controls", [
        (260, 130, "light buttons: one springs back"),
        (700, 130, "press 1, 2, 3 in order"),
        (1100, 130, "case lock: set 2 0 3"),
        (450, 400, "take the wrench and the screwdriver, then use them on the bolts, left first"),
        (680, 680, "A wrong sequence pops the buttons up after half a second.")]), folder, "back_controls.png")
    save(backdrop("Places", [
        (450, 150, "click a tile to take it, click another to swap: put 1 2 3 in order"),
        (450, 420, "item places: the same with child pictures"),
        (680, 660, "A green frame marks a tile in place.")]), folder, "back_places.png")
    save(backdrop("Clock", [
        (360, 110, "press a hand, turn it, press again: 3 o'clock and 12"),
        (1000, 110, "limited hand: drag within its range"),
        (1000, 470, "ticking hand"),
        (680, 680, "A hand dropped within 15 degrees of its place snaps to it.")]), folder, "back_clock.png")
    save(backdrop("Sliders", [
        (400, 170, "slider: press the thumb, move, press again"),
        (400, 350, "drag slider: hold and drag"),
        (400, 530, "springed slider: drag and let go"),
        (1000, 170, "vertical drag slider")]), folder, "back_sliders.png")
    save(backdrop("Spinners", [
        (430, 150, "click the reels until they show sun, moon, leaf"),
        (1000, 150, "the echo mirrors the middle reel"),
        (680, 660, "A solved sequence locks its reels.")]), folder, "back_spinners.png")

    save(sun(), folder, "sun.png")
    save(moon(), folder, "moon.png")
    save(leaf(), folder, "leaf.png")
    save(lamp(False), folder, "lampoff.png")
    save(lamp(True), folder, "lampon.png")
    save(glow(), folder, "glow.png")
    save(wheel_strip(), folder, "wheel.png")
    save(button("", False), folder, "btnup.png")
    save(button("", True), folder, "btndown.png")
    for n in (1, 2, 3):
        save(button(str(n), False), folder, "btn%d.png" % n)
        save(button(str(n), True), folder, "btn%dd.png" % n)
    save(plate(), folder, "plate.png")
    save(bolt(), folder, "bolt.png")
    save(wrench(), folder, "wrench.png")
    save(screwdriver(), folder, "screwdriver.png")
    save(tile(1, (200, 90, 70, 255)), folder, "tile1.png")
    save(tile(2, (70, 130, 200, 255)), folder, "tile2.png")
    save(tile(3, (190, 150, 50, 255)), folder, "tile3.png")
    save(frame_mark(), folder, "setmark.png")
    save(slot(), folder, "slot.png")
    save(clock_face(), folder, "face.png")
    save(hand(100, 6, (60, 50, 40, 255)), folder, "hand_long.png")
    save(hand(70, 8, (60, 50, 40, 255)), folder, "hand_short.png")
    save(hand(110, 3, (200, 50, 40, 255)), folder, "hand_sec.png")
    save(disc(24, (90, 70, 50), (60, 50, 40)), folder, "knob.png")
    save(track(240, 24), folder, "track.png")
    save(track(24, 240), folder, "vtrack.png")
    save(thumb(24, 24), folder, "thumb.png")
    save(thumb(24, 24), folder, "vthumb.png")
    save(check_badge(), folder, "done.png")
    save(star(48, (240, 200, 60)), folder, "star.png")


if __name__ == "__main__":
    main()

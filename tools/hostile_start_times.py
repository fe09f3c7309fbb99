#!/usr/bin/env python3
"""Times the game's way to its main menu with hostile files in place.

For each hostile file (an element of 160,000 attributes as mainmenu.xml and
inside ui/mainmenu.xml, one of 4,000 attributes with long names as
mainmenu.xml, rooms of many objects naming one damaged image, frame
sheets and animations of 65,536 frames, video objects on one clip, a doubling
definition chain before fonts/default.fnt, a font ascent near INT_MAX, a
demo picture whose regions lie far past its image, system cursors of
8192x8192, a background and a cursor whose compressed data goes on for
megabytes past their rows, a 1024x1024 background of 4.7 MB, no more data
than its size can need, that inflates to gigabytes past its rows, 8192x8192
progressive JPEG backgrounds of four components and of one sending every
bit of every coefficient in a scan of its own) the game
runs in a fresh process from a run folder whose assets/ links to the
shipped ones with that file replaced, headless, straight to the main menu.
Prints the seconds until the log says "run mainmenu window" and that the
menu's room is shown or refused (or the time it was given up after), the
seconds the game then takes to quit after SIGTERM, and the peak memory of
the process until the menu.

    tools/hostile_start_times.py <built rizurude executable> [seconds to give up, default 60]
                                 [parts of case names: only those cases]

Use a Release build for figures that mean something.
"""
import os
import random
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")


def shipped(name):
    with open(os.path.join(ASSETS, name), "rb") as f:
        return f.read()


def attributes(count):
    return "".join(' a%d="%d"' % (i, i % 10) for i in range(count)).encode()


def long_named_attributes(count, name_bytes):
    """count attributes whose names of name_bytes bytes differ only at their end."""
    digits = len(str(count - 1))
    run = b"a" * (name_bytes - digits)
    return b"".join(b" " + run + str(i).zfill(digits).encode() + b'="1"' for i in range(count))


def with_attributes(text, element, count, added=None):
    at = text.index(b"<" + element + b" ") + len(element) + 1
    return text[:at] + (attributes(count) if added is None else added) + text[at:]


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def cut_png(width, height, size):
    """A PNG declaring width x height RGBA pixels, cut off after size bytes."""
    rng = random.Random(1)
    rows = b"".join(b"\0" + bytes(rng.getrandbits(8) for _ in range(width * 4)) for _ in range(2))
    data = zlib.compress(rows * 8, 1)
    png = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += png_chunk(b"IDAT", data)
    return png[:size]


def clear_png(width, height):
    """A whole, valid PNG of width x height transparent black RGBA pixels."""
    raw = zlib.compressobj(9)
    row = b"\0" * (1 + 4 * width)
    data = b"".join(raw.compress(row) for _ in range(height)) + raw.flush()
    png = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    return png + png_chunk(b"IDAT", data) + png_chunk(b"IEND", b"")


class DeflateBits:
    """Bits of a deflate stream, first bit lowest; Huffman codes highest bit first."""

    def __init__(self):
        self.out = bytearray()
        self.byte = 0
        self.used = 0

    def put(self, value, count):
        for i in range(count):
            self._bit((value >> i) & 1)

    def code(self, code, length):
        for i in range(length - 1, -1, -1):
            self._bit((code >> i) & 1)

    def zeros(self, count):
        if self.used + count < 8:
            self.used += count
            return
        count -= 8 - self.used
        self.out.append(self.byte)
        self.out += bytes(count // 8)
        self.byte = 0
        self.used = count % 8

    def _bit(self, bit):
        self.byte |= bit << self.used
        self.used += 1
        if self.used == 8:
            self.out.append(self.byte)
            self.byte = 0
            self.used = 0

    def finish(self):
        if self.used:
            self.out.append(self.byte)
        return bytes(self.out)


def zlib_of_zeros(count):
    """A zlib stream of count zero bytes at about 1,032 to 1, made in time of its own size:
    one dynamic block whose copies of 258 bytes at distance 1 take two bits each."""
    bits = DeflateBits()
    bits.put(1, 1)  # the last block
    bits.put(2, 2)  # dynamic codes
    bits.put(286 - 257, 5)
    bits.put(0, 5)
    bits.put(18 - 4, 4)
    # Code length codes: 18 (runs of zeros) 1 bit, lengths 1 and 2 two bits each.
    for symbol in (16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1):
        bits.put({18: 1, 1: 2, 2: 2}.get(symbol, 0), 3)

    def zero_run(run):
        bits.code(0, 1)
        bits.put(run - 11, 7)

    # Literal 0 and the end of block take 2 bits, length 258 takes 1, the one distance 1.
    bits.code(3, 2)
    zero_run(138)
    zero_run(117)
    bits.code(3, 2)
    zero_run(28)
    bits.code(2, 2)
    bits.code(2, 2)
    left = count
    if left:
        bits.code(2, 2)  # literal 0
        left -= 1
    bits.zeros(2 * (left // 258))
    for _ in range(left % 258):
        bits.code(2, 2)
    bits.code(3, 2)  # end of block
    return b"\x78\xda" + bits.finish() + struct.pack(">I", ((count % 65521) << 16) | 1)


def run_on_png(width, height, data_bytes):
    """A valid width x height RGBA PNG (transparent black) whose compressed stream goes on with
    zeros past its rows, so that its pixel data takes about data_bytes (1,032 times as many zeros)."""
    raw = height * (1 + 4 * width)
    zeros = max(raw, (data_bytes - 20) * 4 * 258)
    png = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    return png + png_chunk(b"IDAT", zlib_of_zeros(zeros)) + png_chunk(b"IEND", b"")


def jpeg_segment(marker, body):
    return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body


def every_bit_jpeg(width, height, components):
    """A valid progressive JPEG of all-zero coefficients that sends every bit of every coefficient
    in a scan of its own: the DC of all components in one scan, then for each component each AC
    coefficient in 14 scans, bit 13 first, then one refinement a bit (1 + 882 scans a component,
    nothing sent twice). Each AC scan walks all the blocks of its component."""
    blocks = ((width + 7) // 8) * ((height + 7) // 8)
    out = b"\xff\xd8" + jpeg_segment(0xDB, b"\0" + b"\1" * 64)
    out += jpeg_segment(0xC2, struct.pack(">BHHB", 8, height, width, components) +
                        b"".join(bytes((c + 1, 0x11, 0)) for c in range(components)))
    # DC table 0: one code "0" (category 0); AC table 0: 4-bit codes of end-of-band runs r << 4.
    out += jpeg_segment(0xC4, b"\x00\x01" + b"\0" * 15 + b"\0")
    out += jpeg_segment(0xC4, b"\x10\x00\x00\x00\x0f" + b"\0" * 12 + bytes(r << 4 for r in range(15)))
    # The DC scan: one zero bit a block.
    dc = jpeg_segment(0xDA, bytes([components]) + b"".join(bytes((c + 1, 0)) for c in range(components)) +
                      b"\x00\x00\x00")
    out += dc + b"\0" * ((blocks * components + 7) // 8)
    # End-of-band runs over every block of a component, packed once.
    bits, left = [], blocks
    while left > 0:
        r = 0
        while r < 14 and (2 << r) <= left:
            r += 1
        run = min(left, (2 << r) - 1)
        bits.append(format(r, "04b") + (format(run - (1 << r), "0%db" % r) if r else ""))
        left -= run
    text = "".join(bits)
    text += "1" * (-len(text) % 8)
    data = bytearray()
    for i in range(0, len(text), 8):
        data.append(int(text[i:i + 8], 2))
        if data[-1] == 0xFF:
            data.append(0)
    for c in range(components):
        for k in range(1, 64):
            for ah, al in [(0, 13)] + [(bit + 1, bit) for bit in range(12, -1, -1)]:
                out += jpeg_segment(0xDA, bytes((1, c + 1, 0, k, k, ah << 4 | al))) + bytes(data)
    return out + b"\xff\xd9"


def demo_picture(count, rect):
    """The demo picture on the shipped demo's images with count regions of that rectangle."""
    head = b'<picture name="assets/pictures/demopeach" strokename="assets/pictures/demopeach_line">\n'
    rows = "".join('<rect rect="%s" numrect="0.0.9000.9000" color="255.204.35.255" coloridx="%d" '
                   'infocolor="1.1.100.255"/>\n' % (rect, i + 7) for i in range(count)).encode()
    return head + rows + b"</picture>\n"


def system_cursors_named(image):
    out = []
    for line in shipped("cursors.xml").split(b"\n"):
        if b'system="true"' in line:
            at = line.index(b'filename="') + 10
            line = line[:at] + image + line[line.index(b'"', at):]
        out.append(line)
    return b"\n".join(out)


def menu_room(objects):
    room = shipped("mainmenu.xml")
    end = room.rindex(b"</Objects>")
    return room[:end] + objects + room[end:]


def numbered(head, count, tail):
    return "".join("%s%d%s" % (head, i, tail) for i in range(count)).encode()


def doubling_defines(lines):
    out = 'DEFINE X0 ("A", "B");\n'
    for i in range(1, lines + 1):
        out += "DEFINE X%d (X%d, X%d);\n" % (i, i - 1, i - 1)
    return out.encode()


def after_bom(text, inserted):
    bom = b"\xef\xbb\xbf"
    return bom + inserted + text[3:] if text.startswith(bom) else inserted + text


def cases():
    font = shipped("fonts/default.fnt")
    return [
        ("shipped files", {}),
        ("mainmenu.xml: room of 160k attributes", {"mainmenu.xml": with_attributes(shipped("mainmenu.xml"), b"room", 160000)}),
        ("mainmenu.xml: room of 4,000 attributes with 14,000-byte names",
         {"mainmenu.xml": with_attributes(shipped("mainmenu.xml"), b"room", 0, long_named_attributes(4000, 14000))}),
        ("ui/mainmenu.xml: object of 160k attributes",
         {"ui/mainmenu.xml": with_attributes(shipped("ui/mainmenu.xml"), b"object", 160000)}),
        ("200 objects on a damaged 8000x8000 PNG",
         {"rooms/mainmenu/cut_big.png": cut_png(8000, 8000, 16800),
          "mainmenu.xml": menu_room(numbered('<object id="cut', 200, '" name="cut_big.png"/>'))}),
        ("20,000 objects on a small damaged PNG",
         {"rooms/mainmenu/cut_small.png": shipped("rooms/mainmenu/sun.png")[:200],
          "mainmenu.xml": menu_room(numbered('<object id="cut', 20000, '" name="cut_small.png"/>'))}),
        ("2,000 cadrobj frames=65536",
         {"mainmenu.xml": menu_room(numbered('<object id="sheet', 2000,
                                             '" type="cadrobj" anim="sun.png" frames="65536" tw="64" th="64" '
                                             'w="1" h="1" speed="0.1"/>'))}),
        ("20,000 cadrobj frames=65536",
         {"mainmenu.xml": menu_room(numbered('<object id="sheet', 20000,
                                             '" type="cadrobj" anim="sun.png" frames="65536" tw="64" th="64" '
                                             'w="1" h="1" speed="0.1"/>'))}),
        ("20,000 anim frames=65536",
         {"mainmenu.xml": menu_room(numbered('<object id="anim', 20000,
                                             '" type="anim" filename="sun.png" frames="65536" cadr_width="1" '
                                             'cadr_height="1" speed="0.1"/>'))}),
        ("2,000 video objects on one clip",
         {"rooms/mainmenu/clip.ogv": shipped("rooms/samples/ghosts/ball.ogv"),
          "mainmenu.xml": menu_room(numbered('<object id="clip', 2000,
                                             '" type="video" name="clip.ogv" w="64" h="64" getfirstframeonload="1"/>'))}),
        ("20,000 video objects on one clip",
         {"rooms/mainmenu/clip.ogv": shipped("rooms/samples/ghosts/ball.ogv"),
          "mainmenu.xml": menu_room(numbered('<object id="clip', 20000,
                                             '" type="video" name="clip.ogv" w="64" h="64" getfirstframeonload="1" '
                                             'active="1"/>'))}),
        ("DEFINE chain of 40 before fonts/default.fnt", {"fonts/default.fnt": after_bom(font, doubling_defines(40))}),
        ("font ascent near INT_MAX",
         {"fonts/default.fnt": font.replace(b"LayerSetAscent Main 21;", b"LayerSetAscent Main 2147483600;")}),
        ("demo picture: 1 region rect 16000x16000",
         {"pictures/demopeach.xml": demo_picture(1, "0.0.16000.16000")}),
        ("demo picture: 4 regions rect 16000x16000",
         {"pictures/demopeach.xml": demo_picture(4, "0.0.16000.16000")}),
        ("demo picture: 160k faulty regions",
         {"pictures/demopeach.xml": demo_picture(160000, "-9.-9.16000.16000")}),
        ("system cursors of 8192x8192",
         {"cursors/huge.png": clear_png(8192, 8192), "cursors.xml": system_cursors_named(b"cursors/huge.png")}),
        ("gui/screenback.png: 16x16 PNG running on for 8 MB", {"gui/screenback.png": run_on_png(16, 16, 8 << 20)}),
        ("cursors/arrow.png: 64x64 PNG running on for 204 KB", {"cursors/arrow.png": run_on_png(64, 64, 204 << 10)}),
        ("gui/screenback.png: 1024x1024 PNG of 4.7 MB running on",
         {"gui/screenback.png": run_on_png(1024, 1024, 4700000)}),
        ("gui/screenback.png: 8192x8192 CMYK JPEG in 3,529 scans",
         {"gui/screenback.png": every_bit_jpeg(8192, 8192, 4)}),
        ("gui/screenback.png: 8192x8192 grey JPEG in 883 scans",
         {"gui/screenback.png": every_bit_jpeg(8192, 8192, 1)}),
    ]


def link_entries(source, target):
    for entry in os.listdir(source):
        os.symlink(os.path.join(source, entry), os.path.join(target, entry))


def put_asset(assets, name, data):
    at = assets
    parts = name.split("/")
    for part in parts[:-1]:
        at = os.path.join(at, part)
        if os.path.islink(at):
            source = os.readlink(at)
            os.remove(at)
            os.mkdir(at)
            link_entries(source, at)
    path = os.path.join(assets, name)
    if os.path.lexists(path):
        os.remove(path)
    with open(path, "wb") as f:
        f.write(data)


def peak_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def run_case(exe, files, give_up):
    home = tempfile.mkdtemp(prefix="rz-hostile-")
    try:
        run = os.path.join(home, "run")
        assets = os.path.join(run, "assets")
        os.makedirs(assets)
        link_entries(ASSETS, assets)
        os.remove(os.path.join(assets, "branding"))  # straight to the main menu
        os.mkdir(os.path.join(assets, "branding"))
        for name, data in files.items():
            put_asset(assets, name, data)
        shutil.copy(exe, os.path.join(run, "rizurude"))
        env = {"SDL_VIDEODRIVER": "dummy", "SDL_RENDER_DRIVER": "software", "SDL_AUDIODRIVER": "dummy",
               "ALSOFT_DRIVERS": "null", "XDG_DATA_HOME": home, "HOME": home, "PATH": "/usr/bin:/bin"}
        log = os.path.join(home, "Kestrune Games", "Rizurude1", "log.txt")
        start = time.monotonic()
        proc = subprocess.Popen([os.path.join(run, "rizurude")], cwd="/", env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown = None
        peak = 0
        while time.monotonic() - start < give_up and proc.poll() is None:
            peak = max(peak, peak_kb(proc.pid))
            try:
                with open(log, "rb") as f:
                    text = f.read()
                    room_done = b"\nShow Room mainmenu" in text or b"\nFile not found mainmenu.xml" in text
                    if b"\nrun mainmenu window\n" in text and room_done:
                        shown = time.monotonic() - start
                        break
            except OSError:
                pass
            time.sleep(0.02)
        peak = max(peak, peak_kb(proc.pid))
        ended = proc.poll() is not None
        quit_after = None
        if not ended:
            asked = time.monotonic()
            proc.send_signal(signal.SIGTERM)
            try:
                proc.wait(timeout=60)
                quit_after = time.monotonic() - asked
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()
        return shown, peak, ended, quit_after
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    exe = os.path.abspath(sys.argv[1])
    give_up = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    only = sys.argv[3:]
    for name, files in cases():
        if only and not any(part in name for part in only):
            continue
        shown, peak, ended, quit_after = run_case(exe, files, give_up)
        if shown is not None:
            what = "main menu after %.2f s" % shown
        elif ended:
            what = "ENDED without a main menu"
        else:
            what = "NO main menu within %.0f s" % give_up
        quit = ", quit %.2f s after SIGTERM" % quit_after if quit_after is not None else ""
        print("%-60s %s%s, peak %d MB" % (name, what, quit, peak // 1024), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Draw Kestrova's bitmaps and icon and write them beside this script.

Output:
  arrow.bmp, folder_closed.bmp, folder_open.bmp
      16x16 pictures for the window tree's image list (index 0, 1, 2), with
      8 bits per pixel, run-length encoded (BI_RLE8: less than half the bytes
      in the program), and a palette of the colours each uses.
      The background is pure magenta (255,0,255), which the program passes
      to ImageList_AddMasked as the mask colour.
  arrow_N.bmp, folder_closed_N.bmp, folder_open_N.bmp for N = 20, 24, 32
      The same pictures for screens of more dots per inch: the shapes are
      laid out on the 16-pixel grid and drawn at N pixels, with an outline
      of one pixel per 16.
  finder.bmp, finder_taken.bmp and finder_N.bmp, finder_taken_N.bmp for
  N = 40, 48, 64
      The finder's two pictures, 32x32 at 96 DPI and larger for screens of
      more dots per inch: a target in a well, and the well without it.
  kestrova.ico
      The application icon: 32x32 and 16x16, 16 colours (4 bits per pixel),
      each with an AND mask.

Only the standard library is used and nothing random, so every run writes
the same bytes.  The generated files are checked in; the build does not run
this script.  Run it again after changing a picture:  python3 res/draw_images.py
"""

import math
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

MAGENTA = (255, 0, 255)


class Canvas:
    """A grid of pixels; None means transparent."""

    def __init__(self, w, h):
        self.w = w
        self.h = h
        self.px = [[None] * w for _ in range(h)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x]

    def rect(self, x0, y0, x1, y1, c):
        """Fill the rectangle with corners (x0,y0) and (x1,y1), inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def shape(self, inside, outline, fill):
        """Paint a region.

        inside(x, y) tells whether a pixel belongs to the region; the
        region's edge pixels (those with a 4-neighbour outside it) get the
        outline colour, the rest get fill(x, y, edge_above), where
        edge_above says the pixel lies just under the top edge.
        """
        cells = {(x, y) for y in range(self.h) for x in range(self.w)
                 if inside(x, y)}
        for (x, y) in sorted(cells, key=lambda p: (p[1], p[0])):
            neighbours = ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1))
            if any(n not in cells for n in neighbours):
                self.set(x, y, outline)
            else:
                above_is_edge = (x, y - 2) not in cells
                self.set(x, y, fill(x, y, above_is_edge))

    def ring(self, cx, cy, r_in, r_out, c):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r_in <= d <= r_out:
                    self.set(x, y, c)

    def disc(self, cx, cy, r, c):
        self.ring(cx, cy, -1.0, r, c)

    def line(self, x0, y0, x1, y1, half_width, c):
        """A thick segment between two points (pixel-centre coordinates)."""
        dx, dy = x1 - x0, y1 - y0
        length2 = dx * dx + dy * dy
        for y in range(self.h):
            for x in range(self.w):
                px, py = x + 0.5, y + 0.5
                t = ((px - x0) * dx + (py - y0) * dy) / length2
                t = max(0.0, min(1.0, t))
                d = math.hypot(px - (x0 + t * dx), py - (y0 + t * dy))
                if d <= half_width:
                    self.set(x, y, c)


def mix(a, b, t):
    """Blend two colours; t=0 gives a, t=1 gives b."""
    t = max(0.0, min(1.0, t))
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


# ---------------------------------------------------------------------------
# Image list pictures (24-bit, magenta background)

SIZES = (16, 20, 24, 32)


def span(t, a, b):
    """Whether grid coordinate t lies in the columns (or rows) a to b, each a
    cell one unit wide around its number."""
    return a - 0.5 <= t < b + 0.5


class Picture(Canvas):
    """A canvas of n x n pixels whose shapes are given on the 16-pixel grid:
    a pixel is looked at in the grid's coordinates of its centre, which at
    16 pixels are its own column and row."""

    def __init__(self, n):
        super().__init__(n, n)
        self.outline_width = n // 16

    def grid(self, x, y):
        k = 16.0 / self.w
        return (x + 0.5) * k - 0.5, (y + 0.5) * k - 0.5

    def region(self, inside):
        return {(x, y) for y in range(self.h) for x in range(self.w)
                if inside(*self.grid(x, y))}

    def shape(self, inside, outline, fill):
        """Paint a region: its edge pixels (within the outline's width of a
        pixel outside it) get the outline colour, the rest fill(u, v,
        under_top) at grid point (u, v), where under_top says the pixel lies
        just under the top edge."""
        cells = self.region(inside)
        w = self.outline_width
        near = [(dx, dy) for dx in range(-w, w + 1) for dy in range(-w, w + 1)
                if 0 < abs(dx) + abs(dy) <= w]
        for (x, y) in sorted(cells, key=lambda p: (p[1], p[0])):
            if any((x + dx, y + dy) not in cells for (dx, dy) in near):
                self.set(x, y, outline)
            else:
                under_top = (x, y - w - 1) not in cells
                self.set(x, y, fill(*self.grid(x, y), under_top))


def draw_arrow(n):
    c = Picture(n)
    outline = (96, 0, 0)
    light = (255, 120, 110)
    mid = (224, 32, 24)
    dark = (150, 0, 0)

    def inside(x, y):
        # Shaft: columns 1..8, rows 5..10.
        if span(x, 1, 8) and span(y, 5, 10):
            return True
        # Head: from column 8 (rows 1..14) narrowing to the tip at column 14.
        if span(x, 8, 14):
            k = 14 - x           # half-height in rows around the 7/8 seam
            return span(y, 7 - k, 8 + k)
        return False

    def fill(x, y, under_top):
        if under_top:
            return light
        if y <= 7:
            return mix(light, mid, (y - 2) / 5.0)
        return mix(mid, dark, (y - 8) / 5.0)

    c.shape(inside, outline, fill)
    return c


def folder_colours():
    return {
        "outline": (110, 70, 0),
        "light": (255, 244, 170),
        "mid": (250, 208, 64),
        "dark": (214, 156, 20),
        "back": (226, 170, 40),
        "back_dark": (190, 132, 16),
    }


def draw_folder_closed(n):
    c = Picture(n)
    k = folder_colours()

    # Tab at the top left, its top right corner cut.
    c.shape(lambda x, y: span(x, 1, 7) and span(y, 2, 5) and not (x >= 6.5 and y < 2.5),
            k["outline"],
            lambda x, y, top: k["back"])

    # Body.
    def body_fill(x, y, under_top):
        if under_top:
            return k["light"]
        return mix(k["mid"], k["dark"], (y - 6) / 7.0)

    c.shape(lambda x, y: span(x, 0, 15) and span(y, 4, 14), k["outline"], body_fill)
    # A soft highlight down the left side and a shaded right side, inside the outline.
    for (x, y) in c.region(lambda u, v: 5.5 <= v < 13.5 and (0.5 <= u < 1.5 or 13.5 <= u < 14.5)):
        if c.get(x, y) == k["outline"]:
            continue
        u, v = c.grid(x, y)
        c.set(x, y, mix(k["light"], k["mid"], (v - 6) / 8.0) if u < 7 else k["dark"])
    return c


def draw_folder_open(n):
    c = Picture(n)
    k = folder_colours()

    # Back of the folder with its tab; seen from inside, so darker.
    c.shape(lambda x, y: span(x, 0, 6) and span(y, 2, 5) and not (x >= 5.5 and y < 2.5),
            k["outline"],
            lambda x, y, top: k["back"])
    c.shape(lambda x, y: span(x, 0, 12) and span(y, 4, 14),
            k["outline"],
            lambda x, y, top: mix(k["back"], k["back_dark"], (y - 5) / 8.0))

    # Front flap, tilted forward: its top edge sits right of its bottom edge.
    def flap_inside(x, y):
        if not span(y, 8, 14):
            return False
        left = 4.0 - (y - 8) * 4.0 / 6.0   # 4 at the top row, 0 at the bottom
        return left - 0.5 <= x <= left + 11.5

    def flap_fill(x, y, under_top):
        if 8.5 <= y < 9.5:
            return k["light"]
        return mix(k["mid"], k["dark"], (y - 10) / 4.0)

    c.shape(flap_inside, k["outline"], flap_fill)
    return c


# ---------------------------------------------------------------------------
# The finder's pictures: a target in a well, and the well with the target taken away

FINDER_SIZES = (32, 40, 48, 64)


def draw_finder(n, taken):
    """A target of rings and a crosshair in a sunken well, laid out on a 32-pixel grid and
    drawn at n pixels; taken, the empty well with the target's place marked."""
    c = Canvas(n, n)
    k = n / 32.0
    well_light = (255, 255, 255)
    well_dark = (128, 128, 128)
    well = (236, 236, 236)
    px = max(1, n // 32)
    c.rect(0, 0, n - 1, n - 1, well)
    for i in range(px):
        c.rect(i, i, n - 1 - i, i, well_dark)          # top edge, shaded: sunken
        c.rect(i, i, i, n - 1 - i, well_dark)          # left edge
        c.rect(i, n - 1 - i, n - 1 - i, n - 1 - i, well_light)
        c.rect(n - 1 - i, i, n - 1 - i, n - 1 - i, well_light)
    centre = n / 2.0
    if taken:
        c.ring(centre, centre, 12.5 * k, 12.5 * k + px, (176, 176, 176))
        return c
    dark = (120, 0, 0)
    red = (220, 30, 20)
    white = (255, 255, 255)
    c.disc(centre, centre, 13.5 * k, dark)
    c.disc(centre, centre, 13.5 * k - px, white)
    c.ring(centre, centre, 8.0 * k, 10.5 * k, red)
    c.disc(centre, centre, 3.5 * k, red)
    # The crosshair, over the rings, reaching past them.
    half = max(0.5, px / 2.0)
    c.line(3 * k, centre, n - 3 * k, centre, half, (0, 0, 0))
    c.line(centre, 3 * k, centre, n - 3 * k, half, (0, 0, 0))
    return c


def rle8(rows):
    """Run-length encode rows of 8-bit indices, bottom row first (BI_RLE8): a run
    of two or more as (count, index), three or more unlike pixels as they are
    (0, count, indices, padded to a word), each row ended by (0, 0) and the
    last by (0, 1)."""
    out = bytearray()
    for row in rows:
        i, n = 0, len(row)
        while i < n:
            j = i
            while j < n and row[j] == row[i] and j - i < 255:
                j += 1
            if j - i >= 2 or n - i < 3:
                out += bytes([j - i, row[i]])
                i = j
                continue
            k = i  # unlike pixels, up to the next run of three
            while k < n and k - i < 255 and not (k + 2 < n and row[k] == row[k + 1] == row[k + 2]):
                k += 1
            if k - i < 3:
                for index in row[i:k]:
                    out += bytes([1, index])
            else:
                out += bytes([0, k - i]) + bytes(row[i:k]) + b"\0" * ((k - i) % 2)
            i = k
        out += b"\0\0"
    out[-2:] = b"\0\1"
    return bytes(out)


def bmp8(canvas):
    """Encode a canvas as a bottom-up 8-bit BMP, run-length encoded, whose palette
    holds the colours it uses; transparent becomes magenta."""
    w, h = canvas.w, canvas.h
    colours = sorted({canvas.get(x, y) or MAGENTA for y in range(h) for x in range(w)})
    assert len(colours) <= 256
    index = {c: i for i, c in enumerate(colours)}
    pixels = rle8([[index[canvas.get(x, y) or MAGENTA] for x in range(w)]
                   for y in range(h - 1, -1, -1)])
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in colours)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, len(pixels),
                       2835, 2835, len(colours), 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    return header + info + palette + pixels


# ---------------------------------------------------------------------------
# Application icon (16 colours)

# The standard 16-colour palette, by index.
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GRAY, RED, LIME, YELLOW, BLUE, FUCHSIA, AQUA, WHITE = range(8, 16)
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def draw_icon32():
    c = Canvas(32, 32)
    # Window with a drop shadow.
    c.rect(3, 4, 29, 26, GRAY)
    c.rect(1, 2, 27, 24, WHITE)
    c.frame(1, 2, 27, 24, BLACK)
    # Title bar with a close button.
    c.rect(2, 3, 26, 6, NAVY)
    c.rect(2, 3, 26, 3, BLUE)
    c.rect(22, 4, 25, 6, SILVER)
    c.set(23, 5, BLACK)
    c.set(24, 5, BLACK)
    c.rect(2, 7, 26, 7, GRAY)
    # Tree in the client area: a root node and three children.
    c.rect(5, 12, 5, 21, GRAY)
    for y in (13, 17, 21):
        c.rect(6, y, 8, y, GRAY)
    c.rect(3, 9, 7, 11, OLIVE)
    c.rect(4, 9, 6, 10, YELLOW)
    c.rect(9, 9, 16, 10, GRAY)
    for y in (13, 17, 21):
        c.rect(9, y - 1, 11, y + 1, OLIVE)
        c.rect(9, y - 1, 10, y, YELLOW)
        c.rect(13, y - 1, 17, y, SILVER)
    # Magnifier over the lower right, reaching past the window.
    c.disc(20.5, 18.5, 5.5, AQUA)
    c.ring(20.5, 18.5, 5.5, 7.3, BLACK)
    # Glint on the glass, upper left.
    for (x, y) in ((18, 15), (17, 16), (16, 17), (16, 18), (19, 15), (17, 17)):
        c.set(x, y, WHITE)
    c.line(25.8, 23.8, 29.5, 27.5, 2.3, BLACK)
    c.line(26.4, 24.4, 29.0, 27.0, 1.0, MAROON)
    return c


# At 16x16 the icon is laid out pixel by pixel.
ICON16 = [
    "KKKKKKKKKKKKKK..",
    "KBBBBBBBBBBBBKg.",
    "KNNNNNNNNNSSNKg.",
    "KWWWWWWWWWWWWKg.",
    "KWYYWGGGGGWWWKg.",
    "KWOOWWWWWWWWWKg.",
    "KWLWWWWWWWWWWKg.",
    "KWLYYWGGKKKWWKg.",
    "KWLOOWWKaaaKWKg.",
    "KWLWWWKaWaaaKKg.",
    "KWLYYWKaaaaaKKg.",
    "KWWOOWKaaaaaKKg.",
    "KKKKKKKKaaaKKKg.",
    ".gggggggKKKggKK.",
    "..............KK",
    "...............K",
]
ICON16_KEYS = {
    "K": BLACK, "B": BLUE, "N": NAVY, "S": SILVER, "W": WHITE, "Y": YELLOW,
    "O": OLIVE, "G": SILVER, "L": GRAY, "g": GRAY, "a": AQUA,
}


def draw_icon16():
    c = Canvas(16, 16)
    for y, row in enumerate(ICON16):
        for x, ch in enumerate(row):
            if ch != ".":
                c.set(x, y, ICON16_KEYS[ch])
    return c


def dib4(canvas):
    """One icon image: BITMAPINFOHEADER, palette, XOR bits, AND mask."""
    w, h = canvas.w, canvas.h
    xor_row = ((w * 4 + 31) // 32) * 4
    and_row = ((w + 31) // 32) * 4
    xor = bytearray()
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(xor_row)
        mrow = bytearray(and_row)
        for x in range(w):
            v = canvas.get(x, y)
            if v is None:
                v = 0
                mrow[x // 8] |= 0x80 >> (x % 8)
            if x % 2 == 0:
                row[x // 2] |= v << 4
            else:
                row[x // 2] |= v
        xor += row
        mask += mrow
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 4, 0,
                         len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in PALETTE)
    return header + palette + bytes(xor) + bytes(mask)


def ico(canvases):
    images = [dib4(cv) for cv in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for cv, data in zip(canvases, images):
        out += struct.pack("<BBBBHHII", cv.w % 256, cv.h % 256, 16, 0, 1, 4,
                           len(data), offset)
        offset += len(data)
    return out + b"".join(images)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    for n in SIZES:
        suffix = "" if n == 16 else "_%d" % n
        write("arrow%s.bmp" % suffix, bmp8(draw_arrow(n)))
        write("folder_closed%s.bmp" % suffix, bmp8(draw_folder_closed(n)))
        write("folder_open%s.bmp" % suffix, bmp8(draw_folder_open(n)))
    for n in FINDER_SIZES:
        suffix = "" if n == 32 else "_%d" % n
        write("finder%s.bmp" % suffix, bmp8(draw_finder(n, False)))
        write("finder_taken%s.bmp" % suffix, bmp8(draw_finder(n, True)))
    write("kestrova.ico", ico([draw_icon32(), draw_icon16()]))


if __name__ == "__main__":
    main()

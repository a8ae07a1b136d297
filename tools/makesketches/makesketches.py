#!/usr/bin/env python3
"""Draws the sketches of the data-entry sheet layouts shown by the sheet print dialog.

Writes src/reports/ui/sketches/*.png (240 x 170, grey lines on white). Run it again after a
change of a drawing; the PNG files are committed, the build only packs them.
"""
import os
import struct
import sys
import zlib

W, H = 240, 170


class Canvas:
    def __init__(self):
        self.px = [[(255, 255, 255)] * W for _ in range(H)]

    def dot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def hline(self, x1, x2, y, c=(0, 0, 0)):
        for x in range(x1, x2 + 1):
            self.dot(x, y, c)

    def vline(self, x, y1, y2, c=(0, 0, 0)):
        for y in range(y1, y2 + 1):
            self.dot(x, y, c)

    def rect(self, x1, y1, x2, y2, c=(0, 0, 0)):
        self.hline(x1, x2, y1, c)
        self.hline(x1, x2, y2, c)
        self.vline(x1, y1, y2, c)
        self.vline(x2, y1, y2, c)

    def fill(self, x1, y1, x2, y2, c):
        for y in range(y1, y2 + 1):
            self.hline(x1, x2, y, c)

    def disc(self, cx, cy, r, c=(128, 128, 128)):
        for y in range(cy - r, cy + r + 1):
            for x in range(cx - r, cx + r + 1):
                if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                    self.dot(x, y, c)

    def png(self):
        raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


GREY = (128, 128, 128)
LIGHT = (200, 200, 200)


def title(c):
    c.fill(10, 6, 90, 9, (0, 0, 0))
    c.fill(150, 7, 230, 8, GREY)


def key_grid(c, columns, lines):
    """ZENTRALOG key sheet: circles, then cells with their inner lines."""
    title(c)
    c.rect(8, 16, 232, 162)
    for col in range(columns):
        for row in range(10):
            x = 12 + 76 * col
            y = 19 + 14 * row
            c.disc(x + 4, y + 6, 4)
            c.rect(x + 11, y, x + 70, y + 13)
            c.vline(x + 17, y, y + 13, GREY)
            for k in range(1, lines):
                yy = y + (13 * k) // lines
                c.hline(x + 17, x + 70, yy, GREY)


def grid(c, parts, zl_frame=False, remarks=False):
    """TRAXPAD grid: 3 x 10 cells with a number column and 1, 2 or 3 parts."""
    title(c)
    c.hline(8, 232, 16)
    c.hline(8, 232, 162)
    if zl_frame:
        c.vline(8, 16, 162)
        c.vline(232, 16, 162)
    for col in range(3):
        for row in range(10):
            x = 10 + 75 * col
            y = 18 + 14 * row
            c.rect(x, y, x + 70, y + 13)
            c.vline(x + 9, y, y + 13, GREY)
            if parts == 1:
                c.hline(x + 9, x + 70, y + 9, GREY)
                if remarks:
                    c.fill(x + 11, y + 11, x + 60, y + 11, LIGHT)
                else:
                    for k in range(1, 6):
                        c.vline(x + 9 + 10 * k, y + 9, y + 13, GREY)
            else:
                for k in range(1, parts):
                    c.hline(x, x + 70, y + (13 * k) // parts, GREY)


def tp_list(c):
    title(c)
    c.hline(8, 232, 16)
    for k in range(10):
        y = 16 + 14 * k
        c.rect(8, y, 232, y + 14)
        c.vline(18, y, y + 14, GREY)
        c.hline(8, 232, y + 5, GREY)
        c.hline(8, 232, y + 10, GREY)
        c.vline(38, y, y + 14, LIGHT)
        c.vline(150, y, y + 14, LIGHT)


def zl_hand(c):
    title(c)
    for x1, x2 in ((10, 115), (125, 230)):
        c.rect(x1, 18, x2, 160)
        c.vline(x1 + 20, 18, 160)
        for k in range(1, 10):
            c.hline(x1, x2, 18 + (142 * k) // 10)


def manual(c):
    title(c)
    c.rect(8, 16, 232, 24)
    for k in range(10):
        y = 24 + 13 * k
        c.rect(8, y, 232, y + 13)
    for x in (18, 60, 68, 79, 87, 98, 106):
        c.vline(x, 16, 154, GREY)
    c.vline(113, 16, 154)
    for k in range(1, 20):
        c.vline(113 + 6 * k, 16, 154, (0, 0, 0) if k % 5 == 0 else LIGHT)


SKETCHES = {
    "BMPEFBGZL1": lambda c: key_grid(c, 3, 3),
    "BMPEFBGZL2": lambda c: key_grid(c, 3, 2),
    "BMPEFBGZL3": lambda c: key_grid(c, 3, 3) or None,
    "BMPEFBGZL4": lambda c: grid(c, 3, zl_frame=True),
    "BMPEFBGZL5": lambda c: (key_grid(c, 1, 3), [c.hline(80, 232, 19 + 14 * r, GREY) for r in range(1, 10)]),
    "BMPEFBGZL6": zl_hand,
    "BMPEFBGTP1": lambda c: grid(c, 1),
    "BMPEFBGTP2": lambda c: grid(c, 1, remarks=True),
    "BMPEFBGTP3": lambda c: grid(c, 2),
    "BMPEFBGTP4": lambda c: grid(c, 3),
    "BMPEFBGTP5": tp_list,
    "BMPEFBGHAND": manual,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "src", "reports", "ui", "sketches")
    os.makedirs(out, exist_ok=True)
    for name, draw in SKETCHES.items():
        c = Canvas()
        draw(c)
        if name == "BMPEFBGZL3":
            # 3x30: three lines per cell, drawn darker than the 3x10 sketch's wrap lines
            for col in range(3):
                for row in range(10):
                    x = 12 + 76 * col
                    y = 19 + 14 * row
                    c.hline(x + 11, x + 70, y + 4, (0, 0, 0))
                    c.hline(x + 11, x + 70, y + 9, (0, 0, 0))
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(c.png())


if __name__ == "__main__":
    main()

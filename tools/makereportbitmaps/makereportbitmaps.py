#!/usr/bin/env python3
"""Draws the three side bands of the cover sheet (ARBEITSGEGENSTAND, MENSCH, BETRIEBSMITTEL).

Writes src/reports/bitmaps/*.png, 20 x 105 pixels in the 16 colours of the classic palette:
a coloured band with a small pictogram at the top. Run it again after a change of a drawing;
the PNG files are committed, the build only packs them.
"""
import os
import struct
import sys
import zlib

W, H = 20, 105
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
NAVY, TEAL, MAROON, GREY = (0, 0, 128), (0, 128, 128), (128, 0, 0), (192, 192, 192)


def png(path, px):
    raw = b"".join(b"\x00" + bytes(c for p in row for c in p) for row in px)

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def band(colour):
    px = [[colour] * W for _ in range(H)]
    for y in range(H):
        px[y][0] = px[y][W - 1] = BLACK
    for x in range(W):
        px[0][x] = px[H - 1][x] = BLACK
    return px


def rect(px, x1, y1, x2, y2, c):
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            px[y][x] = c


def arbeitsgegenstand():
    px = band(TEAL)
    rect(px, 4, 5, 15, 16, WHITE)   # a work piece: a block with a bore
    rect(px, 8, 9, 11, 12, TEAL)
    return px


def mensch():
    px = band(NAVY)
    rect(px, 8, 4, 11, 7, WHITE)    # head
    rect(px, 9, 8, 10, 14, WHITE)   # body
    rect(px, 5, 9, 14, 10, WHITE)   # arms
    rect(px, 7, 15, 8, 20, WHITE)   # legs
    rect(px, 11, 15, 12, 20, WHITE)
    return px


def betriebsmittel():
    px = band(MAROON)
    rect(px, 5, 6, 14, 15, GREY)    # a wheel with teeth
    rect(px, 8, 4, 11, 17, GREY)
    rect(px, 3, 9, 16, 12, GREY)
    rect(px, 8, 9, 11, 12, MAROON)
    return px


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(__file__), "..", "..", "src", "reports", "bitmaps")
    os.makedirs(out, exist_ok=True)
    for name, draw in (("ARBEITSGEGENSTAND", arbeitsgegenstand), ("MENSCH", mensch),
                       ("BETRIEBSMITTEL", betriebsmittel)):
        png(os.path.join(out, name + ".png"), draw())


if __name__ == "__main__":
    main()

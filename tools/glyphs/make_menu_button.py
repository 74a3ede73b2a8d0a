#!/usr/bin/env python3
"""Draws the title bar's default menu-button image as a 32-bit BMP into
resources/MENUBTN.bmp: three 22 x 18 frames side by side (normal, hot,
pressed), their 2 x 2 corners in the fuchsia key. The alpha byte is stored
inverted (0 = opaque), as the title bar turns it round when it loads the
image. Run from the repository root; the file is committed."""
import struct

FRAME_W, H = 22, 18
KEY = (255, 0, 255)
FILLS = [(0x30, 0x50, 0x70), (0x40, 0x70, 0xA0), (0x20, 0x38, 0x50)]   # normal, hot, pressed

def main():
    w = FRAME_W * 3
    rows = []
    for y in range(H):
        row = []
        for frame in range(3):
            for x in range(FRAME_W):
                corner = (x < 2 or x >= FRAME_W - 2) and (y < 2 or y >= H - 2)
                r, g, b = KEY if corner else FILLS[frame]
                row.append(bytes((b, g, r, 0)))
        rows.append(b''.join(row))
    data = b''.join(reversed(rows))   # bottom-up
    header = struct.pack('<2sIHHI', b'BM', 54 + len(data), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, H, 1, 32, 0, len(data), 2835, 2835, 0, 0)
    with open('resources/MENUBTN.bmp', 'wb') as f:
        f.write(header + info + data)

if __name__ == '__main__':
    main()

#!/usr/bin/env python3
"""Writes packaging/windows/servidor-impressao.ico: the agent's icon (the printer the Qt build
draws in AppIcon.cpp: paper going in, the body, the printed sheet, the ready light) at 16, 24, 32,
48 and 64 pixels, 32-bit with alpha, each shape sampled 4x4 per pixel for smooth edges.
Usage: dev/windows-icon.py [OUTPUT]"""
import struct
import sys
from pathlib import Path

PAPER = (0xF5, 0xF5, 0xF5)
BODY = (0x00, 0x72, 0xC6)
LIGHT = (0x55, 0xFF, 0x55)


def rect(x, y, w, h):
    return lambda px, py: x <= px < x + w and y <= py < y + h


def rounded(x, y, w, h, r):
    def inside(px, py):
        if not (x <= px < x + w and y <= py < y + h):
            return False
        cx = min(max(px, x + r), x + w - r)
        cy = min(max(py, y + r), y + h - r)
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    return inside


def ellipse(x, y, w, h):
    return lambda px, py: ((px - x - w / 2) / (w / 2)) ** 2 + ((py - y - h / 2) / (h / 2)) ** 2 <= 1


# Painted in order on a 64-unit canvas, as AppIcon.cpp does.
SHAPES = [(rect(18, 6, 28, 20), PAPER), (rounded(4, 22, 56, 26, 6), BODY),
          (rect(16, 40, 32, 20), PAPER), (ellipse(48, 28, 6, 6), LIGHT)]


def image(size):
    """BGRA rows, bottom-up, then the AND mask, as an icon's BMP wants them."""
    samples = 4
    rows = []
    for row in range(size - 1, -1, -1):
        line = bytearray()
        for column in range(size):
            totals = [0.0, 0.0, 0.0]
            covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = (column + (sx + 0.5) / samples) * 64 / size
                    py = (row + (sy + 0.5) / samples) * 64 / size
                    colour = None
                    for inside, fill in SHAPES:
                        if inside(px, py):
                            colour = fill
                    if colour is not None:
                        covered += 1
                        for i in range(3):
                            totals[i] += colour[i]
            alpha = round(255 * covered / samples ** 2)
            rgb = [round(t / covered) if covered else 0 for t in totals]
            line += bytes((rgb[2], rgb[1], rgb[0], alpha))
        rows.append(bytes(line))
    mask_row = ((size + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    return header + b"".join(rows) + bytes(mask_row * size)


def main():
    output = Path(sys.argv[1]) if len(sys.argv) > 1 else (
        Path(__file__).resolve().parent.parent / "packaging" / "windows" / "servidor-impressao.ico")
    sizes = [16, 24, 32, 48, 64]
    images = [image(size) for size in sizes]
    data = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, bitmap in zip(sizes, images):
        data += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(bitmap), offset)
        offset += len(bitmap)
    output.write_bytes(data + b"".join(images))


if __name__ == "__main__":
    main()

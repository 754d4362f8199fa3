#!/usr/bin/env python3
"""Draws the game's icon, a yellow city bus on a blue tile, as an SVG and as PNGs of the sizes
the desktop uses (data/icons/). The shapes are defined once and both outputs come from them;
PNGs are rasterised here with 4x4 supersampling, so nothing beyond Python is needed."""
import pathlib
import struct
import zlib

OUT = pathlib.Path(__file__).resolve().parent.parent / "data" / "icons"
SIZES = [16, 32, 48, 64, 128, 256, 512]

# Shapes on a 256-unit canvas, drawn in order: ("rect", x, y, w, h, radius, colour) or
# ("circle", cx, cy, r, colour).
SHAPES = [
    ("rect", 8, 8, 240, 240, 48, "#2f6fb5"),        # the tile
    ("rect", 28, 66, 200, 118, 22, "#f4c20d"),      # the bus body
    ("rect", 44, 82, 38, 40, 6, "#cfe8fb"),         # windows
    ("rect", 90, 82, 38, 40, 6, "#cfe8fb"),
    ("rect", 136, 82, 38, 40, 6, "#cfe8fb"),
    ("rect", 182, 82, 30, 72, 6, "#cfe8fb"),        # the door
    ("rect", 28, 136, 148, 10, 0, "#d9820b"),       # the stripe
    ("circle", 72, 184, 22, "#263238"),             # wheels
    ("circle", 72, 184, 9, "#b0bec5"),
    ("circle", 184, 184, 22, "#263238"),
    ("circle", 184, 184, 9, "#b0bec5"),
]


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    for s in SHAPES:
        if s[0] == "rect":
            _, x, y, w, h, r, c = s
            parts.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{c}"/>')
        else:
            _, cx, cy, r, c = s
            parts.append(f'  <circle cx="{cx}" cy="{cy}" r="{r}" fill="{c}"/>')
    parts.append("</svg>\n")
    return "\n".join(parts)


def inside(s, x, y):
    if s[0] == "circle":
        _, cx, cy, r, _ = s
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    _, rx, ry, w, h, r, _ = s
    if not (rx <= x <= rx + w and ry <= y <= ry + h):
        return False
    # Distance into the rounded corner, if the point is in one.
    dx = max(rx + r - x, 0, x - (rx + w - r))
    dy = max(ry + r - y, 0, y - (ry + h - r))
    return dx * dx + dy * dy <= r * r


def rgb(c):
    return tuple(int(c[i:i + 2], 16) for i in (1, 3, 5))


def raster(size, samples=4):
    rows = []
    scale = 256.0 / size
    for py in range(size):
        row = bytearray([0])  # PNG filter type: none
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    x = (px + (sx + 0.5) / samples) * scale
                    y = (py + (sy + 0.5) / samples) * scale
                    colour = None
                    for s in SHAPES:
                        if inside(s, x, y):
                            colour = s[-1]
                    if colour:
                        r, g, b = rgb(colour)
                        acc[0] += r; acc[1] += g; acc[2] += b; acc[3] += 1
            n = samples * samples
            a = acc[3]
            if a:
                row += bytes([round(acc[0] / a), round(acc[1] / a), round(acc[2] / a), round(255 * a / n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    (OUT / "busline.svg").write_text(svg())
    for size in SIZES:
        (OUT / f"busline-{size}.png").write_bytes(raster(size, 4 if size <= 256 else 2))
        print(f"busline-{size}.png")


if __name__ == "__main__":
    main()

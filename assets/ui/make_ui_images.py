#!/usr/bin/env python3
"""Draws the game's HUD and menu images into this folder as PNG files, with nothing but the
Python standard library. Each image is a shape described by signed distances (negative
inside), so its edges are smooth at any size: glyphs are white (the game tints them) with a
dark rim that keeps them readable over the 3D view. Run it again after changing a shape:

    python3 assets/ui/make_ui_images.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
# Pixels a side: the game draws them at 24-96 reference pixels (a 1280x720 screen), so they stay
# sharp up to a 2560-pixel window; mipmaps serve the small sizes.
SIZE = 256


# ---- shapes: functions of (x, y) in -1..1 (y down) giving a signed distance ----

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def box(cx, cy, hw, hh, round_=0.0):
    def d(x, y):
        qx = abs(x - cx) - hw + round_
        qy = abs(y - cy) - hh + round_
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - round_
    return d


def segment(ax, ay, bx, by, r):
    def d(x, y):
        px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
        return math.hypot(px - vx * t, py - vy * t) - r
    return d


def polygon(points):
    def d(x, y):
        best = float("inf")
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            vx, vy, px, py = bx - ax, by - ay, x - ax, y - ay
            t = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy)))
            best = min(best, math.hypot(px - vx * t, py - vy * t))
            if (ay > y) != (by > y) and x < ax + (y - ay) * vx / vy:
                inside = not inside
        return -best if inside else best
    return d


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width


def arc(cx, cy, r, width, start_deg, end_deg):
    """Part of a ring from start to end, angles clockwise from straight up."""
    def d(x, y):
        a = math.degrees(math.atan2(x - cx, -(y - cy))) % 360
        span = (end_deg - start_deg) % 360
        if (a - start_deg) % 360 <= span:
            return abs(math.hypot(x - cx, y - cy) - r) - width
        ends = []
        for e in (start_deg, end_deg):
            ex = cx + r * math.sin(math.radians(e))
            ey = cy - r * math.cos(math.radians(e))
            ends.append(math.hypot(x - ex, y - ey) - width)
        return min(ends)
    return d


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def star(cx, cy, outer, inner, points=5):
    pts = []
    for k in range(points * 2):
        r = outer if k % 2 == 0 else inner
        a = math.pi * k / points
        pts.append((cx + r * math.sin(a), cy - r * math.cos(a)))
    return polygon(pts)


# ---- the images ----

def arrow():
    return polygon([(0, -0.85), (0.72, 0.05), (0.28, 0.05), (0.28, 0.8), (-0.28, 0.8), (-0.28, 0.05),
                    (-0.72, 0.05)])


def bus_marker():  # the bus on the minimap: a round marker with its nose up
    return union(circle(0, 0.1, 0.55), polygon([(0, -0.9), (0.45, -0.15), (-0.45, -0.15)]))


def stop():  # a stop sign: a disc with a bar, on a pole
    return union(minus(circle(0, -0.3, 0.55), box(0, -0.3, 0.32, 0.08)), box(0, 0.5, 0.07, 0.35))


def gate():  # an arch
    return minus(box(0, 0.05, 0.75, 0.7, 0.2), box(0, 0.4, 0.45, 0.6, 0.1))


def finish():  # a chequered flag on a pole
    squares = []
    for i in range(4):
        for j in range(3):
            if (i + j) % 2 == 0:
                squares.append(box(-0.35 + 0.25 * i + 0.125, -0.75 + 0.25 * j + 0.125, 0.125, 0.125))
    flag = minus(box(0.15, -0.375, 0.52, 0.4), union(*squares))
    return union(box(-0.55, 0.05, 0.07, 0.85), flag)


def countdown():  # a stopwatch
    return union(ring(0, 0.12, 0.62, 0.1), segment(0, 0.12, 0, -0.28, 0.08), segment(0, 0.12, 0.25, 0.25, 0.08),
                 box(0, -0.66, 0.16, 0.08))


def lock():
    return union(minus(box(0, 0.3, 0.58, 0.45, 0.1), circle(0, 0.25, 0.12)), arc(0, -0.2, 0.36, 0.1, 270, 90))


def star_full():
    return star(0, 0.05, 0.9, 0.38)


def star_empty():
    return minus(star(0, 0.05, 0.9, 0.38), star(0, 0.07, 0.62, 0.22))


def indicator(direction):
    s = 1 if direction == "right" else -1
    return polygon([(s * 0.85, 0), (s * 0.05, -0.7), (s * 0.05, -0.3), (-s * 0.75, -0.3), (-s * 0.75, 0.3),
                    (s * 0.05, 0.3), (s * 0.05, 0.7)])


def hazard():
    outer = polygon([(0, -0.85), (0.85, 0.7), (-0.85, 0.7)])
    return minus(outer, polygon([(0, -0.42), (0.5, 0.47), (-0.5, 0.47)]))


def horn():  # a trumpet bell with sound lines
    bell = polygon([(-0.8, -0.18), (-0.2, -0.18), (0.35, -0.6), (0.35, 0.6), (-0.2, 0.18), (-0.8, 0.18)])
    return union(bell, arc(0.35, 0, 0.3, 0.07, 45, 135), arc(0.35, 0, 0.55, 0.07, 50, 130))


def engine():  # the power symbol
    return union(arc(0, 0.08, 0.6, 0.11, 35, 325), segment(0, -0.75, 0, -0.05, 0.11))


def reset():  # a round arrow
    head = polygon([(0.3, -0.95), (0.75, -0.6), (0.25, -0.3)])
    return union(arc(0, 0.05, 0.6, 0.11, 40, 330), head)


def pause():
    return union(box(-0.3, 0, 0.14, 0.6, 0.04), box(0.3, 0, 0.14, 0.6, 0.04))


def mode_buttons():  # four arrow keys
    return union(box(0, -0.45, 0.22, 0.22, 0.06), box(0, 0.1, 0.22, 0.22, 0.06), box(-0.55, 0.1, 0.22, 0.22, 0.06),
                 box(0.55, 0.1, 0.22, 0.22, 0.06))


def mode_tilt():  # a phone held at a slant
    c, s = math.cos(math.radians(25)), math.sin(math.radians(25))
    def rot(px, py):
        return (px * c - py * s, px * s + py * c)
    outer = polygon([rot(-0.35, -0.75), rot(0.35, -0.75), rot(0.35, 0.75), rot(-0.35, 0.75)])
    inner = polygon([rot(-0.23, -0.55), rot(0.23, -0.55), rot(0.23, 0.5), rot(-0.23, 0.5)])
    return minus(outer, inner)


def mode_wheel():  # a steering wheel
    return union(ring(0, 0, 0.7, 0.1), circle(0, 0, 0.16), segment(-0.7, 0, 0.7, 0, 0.08), segment(0, 0, 0, 0.7, 0.08))


def fuel():  # a fuel pump
    body = minus(box(-0.15, 0.1, 0.45, 0.75, 0.08), box(-0.15, -0.35, 0.28, 0.18, 0.04))
    return union(body, segment(0.3, -0.3, 0.62, -0.05, 0.07), segment(0.62, -0.05, 0.62, 0.55, 0.07))


def dial():  # the speed dial's face: an open ring with ticks (the needle is drawn by the game)
    parts = [arc(0, 0.1, 0.82, 0.05, 225, 135)]
    for k in range(10):
        a = math.radians(225 + 27 * k)
        x0, y0 = 0.1 * 0 + 0.62 * math.sin(a), 0.1 - 0.62 * math.cos(a)
        x1, y1 = 0.78 * math.sin(a), 0.1 - 0.78 * math.cos(a)
        parts.append(segment(x0, y0, x1, y1, 0.035))
    return union(*parts)


def needle():  # points up from the centre of the image
    return union(polygon([(0, -0.85), (0.07, 0), (-0.07, 0)]), circle(0, 0, 0.1))


IMAGES = {
    "arrow": arrow, "bus": bus_marker, "stop": stop, "gate": gate, "finish": finish, "countdown": countdown,
    "lock": lock, "star": star_full, "star_empty": star_empty,
    "indicator_left": lambda: indicator("left"), "indicator_right": lambda: indicator("right"),
    "hazard": hazard, "horn": horn, "engine": engine, "reset": reset, "pause": pause,
    "mode_buttons": mode_buttons, "mode_tilt": mode_tilt, "mode_wheel": mode_wheel, "fuel": fuel,
    "dial": dial, "needle": needle,
}

RIM = 0.07  # the dark rim's width, in the shape's units


def render(shape):
    px = 2.0 / SIZE
    rows = []
    for j in range(SIZE):
        row = bytearray()
        y = -1 + (j + 0.5) * px
        for i in range(SIZE):
            x = -1 + (i + 0.5) * px
            d = shape(x, y) * 0.92  # a margin so the rim fits inside the image
            glyph = max(0.0, min(1.0, 0.5 - d / px))
            rim = max(0.0, min(1.0, 0.5 - (d - RIM) / px)) * 0.75
            a = glyph + rim * (1 - glyph)
            v = int(round(255 * glyph / a)) if a > 0 else 0
            grey = int(round(v + (30 * (1 - glyph / a) if a > 0 else 0)))
            row += bytes((min(grey, 255), min(grey, 255), min(grey + 4, 255), int(round(255 * a))))
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    raw = b"".join(b"\x00" + r for r in rows)
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    for name, make in IMAGES.items():
        write_png(os.path.join(HERE, name + ".png"), render(make()))


if __name__ == "__main__":
    main()

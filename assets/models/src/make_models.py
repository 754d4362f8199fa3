#!/usr/bin/env python3
"""Builds every model of the game into assets/models/*.glb (run by `make assets`).

Vehicles and people are made in metres (origin on the ground under their middle, +z forward,
+x right, +y up) with their moving parts as named nodes; the game fits each model into the box
it gives the object, so the sizes here match the game's: the buses' lengths and wheel mounts,
the traffic cars' sizes. Simple shapes (box, road, tree...) are made in the unit cube.
"""
import math
import os
import sys

sys.dont_write_bytecode = True  # leave no cache in the source tree
sys.path.insert(0, os.path.dirname(__file__))
from meshkit import Model  # noqa: E402

OUT = os.path.join(os.path.dirname(__file__), "..")

WHITE = (1.0, 1.0, 1.0)
GLASS = (0.12, 0.16, 0.22)
DARK_GLASS = (0.07, 0.09, 0.12)
RUBBER = (0.08, 0.08, 0.09)
HUB = (0.62, 0.64, 0.68)
HEADLIGHT = (1.0, 0.97, 0.8)
LAMP_OFF = (0.35, 0.06, 0.05)
AMBER_OFF = (0.45, 0.28, 0.05)
REVERSE_OFF = (0.6, 0.6, 0.58)
BUMPER = (0.16, 0.16, 0.18)
SIGN_BACK = (0.05, 0.05, 0.06)
SIGN_TEXT = (1.0, 0.62, 0.1)
INTERIOR = (0.1, 0.1, 0.11)
SKIN = (0.93, 0.76, 0.6)
TROUSERS = (0.16, 0.2, 0.35)
SHIRT_DRIVER = (0.2, 0.3, 0.55)
LEAVES = (0.22, 0.52, 0.22)
STEEL = (0.55, 0.57, 0.6)
MARKING = (0.95, 0.95, 0.92)

# The buses, in catalogue order: a city bus, a shuttle, a three-door liner, an express coach, an
# intercity, a double-decker and a touring coach; dearer ones are longer and taller.
# Wheels: 0.5 m radius, 1.05 m from the middle, axles 2.4 m behind the front and 3 m ahead of
# the back, as the game's vehicle mounts them.
BUS_WIDTH = 2.5
MIRROR_REACH = 0.17
WHEEL_RADIUS = 0.5
HALF_TRACK = 1.05
BUSES = [
    # length, height, doors, window rows, roof, stripe colour, style
    dict(length=11.0, height=3.0, doors=2, decks=1, roof="flat", stripe=(0.15, 0.15, 0.18), style="city"),
    dict(length=11.5, height=3.1, doors=2, decks=1, roof="aircon", stripe=(0.95, 0.95, 0.95), style="suburban"),
    dict(length=12.0, height=3.2, doors=3, decks=1, roof="aircon", stripe=(0.98, 0.8, 0.1), style="city"),
    dict(length=12.0, height=3.4, doors=1, decks=1, roof="rounded", stripe=(0.95, 0.95, 0.9), style="coach"),
    dict(length=12.5, height=3.5, doors=2, decks=1, roof="batteries", stripe=(0.1, 0.35, 0.75), style="intercity"),
    dict(length=12.5, height=4.2, doors=2, decks=2, roof="flat", stripe=(0.95, 0.8, 0.2), style="double"),
    dict(length=13.0, height=3.8, doors=1, decks=1, roof="rounded", stripe=(0.85, 0.55, 0.1), style="coach"),
]


def wheel(model, name, x, z, radius, width, with_hub=True):
    """A wheel node turning about its axle: tyre, a hub disc and two spokes that show the turn."""
    w = model.node(name, (x, radius, z))
    out = 1 if x > 0 else -1
    w.prism((x, radius, z), 0, width, radius, radius, 12, RUBBER)
    if with_hub:
        face = x + out * (width / 2 + 0.005)
        w.prism((face, radius, z), 0, 0.02, radius * 0.55, radius * 0.55, 10, HUB)
        for angle in (0.0, math.pi / 2):
            dz, dy = math.cos(angle) * radius * 0.5, math.sin(angle) * radius * 0.5
            lo = (face - 0.015 if out > 0 else face - 0.03, radius - abs(dy) - 0.05, z - abs(dz) - 0.05)
            hi = (face + 0.03 if out > 0 else face + 0.015, radius + abs(dy) + 0.05, z + abs(dz) + 0.05)
            w.box(lo, hi, (0.3, 0.31, 0.34))
    return w


def bus(spec):
    L, H = spec["length"], spec["height"]
    hw = BUS_WIDTH / 2
    # The bumpers reach the model's full length; the body ends 10 cm inside them, so every
    # panel on its ends stays within the length the game gives the model.
    front_axle, rear_axle = L / 2 - 2.4, -L / 2 + 3.0
    front, back = L / 2 - 0.1, -L / 2 + 0.1
    floor, sill = 0.35, 1.15
    arch = WHEEL_RADIUS + 0.12
    m = Model()
    body = m.node("body")

    # Lower sides, cut around the wheel arches; a dark liner behind each wheel.
    cuts = sorted([(rear_axle - arch, rear_axle + arch), (front_axle - arch, front_axle + arch)])
    z = back
    for z0, z1 in cuts + [(front, front)]:
        if z0 > z:
            body.box((-hw, floor, z), (hw, sill, z0), WHITE, "paint")
        z = z1
    for z0, z1 in cuts:
        body.box((-hw + 0.35, floor, z0), (hw - 0.35, sill, z1), INTERIOR)
        body.box((-hw, sill - 0.05, z0), (hw, sill, z1), WHITE, "paint")
    # Upper body.
    # Upper body; what stands on the roof counts in the height.
    roof_top = H - {"rounded": 0.12, "aircon": 0.25, "batteries": 0.3}.get(spec["roof"], 0.0)
    body.box((-hw, sill, back), (hw, roof_top, front), WHITE, "paint")
    if spec["roof"] == "rounded":
        body.box((-hw + 0.18, roof_top, back + 0.2), (hw - 0.18, H, front - 0.25), WHITE, "paint")
    elif spec["roof"] == "aircon":
        body.box((-0.8, roof_top, -1.6), (0.8, H, 1.2), (0.82, 0.83, 0.85))
    elif spec["roof"] == "batteries":
        for zc in (-3.0, -0.5, 2.0):
            body.box((-0.95, roof_top, zc - 0.9), (0.95, H, zc + 0.9), (0.72, 0.74, 0.78))
    H = roof_top

    # Bumpers and a livery stripe along both sides.
    body.box((-hw - 0.03, floor, front - 0.05), (hw + 0.03, 0.62, front + 0.1), BUMPER)
    body.box((-hw - 0.03, floor, back - 0.1), (hw + 0.03, 0.62, back + 0.05), BUMPER)
    stripe_y = (sill + 0.05, sill + 0.22)
    for side in (-1, 1):
        x = side * (hw + 0.004)
        segs = [(back + 0.1, front - 0.1)]
        body.panel_x(x, segs[0][0], segs[0][1], stripe_y[0], stripe_y[1], spec["stripe"], facing=side)

    # Window rows with pillars; the driver's side has no doors.
    deck_h = (H - sill - 0.2) / spec["decks"]
    for deck in range(spec["decks"]):
        y0 = sill + 0.35 + deck * deck_h
        y1 = min(y0 + deck_h - 0.5, H - 0.35)
        if spec["style"] in ("coach", "intercity"):
            y0 += 0.35  # a high deck over the luggage
        pane = 1.6 if spec["style"] != "city" else 1.25
        z = back + 0.6
        while z + pane < front - 1.0:
            for side in (-1, 1):
                body.panel_x(side * (hw + 0.006), z, z + pane - 0.12, y0, y1,
                             DARK_GLASS if spec["style"] in ("coach", "intercity") else GLASS, facing=side)
            z += pane
        # Windscreen and rear window.
        if deck == 0:
            body.panel_z(front + 0.006, -hw + 0.12, hw - 0.12, 0.95, H - 0.6, GLASS)
        else:
            body.panel_z(front + 0.006, -hw + 0.15, hw - 0.15, y0, y1, GLASS)
        body.panel_z(back - 0.006, -hw + 0.3, hw - 0.3, y0 + 0.2, y1, GLASS, facing=-1)

    # Luggage bays on coaches.
    if spec["style"] in ("coach", "intercity"):
        for side in (-1, 1):
            for zc in (-2.5, 0.0, 2.5):
                if rear_axle + arch < zc - 0.9 and zc + 0.9 < front_axle - arch:
                    body.panel_x(side * (hw + 0.005), zc - 0.9, zc + 0.9, 0.5, sill - 0.1,
                                 (0.55, 0.57, 0.6), facing=side)

    # Destination sign over the windscreen.
    sy = H - 0.55
    body.panel_z(front + 0.008, -0.95, 0.95, sy, sy + 0.35, SIGN_BACK)
    for i in range(7):
        x0 = -0.82 + i * 0.24
        body.panel_z(front + 0.012, x0, x0 + 0.15, sy + 0.08, sy + 0.27, SIGN_TEXT)
    # Headlights, mirrors.
    for x in (-hw + 0.35, hw - 0.35):
        body.panel_z(front + 0.006, x - 0.2, x + 0.2, 0.68, 0.88, HEADLIGHT)
    for side in (-1, 1):
        x = side * hw
        body.box((min(x, x + side * 0.12), 2.0, front - 0.35), (max(x, x + side * 0.12), 2.05, front - 0.3), BUMPER)
        xa, xb = sorted((x + side * 0.05, x + side * MIRROR_REACH))
        body.box((xa, 1.6, front - 0.38), (xb, 2.05, front - 0.28), BUMPER)

    # Lamps that the game switches: brake, reverse, indicators.
    brake = m.node("brake_lights", (0, 0.95, back))
    for x in (-hw + 0.25, hw - 0.25):
        brake.panel_z(back - 0.012, x - 0.15, x + 0.15, 0.85, 1.1, LAMP_OFF, "lamp_brake", facing=-1)
    reverse = m.node("reverse_lights", (0, 0.7, back))
    for x in (-hw + 0.6, hw - 0.6):
        reverse.panel_z(back - 0.012, x - 0.12, x + 0.12, 0.66, 0.8, REVERSE_OFF, "lamp_reverse", facing=-1)
    for name, side in (("indicator_left", -1), ("indicator_right", 1)):
        n = m.node(name, (side * hw, 0.8, 0))
        xi = side * (hw - 0.1)
        n.panel_z(front + 0.006, min(xi, xi - side * 0.2), max(xi, xi - side * 0.2), 0.92, 1.05,
                  AMBER_OFF, "lamp_indicator")
        n.panel_z(back - 0.012, min(xi, xi - side * 0.2), max(xi, xi - side * 0.2), 1.15, 1.28,
                  AMBER_OFF, "lamp_indicator", facing=-1)
        n.panel_x(side * (hw + 0.008), front - 1.6, front - 1.4, sill - 0.3, sill - 0.18, AMBER_OFF,
                  "lamp_indicator", facing=side)

    # Doors on the kerb side (+x): a dark opening, and a leaf that slides open along the side.
    door_h = 2.45 if spec["decks"] == 1 else 2.5
    centres = [front - 0.85]
    if spec["doors"] >= 2:
        centres.append((front_axle + rear_axle) / 2 + 0.4)
    if spec["doors"] >= 3:
        centres.append(rear_axle - 1.2)
    for i, zc in enumerate(centres):
        body.panel_x(hw + 0.007, zc - 0.6, zc + 0.6, floor + 0.05, door_h, INTERIOR)
        d = m.node(f"door_{i}", (hw, 1.4, zc))
        d.box((hw + 0.01, floor + 0.08, zc - 0.58), (hw + 0.05, door_h - 0.03, zc + 0.58), BUMPER)
        d.panel_x(hw + 0.052, zc - 0.5, zc + 0.5, 0.8, door_h - 0.12, GLASS)

    # Four wheels in their arches.
    for name, x, z in (("wheel_fl", -HALF_TRACK, front_axle), ("wheel_fr", HALF_TRACK, front_axle),
                       ("wheel_rl", -HALF_TRACK, rear_axle), ("wheel_rr", HALF_TRACK, rear_axle)):
        wheel(m, name, x, z, WHEEL_RADIUS, 0.3)

    driver(m, (-hw + 0.75, 1.0, front - 1.05))
    return m


def driver(m, seat):
    """The driver sitting at the wheel: a torso and head, and two arms and legs as their own
    nodes, pivoted at shoulder and hip, so the game can bend them toward the wheel and pedals."""
    sx, sy, sz = seat
    torso = m.node("driver")
    torso.box((sx - 0.2, sy, sz - 0.15), (sx + 0.2, sy + 0.6, sz + 0.1), SHIRT_DRIVER)
    torso.sphere((sx, sy + 0.78, sz), 0.13, 4, 8, SKIN)
    torso.box((sx - 0.25, sy - 0.1, sz - 0.35), (sx + 0.25, sy, sz + 0.15), BUMPER)  # seat
    for name, side in (("driver_arm_left", -1), ("driver_arm_right", 1)):
        x = sx + side * 0.24
        a = m.node(name, (x, sy + 0.55, sz))
        a.box((x - 0.05, sy + 0.5, sz), (x + 0.05, sy + 0.6, sz + 0.55), SHIRT_DRIVER)
        a.box((x - 0.05, sy + 0.5, sz + 0.55), (x + 0.05, sy + 0.6, sz + 0.65), SKIN)
    for name, side in (("driver_leg_left", -1), ("driver_leg_right", 1)):
        x = sx + side * 0.1
        g = m.node(name, (x, sy + 0.05, sz))
        g.box((x - 0.07, sy, sz), (x + 0.07, sy + 0.12, sz + 0.45), TROUSERS)
        g.box((x - 0.07, sy - 0.55, sz + 0.38), (x + 0.07, sy, sz + 0.5), TROUSERS)


def car(size, style):
    """A traffic car in metres: saloon, hatchback, van or pickup, with brake lights."""
    W, H, L = size
    hw, front, back = W / 2, L / 2 - 0.05, -L / 2 + 0.05  # the bumpers reach the full length
    r = 0.32 if style != "van" else 0.36
    m = Model()
    b = m.node("body")
    belt = 0.45 * H if style in ("saloon", "hatchback") else 0.5 * H
    b.box((-hw, 0.28, back), (hw, belt, front), WHITE, "paint")
    if style == "saloon":
        cab = (back + 0.2 * L, front - 0.3 * L)
    elif style == "hatchback":
        cab = (back + 0.05 * L, front - 0.33 * L)
    elif style == "van":
        cab = (back, front - 0.12 * L)
    else:
        cab = (-0.05 * L, front - 0.3 * L)
    inset = 0.08 if style != "van" else 0.0
    b.box((-hw + inset, belt, cab[0]), (hw - inset, H, cab[1]), WHITE, "paint")
    g0, g1 = belt + 0.06, H - 0.08
    for side in (-1, 1):
        gz0 = cab[0] + 0.12 if style != "van" else front - 0.12 * L - 0.9
        b.panel_x(side * (hw - inset + 0.005), gz0, cab[1] - 0.1, g0, g1, GLASS, facing=side)
    b.panel_z(cab[1] + 0.005, -hw + inset + 0.08, hw - inset - 0.08, g0, g1, GLASS)
    if style in ("saloon", "hatchback"):
        b.panel_z(cab[0] - 0.005, -hw + inset + 0.1, hw - inset - 0.1, g0, g1 - 0.05, GLASS, facing=-1)
    if style == "van":
        b.box((-hw, H * 0.5, front - 0.12 * L), (hw, H * 0.5 + 0.02, front), WHITE, "paint")
    if style == "pickup":  # an open bed behind the cab
        b.box((-hw, belt, back), (-hw + 0.08, belt + 0.25, cab[0]), WHITE, "paint")
        b.box((hw - 0.08, belt, back), (hw, belt + 0.25, cab[0]), WHITE, "paint")
        b.box((-hw, belt, back), (hw, belt + 0.25, back + 0.08), WHITE, "paint")
    for x in (-hw + 0.3, hw - 0.3):
        b.panel_z(front + 0.005, x - 0.16, x + 0.16, belt - 0.2, belt - 0.08, HEADLIGHT)
    b.box((-hw, 0.22, front - 0.05), (hw, 0.42, front + 0.05), BUMPER)
    b.box((-hw, 0.22, back - 0.05), (hw, 0.42, back + 0.05), BUMPER)
    axle_f, axle_r = front - 0.2 * L, back + 0.2 * L
    for x in (-hw + 0.12, hw - 0.12):
        for z in (axle_f, axle_r):
            b.box((min(x, x * 0.8), 0.28, z - r - 0.05), (max(x, x * 0.8), 0.3, z + r + 0.05), INTERIOR)
            b.prism((x, r, z), 0, 0.24, r, r, 10, RUBBER)
            b.prism((x + (0.125 if x > 0 else -0.125), r, z), 0, 0.01, r * 0.55, r * 0.55, 8, HUB)
    brake = m.node("brake_lights", (0, belt - 0.1, back))
    for x in (-hw + 0.22, hw - 0.22):
        brake.panel_z(back - 0.006, x - 0.14, x + 0.14, belt - 0.22, belt - 0.06, LAMP_OFF,
                      "lamp_brake", facing=-1)
    return m


def person():
    """A passenger 1.75 m tall: the shirt takes the game's colour; legs and arms swing from hip
    and shoulder as they walk."""
    m = Model()
    t = m.node("body")
    t.box((-0.19, 0.88, -0.12), (0.19, 1.45, 0.12), WHITE, "paint")
    t.sphere((0, 1.6, 0), 0.14, 5, 8, SKIN)
    t.box((-0.15, 1.68, -0.1), (0.15, 1.75, 0.1), (0.25, 0.18, 0.12))
    for name, x in (("leg_left", -0.1), ("leg_right", 0.1)):
        g = m.node(name, (x, 0.9, 0))
        g.box((x - 0.08, 0.08, -0.08), (x + 0.08, 0.9, 0.08), TROUSERS)
        g.box((x - 0.08, 0.0, -0.09), (x + 0.08, 0.08, 0.14), BUMPER)
    for name, x in (("arm_left", -0.25), ("arm_right", 0.25)):
        a = m.node(name, (x, 1.42, 0))
        a.box((x - 0.06, 0.9, -0.06), (x + 0.06, 1.44, 0.06), WHITE, "paint")
        a.box((x - 0.05, 0.82, -0.05), (x + 0.05, 0.9, 0.05), SKIN)
    return m


# ---- simple shapes in the unit cube ----

def unit(build, ao=False):
    m = Model(ao=ao)
    build(m.node("body"))
    return m


def road(n):
    """Asphalt in the object's colour with white edge lines and a dashed centre line, laid in
    strips of the top face so no marking overlaps the asphalt."""
    n.box((-0.5, -0.5, -0.5), (0.5, 0.499, 0.5), WHITE, "paint")
    y = 0.5
    xs = [-0.5, -0.47, -0.45, -0.012, 0.012, 0.45, 0.47, 0.5]

    def strip(x0, x1, z0, z1, colour, material):
        n.quad((x0, y, z0), (x0, y, z1), (x1, y, z1), (x1, y, z0), colour, material)
    for i in range(7):
        if i == 3:
            continue
        line = i in (1, 5)
        strip(xs[i], xs[i + 1], -0.5, 0.5, MARKING if line else WHITE, "plain" if line else "paint")
    for d in range(20):
        z0, z1 = -0.5 + d / 20, -0.5 + (d + 1) / 20
        dash = d % 2 == 0
        strip(xs[3], xs[4], z0, z1, MARKING if dash else WHITE, "plain" if dash else "paint")


def junction(n):
    """A junction's asphalt with a zebra crossing over each of its four mouths."""
    n.box((-0.5, -0.5, -0.5), (0.5, 0.499, 0.5), WHITE, "paint")
    y = 0.5
    inner = 0.3
    n.quad((-inner, y, -inner), (-inner, y, inner), (inner, y, inner), (inner, y, -inner), WHITE, "paint")
    stripes = 9
    for side in range(4):
        for k in range(stripes * 2):
            u0 = -inner + 2 * inner * k / (stripes * 2)
            u1 = -inner + 2 * inner * (k + 1) / (stripes * 2)
            colour, material = (MARKING, "plain") if k % 2 else (WHITE, "paint")
            a, b = inner, 0.5
            if side == 0:
                quad = ((u0, y, a), (u0, y, b), (u1, y, b), (u1, y, a))
            elif side == 1:
                quad = ((u0, y, -b), (u0, y, -a), (u1, y, -a), (u1, y, -b))
            elif side == 2:
                quad = ((a, y, u0), (a, y, u1), (b, y, u1), (b, y, u0))
            else:
                quad = ((-b, y, u0), (-b, y, u1), (-a, y, u1), (-a, y, u0))
            n.quad(*quad, colour, material)
    for c in ((-0.5, -0.5), (0.3, -0.5), (-0.5, 0.3), (0.3, 0.3)):  # corners: plain asphalt
        x0, z0 = c
        n.quad((x0, y, z0), (x0, y, z0 + 0.2), (x0 + 0.2, y, z0 + 0.2), (x0 + 0.2, y, z0), WHITE, "paint")


def tree(n):
    n.prism((0, -0.3, 0), 1, 0.4, 0.08, 0.07, 8, WHITE, "paint")
    n.prism((0, 0.05, 0), 1, 0.4, 0.5, 0.2, 9, LEAVES)
    n.prism((0, 0.32, 0), 1, 0.36, 0.36, 0.0, 9, (0.26, 0.58, 0.25))


def arrow(n):
    n.box((-0.15, 0.0, -0.15), (0.15, 0.5, 0.15), WHITE, "paint")
    n.prism((0, -0.25, 0), 1, 0.5, 0.0001, 0.45, 10, WHITE, "paint")


def stop_marking(n):
    t, y0, y1 = 0.08, -0.5, 0.5
    n.box((-0.5, y0, -0.5), (-0.5 + t, y1, 0.5), WHITE, "paint")
    n.box((0.5 - t, y0, -0.5), (0.5, y1, 0.5), WHITE, "paint")
    n.box((-0.5 + t, y0, -0.5), (0.5 - t, y1, -0.5 + t * 0.3), WHITE, "paint")
    n.box((-0.5 + t, y0, 0.5 - t * 0.3), (0.5 - t, y1, 0.5), WHITE, "paint")
    n.box((-0.5 + t, y0, -0.01), (0.5 - t, y1, 0.01), WHITE, "paint")


def building(n):
    """A block with a darker ground floor of shop windows, a grid of windows above and a roof
    ledge."""
    n.box((-0.49, -0.5, -0.49), (0.49, 0.5, 0.49), WHITE, "paint")
    n.box((-0.5, 0.47, -0.5), (0.5, 0.5, 0.5), (0.42, 0.4, 0.4))
    floors, columns = 5, 4
    for side in range(4):
        for c in range(columns):
            u = -0.36 + c * 0.24
            for f in range(floors):
                y = -0.26 + f * 0.15
                _facade_panel(n, side, u, y, 0.15, 0.08, GLASS)
            _facade_panel(n, side, u, -0.42, 0.2, 0.1, (0.3, 0.42, 0.5))
        _facade_panel(n, side, 0, -0.345, 0.98, 0.02, (0.5, 0.3, 0.25))


def building_shops(n):
    """A low block of flats over a row of shops: big glazed fronts under a coloured awning."""
    n.box((-0.49, -0.5, -0.49), (0.49, 0.5, 0.49), WHITE, "paint")
    n.box((-0.5, 0.46, -0.5), (0.5, 0.5, 0.5), (0.35, 0.33, 0.33))
    for side in range(4):
        for c in range(3):
            u = -0.32 + c * 0.32
            for f in range(3):
                _facade_panel(n, side, u, -0.02 + f * 0.2, 0.2, 0.11, GLASS)
            _facade_panel(n, side, u, -0.36, 0.28, 0.22, (0.32, 0.45, 0.55))
        _facade_panel(n, side, 0, -0.2, 0.99, 0.05, (0.75, 0.2, 0.18))


def building_tall(n):
    """A tower: narrow windows in many rows and a plant room on the roof."""
    n.box((-0.49, -0.5, -0.49), (0.49, 0.46, 0.49), WHITE, "paint")
    n.box((-0.25, 0.46, -0.25), (0.25, 0.5, 0.25), (0.55, 0.55, 0.57))
    for side in range(4):
        for c in range(6):
            u = -0.4 + c * 0.16
            for f in range(9):
                _facade_panel(n, side, u, -0.4 + f * 0.095, 0.08, 0.06, GLASS)


def _facade_panel(n, side, u, y, w, h, colour):
    if side == 0:
        n.panel_z(0.5, u - w / 2, u + w / 2, y - h / 2, y + h / 2, colour)
    elif side == 1:
        n.panel_z(-0.5, -u - w / 2, -u + w / 2, y - h / 2, y + h / 2, colour, facing=-1)
    elif side == 2:
        n.panel_x(0.5, -u - w / 2, -u + w / 2, y - h / 2, y + h / 2, colour)
    else:
        n.panel_x(-0.5, u - w / 2, u + w / 2, y - h / 2, y + h / 2, colour, facing=-1)


def shelter(n):
    n.box((-0.5, 0.42, -0.5), (0.5, 0.5, 0.5), WHITE, "paint")
    n.box((-0.48, -0.5, -0.5), (0.48, 0.42, -0.44), GLASS)
    for x in (-0.47, 0.47):
        n.box((x - 0.03, -0.5, 0.4), (x + 0.03, 0.42, 0.46), STEEL)
    n.box((-0.4, -0.2, -0.44), (0.4, -0.14, -0.2), STEEL)
    n.box((0.3, -0.1, -0.43), (0.46, 0.3, -0.41), (0.95, 0.75, 0.15))  # timetable


def gate(n):
    n.box((-0.5, -0.5, -0.5), (-0.4, 0.5, 0.5), WHITE, "paint")
    n.box((0.4, -0.5, -0.5), (0.5, 0.5, 0.5), WHITE, "paint")
    n.box((-0.4, 0.3, -0.3), (0.4, 0.5, 0.3), WHITE, "paint")


def street_light(n):
    n.prism((0, -0.05, 0), 1, 0.9, 0.04, 0.03, 6, STEEL)
    n.box((-0.03, 0.38, -0.03), (0.03, 0.42, 0.4), STEEL)
    n.box((-0.08, 0.34, 0.25), (0.08, 0.4, 0.5), (1.0, 0.95, 0.75))


def stop_sign(n):
    """The stop's pole and its round sign."""
    n.prism((0, -0.1, 0), 1, 0.8, 0.05, 0.05, 6, STEEL)
    n.prism((0, 0.36, 0), 2, 0.06, 0.35, 0.35, 12, (0.1, 0.45, 0.2))
    n.prism((0, 0.36, 0), 2, 0.08, 0.22, 0.22, 12, (0.95, 0.85, 0.2))


def depot(n):
    """The bus depot: a long hall with three tall doors on its front."""
    n.box((-0.5, -0.5, -0.5), (0.5, 0.38, 0.5), WHITE, "paint")
    n.box((-0.5, 0.38, -0.5), (0.5, 0.5, 0.5), (0.45, 0.2, 0.15))
    for i in range(3):
        x = -0.3 + i * 0.3
        n.panel_z(0.502, x - 0.11, x + 0.11, -0.5, 0.15, (0.3, 0.32, 0.35))
    n.panel_z(0.502, -0.4, 0.4, 0.22, 0.32, (0.95, 0.75, 0.15))


def build_all():
    out = {}
    out["box"] = out["cube"] = unit(lambda n: n.box((-0.5,) * 3, (0.5,) * 3, WHITE, "paint"))
    out["plane"] = unit(lambda n: n.quad((-0.5, 0, -0.5), (-0.5, 0, 0.5), (0.5, 0, 0.5), (0.5, 0, -0.5),
                                         WHITE, "paint"))
    out["road"] = unit(road)
    out["cylinder"] = unit(lambda n: n.prism((0, 0, 0), 1, 1.0, 0.5, 0.5, 14, WHITE, "paint"))
    out["cone"] = unit(lambda n: n.prism((0, 0, 0), 1, 1.0, 0.5, 0.0, 14, WHITE, "paint"))
    out["sphere"] = unit(lambda n: n.sphere((0, 0, 0), 0.5, 6, 10, WHITE, "paint"))
    out["wheel"] = unit(lambda n: n.prism((0, 0, 0), 0, 1.0, 0.5, 0.5, 12, RUBBER))
    out["tree"] = unit(tree, ao=True)
    out["arrow"] = unit(arrow)
    out["stop_marking"] = unit(stop_marking)
    out["building"] = unit(building, ao=True)
    out["building_shops"] = unit(building_shops, ao=True)
    out["building_tall"] = unit(building_tall, ao=True)
    out["junction"] = unit(junction)
    out["shelter"] = unit(shelter, ao=True)
    out["gate"] = unit(gate)
    out["street_light"] = unit(street_light)
    out["stop_sign"] = unit(stop_sign)
    out["depot"] = unit(depot, ao=True)
    for i, spec in enumerate(BUSES):
        out[f"bus{i}"] = bus(spec)
    for style, size in (("saloon", (1.8, 1.45, 4.4)), ("hatchback", (1.7, 1.5, 3.8)),
                        ("van", (2.0, 2.2, 5.0)), ("pickup", (1.9, 1.8, 5.2))):
        out[style] = car(size, style)
    out["person"] = person()
    return out


if __name__ == "__main__":
    for name, model in build_all().items():
        model.write(os.path.join(OUT, name + ".glb"))
    print(f"make_models: wrote {len(build_all())} models")

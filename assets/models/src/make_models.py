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
from meshkit import Model, lerp_quad  # noqa: E402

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

# The buses, in catalogue order, each its own kind: a city bus, an electric shuttle, an
# articulated liner, an express coach, an intercity, a double-decker and a touring coach; dearer
# ones are longer and taller. Wheels: 0.5 m radius, 1.05 m from the middle, axles 2.4 m behind
# the front and 3 m ahead of the back, as the game's vehicle mounts them (the touring coach's
# third axle only rolls along).
# `rake`: how far the windscreen's top leans back; `nose`, `tail`: the roundings where the front
# and the back meet the roof (metres).
BUS_WIDTH = 2.5
MIRROR_REACH = 0.17
WHEEL_RADIUS = 0.5
HALF_TRACK = 1.05
FLOOR, SILL = 0.35, 1.15
BELLOWS = (0.09, 0.09, 0.1)
CAB = (0.2, 0.21, 0.23)
CAB_FLOOR = (0.3, 0.3, 0.32)
BUSES = [
    dict(length=11.0, height=3.0, style="city", doors=2, roof="flat", stripe=(0.15, 0.15, 0.18),
         rake=0.0, nose=0.15, tail=0.12),
    dict(length=11.5, height=3.1, style="shuttle", doors=2, roof="batteries", stripe=(0.95, 0.95, 0.95),
         rake=0.25, nose=0.5, tail=0.45),
    dict(length=12.0, height=3.2, style="articulated", doors=3, roof="aircon", stripe=(0.98, 0.8, 0.1),
         rake=0.0, nose=0.2, tail=0.15),
    dict(length=12.0, height=3.4, style="coach", doors=1, roof="rounded", stripe=(0.95, 0.95, 0.9),
         rake=0.6, nose=0.35, tail=0.3),
    dict(length=12.5, height=3.5, style="intercity", doors=2, roof="aircon", stripe=(0.1, 0.35, 0.75),
         rake=0.15, nose=0.22, tail=0.2),
    dict(length=12.5, height=4.2, style="double", doors=2, roof="flat", stripe=(0.95, 0.8, 0.2),
         rake=0.0, nose=0.3, tail=0.3),
    dict(length=13.0, height=3.8, style="tourer", doors=2, roof="rounded", stripe=(0.85, 0.55, 0.1),
         rake=0.8, nose=0.45, tail=0.5, tag_axle=True),
]
# Where the driver sits, from the front of the bus: the game pins the figure's hands and feet to
# the wheel and the pedals from the same point.
DRIVER_SEAT = (-0.7, SILL + 0.3, -1.1)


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


def _rounding(z, y, r, dz, dy):
    """The corner of a side profile at (z, y) cut off by a rounding of `r` toward (dz, dy)."""
    if r < 0.3:
        return [(z, y - dy * r), (z + dz * r, y)]
    k = 1 - math.sqrt(0.5)
    return [(z, y - dy * r), (z + dz * k * r, y - dy * k * r), (z + dz * r, y)]


class BusShape:
    """The measures of one bus that its parts are placed by."""

    def __init__(self, spec):
        self.spec = spec
        self.style = spec["style"]
        self.L, self.H = spec["length"], spec["height"]
        self.hw = BUS_WIDTH / 2
        self.front, self.back = self.L / 2 - 0.1, -self.L / 2 + 0.1
        self.front_axle, self.rear_axle = self.L / 2 - 2.4, -self.L / 2 + 3.0
        self.axles = [self.rear_axle, self.front_axle]
        if spec.get("tag_axle"):
            self.axles.append(self.rear_axle - 1.35)
        extra = {"rounded": 0.12, "aircon": 0.25, "batteries": 0.3}.get(spec["roof"], 0.0)
        self.top = self.H - extra
        self.rake, self.nose, self.tail = spec["rake"], spec["nose"], spec["tail"]
        self.shield = self.top - self.nose  # where the windscreen meets the roof's rounding
        self.decks = 2 if self.style == "double" else 1
        self.high_deck = self.style in ("coach", "tourer", "intercity")
        self.bellows = (-1.35, -0.65) if self.style == "articulated" else None

    def front_at(self, y):
        """How far forward the front reaches at height y (the windscreen leans back)."""
        t = max(0.0, min(1.0, (y - SILL) / (self.shield - SILL)))
        return self.front - self.rake * t

    def profile(self):
        f, b, top = self.front, self.back, self.top
        return ([(b, SILL), (f, SILL)] + _rounding(f - self.rake, top, self.nose, -1, 1)
                + list(reversed(_rounding(b, top, self.tail, 1, 1))))

    def windscreen(self):
        """The windscreen's opening and the sign band over it, as (v0, v1) up the front."""
        if self.decks == 2:
            return (0.03, 0.44), (0.47, 0.54)
        if self.style == "shuttle":
            return (0.03, 0.8), (0.84, 0.96)
        return (0.04, 0.76), (0.8, 0.95)


def bus(spec):
    s = BusShape(spec)
    hw, front, back, top = s.hw, s.front, s.back, s.top
    arch = WHEEL_RADIUS + 0.12
    m = Model()
    body = m.node("body")

    # Lower sides, cut around the wheel arches; a dark liner behind each wheel.
    cuts = sorted((a - arch, a + arch) for a in s.axles)
    z = back
    for z0, z1 in cuts + [(front, front)]:
        if z0 > z:
            body.box((-hw, FLOOR, z), (hw, SILL, z0), WHITE, "paint")
        z = max(z, z1)
    for z0, z1 in cuts:
        body.box((-hw + 0.35, FLOOR, z0), (hw - 0.35, SILL, z1), INTERIOR)
        body.box((-hw, SILL - 0.05, z0), (hw, SILL, z1), WHITE, "paint")

    # The upper body is its side profile swept across the width; the windscreen is an opening
    # into the driver's cab, so the driver shows through it.
    (h0, h1), (g0, g1) = s.windscreen()
    front_face = {}

    def faces(i, corners, outward):
        if i == 0:
            return True  # the floor, hidden on the lower body
        if i == 1:
            front_face.update(corners=corners, outward=outward)
            body.quad_with_hole(corners, outward, (0.04, 0.96, h0, h1), WHITE, "paint")
            return True
        return False
    body.extrude_x(s.profile(), -hw, hw, WHITE, "paint", faces)
    cab(body, s, SILL + h1 * (s.shield - SILL))
    on_front = front_face["corners"], front_face["outward"]

    def front_panel(u0, u1, v0, v1, colour, lift=0.008):
        c, out = on_front
        body.facing_quad(*(lerp_quad(c, u, v, lift, out) for u, v in ((u0, v0), (u1, v0), (u1, v1), (u0, v1))),
                         out, colour)

    # Destination sign over the windscreen: dark, with lit letters.
    front_panel(0.12, 0.88, g0, g1, SIGN_BACK)
    for i in range(7):
        u = 0.16 + i * 0.1
        front_panel(u, u + 0.065, g0 + 0.2 * (g1 - g0), g1 - 0.2 * (g1 - g0), SIGN_TEXT, 0.012)
    if s.decks == 2:
        front_panel(0.05, 0.95, 0.58, 0.93, GLASS)  # the upper deck's front window

    roof(body, s)
    # Bumpers and a livery stripe along both sides.
    body.box((-hw - 0.03, FLOOR, front - 0.05), (hw + 0.03, 0.62, front + 0.1), BUMPER)
    body.box((-hw - 0.03, FLOOR, back - 0.1), (hw + 0.03, 0.62, back + 0.05), BUMPER)
    for side in (-1, 1):
        body.panel_x(side * (hw + 0.004), back + 0.1, front - 0.1, SILL + 0.05, SILL + 0.22, spec["stripe"],
                     facing=side)
        if s.decks == 2:
            mid = SILL + (top - SILL) / 2
            body.panel_x(side * (hw + 0.004), back + 0.1, front - 0.1, mid - 0.12, mid + 0.02, spec["stripe"],
                         facing=side)
    side_windows(body, s)
    rear(body, s)
    if s.high_deck:  # luggage bays between the axles
        for side in (-1, 1):
            for zc in (-2.5, 0.0, 2.5):
                if s.rear_axle + arch < zc - 0.9 and zc + 0.9 < s.front_axle - arch:
                    body.panel_x(side * (hw + 0.005), zc - 0.9, zc + 0.9, 0.5, SILL - 0.1, (0.55, 0.57, 0.6),
                                 facing=side)
    if s.bellows:
        bellows(body, s)

    # Headlights, mirrors.
    for x in (-hw + 0.35, hw - 0.35):
        body.panel_z(front + 0.006, x - 0.2, x + 0.2, 0.68, 0.88, HEADLIGHT)
    arm_y = 2.35 if s.high_deck else 2.05
    for side in (-1, 1):
        x = side * hw
        zm = s.front_at(arm_y) - 0.3
        body.box((min(x, x + side * 0.12), arm_y - 0.05, zm - 0.05), (max(x, x + side * 0.12), arm_y, zm), BUMPER)
        xa, xb = sorted((x + side * 0.05, x + side * MIRROR_REACH))
        body.box((xa, arm_y - 0.45, zm - 0.08), (xb, arm_y, zm + 0.02), BUMPER)

    lamps(m, s)
    doors(m, body, s)
    for name, x, z in (("wheel_fl", -HALF_TRACK, s.front_axle), ("wheel_fr", HALF_TRACK, s.front_axle),
                       ("wheel_rl", -HALF_TRACK, s.rear_axle), ("wheel_rr", HALF_TRACK, s.rear_axle)):
        wheel(m, name, x, z, WHEEL_RADIUS, 0.3)
    if len(s.axles) > 2:
        for name, x in (("wheel_tl", -HALF_TRACK), ("wheel_tr", HALF_TRACK)):
            wheel(m, name, x, s.axles[2], WHEEL_RADIUS, 0.3)
    driver(m, (DRIVER_SEAT[0], DRIVER_SEAT[1], s.L / 2 + DRIVER_SEAT[2]))
    return m


def cab(n, s, ceiling):
    """The driver's cab behind the windscreen, its walls facing in."""
    x0, x1 = -s.hw + 0.03, s.hw - 0.03
    z0, zf = s.front - 2.2, s.front - 0.02
    zc = s.front_at(ceiling) - 0.02
    n.facing_quad((x0, SILL + 0.01, z0), (x1, SILL + 0.01, z0), (x1, SILL + 0.01, zf), (x0, SILL + 0.01, zf),
                  (0, 1, 0), CAB_FLOOR)
    n.facing_quad((x0, ceiling, z0), (x1, ceiling, z0), (x1, ceiling, zc), (x0, ceiling, zc), (0, -1, 0), CAB)
    for x, out in ((x0, (1, 0, 0)), (x1, (-1, 0, 0))):
        n.facing_quad((x, SILL, z0), (x, SILL, zf), (x, ceiling, zc), (x, ceiling, z0), out, CAB)
    n.facing_quad((x0, SILL, z0), (x1, SILL, z0), (x1, ceiling, z0), (x0, ceiling, z0), (0, 0, 1), CAB)


def roof(n, s):
    hw, top, H = s.hw, s.top, s.H
    kind = s.spec["roof"]
    if kind == "rounded":
        n.box((-hw + 0.25, top, s.back + s.tail + 0.1), (hw - 0.25, H, s.front - s.rake - s.nose - 0.1), WHITE,
              "paint")
    elif kind == "aircon":
        z0, z1 = (0.2, 2.6) if s.bellows else (-1.6, 1.2)
        n.box((-0.8, top, z0), (0.8, H, z1), (0.82, 0.83, 0.85))
    elif kind == "batteries":
        for zc in (-3.0, -0.6, 1.8):
            n.box((-0.95, top, zc - 0.9), (0.95, H, zc + 0.9), (0.72, 0.74, 0.78))
    if s.style == "shuttle":  # a white roof over its glass sides
        y = top + 0.004
        n.quad((-hw, y, s.back + s.tail), (-hw, y, s.front - s.rake - s.nose), (hw, y, s.front - s.rake - s.nose),
               (hw, y, s.back + s.tail), (0.93, 0.94, 0.95), "plain")
    if s.style == "tourer":  # glass in the roof over the seats
        y = H + 0.004
        z = s.back + s.tail + 0.5
        while z + 1.4 < s.front - s.rake - s.nose - 0.3:
            n.quad((-hw + 0.4, y, z), (-hw + 0.4, y, z + 1.3), (hw - 0.4, y, z + 1.3), (hw - 0.4, y, z), DARK_GLASS,
                   "plain")
            z += 1.5


def side_windows(n, s):
    """Rows of panes with pillars between, from the back to the driver's cab."""
    hw = s.hw
    deck_h = (s.top - SILL - 0.2) / s.decks
    glass = DARK_GLASS if s.high_deck else GLASS
    pane = {"city": 1.25, "articulated": 1.25, "shuttle": 2.6, "tourer": 2.2}.get(s.style, 1.6)
    for deck in range(s.decks):
        y0 = SILL + 0.35 + deck * deck_h
        y1 = min(y0 + deck_h - 0.5, s.top - s.tail - 0.1)
        if s.high_deck:
            y0 += 0.35  # a high deck over the luggage
        if s.style == "shuttle":
            y0, y1 = SILL + 0.1, s.top - 0.35  # glass almost floor to roof
        if s.style == "tourer":
            y1 = s.top - 0.15
        z = s.back + 0.6
        end = min(s.front - 1.0, s.front_at(y1) - 0.3)
        while z + pane < end:
            if not (s.bellows and z < s.bellows[1] + 0.1 and z + pane > s.bellows[0] - 0.1):
                for side in (-1, 1):
                    n.panel_x(side * (hw + 0.006), z, z + pane - 0.12, y0, y1, glass, facing=side)
            z += pane
        # The cab's side window, following the windscreen's lean.
        za = end + 0.1
        for side in (-1, 1):
            x = side * (hw + 0.006)
            pts = [(x, y0, za), (x, y0, s.front_at(y0) - 0.15), (x, y1, s.front_at(y1) - 0.15), (x, y1, za)]
            n.facing_quad(*pts, (side, 0, 0), glass)


def rear(n, s):
    hw, back = s.hw, s.back
    z = back - 0.006
    if s.style in ("coach", "tourer", "intercity"):
        n.panel_z(z, -hw + 0.4, hw - 0.4, 1.3, 1.9, (0.2, 0.2, 0.22), facing=-1)  # engine grille
        n.panel_z(z, -hw + 0.3, hw - 0.3, 2.2, s.top - s.tail - 0.15, DARK_GLASS, facing=-1)
        return
    deck_h = (s.top - SILL - 0.2) / s.decks
    for deck in range(s.decks):
        y0 = SILL + 0.55 + deck * deck_h
        n.panel_z(z, -hw + 0.3, hw - 0.3, y0, min(y0 + deck_h - 0.7, s.top - s.tail - 0.1), GLASS, facing=-1)


def bellows(n, s):
    """The articulated bus's joint: ribbed bellows round the body between its two halves."""
    z0, z1 = s.bellows
    ribs = 7
    for k in range(ribs):
        za, zb = z0 + (z1 - z0) * k / ribs, z0 + (z1 - z0) * (k + 1) / ribs
        colour = BELLOWS if k % 2 == 0 else (0.2, 0.2, 0.22)
        for side in (-1, 1):
            n.panel_x(side * (s.hw + 0.012), za, zb, FLOOR + 0.1, s.top - 0.02, colour, facing=side)
        y = s.top + 0.006
        n.quad((-s.hw, y, za), (-s.hw, y, zb), (s.hw, y, zb), (s.hw, y, za), colour, "plain")


def lamps(m, s):
    """The lamps the game switches: brake, reverse and indicators."""
    hw, front, back = s.hw, s.front, s.back
    brake = m.node("brake_lights", (0, 0.95, back))
    for x in (-hw + 0.25, hw - 0.25):
        brake.panel_z(back - 0.012, x - 0.15, x + 0.15, 0.85, 1.1, LAMP_OFF, "lamp_brake", facing=-1)
        if s.H > 3.3:  # tall buses carry a second pair up high
            brake.panel_z(back - 0.012, x - 0.1, x + 0.1, s.top - s.tail - 0.2, s.top - s.tail - 0.08,
                          LAMP_OFF, "lamp_brake", facing=-1)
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
        n.panel_x(side * (hw + 0.008), front - 1.6, front - 1.4, SILL - 0.3, SILL - 0.18, AMBER_OFF,
                  "lamp_indicator", facing=side)


def doors(m, body, s):
    """Doors on the kerb side (+x): a dark opening, and a leaf that slides open along the side."""
    hw = s.hw
    door_h = 2.45 if s.decks == 1 else 2.5
    centres = [s.front_at(door_h) - 0.75]
    if s.spec["doors"] >= 2:
        centres.append((s.front_axle + s.rear_axle) / 2 + 0.4)
    if s.spec["doors"] >= 3:
        centres.append(s.rear_axle - 1.2)
    for i, zc in enumerate(centres):
        body.panel_x(hw + 0.007, zc - 0.6, zc + 0.6, FLOOR + 0.05, door_h, INTERIOR)
        d = m.node(f"door_{i}", (hw, 1.4, zc))
        d.box((hw + 0.01, FLOOR + 0.08, zc - 0.58), (hw + 0.05, door_h - 0.03, zc + 0.58), BUMPER)
        d.panel_x(hw + 0.052, zc - 0.5, zc + 0.5, 0.8, door_h - 0.12, GLASS)


# The driver's joints from the seat (the hip's middle), and the length and resting direction of
# each bone: upper arms hang, forearms point ahead, thighs point ahead, shins hang. The game bends
# the limbs from these.
SHOULDER = (0.23, 0.5, -0.02)
HIP = (0.1, 0.03, 0.0)
UPPER_ARM, FOREARM, THIGH, SHIN = 0.28, 0.3, 0.42, 0.42


def driver(m, seat):
    """The driver sitting at the wheel: torso and head on the seat, each arm and leg two nodes
    (upper arm and forearm, thigh and shin) pivoted at its joint."""
    sx, sy, sz = seat
    torso = m.node("driver")
    torso.box((sx - 0.19, sy, sz - 0.14), (sx + 0.19, sy + 0.56, sz + 0.1), SHIRT_DRIVER)
    torso.sphere((sx, sy + 0.72, sz), 0.13, 4, 8, SKIN)
    torso.box((sx - 0.13, sy + 0.8, sz - 0.11), (sx + 0.13, sy + 0.86, sz + 0.09), (0.25, 0.18, 0.12))
    torso.box((sx - 0.25, sy - 0.1, sz - 0.3), (sx + 0.25, sy, sz + 0.15), BUMPER)  # seat
    torso.box((sx - 0.25, sy, sz - 0.3), (sx + 0.25, sy + 0.6, sz - 0.2), BUMPER)  # its back
    for side, tag in ((-1, "left"), (1, "right")):
        sh = (sx + side * SHOULDER[0], sy + SHOULDER[1], sz + SHOULDER[2])
        a = m.node(f"driver_arm_{tag}", sh)
        a.box((sh[0] - 0.05, sh[1] - UPPER_ARM, sh[2] - 0.05), (sh[0] + 0.05, sh[1] + 0.04, sh[2] + 0.05),
              SHIRT_DRIVER)
        el = (sh[0], sh[1] - UPPER_ARM, sh[2])
        f = m.node(f"driver_forearm_{tag}", el)
        f.box((el[0] - 0.045, el[1] - 0.045, el[2] - 0.04), (el[0] + 0.045, el[1] + 0.045, el[2] + FOREARM - 0.07),
              SHIRT_DRIVER)
        f.box((el[0] - 0.04, el[1] - 0.04, el[2] + FOREARM - 0.07), (el[0] + 0.04, el[1] + 0.04, el[2] + FOREARM),
              SKIN)
        hip = (sx + side * HIP[0], sy + HIP[1], sz + HIP[2])
        t = m.node(f"driver_leg_{tag}", hip)
        t.box((hip[0] - 0.075, hip[1] - 0.07, hip[2] - 0.05), (hip[0] + 0.075, hip[1] + 0.07, hip[2] + THIGH),
              TROUSERS)
        kn = (hip[0], hip[1], hip[2] + THIGH)
        g = m.node(f"driver_shin_{tag}", kn)
        g.box((kn[0] - 0.065, kn[1] - SHIN, kn[2] - 0.065), (kn[0] + 0.065, kn[1] + 0.05, kn[2] + 0.065), TROUSERS)
        g.box((kn[0] - 0.06, kn[1] - SHIN - 0.03, kn[2] - 0.07), (kn[0] + 0.06, kn[1] - SHIN + 0.06, kn[2] + 0.16),
              BUMPER)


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
    # Indicators at the four corners, outside the head and brake lights.
    for name, side in (("indicator_left", -1), ("indicator_right", 1)):
        n = m.node(name, (side * hw, belt - 0.15, 0))
        xa, xb = sorted((side * (hw - 0.005), side * (hw - 0.075)))
        n.panel_z(front + 0.007, xa, xb, belt - 0.2, belt - 0.1, AMBER_OFF, "lamp_indicator")
        n.panel_z(back - 0.007, xa, xb, belt - 0.2, belt - 0.06, AMBER_OFF, "lamp_indicator", facing=-1)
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
    strips of the top face so no marking overlaps the asphalt. The strips cover the whole top, so
    the slab beneath them stops half way up: squashed to a road's 2 cm, a top just under the strips
    would lie a few micrometres below them and show through in stripes at a distance."""
    n.box((-0.5, -0.5, -0.5), (0.5, 0.0, 0.5), WHITE, "paint")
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
    """A junction's asphalt with a zebra crossing over each of its four mouths (the slab stops
    below its top quads, as the road's does)."""
    n.box((-0.5, -0.5, -0.5), (0.5, 0.0, 0.5), WHITE, "paint")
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


def pavement(n):
    """A block's raised ground: its top in the object's colour (paving or grass), its sides the
    light kerb stones that stand out against the asphalt."""
    kerb = (0.78, 0.78, 0.75)
    n.quad((-0.5, 0.5, -0.5), (-0.5, 0.5, 0.5), (0.5, 0.5, 0.5), (0.5, 0.5, -0.5), WHITE, "paint")
    for facing in (-1, 1):
        n.panel_x(facing * 0.5, -0.5, 0.5, -0.5, 0.5, kerb, facing=facing)
        n.panel_z(facing * 0.5, -0.5, 0.5, -0.5, 0.5, kerb, facing=facing)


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
    out["pavement"] = unit(pavement)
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

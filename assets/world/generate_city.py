#!/usr/bin/env python3
"""Writes city.json, the city the game drives in: a grid of streets and avenues with a curved
riverside road, blocks of buildings and parks, the bus depot and named kerbside places.

The output is deterministic; run it again after changing the layout below:
    python3 assets/world/generate_city.py > assets/world/city.json
"""
import json
import math
import random

COLUMNS = 10          # junctions along x
ROWS = 8              # junctions along z
SPACING = 120.0       # metres between junctions
LANE_WIDTH = 3.5
AVENUE_COLUMNS = {0, 3, 6, 9}   # two lanes each way
AVENUE_ROWS = {0, 4, 7}
DEPOT_BLOCK = (1, 1)
PARK_BLOCKS = {(4, 3), (7, 5), (2, 5), (8, 1)}

ROW_NAMES = ["Quay Street", "Mill Street", "Market Street", "Chapel Street", "High Street",
             "Station Road", "Garden Street", "Hill Road"]
COLUMN_NAMES = ["West Avenue", "Rope Walk", "Tanner Lane", "Cross Avenue", "Bell Street",
                "Union Street", "Central Avenue", "Fountain Lane", "Orchard Street", "East Avenue"]

rng = random.Random(20261223)


def r1(v):
    return round(v, 2)


def jid(x, z):
    return f"J{x}_{z}"


def lanes_of_column(x):
    return 2 if x in AVENUE_COLUMNS else 1


def lanes_of_row(z):
    return 2 if z in AVENUE_ROWS else 1


junctions = [{"id": jid(x, z), "position": [x * SPACING, 0, z * SPACING]}
             for z in range(ROWS) for x in range(COLUMNS)]

roads = []
places = []


def add_road(rid, name, a, b, lanes, speed, points=None):
    road = {"id": rid, "name": name, "from": a, "to": b, "lanes": [lanes, lanes],
            "lane_width": LANE_WIDTH, "speed_limit": speed}
    if points:
        road["points"] = points
    roads.append(road)
    return road


def add_places(rid, name, start, end, lanes, number):
    """A kerbside place in each direction at the middle of a road."""
    sx, sz = start
    ex, ez = end
    dx, dz = ex - sx, ez - sz
    length = math.hypot(dx, dz)
    dx, dz = dx / length, dz / length
    mx, mz = (sx + ex) / 2, (sz + ez) / 2
    kerb = (lanes - 0.5) * LANE_WIDTH
    for label, sign in (("forward", 1), ("back", -1)):
        fx, fz = dx * sign, dz * sign
        rx, rz = fz, -fx                       # right of the direction of travel
        yaw = math.degrees(math.atan2(fx, fz))
        heading = {0: "northbound", 90: "eastbound", 180: "southbound", -90: "westbound",
                   -180: "southbound"}[round(yaw)]
        places.append({"name": f"{name} {number} {heading}", "road": rid,
                       "position": [r1(mx + rx * kerb), 0, r1(mz + rz * kerb)], "yaw": round(yaw)})


for z in range(ROWS):
    for x in range(COLUMNS - 1):
        rid = f"R_{ROW_NAMES[z].split()[0]}{x}"
        lanes = lanes_of_row(z)
        add_road(rid, ROW_NAMES[z], jid(x, z), jid(x + 1, z), lanes, 50 if lanes == 2 else 40)
        add_places(rid, ROW_NAMES[z], (x * SPACING, z * SPACING), ((x + 1) * SPACING, z * SPACING),
                   lanes, x + 1)
for x in range(COLUMNS):
    for z in range(ROWS - 1):
        rid = f"R_{COLUMN_NAMES[x].split()[0]}{z}"
        lanes = lanes_of_column(x)
        add_road(rid, COLUMN_NAMES[x], jid(x, z), jid(x, z + 1), lanes, 50 if lanes == 2 else 40)
        add_places(rid, COLUMN_NAMES[x], (x * SPACING, z * SPACING), (x * SPACING, (z + 1) * SPACING),
                   lanes, z + 1)

# Riverside Drive: a long curve south of the grid from the south-west to the south-east corner.
curve = []
for i in range(1, 12):
    t = i / 12
    cx = t * (COLUMNS - 1) * SPACING
    cz = -70.0 * math.sin(t * math.pi) - 10.0
    curve.append([r1(cx), 0, r1(cz)])
add_road("R_Riverside", "Riverside Drive", jid(0, 0), jid(COLUMNS - 1, 0), 1, 60, curve)
mid = curve[5]
places.append({"name": "Riverside Drive eastbound", "road": "R_Riverside",
               "position": [mid[0], 0, r1(mid[2] - 1.75)], "yaw": 90})
places.append({"name": "Riverside Drive westbound", "road": "R_Riverside",
               "position": [mid[0], 0, r1(mid[2] + 1.75)], "yaw": -90})

PALETTE = ["#c9b79c", "#a7a9ac", "#d8cfc4", "#8c7b6b", "#b5651d", "#9fb4c7", "#e3dac9", "#7d8491"]


def block_bounds(x, z):
    inset_w = lanes_of_column(x) * LANE_WIDTH + 2.0
    inset_e = lanes_of_column(x + 1) * LANE_WIDTH + 2.0
    inset_s = lanes_of_row(z) * LANE_WIDTH + 2.0
    inset_n = lanes_of_row(z + 1) * LANE_WIDTH + 2.0
    return ([x * SPACING + inset_w, z * SPACING + inset_s],
            [(x + 1) * SPACING - inset_e, (z + 1) * SPACING - inset_n])


blocks = []
for z in range(ROWS - 1):
    for x in range(COLUMNS - 1):
        lo, hi = block_bounds(x, z)
        block = {"id": f"B{x}_{z}", "min": [r1(lo[0]), r1(lo[1])], "max": [r1(hi[0]), r1(hi[1])]}
        w, d = hi[0] - lo[0], hi[1] - lo[1]
        if (x, z) == DEPOT_BLOCK:
            block["kind"] = "depot"
            # The shed stands at the back; the yard in front opens onto the street to the south.
            block["buildings"] = [{"position": [r1(lo[0] + w / 2), r1(hi[1] - 18)],
                                   "size": [r1(w - 20), 9, 24], "color": "#5d6d7e"}]
        elif (x, z) in PARK_BLOCKS:
            block["kind"] = "park"
            block["trees"] = [[r1(lo[0] + 8 + rng.random() * (w - 16)), r1(lo[1] + 8 + rng.random() * (d - 16))]
                              for _ in range(14)]
        else:
            block["kind"] = "buildings"
            lots_x, lots_z = rng.choice([(2, 2), (3, 2), (2, 3)])
            buildings = []
            for i in range(lots_x):
                for k in range(lots_z):
                    if rng.random() < 0.12:
                        continue  # an empty lot now and then
                    lw, ld = w / lots_x, d / lots_z
                    bw, bd = r1(lw - 6 - rng.random() * 6), r1(ld - 6 - rng.random() * 6)
                    cx = lo[0] + lw * (i + 0.5)
                    cz = lo[1] + ld * (k + 0.5)
                    height = round(8 + rng.random() * (30 if (x + z) % 3 else 55))
                    buildings.append({"position": [r1(cx), r1(cz)], "size": [bw, height, bd],
                                      "color": rng.choice(PALETTE)})
            block["buildings"] = buildings
        blocks.append(block)

depot_lo, depot_hi = block_bounds(*DEPOT_BLOCK)
depot = {"position": [r1((depot_lo[0] + depot_hi[0]) / 2), 0, r1(depot_lo[1] + 22)], "yaw": 180}

world = {
    "format": 1,
    "name": "Harbourside",
    "ground": {"min": [-150, -200], "max": [(COLUMNS - 1) * SPACING + 150, (ROWS - 1) * SPACING + 150]},
    "junctions": junctions,
    "roads": roads,
    "blocks": blocks,
    "depot": depot,
    "places": places,
}

print(json.dumps(world, indent=1))

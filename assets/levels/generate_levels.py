#!/usr/bin/env python3
"""Writes the twenty mission levels, level_01.json ... level_20.json, on the city of
assets/world/city.json.

Each level is a route over the city's junctions (grid "i_j" names junction Ji_j) and what
stands along it, placed by distance along the route in the bus's lane: gates, a stop and a
finish, countdown zones, cones and props. The autopilot route follows the same lane, with a
point before and after every turn. Run it again after changing a level:

    python3 assets/levels/generate_levels.py
"""
import json
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
CITY = json.load(open(os.path.join(HERE, "..", "world", "city.json")))
JUNCTIONS = {j["id"]: j["position"] for j in CITY["junctions"]}
ROADS = {}
for r in CITY["roads"]:
    if "points" not in r:
        ROADS[(r["from"], r["to"])] = (r["lanes"][0], r["lane_width"])
        ROADS[(r["to"], r["from"])] = (r["lanes"][1], r["lane_width"])

TURN_REACH = 16.0   # m before and after a junction where the autopilot turns
CRUISE = 40.0       # km/h on straights
TURN_SPEED = 18.0   # km/h into a turn
GATE = [6.0, 6.0, 8.0]     # a gate's trigger: 8 m deep, far more than 25 m/s x 0.02 s
STOP = [3.5, 3.0, 16.0]    # a stop or finish zone along the lane
COUNTDOWN = [7.0, 3.0, 8.0]
CONE_MASS = 4          # kg


def jid(name):
    i, j = name.split("_")
    return "J%s_%s" % (i, j)


def round3(v):
    return [round(c, 2) for c in v]


class Route:
    """The bus's lane along a chain of junctions; s is the distance from the first junction."""

    def __init__(self, junctions):
        self.ids = [jid(j) for j in junctions]
        self.legs = []
        for a, b in zip(self.ids, self.ids[1:]):
            if (a, b) not in ROADS:
                raise SystemExit("no road from %s to %s" % (a, b))
            lanes, width = ROADS[(a, b)]
            pa, pb = JUNCTIONS[a], JUNCTIONS[b]
            length = math.dist((pa[0], pa[2]), (pb[0], pb[2]))
            d = ((pb[0] - pa[0]) / length, (pb[2] - pa[2]) / length)
            # The kerb lane: stops are at the kerb, so the bus keeps to it.
            offset = width * (lanes - 0.5)
            self.legs.append({"from": pa, "to": pb, "dir": d, "length": length, "offset": offset})
        self.length = sum(l["length"] for l in self.legs)

    def leg_at(self, s):
        for i, leg in enumerate(self.legs):
            if s <= leg["length"] or i == len(self.legs) - 1:
                return leg, s
            s -= leg["length"]

    def at(self, s, side=0.0, y=0.0):
        """Point of the lane at s, `side` metres to the right of the lane's centre."""
        leg, t = self.leg_at(s)
        dx, dz = leg["dir"]
        rx, rz = dz, -dx  # right of the heading
        off = leg["offset"] + side
        return [leg["from"][0] + dx * t + rx * off, y, leg["from"][2] + dz * t + rz * off]

    def yaw(self, s):
        dx, dz = self.leg_at(s)[0]["dir"]
        return round(math.degrees(math.atan2(dx, dz)), 1)

    def forward(self, s):
        return self.leg_at(s)[0]["dir"]

    def turn_points(self):
        """(s, point before, point after, apex or None) for each junction where the route turns.
        A left turn gets an apex near where the two lanes cross, so the bus swings through the
        junction instead of cutting across the stop line of the road it crosses."""
        out = []
        s = 0.0
        for a, b in zip(self.legs, self.legs[1:]):
            s += a["length"]
            if a["dir"] == b["dir"]:
                continue
            j = a["to"]
            ra = (a["dir"][1], -a["dir"][0])
            rb = (b["dir"][1], -b["dir"][0])
            before = [j[0] - a["dir"][0] * TURN_REACH + ra[0] * a["offset"], 0,
                      j[2] - a["dir"][1] * TURN_REACH + ra[1] * a["offset"]]
            after = [j[0] + b["dir"][0] * TURN_REACH + rb[0] * b["offset"], 0,
                     j[2] + b["dir"][1] * TURN_REACH + rb[1] * b["offset"]]
            apex = None
            if ra[0] * b["dir"][0] + ra[1] * b["dir"][1] < -0.5:  # turning left
                corner = [j[0] + ra[0] * a["offset"] + a["dir"][0] * b["offset"], 0,
                          j[2] + ra[1] * a["offset"] + a["dir"][1] * b["offset"]]
                apex = [0.6 * c + 0.2 * (p + q) for c, p, q in zip(corner, before, after)]
            out.append((s, before, after, apex))
        return out


def near_junction(route, s, margin):
    t = 0.0
    for leg in route.legs:
        if abs(s - t) < margin:
            return True
        t += leg["length"]
    return abs(s - t) < margin


def mesh(shape, size, color, offset=None):
    m = {"shape": shape, "size": size, "color": color}
    if offset:
        m["offset"] = offset
    return m


# Zones are triggers 1.5 m up; their marking is painted on the road under them, a little above
# the asphalt and the junction pads so the two never fight over a pixel.
BAY_OFFSET = [0, -1.46, 0]


def passengers(route, s, name, tag, walk, count=2):
    """People at the kerb by the stop; boarding ones walk to the bus's two boarding points."""
    out = []
    yaw = route.yaw(s) + 90  # facing the road
    for k in range(count):
        along = (-5.0, 9.0, 14.0)[k % 3]
        p = {"name": "%s%d" % (name, k + 1), "kind": "passenger", "tag": tag,
             "position": round3(route.at(s + along, 3.4)), "yaw": round(yaw, 1)}
        if walk:
            p["components"] = [{"class": "Moving" if k % 2 == 0 else "Moving1"}]
        out.append(p)
    return {"name": name, "active": not walk, "children": out}


def cones(route, spots, level):
    out = []
    # Higher levels set the cones a little closer to the bus's path (its sides are 1.25 m off
    # the lane's centre). Cones stand on straights, well clear of the turns. A cone is a light
    # frozen prop that damages: a bus that clips it knocks it aside and drives on.
    clearance = 2.7 - 0.02 * level
    for n, (s, right) in enumerate(spots):
        while near_junction(route, s, 45):
            s += 5
        side = clearance if right else -clearance
        out.append({"name": "Cone%d" % (n + 1), "kind": "prop", "tag": "hits", "mass": CONE_MASS,
                    "position": round3(route.at(s, side, 0.4)), "size": [0.5, 0.8, 0.5],
                    "mesh": mesh("cone", [0.5, 0.8, 0.5], "#e67e22"),
                    "components": [{"class": "UnfreezeOnCollision"}]})
    return {"name": "Cones", "children": out}


def props(route, spots):
    out = []
    for n, s in enumerate(spots):
        crate = n % 2 == 0
        out.append({"name": ("Crate%d" if crate else "Barrel%d") % (n + 1), "kind": "prop",
                    "position": round3(route.at(s, 4.6, 0.5 if crate else 0.6)),
                    "size": [1, 1, 1] if crate else [0.7, 1.2, 0.7], "mass": 40 if crate else 60,
                    "mesh": mesh("box" if crate else "cylinder", [1, 1, 1] if crate else [0.7, 1.2, 0.7],
                                 "#a0522d" if crate else "#2e86c1"),
                    "components": [{"class": "UnfreezeOnCollision"}]})
    return {"name": "Props", "components": [{"class": "UnfreezeManager"}], "children": out}


def countdowns(route, zones):
    out = []
    for n, (s, seconds) in enumerate(zones):
        out.append({"name": "Countdown%d" % (n + 1), "kind": "zone", "tag": "countdown",
                    "position": round3(route.at(s, 0, 1.5)), "yaw": route.yaw(s), "size": COUNTDOWN,
                    "mesh": mesh("stop_marking", [3.3, 0.01, 7.8], "#e74c3c", BAY_OFFSET),
                    "components": [{"class": "Timer", "fields": {"CountDown": seconds}}]})
    return {"name": "Countdowns", "children": out}


def zone(route, s, name, tag, color, active=True, children=None):
    z = {"name": name, "kind": "zone", "tag": tag, "position": round3(route.at(s, 0, 1.5)),
         "yaw": route.yaw(s), "size": STOP, "mesh": mesh("stop_marking", [3.3, 0.01, 15.6], color, BAY_OFFSET)}
    if not active:
        z["active"] = False
    if children:
        z["children"] = children
    return z


def spinning_sign(route, s, name, color, relative=False):
    """The stop's sign on its pole at the kerb by the front of the bay, turning slowly; as a
    zone's child it stands in the zone's frame (1.5 m up, its +x toward the kerb)."""
    at = [4.0, -1.5, 7.0] if relative else round3(route.at(s + 7.0, 4.0, 0))
    return {"name": name, "kind": "marker", "position": at,
            "mesh": mesh("stop_sign", [0.9, 3.2, 0.9], color, [0, 1.6, 0]),
            "components": [{"class": "Rotateobject", "fields": {"speed": 90}}]}


def autopilot(route, start_s, items):
    """Route points: cruise points along the lane, one before and after each turn, and the
    level's items (s, kind) in order of s."""
    turns = [(s, b, a, apex) for s, b, a, apex in route.turn_points() if s > start_s]
    end = max(s for s, _ in items)
    events = [(s, "turn", (b, a, apex)) for s, b, a, apex in turns]
    events += [(s, kind, None) for s, kind in items]
    cruise = start_s + 40
    while cruise < end - 30:
        clear_of_turns = all(cruise < t - TURN_REACH - 25 or cruise > t + TURN_REACH + 15 for t, _, _, _ in turns)
        clear_of_items = all(abs(cruise - s) > 30 for s, _ in items)
        if clear_of_turns and clear_of_items:
            events.append((cruise, "pass", None))
        cruise += 40
    events.sort(key=lambda e: e[0])
    points = []
    for s, kind, extra in events:
        if kind == "turn":
            before, after, apex = extra
            points.append({"position": round3(before), "speed": TURN_SPEED})
            if apex:
                points.append({"position": round3(apex), "speed": TURN_SPEED})
            points.append({"position": round3(after), "speed": 25})
        elif kind in ("gate", "pass"):
            points.append({"position": round3(route.at(s)), "speed": CRUISE})
        else:  # a stop or the finish: slow down, then stand in the zone
            points.append({"position": round3(route.at(s - 25)), "speed": 20})
            points.append({"position": round3(route.at(s)), "speed": 8, "stop": True, "wait": 1})
    return points


def spread(start, end, n, route, margin=22.0):
    """n distances from start to end, evenly, moved off the junctions."""
    out = []
    for k in range(n):
        s = start + (end - start) * (k + 0.5) / n
        step = 0
        while near_junction(route, s, margin) and step < 40:
            s += 3.0
            step += 1
        out.append(round(s, 1))
    return out


def gate_course(level, route, start_s, end_s, count, label_color, gate_mesh, extra_children, late_hidden=False):
    s_gates = spread(start_s + 40, end_s, count, route)
    gates = []
    for n, s in enumerate(s_gates):
        g = {"name": "Gate%d" % (n + 1), "kind": "gate", "position": round3(route.at(s, 0, 3)),
             "yaw": route.yaw(s), "size": GATE, "mesh": gate_mesh,
             "components": [{"class": "checkPoint_course"}]}
        if late_hidden and n >= 5:
            g["active"] = False
        gates.append(g)
    course = {"name": "Course", "components": [{"class": "Handle_checkPoint"}], "children": gates}
    return [course] + extra_children, [(s, "gate") for s in s_gates]


def level_file(level, idea, route, start_s, children, items):
    # `idea` says what the level is about; the player reads the scene's own mission descriptions.
    return {
        "format": 1,
        "level": level,
        "start": {"position": round3(route.at(start_s)), "yaw": route.yaw(start_s)},
        "autopilot": autopilot(route, start_s, items),
        "environment": {"name": "Mission%d" % level, "children": children},
    }


def passenger_run(level, description, junctions, start_s, stop_s, finish_s, cone_spots, prop_spots,
                  countdown=None):
    route = Route(junctions)
    children = [
        passengers(route, stop_s, "BoardingPassengers", "move", True, 2 + level % 2),
        zone(route, stop_s, "Stop", "park", "#f4d03f"),
        spinning_sign(route, stop_s, "StopSign", "#f4d03f"),
        {"name": "StopShelter", "kind": "obstacle", "tag": "hits", "position": round3(route.at(stop_s + 2, 5.2, 1.25)),
         "yaw": route.yaw(stop_s), "size": [1.5, 2.5, 6], "mesh": mesh("shelter", [1.5, 2.5, 6], "#85929e")},
        zone(route, finish_s, "Finish", "finish", "#58d68d", active=False,
             children=[spinning_sign(route, finish_s, "FinishSign", "#58d68d", relative=True)]),
        passengers(route, stop_s, "WaitingPassengers", "Untagged", False, 2 + level % 2),
        cones(route, cone_spots, level),
        props(route, prop_spots),
    ]
    if countdown:
        children.append(countdowns(route, countdown))
    return level_file(level, description, route, start_s, children, [(stop_s, "stop"), (finish_s, "finish")])


def gates_level(level, description, junctions, start_s, end_s, count, cone_spots, prop_spots, countdown=None,
                gifts_finish=None):
    route = Route(junctions)
    if level == 2:
        gate_mesh = mesh("sphere", [1.5, 1.5, 1.5], "#f1c40f")    # stars
    elif level == 7:
        gate_mesh = mesh("box", [1.5, 1.5, 1.5], "#c0392b")       # gifts
    else:
        gate_mesh = mesh("gate", [6, 6, 1], "#1abc9c")
    extra = [cones(route, cone_spots, level), props(route, prop_spots)]
    if countdown:
        extra.append(countdowns(route, countdown))
    if gifts_finish:
        extra.append(zone(route, gifts_finish, "Finish", "finish", "#58d68d",
                          children=[spinning_sign(route, gifts_finish, "FinishSign", "#58d68d")]))
    children, items = gate_course(level, route, start_s, end_s, count, None, gate_mesh, extra, late_hidden=level == 10)
    if gifts_finish:
        items.append((gifts_finish, "finish"))
    return level_file(level, description, route, start_s, children, items)


LEVELS = [
    lambda: gates_level(1, "Warm up on Cross Avenue: drive through the 5 checkpoints.",
                        ["3_1", "3_2", "3_3", "3_4"], 10, 330, 5, [(150, True), (270, False)], [200]),
    lambda: gates_level(2, "Collect the 10 stars along High Street.",
                        ["0_4", "1_4", "2_4", "3_4", "4_4", "5_4"], 20, 580, 10,
                        [(100, True), (300, False), (460, True)], [230, 400]),
    lambda: passenger_run(3, "Pick up the passengers on Market Street and take them up Bell Street.",
                          ["1_2", "2_2", "3_2", "4_2", "4_3"], 20, 150, 430,
                          [(90, True), (260, False)], [200, 300]),
    lambda: passenger_run(4, "Morning rush: the stop on Central Avenue, then along Chapel Street.",
                          ["6_1", "6_2", "6_3", "7_3", "8_3"], 15, 170, 440,
                          [(80, True), (280, False), (330, True)], [210, 380]),
    lambda: passenger_run(5, "Shoppers wait on Garden Street: take them down Union Street, and beat the countdown.",
                          ["2_6", "3_6", "4_6", "5_6", "5_5", "5_4"], 20, 160, 560,
                          [(80, True), (250, False), (420, True)], [200, 470], countdown=[(400, 90)]),
    lambda: passenger_run(6, "A school run: the children wait on Fountain Lane, the school is on Union Street.",
                          ["7_1", "7_2", "7_3", "7_4", "6_4", "5_4", "5_5"], 15, 200, 640,
                          [(90, False), (260, True), (400, False), (520, True)], [300, 450]),
    lambda: gates_level(7, "Collect the 10 gifts on the way, then park at the finish on Chapel Street.",
                        ["0_1", "0_2", "0_3", "1_3", "2_3", "3_3", "3_4"], 20, 560, 10,
                        [(120, True), (290, False), (470, True)], [200, 380], gifts_finish=660),
    lambda: passenger_run(8, "The late shift: passengers wait on East Avenue for the Market Street depot.",
                          ["9_5", "9_4", "9_3", "9_2", "8_2", "7_2", "6_2", "6_1"], 20, 210, 780,
                          [(100, True), (300, False), (430, True), (560, False), (640, True)], [260, 500]),
    lambda: gates_level(9, "Follow the 10 checkpoints round the old town, and mind the countdown.",
                        ["1_5", "2_5", "3_5", "3_6", "4_6", "5_6", "5_5", "6_5"], 15, 800, 10,
                        [(110, True), (300, False), (470, True), (620, False)], [180, 520],
                        countdown=[(330, 120)]),
    lambda: gates_level(10, "A longer course of 10 checkpoints on Hill Road and Central Avenue.",
                        ["2_7", "3_7", "4_7", "5_7", "6_7", "6_6", "6_5", "6_4"], 20, 820, 10,
                        [(100, True), (260, False), (500, True), (700, False)], [330, 600]),
    lambda: passenger_run(11, "Market day: the stop on Mill Street is busy and the roads are full.",
                          ["1_1", "2_1", "3_1", "4_1", "5_1", "5_2", "6_2", "7_2"], 20, 250, 800,
                          [(100, False), (210, True), (380, False), (520, True), (650, False), (740, True)],
                          [300, 560, 700]),
    lambda: passenger_run(12, "Take the commuters from Station Road to the far side of the city before the countdown ends.",
                          ["0_5", "1_5", "2_5", "3_5", "4_5", "4_4", "4_3", "5_3", "6_3"], 20, 190, 920,
                          [(90, True), (260, False), (410, True), (560, False), (700, True), (830, False)],
                          [330, 620], countdown=[(600, 120)]),
    lambda: passenger_run(13, "Roadworks ahead: pick your way along Orchard Street to the stop.",
                          ["8_7", "8_6", "8_5", "8_4", "7_4", "7_3", "7_2", "6_2", "5_2"], 20, 330, 940,
                          [(80, True), (150, False), (240, True), (400, False), (520, True), (690, False), (800, True),
                           (870, False)], [280, 600, 760]),
    lambda: passenger_run(14, "A tight stop between the cones on Tanner Lane, then round to Rope Walk.",
                          ["2_0", "2_1", "2_2", "2_3", "1_3", "0_3", "0_4", "1_4", "1_5"], 20, 290, 990,
                          [(110, True), (250, False), (275, True), (310, False), (450, True), (600, False),
                           (760, True), (880, False)], [200, 520, 820]),
    lambda: passenger_run(15, "Evening passengers on Hill Road bound for the quay, with a countdown on the way down.",
                          ["9_7", "8_7", "7_7", "7_6", "7_5", "7_4", "7_3", "7_2", "7_1", "7_0"], 20, 200, 1030,
                          [(100, True), (280, False), (400, True), (540, False), (680, True), (820, False),
                           (940, True)], [300, 610, 880], countdown=[(700, 100)]),
    lambda: gates_level(16, "Ten checkpoints round the east side against the clock.",
                        ["5_0", "6_0", "7_0", "8_0", "8_1", "9_1", "9_2", "9_3", "8_3", "8_4"], 20, 1040, 10,
                        [(90, True), (240, False), (400, True), (560, False), (700, True), (850, False), (980, True)],
                        [180, 500, 760]),
    lambda: passenger_run(17, "Rush hour across every district: the stop on Quay Street, the finish by the park.",
                          ["1_0", "2_0", "3_0", "4_0", "4_1", "4_2", "4_3", "4_4", "3_4", "2_4", "2_5"], 20, 230,
                          1150,
                          [(100, True), (200, False), (330, True), (460, False), (580, True), (700, False), (820, True),
                           (960, False), (1080, True)], [300, 640, 900]),
    lambda: passenger_run(18, "A narrow route with obstacles on both sides, and a countdown to the finish.",
                          ["5_7", "5_6", "5_5", "6_5", "7_5", "8_5", "8_4", "8_3", "8_2", "8_1", "9_1", "9_2"], 20,
                          200, 1250,
                          [(90, True), (150, False), (290, True), (330, False), (460, True), (520, False), (650, True),
                           (700, False), (850, True), (900, False), (1050, True), (1120, False)], [240, 600, 980],
                          countdown=[(1000, 90)]),
    lambda: gates_level(19, "Ten checkpoints through the busiest junctions of the west side.",
                        ["0_0", "0_1", "1_1", "1_2", "1_3", "2_3", "3_3", "3_2", "4_2", "5_2", "5_3"], 20, 1180, 10,
                        [(90, True), (200, False), (330, True), (460, False), (590, True), (720, False), (850, True),
                         (980, False), (1100, True)], [150, 520, 900]),
    lambda: gates_level(20, "The final course: ten checkpoints across the whole city, no mistakes.",
                        ["0_6", "1_6", "2_6", "3_6", "3_5", "3_4", "4_4", "5_4", "6_4", "6_3", "7_3", "8_3", "9_3",
                         "9_4"], 20, 1500, 10,
                        [(90, True), (200, False), (330, True), (460, False), (590, True), (720, False), (850, True),
                         (980, False), (1100, True), (1230, False), (1350, True)], [150, 520, 900, 1300]),
]


def main():
    only = int(os.environ.get("ONLY_LEVEL", "0"))
    for n, make in enumerate(LEVELS, start=1):
        if only and n != only:
            continue
        data = make()
        path = os.path.join(HERE, "level_%02d.json" % data["level"])
        with open(path, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()

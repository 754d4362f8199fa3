"""A small kit for low-poly models: parts made of boxes, prisms and spheres, grouped into named
nodes, with baked ambient occlusion in the vertex colours, written as glTF 2.0 binary (.glb).

Only the standard library is used, so any Python 3 rebuilds the models.
"""
import json
import math
import struct

# Materials: "paint" parts take the colour the game gives the object (the livery); "plain"
# parts keep their own vertex colours; a "lamp_*" part lights up in its emissive colour when the
# game switches its node on.
LAMPS = {
    "lamp_brake": (1.0, 0.12, 0.08),
    "lamp_reverse": (1.0, 1.0, 0.95),
    "lamp_indicator": (1.0, 0.6, 0.05),
}


class Node:
    """A named part: triangles around its pivot, which is where the game turns or moves it."""

    def __init__(self, name, pivot=(0.0, 0.0, 0.0)):
        self.name = name
        self.pivot = pivot
        self.tris = {}  # material -> list of (p0, p1, p2, colour)

    # -- raw triangles, in model space (the pivot is subtracted when written) --
    def tri(self, a, b, c, colour, material):
        self.tris.setdefault(material, []).append((a, b, c, colour))

    def quad(self, a, b, c, d, colour, material):
        self.tri(a, b, c, colour, material)
        self.tri(a, c, d, colour, material)

    def box(self, lo, hi, colour=(1, 1, 1), material="plain"):
        p = [(hi[0] if i & 1 else lo[0], hi[1] if i & 2 else lo[1], hi[2] if i & 4 else lo[2])
             for i in range(8)]
        faces = [(0, 4, 6, 2), (1, 3, 7, 5), (0, 1, 5, 4), (2, 6, 7, 3), (0, 2, 3, 1), (4, 5, 7, 6)]
        for a, b, c, d in faces:
            self.quad(p[a], p[b], p[c], p[d], colour, material)

    def panel_x(self, x, z0, z1, y0, y1, colour, material="plain", facing=1):
        """A flat rectangle on a side wall at `x`, facing +x (facing=1) or -x."""
        if facing > 0:
            self.quad((x, y0, z1), (x, y0, z0), (x, y1, z0), (x, y1, z1), colour, material)
        else:
            self.quad((x, y0, z0), (x, y0, z1), (x, y1, z1), (x, y1, z0), colour, material)

    def panel_z(self, z, x0, x1, y0, y1, colour, material="plain", facing=1):
        """A flat rectangle on an end wall at `z`, facing +z (facing=1) or -z."""
        if facing > 0:
            self.quad((x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z), colour, material)
        else:
            self.quad((x1, y0, z), (x0, y0, z), (x0, y1, z), (x1, y1, z), colour, material)

    def facing_quad(self, a, b, c, d, outward, colour, material="plain"):
        """A flat quad wound so that its front faces `outward`, whatever order its corners
        come in (the renderer culls back faces)."""
        n = _cross(_sub(b, a), _sub(c, a))
        if sum(n[k] * outward[k] for k in range(3)) < 0:
            a, b, c, d = d, c, b, a
        self.quad(a, b, c, d, colour, material)

    def extrude_x(self, profile, x0, x1, colour, material="plain", faces=None):
        """A convex side profile [(z, y), ...] swept across x0..x1: both side caps and, for
        each edge i of the profile, the face `faces(i, corners, outward)` draws, or a plain one
        when it returns False."""
        cz = sum(p[0] for p in profile) / len(profile)
        cy = sum(p[1] for p in profile) / len(profile)
        for x, out in ((x0, (-1, 0, 0)), (x1, (1, 0, 0))):
            for i in range(1, len(profile) - 1):
                a, b, c = ((x, p[1], p[0]) for p in (profile[0], profile[i], profile[i + 1]))
                n = _cross(_sub(b, a), _sub(c, a))
                if n[0] * out[0] < 0:
                    b, c = c, b
                self.tri(a, b, c, colour, material)
        for i in range(len(profile)):
            (za, ya), (zb, yb) = profile[i], profile[(i + 1) % len(profile)]
            mz, my = (za + zb) / 2 - cz, (ya + yb) / 2 - cy
            nz, ny = yb - ya, -(zb - za)
            if nz * mz + ny * my < 0:
                nz, ny = -nz, -ny
            length = math.hypot(nz, ny) or 1.0
            outward = (0.0, ny / length, nz / length)
            corners = ((x0, ya, za), (x1, ya, za), (x1, yb, zb), (x0, yb, zb))
            if faces is None or faces(i, corners, outward) is False:
                self.facing_quad(*corners, outward, colour, material)

    def quad_with_hole(self, corners, outward, hole, colour, material="plain"):
        """A flat quad (corners at u, v = 00, 10, 11, 01) with the rectangle `hole` =
        (u0, u1, v0, v1) left open: four strips around it."""
        u0, u1, v0, v1 = hole
        for a, b, c, d in ((0, 1, 0, v0), (0, 1, v1, 1), (0, u0, v0, v1), (u1, 1, v0, v1)):
            self.facing_quad(*(lerp_quad(corners, u, v) for u, v in ((a, c), (b, c), (b, d), (a, d))),
                             outward, colour, material)

    def prism(self, centre, axis, length, r0, r1, segments, colour=(1, 1, 1), material="plain",
              phase=0.0):
        """A closed prism around axis 0 (x), 1 (y) or 2 (z); r1 = 0 makes a cone."""
        def at(along, radius, angle):
            u, v = radius * math.cos(angle), radius * math.sin(angle)
            cx, cy, cz = centre
            if axis == 0:
                return (cx + along, cy + u, cz + v)
            if axis == 1:
                return (cx + v, cy + along, cz + u)
            return (cx + u, cy + v, cz + along)

        h = length / 2
        c0, c1 = at(-h, 0, 0), at(h, 0, 0)
        for i in range(segments):
            a = phase + 2 * math.pi * i / segments
            b = phase + 2 * math.pi * (i + 1) / segments
            b0, b1, t0, t1 = at(-h, r0, a), at(-h, r0, b), at(h, r1, a), at(h, r1, b)
            self.tri(c0, b1, b0, colour, material)
            if r1 > 0:
                self.tri(c1, t0, t1, colour, material)
                self.quad(b0, b1, t1, t0, colour, material)
            else:
                self.tri(b0, b1, c1, colour, material)

    def sphere(self, centre, radius, rings, segments, colour=(1, 1, 1), material="plain"):
        def at(ring, seg):
            theta, phi = math.pi * ring / rings, 2 * math.pi * seg / segments
            return (centre[0] + radius * math.sin(theta) * math.cos(phi),
                    centre[1] + radius * math.cos(theta),
                    centre[2] - radius * math.sin(theta) * math.sin(phi))
        for r in range(rings):
            for s in range(segments):
                a, b, c, d = at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s + 1)
                if r > 0:
                    self.tri(a, b, d, colour, material)
                if r < rings - 1:
                    self.tri(b, c, d, colour, material)


def lerp_quad(corners, u, v, lift=0.0, outward=(0.0, 0.0, 0.0)):
    """The point at (u, v) of a flat quad, lifted `lift` along `outward`."""
    p00, p10, p11, p01 = corners
    return tuple((1 - v) * ((1 - u) * p00[k] + u * p10[k]) + v * ((1 - u) * p01[k] + u * p11[k])
                 + lift * outward[k] for k in range(3))


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _occlusion(p, normal, floor, height):
    """Baked ambient occlusion: surfaces near the ground and faces turned down see less sky."""
    rise = max(0.0, min(1.0, (p[1] - floor) / max(0.25 * height, 0.3)))
    ao = 0.62 + 0.38 * rise
    if normal[1] < -0.5:
        ao *= 0.55
    elif normal[1] > 0.5:
        ao = min(1.0, ao + 0.08)
    return ao


class Model:
    def __init__(self, ao=True):
        self.nodes = []
        self.ao = ao

    def node(self, name, pivot=(0.0, 0.0, 0.0)):
        n = Node(name, pivot)
        self.nodes.append(n)
        return n

    def write(self, path):
        floor, top = math.inf, -math.inf
        for n in self.nodes:
            for tris in n.tris.values():
                for t in tris:
                    for p in t[:3]:
                        floor, top = min(floor, p[1]), max(top, p[1])
        height = top - floor if top > floor else 1.0

        materials = ["paint", "plain"] + sorted(LAMPS)
        blob = bytearray()
        views, accessors, meshes, gl_nodes = [], [], [], []

        def add_view(data):
            while len(blob) % 4:
                blob.append(0)
            views.append({"buffer": 0, "byteOffset": len(blob), "byteLength": len(data),
                          "target": 34962})
            blob.extend(data)
            return len(views) - 1

        for n in self.nodes:
            prims = []
            for material, tris in sorted(n.tris.items()):
                pos, col = [], []
                for a, b, c, colour in tris:
                    normal = _cross(_sub(b, a), _sub(c, a))
                    length = math.sqrt(sum(v * v for v in normal)) or 1.0
                    normal = tuple(v / length for v in normal)
                    for p in (a, b, c):
                        ao = _occlusion(p, normal, floor, height) if self.ao else 1.0
                        pos.append(_sub(p, n.pivot))
                        col.append((colour[0] * ao, colour[1] * ao, colour[2] * ao, 1.0))
                pos_view = add_view(b"".join(struct.pack("<3f", *p) for p in pos))
                col_view = add_view(b"".join(struct.pack("<4f", *c) for c in col))
                lo = [min(p[k] for p in pos) for k in range(3)]
                hi = [max(p[k] for p in pos) for k in range(3)]
                accessors.append({"bufferView": pos_view, "componentType": 5126,
                                  "count": len(pos), "type": "VEC3", "min": lo, "max": hi})
                accessors.append({"bufferView": col_view, "componentType": 5126,
                                  "count": len(col), "type": "VEC4"})
                prims.append({"attributes": {"POSITION": len(accessors) - 2,
                                             "COLOR_0": len(accessors) - 1},
                              "material": materials.index(material), "mode": 4})
            meshes.append({"name": n.name, "primitives": prims})
            gl_nodes.append({"name": n.name, "mesh": len(meshes) - 1,
                             "translation": list(n.pivot)})

        def material(name):
            m = {"name": name, "pbrMetallicRoughness": {"baseColorFactor": [1, 1, 1, 1],
                                                         "metallicFactor": 0,
                                                         "roughnessFactor": 1}}
            if name in LAMPS:
                m["emissiveFactor"] = list(LAMPS[name])
            return m

        doc = {
            "asset": {"version": "2.0", "generator": "busline meshkit"},
            "scene": 0,
            "scenes": [{"nodes": list(range(len(gl_nodes)))}],
            "nodes": gl_nodes,
            "meshes": meshes,
            "materials": [material(m) for m in materials],
            "accessors": accessors,
            "bufferViews": views,
            "buffers": [{"byteLength": len(blob)}],
        }
        text = json.dumps(doc, separators=(",", ":")).encode()
        text += b" " * (-len(text) % 4)
        while len(blob) % 4:
            blob.append(0)
        out = struct.pack("<III", 0x46546C67, 2, 12 + 8 + len(text) + 8 + len(blob))
        out += struct.pack("<II", len(text), 0x4E4F534A) + text
        out += struct.pack("<II", len(blob), 0x004E4942) + bytes(blob)
        with open(path, "wb") as f:
            f.write(out)

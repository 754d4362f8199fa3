#include "render/mesh_library.h"

#include <cmath>
#include <functional>
#include <utility>

namespace bl {
namespace {

constexpr float pi = 3.14159265358979f;

const Vec3 white{1, 1, 1};
const Vec3 glass{0.12f, 0.16f, 0.22f};
const Vec3 rubber{0.08f, 0.08f, 0.09f};
const Vec3 headlight{1.0f, 0.97f, 0.8f};
const Vec3 taillight{0.85f, 0.08f, 0.06f};
const Vec3 marking{0.95f, 0.95f, 0.92f};
const Vec3 leaves{0.22f, 0.52f, 0.22f};
const Vec3 skin{0.93f, 0.76f, 0.6f};
const Vec3 trousers{0.16f, 0.2f, 0.35f};
const Vec3 steel{0.55f, 0.57f, 0.6f};

class Builder {
 public:
  explicit Builder(MeshData& out) : out_(out) {}

  void tri(Vec3 a, Vec3 b, Vec3 c, Vec3 color, float tint) {
    out_.vertices.push_back({a, color, tint});
    out_.vertices.push_back({b, color, tint});
    out_.vertices.push_back({c, color, tint});
  }
  // A quad a-b-c-d, counter-clockwise seen from the side it faces.
  void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 color, float tint) {
    tri(a, b, c, color, tint);
    tri(a, c, d, color, tint);
  }
  // A flat w x h rectangle around `center` facing right x up (windows, lights: only their
  // front shows, so they need no box).
  void panel(Vec3 center, Vec3 right, Vec3 up, float w, float h, Vec3 color, float tint) {
    Vec3 r = right * (w * 0.5f), u = up * (h * 0.5f);
    quad(center - r - u, center + r - u, center + r + u, center - r + u, color, tint);
  }
  void box(Vec3 lo, Vec3 hi, Vec3 color, float tint) {
    Vec3 p[8];
    for (int i = 0; i < 8; ++i)
      p[i] = Vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z);
    quad(p[0], p[4], p[6], p[2], color, tint);  // -x
    quad(p[1], p[3], p[7], p[5], color, tint);  // +x
    quad(p[0], p[1], p[5], p[4], color, tint);  // -y
    quad(p[2], p[6], p[7], p[3], color, tint);  // +y
    quad(p[0], p[2], p[3], p[1], color, tint);  // -z
    quad(p[4], p[5], p[7], p[6], color, tint);  // +z
  }
  // A closed prism around an axis: `axis` 0 = x, 1 = y, 2 = z; the two ends have radii r0, r1
  // (r1 = 0 makes a cone).
  void prism(Vec3 center, int axis, float length, float r0, float r1, int segments, Vec3 color,
             float tint) {
    auto at = [&](float along, float radius, float angle) {
      float u = radius * std::cos(angle), v = radius * std::sin(angle);
      Vec3 p = center;
      if (axis == 0) p += Vec3(along, u, v);
      if (axis == 1) p += Vec3(v, along, u);
      if (axis == 2) p += Vec3(u, v, along);
      return p;
    };
    float h = length * 0.5f;
    Vec3 c0 = at(-h, 0, 0), c1 = at(h, 0, 0);
    for (int i = 0; i < segments; ++i) {
      float a = 2 * pi * i / segments, b = 2 * pi * (i + 1) / segments;
      Vec3 b0 = at(-h, r0, a), b1 = at(-h, r0, b), t0 = at(h, r1, a), t1 = at(h, r1, b);
      tri(c0, b1, b0, color, tint);
      if (r1 > 0) {
        tri(c1, t0, t1, color, tint);
        quad(b0, b1, t1, t0, color, tint);
      } else {
        tri(b0, b1, c1, color, tint);
      }
    }
  }
  void sphere(Vec3 center, float radius, int rings, int segments, Vec3 color, float tint) {
    auto at = [&](int ring, int seg) {
      float theta = pi * ring / rings, phi = 2 * pi * seg / segments;
      return center + radius * Vec3(std::sin(theta) * std::cos(phi), std::cos(theta),
                                    -std::sin(theta) * std::sin(phi));
    };
    for (int r = 0; r < rings; ++r)
      for (int s = 0; s < segments; ++s) {
        Vec3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
        if (r > 0) tri(a, b, d, color, tint);
        if (r < rings - 1) tri(b, c, d, color, tint);
      }
  }

 private:
  MeshData& out_;
};

// Four wheels at the bottom corners of a vehicle; `front` and `back` are their z positions.
void wheels(Builder& b, float half_width, float radius, float front, float back) {
  for (float z : {front, back})
    for (float x : {-half_width, half_width})
      b.prism(Vec3(x, -0.5f + radius, z), 0, 0.12f, radius, radius, 8, rubber, 0);
}

void make_box(Builder& b) { b.box(Vec3(-0.5f), Vec3(0.5f), white, 1); }

void make_plane(Builder& b) {
  b.quad(Vec3(-0.5f, 0, -0.5f), Vec3(-0.5f, 0, 0.5f), Vec3(0.5f, 0, 0.5f), Vec3(0.5f, 0, -0.5f),
         white, 1);
}

// A road slab running along z: asphalt in the renderer's colour, white edge lines and a dashed
// centre line. The top is cut into strips so markings never overlap the asphalt.
void make_road(Builder& b) {
  b.box(Vec3(-0.5f, -0.5f, -0.5f), Vec3(0.5f, 0.499f, 0.5f), white, 1);
  const float y = 0.5f;
  auto strip = [&](float x0, float x1, float z0, float z1, Vec3 color, float tint) {
    b.quad(Vec3(x0, y, z0), Vec3(x0, y, z1), Vec3(x1, y, z1), Vec3(x1, y, z0), color, tint);
  };
  const float xs[] = {-0.5f, -0.47f, -0.45f, -0.012f, 0.012f, 0.45f, 0.47f, 0.5f};
  for (int i = 0; i < 7; ++i) {
    if (i == 3) continue;  // the centre line, dashed below
    bool line = i == 1 || i == 5;
    strip(xs[i], xs[i + 1], -0.5f, 0.5f, line ? marking : white, line ? 0.0f : 1.0f);
  }
  const int dashes = 10;
  for (int d = 0; d < dashes * 2; ++d) {
    float z0 = -0.5f + d / (2.0f * dashes), z1 = -0.5f + (d + 1) / (2.0f * dashes);
    bool dash = d % 2 == 0;
    strip(xs[3], xs[4], z0, z1, dash ? marking : white, dash ? 0.0f : 1.0f);
  }
}

void make_cylinder(Builder& b) { b.prism(Vec3(0), 1, 1.0f, 0.5f, 0.5f, 14, white, 1); }
void make_cone(Builder& b) { b.prism(Vec3(0), 1, 1.0f, 0.5f, 0.0f, 14, white, 1); }
void make_sphere(Builder& b) { b.sphere(Vec3(0), 0.5f, 6, 10, white, 1); }
void make_wheel(Builder& b) { b.prism(Vec3(0), 0, 1.0f, 0.5f, 0.5f, 12, rubber, 0); }

void make_bus(Builder& b) {
  b.box(Vec3(-0.48f, -0.36f, -0.5f), Vec3(0.48f, 0.5f, 0.5f), white, 1);
  // Window band along both sides and the windscreen, a little proud of the body.
  b.box(Vec3(-0.5f, 0.08f, -0.42f), Vec3(0.5f, 0.4f, 0.4f), glass, 0);
  b.box(Vec3(-0.42f, 0.0f, 0.49f), Vec3(0.42f, 0.42f, 0.505f), glass, 0);
  b.box(Vec3(-0.4f, 0.12f, -0.505f), Vec3(0.4f, 0.4f, -0.49f), glass, 0);
  for (float x : {-0.36f, 0.36f}) {
    b.panel(Vec3(x, -0.24f, 0.505f), Vec3(1, 0, 0), Vec3(0, 1, 0), 0.14f, 0.08f, headlight, 0);
    b.panel(Vec3(x, -0.23f, -0.505f), Vec3(-1, 0, 0), Vec3(0, 1, 0), 0.12f, 0.1f, taillight, 0);
  }
  wheels(b, 0.44f, 0.16f, 0.32f, -0.3f);
}

// Lights front and back at the height `y` of a vehicle's body.
void lights(Builder& b, float y) {
  for (float x : {-0.34f, 0.34f}) {
    b.panel(Vec3(x, y, 0.505f), Vec3(1, 0, 0), Vec3(0, 1, 0), 0.16f, 0.1f, headlight, 0);
    b.panel(Vec3(x, y, -0.505f), Vec3(-1, 0, 0), Vec3(0, 1, 0), 0.16f, 0.1f, taillight, 0);
  }
}

// A saloon or a hatchback: a low body and a glazed cabin between `cabin_back` and `cabin_front`.
void make_car_shape(Builder& b, float cabin_back, float cabin_front) {
  b.box(Vec3(-0.48f, -0.3f, -0.5f), Vec3(0.48f, 0.1f, 0.5f), white, 1);
  b.box(Vec3(-0.42f, 0.1f, cabin_back), Vec3(0.42f, 0.5f, cabin_front), white, 1);
  b.box(Vec3(-0.43f, 0.16f, cabin_back + 0.04f), Vec3(0.43f, 0.44f, cabin_front - 0.04f), glass, 0);
  b.box(Vec3(-0.38f, 0.14f, cabin_front - 0.04f), Vec3(0.38f, 0.44f, cabin_front + 0.015f), glass, 0);
  lights(b, -0.1f);
  wheels(b, 0.44f, 0.2f, 0.3f, -0.3f);
}

void make_car(Builder& b) { make_car_shape(b, -0.28f, 0.2f); }
void make_hatchback(Builder& b) { make_car_shape(b, -0.45f, 0.15f); }

void make_van(Builder& b) {
  b.box(Vec3(-0.48f, -0.3f, -0.5f), Vec3(0.48f, 0.5f, 0.5f), white, 1);
  b.box(Vec3(-0.42f, 0.1f, 0.49f), Vec3(0.42f, 0.42f, 0.505f), glass, 0);
  b.box(Vec3(-0.49f, 0.12f, 0.2f), Vec3(0.49f, 0.42f, 0.42f), glass, 0);
  lights(b, -0.12f);
  wheels(b, 0.44f, 0.17f, 0.32f, -0.32f);
}

// A cab at the front and an open bed behind it.
void make_pickup(Builder& b) {
  b.box(Vec3(-0.48f, -0.3f, -0.5f), Vec3(0.48f, 0.05f, 0.5f), white, 1);
  b.box(Vec3(-0.44f, 0.05f, -0.02f), Vec3(0.44f, 0.5f, 0.3f), white, 1);
  b.box(Vec3(-0.45f, 0.12f, 0.02f), Vec3(0.45f, 0.44f, 0.26f), glass, 0);
  b.box(Vec3(-0.4f, 0.12f, 0.29f), Vec3(0.4f, 0.44f, 0.305f), glass, 0);
  for (float x : {-0.48f, 0.42f}) b.box(Vec3(x, 0.05f, -0.5f), Vec3(x + 0.06f, 0.22f, -0.02f), white, 1);
  b.box(Vec3(-0.48f, 0.05f, -0.5f), Vec3(0.48f, 0.22f, -0.45f), white, 1);
  lights(b, -0.12f);
  wheels(b, 0.44f, 0.2f, 0.3f, -0.3f);
}

void make_person(Builder& b) {
  b.box(Vec3(-0.28f, -0.5f, -0.12f), Vec3(-0.03f, -0.05f, 0.12f), trousers, 0);
  b.box(Vec3(0.03f, -0.5f, -0.12f), Vec3(0.28f, -0.05f, 0.12f), trousers, 0);
  b.box(Vec3(-0.34f, -0.05f, -0.16f), Vec3(0.34f, 0.3f, 0.16f), white, 1);
  b.box(Vec3(-0.5f, -0.02f, -0.1f), Vec3(-0.36f, 0.28f, 0.1f), white, 1);
  b.box(Vec3(0.36f, -0.02f, -0.1f), Vec3(0.5f, 0.28f, 0.1f), white, 1);
  b.sphere(Vec3(0, 0.4f, 0), 0.1f, 4, 8, skin, 0);
}

// The trunk takes the renderer's colour; the crown keeps its green.
void make_tree(Builder& b) {
  b.prism(Vec3(0, -0.3f, 0), 1, 0.4f, 0.08f, 0.07f, 8, white, 1);
  b.prism(Vec3(0, 0.05f, 0), 1, 0.4f, 0.5f, 0.2f, 9, leaves, 0);
  b.prism(Vec3(0, 0.32f, 0), 1, 0.36f, 0.36f, 0.0f, 9, leaves, 0);
}

// A marker pointing down at what it marks: a shaft above a cone.
void make_arrow(Builder& b) {
  b.box(Vec3(-0.15f, 0.0f, -0.15f), Vec3(0.15f, 0.5f, 0.15f), white, 1);
  b.prism(Vec3(0, -0.25f, 0), 1, 0.5f, 0.0001f, 0.45f, 10, white, 1);
}

// A painted bay on the road: a frame with a bar across its middle, flat like the road's markings.
void make_stop_marking(Builder& b) {
  const float t = 0.08f, y0 = -0.5f, y1 = 0.5f;
  b.box(Vec3(-0.5f, y0, -0.5f), Vec3(-0.5f + t, y1, 0.5f), white, 1);
  b.box(Vec3(0.5f - t, y0, -0.5f), Vec3(0.5f, y1, 0.5f), white, 1);
  b.box(Vec3(-0.5f + t, y0, -0.5f), Vec3(0.5f - t, y1, -0.5f + t * 0.3f), white, 1);
  b.box(Vec3(-0.5f + t, y0, 0.5f - t * 0.3f), Vec3(0.5f - t, y1, 0.5f), white, 1);
  b.box(Vec3(-0.5f + t, y0, -0.01f), Vec3(0.5f - t, y1, 0.01f), white, 1);
}

// A block with rows of windows on its four sides.
void make_building(Builder& b) {
  b.box(Vec3(-0.49f, -0.5f, -0.49f), Vec3(0.49f, 0.5f, 0.49f), white, 1);
  const int floors = 4, columns = 3;
  for (int f = 0; f < floors; ++f)
    for (int c = 0; c < columns; ++c) {
      float y = -0.34f + f * 0.22f, u = -0.29f + c * 0.28f;
      const Vec3 up(0, 1, 0);
      b.panel(Vec3(u, y, 0.5f), Vec3(1, 0, 0), up, 0.18f, 0.12f, glass, 0);
      b.panel(Vec3(-u, y, -0.5f), Vec3(-1, 0, 0), up, 0.18f, 0.12f, glass, 0);
      b.panel(Vec3(0.5f, y, -u), Vec3(0, 0, -1), up, 0.18f, 0.12f, glass, 0);
      b.panel(Vec3(-0.5f, y, u), Vec3(0, 0, 1), up, 0.18f, 0.12f, glass, 0);
    }
}

// A stop shelter: roof, back wall of glass, two posts and a bench, open to +z.
void make_shelter(Builder& b) {
  b.box(Vec3(-0.5f, 0.42f, -0.5f), Vec3(0.5f, 0.5f, 0.5f), white, 1);
  b.box(Vec3(-0.48f, -0.5f, -0.5f), Vec3(0.48f, 0.42f, -0.44f), glass, 0);
  for (float x : {-0.47f, 0.47f}) b.box(Vec3(x - 0.03f, -0.5f, 0.4f), Vec3(x + 0.03f, 0.42f, 0.46f), steel, 0);
  b.box(Vec3(-0.4f, -0.2f, -0.44f), Vec3(0.4f, -0.14f, -0.2f), steel, 0);
}

// Two posts and a bar across their tops, spanning x.
void make_gate(Builder& b) {
  b.box(Vec3(-0.5f, -0.5f, -0.5f), Vec3(-0.4f, 0.5f, 0.5f), white, 1);
  b.box(Vec3(0.4f, -0.5f, -0.5f), Vec3(0.5f, 0.5f, 0.5f), white, 1);
  b.box(Vec3(-0.4f, 0.3f, -0.3f), Vec3(0.4f, 0.5f, 0.3f), white, 1);
}

using MeshMaker = void (*)(Builder&);
const std::vector<std::pair<std::string, MeshMaker>>& makers() {
  static const std::vector<std::pair<std::string, MeshMaker>> list = {
      {"box", make_box},         {"cube", make_box},       {"plane", make_plane},
      {"road", make_road},       {"cylinder", make_cylinder}, {"cone", make_cone},
      {"sphere", make_sphere},   {"wheel", make_wheel},    {"bus", make_bus},
      {"car", make_car},         {"hatchback", make_hatchback}, {"van", make_van},
      {"pickup", make_pickup},   {"person", make_person},  {"tree", make_tree},
      {"arrow", make_arrow},     {"stop_marking", make_stop_marking},
      {"building", make_building}, {"shelter", make_shelter}, {"gate", make_gate},
  };
  return list;
}

}  // namespace

const std::vector<std::string>& builtin_mesh_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (auto& [name, maker] : makers()) n.push_back(name);
    return n;
  }();
  return names;
}

bool build_builtin_mesh(std::string_view name, MeshData& out) {
  for (auto& [n, maker] : makers()) {
    if (n != name) continue;
    MeshData mesh;
    Builder b(mesh);
    maker(b);
    out = std::move(mesh);
    return true;
  }
  return false;
}

}  // namespace bl

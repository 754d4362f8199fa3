#pragma once
// The game's built-in low-poly meshes, made in code. Every mesh fits the unit cube centred on
// its object (-0.5..0.5 on each axis) before a MeshRenderer's size and offset apply, with +z as
// its front and +y as up. Parts painted white with `tint` 1 take the renderer's colour; the
// others (windows, wheels, lights, road markings) keep their own colour.
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace bl {

struct MeshVertex {
  Vec3 position;
  Vec3 color;
  float tint;  // 1: multiplied by the renderer's colour, 0: drawn in its own colour
};

// Flat-shaded triangles, three vertices each, counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
};

// The names of the built-in meshes, in a fixed order.
const std::vector<std::string>& builtin_mesh_names();
// Builds the mesh of that name; false (and `out` untouched) when there is none.
bool build_builtin_mesh(std::string_view name, MeshData& out);

}  // namespace bl

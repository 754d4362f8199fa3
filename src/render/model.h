#pragma once
// A model as the renderer keeps it: named nodes of flat-shaded triangles, fitted into the unit
// cube centred on the object (-0.5..0.5 on each axis) before a MeshRenderer's size and offset
// apply, +z its front and +y up. Each node's triangles sit around its pivot, the point about
// which the game turns it (a wheel's axle, a door's hinge).
#include <string>
#include <vector>

#include "platform/math.h"

namespace bl {

struct MeshVertex {
  Vec3 position;  // relative to the node's pivot
  Vec3 color;     // ambient occlusion already baked in
  float tint;     // 1: multiplied by the renderer's colour, 0: drawn in its own colour
  Vec3 emissive;  // added in full when the node's lamps are lit
};

// Triangles, three vertices each, counter-clockwise seen from outside.
struct MeshData {
  std::vector<MeshVertex> vertices;
};

struct ModelNode {
  std::string name;
  Vec3 pivot{0, 0, 0};  // in the unit cube
  MeshData mesh;
};

struct Model {
  std::vector<ModelNode> nodes;
  Vec3 extent{1, 1, 1};   // the model's own size in its file's units, before fitting
  bool fallback = false;  // the plain box standing in for a model that could not be read
};

// The plain box, in the renderer's colour, that stands in for a missing or broken model.
Model box_model();

}  // namespace bl

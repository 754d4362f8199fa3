// Building a level's environment: scene objects, colliders and components from a LevelFile.
#include "platform/camera.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/physics.h"
#include "scenes/data_file.h"
#include "scenes/level_file.h"
#include "world/walk_cycle.h"

namespace bl {
namespace {

// Full extents with the origin at the feet: box and default figure are both raised by half the
// height, 0.9, so they span 0 to 1.8.
constexpr Vec3 passenger_size{0.5f, 1.8f, 0.5f};

void add_mesh(GameObject& o, const LevelMesh& m) {
  auto& r = o.add_component<MeshRenderer>();
  r.mesh = m.shape;
  r.size = m.size;
  r.color = m.color;
  r.offset = m.offset;
}

BoxCollider& add_box(GameObject& o, Vec3 size, bool trigger) {
  auto& c = o.add_component<BoxCollider>();
  c.set_size(size);
  c.set_trigger(trigger);
  return c;
}

// The kind's own components and look: what makes a zone a zone.
void add_kind(GameObject& o, const LevelObject& d) {
  switch (d.kind) {
    case LevelObjectKind::Group:
    case LevelObjectKind::Marker:
      break;
    case LevelObjectKind::Zone:
      add_box(o, d.size, true);
      break;
    case LevelObjectKind::Gate: {
      add_box(o, d.size, true);
      // Child 0 is the gate's visible part: passing hides it.
      GameObject& visual = o.scene().create("Visual", &o);
      add_mesh(visual, d.mesh.value_or(LevelMesh{"gate", d.size, {0.1f, 0.8f, 1.0f, 0.6f}}));
      // Returning skips the mesh step after the switch, which would draw a given mesh again on the
      // gate itself, where hiding the child would not remove it.
      return;
    }
    case LevelObjectKind::Obstacle:
      add_box(o, d.size, false);
      if (!d.mesh) add_mesh(o, LevelMesh{"box", d.size, {0.9f, 0.45f, 0.1f, 1.0f}});
      break;
    case LevelObjectKind::Prop: {
      auto& body = o.add_component<Rigidbody>();
      body.mass = d.mass;
      // Without a layer of that name the lookup is negative and the prop keeps the layer it has.
      if (int layer = layer_from_name("Props"); layer >= 0) o.set_layer(layer);
      add_box(o, d.size, false);
      if (!d.mesh) add_mesh(o, LevelMesh{"box", d.size, {0.75f, 0.6f, 0.4f, 1.0f}});
      break;
    }
    case LevelObjectKind::Passenger: {
      auto& body = o.add_component<Rigidbody>();
      // Kinematic and free of gravity, so the passenger moves only when code moves it, not from
      // forces or hits.
      body.is_kinematic = true;
      body.use_gravity = false;
      add_box(o, passenger_size, false).set_center(Vec3(0, passenger_size.y * 0.5f, 0));
      if (!d.mesh) {
        // Standing on the ground at the object's point, and walking when the followers move it.
        add_mesh(o, LevelMesh{"person", passenger_size, {0.3f, 0.4f, 0.8f, 1.0f}, Vec3(0, passenger_size.y * 0.5f, 0)});
        o.add_component<WalkCycle>();
      }
      break;
    }
  }
  // For an obstacle, prop or passenger this takes the place of the default look skipped above; a
  // group, marker or zone is drawn only when it has a mesh.
  if (d.mesh) add_mesh(o, *d.mesh);
}

std::string default_tag(LevelObjectKind k) {
  if (k == LevelObjectKind::Obstacle) return "hits";
  if (k == LevelObjectKind::Passenger) return "move";
  return "Untagged";
}

void add_components(GameObject& o, const LevelObject& d, const LevelFile& level,
                    const ComponentFactory& factory, Log& log) {
  for (const LevelComponent& lc : d.components) {
    // An empty factory counts as knowing no class, so each component is logged and skipped.
    Component* c = factory ? factory(o, lc.class_name) : nullptr;
    if (!c) {
      log.line(data_error_line("level", level.source,
                               DataError(lc.pointer + "/class", "unknown component class \"" + lc.class_name + "\"")));
      continue;
    }
    for (const auto& [name, value] : lc.fields) {
      const FieldInfo* f = c->class_info().field(name);
      if (!f || !f->set(*c, value))
        log.line(data_error_line("level", level.source,
                                 DataError(lc.pointer + "/fields/" + name,
                                           f ? "does not take this value" : "no such field of " + lc.class_name)));
    }
  }
}

// Builds depth first and in file order, which fixes each child's index. Components go on only once
// the object's own subtree is complete. Under a gate, add_kind has already made Visual, so
// children from the file start at index 1.
void build_children(GameObject& parent, const LevelObject& d, const LevelFile& level,
                    const ComponentFactory& factory, Log& log) {
  for (const LevelObject& cd : d.children) {
    GameObject& o = parent.scene().create(cd.name, &parent);
    o.set_tag(cd.tag.empty() ? default_tag(cd.kind) : cd.tag);
    o.set_local_position(cd.position);
    o.set_local_rotation(euler_deg(cd.rotation));
    add_kind(o, cd);
    build_children(o, cd, level, factory, log);
    add_components(o, cd, level, factory, log);
    if (!cd.active) o.set_active(false);
  }
}

}  // namespace

// Only the tag, kind, mesh, children and components of the environment reach root; its name,
// position, rotation and active flag are left to whoever made root.
void build_level_objects(GameObject& root, const LevelFile& level, const ComponentFactory& factory,
                         Log& log) {
  const LevelObject& env = level.environment;
  if (!env.tag.empty()) root.set_tag(env.tag);
  add_kind(root, env);
  build_children(root, env, level, factory, log);
  add_components(root, env, level, factory, log);
}

Template level_template(LevelFile level, ComponentFactory factory, Log& log) {
  std::string name = level.environment.name;
  // The lambda owns the level and the factory, so the template can build more than once, but log
  // is held by reference and must outlive it.
  return Template{std::move(name), [level = std::move(level), factory = std::move(factory), &log](GameObject& root) {
                    build_level_objects(root, level, factory, log);
                  }};
}

}  // namespace bl

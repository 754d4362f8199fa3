#include "app/desktop/frame_signature.h"

#include <cstring>

#include "platform/minimap.h"
#include "platform/object.h"

namespace bl {

namespace {

std::uint64_t mix(std::uint64_t hash, std::uint64_t word) {
  hash = (hash ^ word) * 1099511628211ull;
  return hash ^ (hash >> 29);  // folds the high bits back, which the multiply alone never lowers
}

std::uint64_t word_at(const unsigned char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

}  // namespace

FrameSignature& FrameSignature::bytes(const void* data, std::size_t size) {
  // Eight bytes a step. The drive's draw lists are tens of kilobytes a frame and a step's
  // multiply waits for the one before it, so long runs go in four lanes side by side, each
  // word in its own lane, folded into the hash at the end: a changed word still changes it.
  const auto* p = static_cast<const unsigned char*>(data);
  std::size_t i = 0;
  if (size >= 64) {
    std::uint64_t lanes[4] = {hash_, hash_ + 1, hash_ + 2, hash_ + 3};
    for (; i + 32 <= size; i += 32)
      for (std::size_t l = 0; l < 4; ++l) lanes[l] = mix(lanes[l], word_at(p + i + 8 * l));
    for (std::uint64_t lane : lanes) hash_ = mix(hash_, lane);
  }
  for (; i + 8 <= size; i += 8) hash_ = mix(hash_, word_at(p + i));
  for (; i < size; ++i) hash_ = (hash_ ^ p[i]) * 1099511628211ull;
  return *this;
}

FrameSignature& FrameSignature::add(std::string_view text) {
  add(text.size());
  return bytes(text.data(), text.size());
}

FrameSignature& FrameSignature::add(const CameraView& v) {
  // glm's matrices are plain floats, though not trivially copyable under GLM_FORCE_CTOR_INIT.
  bytes(&v.view, sizeof v.view);
  bytes(&v.projection, sizeof v.projection);
  return add(v.background);
}

FrameSignature& FrameSignature::add(const DrawList& list) {
  for (const MeshBatch& b : list.batches()) {
    add(b.opaque.size());
    if (!b.opaque.empty()) bytes(b.opaque.data(), b.opaque.size() * sizeof(MeshInstance));
    add(b.blended.size());
    if (!b.blended.empty()) bytes(b.blended.data(), b.blended.size() * sizeof(MeshInstance));
  }
  return *this;
}

FrameSignature& FrameSignature::add(const std::vector<UiItem>& items) {
  add(items.size());
  for (const UiItem& item : items) {
    add(item.widget).add(item.rect.x).add(item.rect.y).add(item.rect.w).add(item.rect.h);
    if (auto* t = component_cast<const Text>(item.widget)) {
      add(std::string_view(t->text)).add(t->font_size).add(t->color).add(t->align);
    } else if (auto* i = component_cast<const Image>(item.widget)) {
      add(i->color).add(i->tint).add(i->filled).add(i->filled ? i->fill() : 1.0f).add(i->texture ? i->texture->id : 0);
      add(i->rotation);
    } else if (auto* m = component_cast<const MinimapView>(item.widget)) {
      add(m->route.size()).add(m->route_color).add(m->marker_size);
      for (Vec3 p : m->route) add(p.x).add(p.y).add(p.z);
      for (const MinimapMarker& k : m->markers) {
        add(k.position.x).add(k.position.y).add(k.position.z).add(k.rotation).add(k.color).add(k.pin_to_edge);
        add(std::string_view(k.icon));
      }
    } else if (auto* b = component_cast<const Button>(item.widget)) {
      add(b->interactable).add(std::string_view(b->label)).add(b->color).add(b->opacity);
      add(b->object().get_component<Image>() != nullptr);
    }
  }
  return *this;
}

}  // namespace bl

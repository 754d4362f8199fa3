#pragma once
// A fingerprint of everything a frame would show. When it matches the last drawn frame's, the
// window already shows that picture and the frame is not drawn again: a still menu costs
// almost nothing (software OpenGL would otherwise spend most of a core redrawing it).
#include <cstdint>
#include <string_view>
#include <type_traits>
#include <vector>

#include "render/draw_list.h"
#include "platform/ui_layout.h"

namespace bl {

class FrameSignature {
 public:
  template <class T>
    requires std::is_trivially_copyable_v<T>
  FrameSignature& add(const T& value) {
    return bytes(&value, sizeof value);
  }
  FrameSignature& add(std::string_view text);
  FrameSignature& add(const CameraView& view);
  FrameSignature& add(const DrawList& list);
  // The widgets as they would be drawn: kind, place, colours, texts, fills and textures.
  FrameSignature& add(const std::vector<UiItem>& items);
  std::uint64_t value() const { return hash_; }

 private:
  FrameSignature& bytes(const void* data, std::size_t size);
  std::uint64_t hash_ = 1469598103934665603ull;  // FNV offset basis; mixed a word at a time
};

}  // namespace bl

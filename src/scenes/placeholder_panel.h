#pragma once
// A canvas with one named text panel: what a scene shows before its real content is built.
namespace bl {

class Scene;

void build_placeholder_panel(Scene& scene, const char* panel, const char* title);

}  // namespace bl

#pragma once
// The frame thread's side of the pictures a background load reads ahead (ui_image_ahead):
// their pixels are decoded on a worker once the load is to be let in, so that only the
// compressed files wait in memory while the menu plays.
namespace bl {

// Starts decoding the held pictures on a worker; true once none waits for its pixels (at once
// when none was held). Called each frame while a load waits to be let in.
bool held_ui_images_ready();
// The same, waiting for the worker: for a scene let in or built at once.
void decode_held_ui_images();

}  // namespace bl

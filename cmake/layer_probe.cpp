// Compiled as game code by the layering test, which expects this include to be refused: the
// game reaches the engine only through platform/.
#include "platform/scene.h"
#include "engine/scene_runtime.h"

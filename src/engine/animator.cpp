#include "platform/animator.h"

namespace bl {

BL_REFLECT(Animator) { (void)b; }

}  // namespace bl

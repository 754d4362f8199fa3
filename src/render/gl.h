#pragma once
// OpenGL 3.3 core entry points, declared by the system headers (no loader: the build defines
// GL_GLEXT_PROTOTYPES for the render library).
#include <GL/gl.h>
#include <GL/glext.h>

// OpenGL as the plug-in uses it: light state, the projection matrix and the viewport.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>

// The Cg runtime as the plug-in uses it: core and OpenGL layers. Whichever runtime the
// build selects (ours or an installed Cg Toolkit) provides these headers.
#pragma once

#include <Cg/cg.h>
#include <Cg/cgGL.h>

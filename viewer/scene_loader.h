// Reads a scene file into a Scene, checking everything the format promises before the
// viewer draws anything: every error names the JSON path and what was expected.
// Files the scene names (Cg text) are read here; meshes and images are read later by
// the asset step, also before drawing.
#pragma once

#include <string>

#include "scene.h"

namespace viewer {

// On failure returns false with `error` as "PATH: what was expected" (without the file
// name, which the caller puts first).
bool LoadScene(const std::string& path, Scene* scene, std::string* error);

// Relative file names in a scene resolve against the scene file's folder.
std::string ResolvePath(const std::string& folder, const std::string& name);

}  // namespace viewer

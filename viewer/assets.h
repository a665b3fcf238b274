// Meshes and texture images of the scene, read from their files (or generated) before
// the GL context exists, so a missing or broken file stops the viewer before anything
// is drawn.
#pragma once

#include <string>
#include <vector>

#include "meshes.h"
#include "png_io.h"
#include "scene.h"

namespace viewer {

struct ObjectAssets {
    Mesh mesh;
    std::vector<Image> images;  // one per texture of the object, in its order
};

// On failure returns false with `error` as "JSON PATH: what went wrong".
bool PrepareAssets(const Scene& scene, std::vector<ObjectAssets>* assets, std::string* error);

}  // namespace viewer

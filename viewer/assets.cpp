// Asset preparation: built-in shapes are generated once per kind, OBJ and PNG files are
// read per object (scenes are small; no cache across objects is needed).
#include "assets.h"

#include "gl_frame.h"

namespace viewer {
namespace {

// Built-in shapes cannot fail; only the Obj case breaks out of the switch to load a file. The
// loader's message lands in `what` and reaches the caller prefixed with the object's JSON path.
bool MakeMesh(const Object& object, Mesh* mesh, std::string* error) {
    switch (object.mesh) {
        case MeshKind::Sphere:
            *mesh = MakeSphere();
            return true;
        case MeshKind::Cube:
            *mesh = MakeCube();
            return true;
        case MeshKind::Plane:
            *mesh = MakePlane();
            return true;
        case MeshKind::Torus:
            *mesh = MakeTorus();
            return true;
        case MeshKind::Obj:
            break;
    }
    std::string what;
    if (LoadObj(object.objPath, mesh, &what)) return true;
    *error = object.meshJsonPath + ": " + what;
    return false;
}

}  // namespace

// Appends one entry per object in scene order, so entry i belongs to scene.objects[i] when
// `assets` starts out empty. It stops at the first failure and leaves the entries of earlier
// objects in place.
bool PrepareAssets(const Scene& scene, std::vector<ObjectAssets>* assets, std::string* error) {
    for (const Object& object : scene.objects) {
        ObjectAssets prepared;
        if (!MakeMesh(object, &prepared.mesh, error)) return false;
        for (const Texture& texture : object.textures) {
            if (texture.checker) {
                // Checkers also take a slot, which keeps images[i] in step with textures[i].
                prepared.images.push_back(MakeChecker());
                continue;
            }
            Image image;
            std::string what;
            if (!ReadPng(texture.pngPath, &image, &what)) {
                *error = texture.jsonPath + ": " + what;
                return false;
            }
            prepared.images.push_back(std::move(image));
        }
        assets->push_back(std::move(prepared));
    }
    return true;
}

}  // namespace viewer

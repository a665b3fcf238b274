// Triangle meshes the viewer draws: the built-in shapes and OBJ files, each vertex with
// position, normal, texture coordinate and tangent (the direction of increasing u,
// with the bitangent's handedness in w). Colour is per object and added at upload.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace viewer {

struct Vertex {
    float position[3];
    float normal[3];
    float texCoord[2];
    float tangent[4];
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices;  // triangles
};

// Unit-sized shapes centred on the origin: a sphere of radius 1, a cube from -1 to 1,
// a 2 x 2 plane in x-z facing +y, a torus of radii 1 and 0.35 around y.
Mesh MakeSphere();
Mesh MakeCube();
Mesh MakePlane();
Mesh MakeTorus();

// Reads v, vt, vn and f (polygons are fanned; negative indices count back) and ignores
// every other statement. Missing normals are computed from the faces, tangents always.
// On failure returns false with `error` naming the line.
bool LoadObj(const std::string& path, Mesh* mesh, std::string* error);

// Fills every vertex's tangent from the triangles' texture coordinates.
void ComputeTangents(Mesh* mesh);

}  // namespace viewer

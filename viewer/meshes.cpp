// The built-in shapes, generated with smooth normals, texture coordinates and
// tangents. Tessellation is fixed so that reference images stay comparable.
#include "meshes.h"

#include <cmath>
#include <numbers>

namespace viewer {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The tangent starts as +x with handedness 1. MakePlane keeps it, as its u runs along x; the other
// shapes replace the direction and keep the 1.
Vertex MakeVertex(float px, float py, float pz, float nx, float ny, float nz, float u, float v) {
    return {{px, py, pz}, {nx, ny, nz}, {u, v}, {1, 0, 0, 1}};
}

// A (columns + 1) x (rows + 1) grid of vertices, two triangles per cell.
void AddGridIndices(Mesh* mesh, uint32_t base, int columns, int rows) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // Vertices must have been appended row by row, columns + 1 to a row, starting at base.
            // For a single cell with base 4 the corners are 4, 5, 6 and 7, and the triangles are 4
            // 5 6 and 5 7 6.
            uint32_t a = base + static_cast<uint32_t>(r * (columns + 1) + c);
            uint32_t b = a + 1, d = a + static_cast<uint32_t>(columns + 1), e = d + 1;
            mesh->indices.insert(mesh->indices.end(), {a, b, d, b, e, d});  // counter-clockwise
        }
}

}  // namespace

// Yields 49 x 25 vertices. The last column repeats the positions of the first with u = 1 instead
// of 0, so the texture does not run backwards across the seam. The pole rows likewise hold 49
// vertices at one point, each with its own u and tangent.
Mesh MakeSphere() {
    const int slices = 48, stacks = 24;
    Mesh mesh;
    for (int s = 0; s <= stacks; ++s) {
        float v = static_cast<float>(s) / stacks;
        float theta = kPi * (1.0f - v);  // from the south pole up
        for (int i = 0; i <= slices; ++i) {
            float u = static_cast<float>(i) / slices;
            float phi = 2.0f * kPi * u;
            float x = std::sin(theta) * std::sin(phi), y = std::cos(theta);
            float z = std::sin(theta) * std::cos(phi);
            // The radius is 1 and the centre is the origin, so the position serves as the normal
            // too.
            Vertex vertex = MakeVertex(x, y, z, x, y, z, u, v);
            // The direction in which the position moves as phi grows, without its sin(theta)
            // factor. It thus keeps unit length even at the poles, where that factor is zero.
            vertex.tangent[0] = std::cos(phi);
            vertex.tangent[1] = 0.0f;
            vertex.tangent[2] = -std::sin(phi);
            mesh.vertices.push_back(vertex);
        }
    }
    AddGridIndices(&mesh, 0, slices, stacks);
    return mesh;
}

// Faces do not share vertices, because each needs its own normal, tangent and texture coordinates;
// that makes 24 vertices for 8 corners.
Mesh MakeCube() {
    // Each face: normal, then the directions of u and v on it.
    static const float kFaces[6][3][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},   // +x
        {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},   // -x
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},   // +y
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},   // -y
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},    // +z
        {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},  // -z
    };
    Mesh mesh;
    for (const auto& face : kFaces) {
        // Taken before the face's corners are appended, so that its indices start at its own first
        // vertex.
        uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            // Corners run along u first, then v, the order AddGridIndices expects. Corner 1 of the
            // +x face has u = 1 and v = 0, which gives the point (1, -1, -1).
            float u = (corner == 1 || corner == 3) ? 1.0f : 0.0f;
            float v = corner >= 2 ? 1.0f : 0.0f;
            float p[3];
            for (int k = 0; k < 3; ++k)
                p[k] = face[0][k] + (2 * u - 1) * face[1][k] + (2 * v - 1) * face[2][k];
            Vertex vertex = MakeVertex(p[0], p[1], p[2], face[0][0], face[0][1], face[0][2], u, v);
            for (int k = 0; k < 3; ++k) vertex.tangent[k] = face[1][k];
            mesh.vertices.push_back(vertex);
        }
        AddGridIndices(&mesh, base, 1, 1);
    }
    return mesh;
}

Mesh MakePlane() {
    const int cells = 16;
    Mesh mesh;
    for (int r = 0; r <= cells; ++r)
        for (int c = 0; c <= cells; ++c) {
            float u = static_cast<float>(c) / cells, v = static_cast<float>(r) / cells;
            // z falls from 1 to -1 as v rises. This makes the counter-clockwise triangles face +y,
            // in agreement with the normal.
            mesh.vertices.push_back(MakeVertex(2 * u - 1, 0, 1 - 2 * v, 0, 1, 0, u, v));
        }
    AddGridIndices(&mesh, 0, cells, cells);
    return mesh;
}

// u runs around the ring and v around the tube. Both seams carry duplicate vertices, so u and v
// each reach 1 there.
Mesh MakeTorus() {
    const int around = 48, tube = 24;
    const float major = 1.0f, minor = 0.35f;
    Mesh mesh;
    for (int t = 0; t <= tube; ++t) {
        float v = static_cast<float>(t) / tube, psi = 2.0f * kPi * v;
        for (int a = 0; a <= around; ++a) {
            float u = static_cast<float>(a) / around, phi = 2.0f * kPi * u;
            float nx = std::cos(psi) * std::sin(phi), ny = std::sin(psi);
            float nz = std::cos(psi) * std::cos(phi);
            // Distance from the y axis: 1.35 on the outer side, where psi is 0, and 0.65 on the
            // inner side, where psi is pi.
            float ring = major + minor * std::cos(psi);
            Vertex vertex = MakeVertex(ring * std::sin(phi), minor * ny, ring * std::cos(phi), nx,
                                       ny, nz, u, v);
            vertex.tangent[0] = std::cos(phi);
            vertex.tangent[1] = 0.0f;
            vertex.tangent[2] = -std::sin(phi);
            mesh.vertices.push_back(vertex);
        }
    }
    AddGridIndices(&mesh, 0, around, tube);
    return mesh;
}

}  // namespace viewer

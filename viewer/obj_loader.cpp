// Wavefront OBJ reading (positions, texture coordinates, normals, polygon faces) and
// the tangent computation shared with it. Materials, groups and smoothing statements
// are ignored; anything malformed is an error naming its line, never a guess.
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>

#include "excerpt.h"
#include "input_files.h"
#include "meshes.h"

namespace viewer {
namespace {

using Corner = std::tuple<long, long, long>;  // position, texture, normal (0-based, -1 none)

// What has been read so far from one file. Faces resolve their indices against these lists as they
// stand at that line, so a face can only use items that come before it.
struct ObjData {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 2>> texCoords;
    std::vector<std::array<float, 3>> normals;
    // Maps each distinct position, texture and normal combination to its vertex in the mesh, so
    // repeated corners share one. A cube with 8 positions and 6 face normals becomes 24 vertices.
    std::map<Corner, uint32_t> cornerIndex;
    bool anyMissingNormal = false;
};

// Reads the rest of the line into `out`. Running out of words is fine once `required` numbers are
// read, and the optional ones left over keep the caller's values; a word beyond the last is an
// error.
bool ReadFloats(std::istringstream& in, float* out, int required, int optional) {
    for (int i = 0; i < required + optional; ++i) {
        std::string word;
        if (!(in >> word)) return i >= required;
        char* end = nullptr;
        out[i] = std::strtof(word.c_str(), &end);
        // A word that is only partly a number leaves `end` short of the terminator. The finite
        // test refuses nan, inf and numbers too large for a float.
        if (*end != '\0' || !std::isfinite(out[i])) return false;
    }
    std::string extra;
    return !(in >> extra);
}

// A 1-based (or negative, counting back) OBJ index into a list of `count` items.
bool ResolveIndex(const std::string& text, size_t count, long* index) {
    if (text.empty()) return false;
    char* end = nullptr;
    long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || value == 0) return false;
    // With 8 items, 1 gives 0 and -1 gives 7, while 9 and -9 fall outside the list and are
    // refused. Text too large for a long is clamped by strtol and fails the same range check.
    long resolved = value > 0 ? value - 1 : static_cast<long>(count) + value;
    if (resolved < 0 || resolved >= static_cast<long>(count)) return false;
    *index = resolved;
    return true;
}

// Splits at the slashes, so 7//3 gives 7, an empty texture part and 3. An empty texture or normal
// stays -1, but the position is required and a third slash is an error.
bool ParseCorner(const std::string& word, const ObjData& data, Corner* corner) {
    std::string parts[3];
    int part = 0;
    for (char c : word) {
        if (c == '/') {
            if (++part > 2) return false;
        } else {
            parts[part] += c;
        }
    }
    long p = -1, t = -1, n = -1;
    if (!ResolveIndex(parts[0], data.positions.size(), &p)) return false;
    if (!parts[1].empty() && !ResolveIndex(parts[1], data.texCoords.size(), &t)) return false;
    if (!parts[2].empty() && !ResolveIndex(parts[2], data.normals.size(), &n)) return false;
    *corner = {p, t, n};
    return true;
}

uint32_t AddCorner(const Corner& corner, ObjData* data, Mesh* mesh) {
    auto found = data->cornerIndex.find(corner);
    if (found != data->cornerIndex.end()) return found->second;
    auto [p, t, n] = corner;
    Vertex vertex{};
    for (int k = 0; k < 3; ++k) vertex.position[k] = data->positions[p][k];
    if (t >= 0)
        vertex.texCoord[0] = data->texCoords[t][0], vertex.texCoord[1] = data->texCoords[t][1];
    if (n >= 0)
        for (int k = 0; k < 3; ++k) vertex.normal[k] = data->normals[n][k];
    // The vertex keeps a zero normal for now; LoadObj computes normals once all faces are known.
    data->anyMissingNormal = data->anyMissingNormal || n < 0;
    uint32_t index = static_cast<uint32_t>(mesh->vertices.size());
    mesh->vertices.push_back(vertex);
    data->cornerIndex.emplace(corner, index);
    return index;
}

bool ReadFace(std::istringstream& in, ObjData* data, Mesh* mesh) {
    std::vector<uint32_t> corners;
    std::string word;
    while (in >> word) {
        Corner corner;
        if (!ParseCorner(word, *data, &corner)) return false;
        corners.push_back(AddCorner(corner, data, mesh));
    }
    if (corners.size() < 3) return false;
    // A fan around the first corner: 0 1 2 3 becomes the triangles 0 1 2 and 0 2 3, which keeps
    // the winding and suits convex polygons.
    for (size_t i = 1; i + 1 < corners.size(); ++i)
        mesh->indices.insert(mesh->indices.end(), {corners[0], corners[i], corners[i + 1]});
    return true;
}

void Subtract(const float* a, const float* b, float* out) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

// A vector too short to give a direction becomes `fallback`, which must itself have unit length.
void Normalise(float* v, const float* fallback) {
    float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int k = 0; k < 3; ++k) v[k] = length > 1e-20f ? v[k] / length : fallback[k];
}

// Replaces every normal in the mesh, including those the file gave, with the sum over the
// triangles that use the vertex.
void ComputeNormals(Mesh* mesh) {
    for (Vertex& vertex : mesh->vertices)
        vertex.normal[0] = vertex.normal[1] = vertex.normal[2] = 0;
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        Vertex* v[3] = {&mesh->vertices[mesh->indices[i]], &mesh->vertices[mesh->indices[i + 1]],
                        &mesh->vertices[mesh->indices[i + 2]]};
        float e1[3], e2[3];
        Subtract(v[1]->position, v[0]->position, e1);
        Subtract(v[2]->position, v[0]->position, e2);
        // The cross product is left unnormalised, so its length, twice the triangle's area, makes
        // larger faces weigh more in the sum.
        float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                      e1[0] * e2[1] - e1[1] * e2[0]};
        for (Vertex* corner : v)
            for (int k = 0; k < 3; ++k) corner->normal[k] += n[k];
    }
    static const float kUp[3] = {0, 1, 0};
    for (Vertex& vertex : mesh->vertices) Normalise(vertex.normal, kUp);
}

}  // namespace

// Sums each triangle's u and v directions at its vertices, then makes the u direction
// perpendicular to the normal. The normals must therefore be final, and of unit length, before
// this runs.
void ComputeTangents(Mesh* mesh) {
    std::vector<std::array<float, 6>> sums(mesh->vertices.size(), std::array<float, 6>{});
    for (size_t i = 0; i + 2 < mesh->indices.size(); i += 3) {
        uint32_t idx[3] = {mesh->indices[i], mesh->indices[i + 1], mesh->indices[i + 2]};
        const Vertex& a = mesh->vertices[idx[0]];
        const Vertex& b = mesh->vertices[idx[1]];
        const Vertex& c = mesh->vertices[idx[2]];
        float e1[3], e2[3];
        Subtract(b.position, a.position, e1);
        Subtract(c.position, a.position, e2);
        float du1 = b.texCoord[0] - a.texCoord[0], dv1 = b.texCoord[1] - a.texCoord[1];
        float du2 = c.texCoord[0] - a.texCoord[0], dv2 = c.texCoord[1] - a.texCoord[1];
        float det = du1 * dv2 - du2 * dv1;
        // Texture coordinates that coincide or lie on one line give no direction, and dividing by
        // their determinant would spoil the sums of the shared vertices.
        if (std::fabs(det) < 1e-20f) continue;
        float r = 1.0f / det;
        for (uint32_t vertex : idx)
            for (int k = 0; k < 3; ++k) {
                // Solves the two edges for the position change per unit of u and v. With du1 =
                // 0.5, dv1 = 0, du2 = 0 and dv2 = 1, r is 2 and the u direction is 2 * e1.
                sums[vertex][k] += (e1[k] * dv2 - e2[k] * dv1) * r;      // along u
                sums[vertex][k + 3] += (e2[k] * du1 - e1[k] * du2) * r;  // along v
            }
    }
    for (size_t v = 0; v < mesh->vertices.size(); ++v) {
        Vertex& vertex = mesh->vertices[v];
        const float* n = vertex.normal;
        float* t = sums[v].data();
        float along = t[0] * n[0] + t[1] * n[1] + t[2] * n[2];
        float tangent[3] = {t[0] - n[0] * along, t[1] - n[1] * along, t[2] - n[2] * along};
        // Any direction across the normal when the texture gives none.
        float fallback[3] = {std::fabs(n[0]) < 0.9f ? 1.0f : 0.0f,
                             std::fabs(n[0]) < 0.9f ? 0.0f : 1.0f, 0};
        Normalise(tangent, fallback);
        float cross[3] = {n[1] * tangent[2] - n[2] * tangent[1],
                          n[2] * tangent[0] - n[0] * tangent[2],
                          n[0] * tangent[1] - n[1] * tangent[0]};
        // Compares normal x tangent with the summed v direction. For normal +z, tangent +x and v
        // along +y the cross product is +y, so w is 1; mirroring u turns the tangent to -x and w
        // to -1.
        float handed = cross[0] * t[3] + cross[1] * t[4] + cross[2] * t[5];
        for (int k = 0; k < 3; ++k) vertex.tangent[k] = tangent[k];
        vertex.tangent[3] = handed < 0 ? -1.0f : 1.0f;
    }
}

// Appends to `mesh` without clearing it, and a failure can leave the part already read in it.
bool LoadObj(const std::string& path, Mesh* mesh, std::string* error) {
    std::string quotedPath = Quoted(path, kPathCharacters);
    std::string text;
    if (!ReadInputFile(path, "the OBJ file " + quotedPath, &text, error)) return false;
    std::istringstream file(std::move(text));
    ObjData data;
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        std::istringstream in(line);
        std::string keyword;
        in >> keyword;
        bool ok = true;
        if (keyword == "v") {
            // The entry is added before it is parsed, which does no harm because a bad line ends
            // the load.
            ok = ReadFloats(in, data.positions.emplace_back().data(), 3, 0);
        } else if (keyword == "vt") {
            // One to three coordinates are accepted; a missing v is 0 and the third is read but
            // dropped.
            float uvw[3] = {0, 0, 0};
            ok = ReadFloats(in, uvw, 1, 2);
            data.texCoords.push_back({uvw[0], uvw[1]});
        } else if (keyword == "vn") {
            ok = ReadFloats(in, data.normals.emplace_back().data(), 3, 0);
        } else if (keyword == "f") {
            ok = ReadFace(in, &data, mesh);
        }
        if (!ok) {
            *error =
                quotedPath + " line " + std::to_string(number) + ": cannot read " + Quoted(line);
            return false;
        }
    }
    if (mesh->indices.empty()) {
        *error = quotedPath + " has no faces";
        return false;
    }
    // A single corner without a normal is enough to recompute them all. This must come before the
    // tangents, which are built on the normals.
    if (data.anyMissingNormal) ComputeNormals(mesh);
    ComputeTangents(mesh);
    return true;
}

}  // namespace viewer

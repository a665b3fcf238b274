// The OpenGL side of one frame: viewport, projection, the scene's lights as GL_LIGHTi
// (in eye coordinates), meshes in buffer objects with every vertex attribute the
// shaders read, textures on their units, and reading the picture back.
#pragma once

#include <cstdint>
#include <vector>

#include "meshes.h"
#include "png_io.h"
#include "scene.h"

namespace viewer {

// The generic attribute the Cg generator gives TANGENT (and BINORMAL after it).
constexpr unsigned kTangentAttribute = 14;
constexpr unsigned kBinormalAttribute = 15;
constexpr int kMaxGlLights = 8;

struct GpuMesh {
    unsigned vertexBuffer = 0;
    unsigned indexBuffer = 0;
    int indexCount = 0;
};

// Viewport, clear, GL_PROJECTION, then every light with `view` as GL_MODELVIEW.
void BeginFrame(const Scene& scene, const Matrix& view, const Matrix& projection);
void SetLights(const std::vector<Light>& lights, const Matrix& view);

GpuMesh UploadMesh(const Mesh& mesh, const Vec4& color);
void DrawMesh(const GpuMesh& mesh);
void ReleaseMesh(GpuMesh* mesh);

unsigned UploadTexture(const Image& image);
Image MakeChecker();
// Binds each texture to its unit (enabling fixed-function texturing on it) and
// returns to unit 0; UnbindTextures undoes it.
void BindTextures(const std::vector<Texture>& textures, const std::vector<unsigned>& names);
void UnbindTextures(const std::vector<Texture>& textures);

// The colour buffer, bottom row first, RGBA8.
std::vector<uint8_t> ReadPicture(int width, int height);

}  // namespace viewer

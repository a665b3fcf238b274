// OpenGL state for one frame, on the compatibility profile: fixed-function lights and
// matrices (which the plug-in reads back), buffer-object meshes and textures. Vertex
// colour also feeds the fixed-function material, so a scene without programs is lit.
#include "gl_frame.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstddef>

namespace viewer {
namespace {

// The layout of one vertex in the buffer. `vertex` must stay the first member: DrawMesh uses
// offsets taken within Vertex as offsets within GpuVertex, which holds only while it starts at
// byte 0.
struct GpuVertex {
    Vertex vertex;
    float color[4];
    float binormal[3];  // cross(normal, tangent) * handedness
};

// tangent[3] carries the handedness. Normal (0,0,1) with tangent (1,0,0) and handedness 1 gives
// binormal (0,1,0); handedness -1 turns it into (0,-1,0).
GpuVertex MakeGpuVertex(const Vertex& v, const Vec4& color) {
    GpuVertex gpu{v, {color[0], color[1], color[2], color[3]}, {}};
    const float* n = v.normal;
    const float* t = v.tangent;
    gpu.binormal[0] = (n[1] * t[2] - n[2] * t[1]) * t[3];
    gpu.binormal[1] = (n[2] * t[0] - n[0] * t[2]) * t[3];
    gpu.binormal[2] = (n[0] * t[1] - n[1] * t[0]) * t[3];
    return gpu;
}

// GL transforms the position and spot direction by the modelview matrix current at the call, so
// the view matrix must already be loaded, as SetLights does. Every parameter is set each time, so
// nothing is left over from a light that used this slot before.
void SetLight(GLenum id, const Light& light) {
    const float diffuse[4] = {light.color[0], light.color[1], light.color[2], 1.0f};
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_AMBIENT, light.ambient.data());
    glLightfv(id, GL_SPECULAR, light.specular.data());
    float position[4] = {light.position[0], light.position[1], light.position[2], 1.0f};
    // A w of 0 makes the light directional, and GL then wants the vector towards the light, hence
    // the negation: direction (0,-1,0) becomes position (0,1,0,0).
    if (light.type == LightType::Directional)
        position[0] = -light.direction[0], position[1] = -light.direction[1],
        position[2] = -light.direction[2], position[3] = 0.0f;
    glLightfv(id, GL_POSITION, position);
    static const float kDefaultSpot[3] = {0, 0, -1};
    glLightfv(id, GL_SPOT_DIRECTION,
              light.type == LightType::Spot ? light.direction.data() : kDefaultSpot);
    // 180 is GL's special value for a light that shines in all directions, which turns the spot
    // cone off.
    glLightf(id, GL_SPOT_CUTOFF, light.type == LightType::Spot ? light.cutoff : 180.0f);
    glLightf(id, GL_SPOT_EXPONENT, light.exponent);
    glLightf(id, GL_CONSTANT_ATTENUATION, light.attenuation[0]);
    glLightf(id, GL_LINEAR_ATTENUATION, light.attenuation[1]);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light.attenuation[2]);
    if (light.enabled)
        glEnable(id);
    else
        glDisable(id);
}

// While a buffer is bound, GL reads the pointer argument of the gl*Pointer calls as a byte offset
// into that buffer.
const void* Offset(size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

}  // namespace

// Needs a current GL context. On return GL_MODELVIEW is the matrix mode and holds the view matrix,
// left there by SetLights.
void BeginFrame(const Scene& scene, const Matrix& view, const Matrix& projection) {
    glViewport(0, 0, scene.width, scene.height);
    glClearColor(scene.background[0], scene.background[1], scene.background[2],
                 scene.background[3]);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Rescales normals to unit length after the modelview transform, so scaled objects are still
    // lit correctly.
    glEnable(GL_NORMALIZE);
    // Lets the vertex colour stand in for the ambient and diffuse material, which lighting would
    // otherwise take from glMaterial state.
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection.data());
    SetLights(scene.lights, view);
}

// Overwrites the modelview matrix with `view`. Lights past the first kMaxGlLights are ignored, and
// slots without a light are disabled so none stays on from an earlier call.
void SetLights(const std::vector<Light>& lights, const Matrix& view) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view.data());
    bool anyEnabled = false;
    for (int i = 0; i < kMaxGlLights; ++i) {
        GLenum id = GL_LIGHT0 + static_cast<GLenum>(i);
        if (i < static_cast<int>(lights.size())) {
            SetLight(id, lights[i]);
            anyEnabled = anyEnabled || lights[i].enabled;
        } else {
            glDisable(id);
        }
    }
    // With no light enabled, lighting is switched off altogether, so fixed-function drawing shows
    // the plain vertex colour instead of only the ambient term.
    if (anyEnabled)
        glEnable(GL_LIGHTING);
    else
        glDisable(GL_LIGHTING);
}

// The colour is copied into every vertex, so changing it means uploading again. The caller owns
// both buffers and gives them back through ReleaseMesh.
GpuMesh UploadMesh(const Mesh& mesh, const Vec4& color) {
    std::vector<GpuVertex> vertices;
    vertices.reserve(mesh.vertices.size());
    for (const Vertex& vertex : mesh.vertices) vertices.push_back(MakeGpuVertex(vertex, color));
    GpuMesh gpu;
    glGenBuffers(1, &gpu.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(GpuVertex)),
                 vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &gpu.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                 mesh.indices.data(), GL_STATIC_DRAW);
    // Left bound, the buffers would make later pointer arguments count as offsets into them.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gpu.indexCount = static_cast<int>(mesh.indices.size());
    return gpu;
}

// Sets up all arrays, draws, then disables and unbinds everything it touched, so no array stays
// enabled that refers to a mesh released later.
void DrawMesh(const GpuMesh& mesh) {
    const GLsizei stride = sizeof(GpuVertex);
    glBindBuffer(GL_ARRAY_BUFFER, mesh.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh.indexBuffer);
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, Offset(offsetof(Vertex, position)));
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, stride, Offset(offsetof(Vertex, normal)));
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, stride, Offset(offsetof(GpuVertex, color)));
    // Texture coordinate arrays are kept per client texture unit; this puts them on unit 0
    // whichever unit was selected before.
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, Offset(offsetof(Vertex, texCoord)));
    glEnableVertexAttribArray(kTangentAttribute);
    glVertexAttribPointer(kTangentAttribute, 4, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(Vertex, tangent)));
    glEnableVertexAttribArray(kBinormalAttribute);
    glVertexAttribPointer(kBinormalAttribute, 3, GL_FLOAT, GL_FALSE, stride,
                          Offset(offsetof(GpuVertex, binormal)));
    // With an index buffer bound, the null pointer means offset 0. The index type must match the
    // uint32_t data from UploadMesh.
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    glDisableVertexAttribArray(kBinormalAttribute);
    glDisableVertexAttribArray(kTangentAttribute);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Resetting the struct makes a second call harmless, since GL ignores buffer name 0 on deletion.
void ReleaseMesh(GpuMesh* mesh) {
    glDeleteBuffers(1, &mesh->vertexBuffer);
    glDeleteBuffers(1, &mesh->indexBuffer);
    *mesh = GpuMesh{};
}

unsigned UploadTexture(const Image& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Files store the top row first; texture coordinate v = 0 is the bottom row.
    std::vector<uint8_t> flipped(image.rgba.size());
    size_t row = static_cast<size_t>(image.width) * 4;
    // Row y of the copy takes source row height - 1 - y: with height 3, row 0 comes from row 2 and
    // row 1 stays in place.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.rgba.data() + row * static_cast<size_t>(image.height - 1 - y), row,
                    flipped.data() + row * static_cast<size_t>(y));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, flipped.data());
    // The minification filter below reads mipmaps; without a full set the texture would be
    // incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glBindTexture(GL_TEXTURE_2D, 0);
    return name;
}

Image MakeChecker() {
    const int size = 256, cell = 32;
    Image image;
    image.width = image.height = size;
    image.rgba.resize(static_cast<size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Cells are 32 pixels wide, 8 by 8 in all. Pixel (40, 0) is in cell (1, 0), sum 1, and
            // is dark; (40, 40) is in cell (1, 1), sum 2, and is light.
            bool light = ((x / cell) + (y / cell)) % 2 == 0;
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * size + x) * 4];
            p[0] = light ? 235 : 40;
            p[1] = light ? 225 : 60;
            p[2] = light ? 200 : 110;
            p[3] = 255;
        }
    return image;
}

// names[i] must be the GL texture for textures[i], so both vectors need the same order and `names`
// at least as many entries.
void BindTextures(const std::vector<Texture>& textures, const std::vector<unsigned>& names) {
    for (size_t i = 0; i < textures.size(); ++i) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(textures[i].unit));
        glBindTexture(GL_TEXTURE_2D, names[i]);
        // Fixed-function texturing only on unit 0, the one with texture coordinates.
        if (textures[i].unit == 0) {
            glEnable(GL_TEXTURE_2D);
            // Modulate multiplies the texel with the lit vertex colour, so shading stays visible
            // on the texture.
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        }
    }
    // Later texture calls act on the active unit, so unit 0 is made active again.
    glActiveTexture(GL_TEXTURE0);
}

void UnbindTextures(const std::vector<Texture>& textures) {
    for (const Texture& texture : textures) {
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(texture.unit));
        // The enable flag belongs to the active unit, so it must be cleared while unit 0 is
        // selected.
        if (texture.unit == 0) glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glActiveTexture(GL_TEXTURE0);
}

std::vector<uint8_t> ReadPicture(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    glFinish();
    // Rows are packed without padding, matching the size of `pixels`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

}  // namespace viewer

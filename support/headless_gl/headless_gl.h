// A headless OpenGL 4.5 compatibility-profile context on EGL (Mesa's surfaceless
// platform, a pbuffer surface), made current on the calling thread. One object, one
// context; the destructor releases it.
#pragma once

#include <string>

namespace cgnodes {

class HeadlessGL {
public:
    HeadlessGL() = default;
    ~HeadlessGL();
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // Creates the context and a width x height RGBA8 + depth24 pbuffer and makes them
    // current. With `shareWith`, the new context shares that one's objects, as a host's
    // viewports may. On failure returns false and sets `error`.
    bool Create(int width, int height, std::string* error, const HeadlessGL* shareWith = nullptr);
    bool MakeCurrent();
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    void* display_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace cgnodes

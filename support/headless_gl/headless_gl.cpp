// EGL set-up for headless rendering. Mesa's surfaceless platform needs no display
// server; the pbuffer is the default framebuffer that draws and glReadPixels use.
#include "headless_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace cgnodes {

namespace {

// The entry point belongs to an EGL extension, so it is fetched at run time. If it is absent, the
// result is EGL_NO_DISPLAY, which Create reports as an error.
EGLDisplay OpenSurfacelessDisplay() {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

HeadlessGL::~HeadlessGL() {
    // Create may have stopped at any step, so each handle is released only if it was stored.
    if (!display_) return;
    EGLDisplay display = static_cast<EGLDisplay>(display_);
    // EGL puts off destroying a context while it is current, so it is unbound first. This unbinds
    // whatever context the calling thread has current, so another HeadlessGL in use there needs
    // MakeCurrent again.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    if (context_) eglDestroyContext(display, static_cast<EGLContext>(context_));
    // No eglTerminate: every context of the process shares this display, and
    // terminating it would end the others' too.
}

// Each handle is stored as soon as it exists, so after a failure the destructor releases what was
// made. `error` must not be null. Call it once per object, since a second call would overwrite the
// handles.
bool HeadlessGL::Create(int width, int height, std::string* error, const HeadlessGL* shareWith) {
    EGLDisplay display = OpenSurfacelessDisplay();
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        *error = "no EGL surfaceless display (is Mesa's libegl-mesa0 installed?)";
        return false;
    }
    // Initialising a display that is already initialised is harmless, so several objects can each
    // do it.
    display_ = display;
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
                                       EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, 24, EGL_NONE};
    EGLConfig config;
    EGLint configCount = 0;
    // The call can succeed with no match, hence the separate test of the count. The sizes asked
    // for are minimums.
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) ||
        configCount < 1) {
        *error = "no EGL config with an RGBA8 + depth24 pbuffer for desktop OpenGL";
        return false;
    }
    // Must come before eglCreateContext, which creates a context for the API bound on this thread;
    // the default is OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        *error = "EGL cannot bind the desktop OpenGL API";
        return false;
    }
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5,
        EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
        EGL_NONE};
    // A `shareWith` whose Create never made a context holds null, which equals EGL_NO_CONTEXT, so
    // nothing is shared and no error is raised.
    EGLContext share = shareWith ? static_cast<EGLContext>(shareWith->context_) : EGL_NO_CONTEXT;
    EGLContext context = eglCreateContext(display, config, share, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        *error = "EGL cannot create an OpenGL 4.5 compatibility context";
        return false;
    }
    context_ = context;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        *error = "EGL cannot create a " + std::to_string(width) + "x" +
                 std::to_string(height) + " pbuffer";
        return false;
    }
    surface_ = surface;
    width_ = width;
    height_ = height;
    if (!MakeCurrent()) {
        *error = "EGL cannot make the context current";
        return false;
    }
    return true;
}

// Needed before drawing whenever another context was made current on this thread. The one pbuffer
// serves for both drawing and reading.
bool HeadlessGL::MakeCurrent() {
    return eglMakeCurrent(static_cast<EGLDisplay>(display_), static_cast<EGLSurface>(surface_),
                          static_cast<EGLSurface>(surface_),
                          static_cast<EGLContext>(context_)) == EGL_TRUE;
}

}  // namespace cgnodes

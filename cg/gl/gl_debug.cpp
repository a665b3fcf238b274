// The debug mode: each GL call of the layer asks GL for an error right after, and a
// failure is raised as CG_OPENGL_ERROR naming the call. It works by handing out checked
// copies of the entry points instead of the driver's, so with the mode off (the
// default) no call site tests it and no glGetError is ever made: glGetError clears the
// flag it returns, which the application may want for itself.
#include <Cg/cgGL.h>

#include <cstdio>
#include <type_traits>

#include "gl/gl_functions.h"
#include "runtime/api_guard.h"

namespace cggl {
namespace {

const char* ErrorName(GLenum error) {
    switch (error) {
        case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
        case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW";
        case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW";
        case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
        case GL_INVALID_FRAMEBUFFER_OPERATION: return "GL_INVALID_FRAMEBUFFER_OPERATION";
        default: return "an unknown GL error";
    }
}

// One error per check: GL keeps any others for the next one (or the application).
void CheckAfter(const char* call) noexcept {
    GLenum error = driverFunctions.GetError();
    if (error == GL_NO_ERROR) return;
    char text[160];
    std::snprintf(text, sizeof text, "OpenGL error %s (0x%04X) after %s in the Cg runtime",
                  ErrorName(error), static_cast<unsigned>(error), call);
    cgrt::RaiseErrorWithText(CG_OPENGL_ERROR, text);
}

template <typename Function>
struct Checked;

// The checked copy of the driver's entry `Member`, named `kName` in the error.
template <typename R, typename... A>
struct Checked<R(APIENTRY*)(A...) noexcept> {
    template <R (APIENTRY* GLFunctions::*Member)(A...) noexcept, const char* kName>
    static R APIENTRY Call(A... arguments) noexcept {
        if constexpr (std::is_void_v<R>) {
            (driverFunctions.*Member)(arguments...);
            CheckAfter(kName);
        } else {
            R result = (driverFunctions.*Member)(arguments...);
            CheckAfter(kName);
            return result;
        }
    }
};

#define CGGL_NAME(member, name) constexpr char kName##member[] = #name;
CGGL_GL11_FUNCTIONS(CGGL_NAME)
CGGL_LATER_FUNCTIONS(CGGL_NAME)
#undef CGGL_NAME

void CheckedEntries(GLFunctions& table) {
#define CGGL_CHECKED(member, name) \
    table.member = &Checked<decltype(table.member)>::Call<&GLFunctions::member, kName##member>;
    CGGL_GL11_FUNCTIONS(CGGL_CHECKED)
    CGGL_LATER_FUNCTIONS(CGGL_CHECKED)
#undef CGGL_CHECKED
    // Asking for the error must not itself be checked: it would clear what it found.
    table.GetError = driverFunctions.GetError;
}

}  // namespace

// Written by cgGLSetDebugMode only.
bool debugMode = false;

void ChooseEntries(GLFunctions& table) {
    if (debugMode) {
        CheckedEntries(table);
    } else {
        table = driverFunctions;
    }
}

}  // namespace cggl

extern "C" {

CGGL_API void cgGLSetDebugMode(CGbool debug) {
    cgrt::Guarded([&] {
        cggl::debugMode = debug != CG_FALSE;
        if (cggl::loadedComplete) cggl::ChooseEntries(cggl::loadedFunctions);
    });
}

}  // extern "C"

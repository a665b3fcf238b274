// The OpenGL entry points past GL 1.1 that the layer calls, reached through one table:
// on Linux they are the linked functions themselves; on Windows, where opengl32
// exports only GL 1.1, they are fetched from the driver once a GL context is current.
// Also the current-context query that tells GL contexts apart.
#pragma once

#if defined(_WIN32)
#include <windows.h>
#endif
#include <GL/gl.h>
#include <GL/glext.h>

namespace cggl {

// GL's entry points are C functions, which never throw. The table's pointers say so,
// so that code that must let no exception out (the upload after a set) still ends in
// a jump to the driver rather than a call it returns from.
template <typename Pointer>
struct NothrowPointer;
template <typename Result, typename... Arguments>
struct NothrowPointer<Result (*)(Arguments...)> {
    using Type = Result (*)(Arguments...) noexcept;
};
template <typename Pointer>
using Nothrow = typename NothrowPointer<Pointer>::Type;

// Every GL entry point the layer calls, as (member, GL name): those of GL 1.1, which
// opengl32 exports on Windows, then the later ones, which the driver gives there. One
// list serves the table, its filling and the debug mode's checked copies.
#define CGGL_GL11_FUNCTIONS(X)                                                             \
    X(GetIntegerv, glGetIntegerv)                                                          \
    X(GetFloatv, glGetFloatv)                                                              \
    X(GetError, glGetError)                                                                \
    X(BindTexture, glBindTexture)                                                          \
    X(Enable, glEnable)                                                                    \
    X(Disable, glDisable)                                                                  \
    X(IsEnabled, glIsEnabled)                                                              \
    X(EnableClientState, glEnableClientState)                                              \
    X(DisableClientState, glDisableClientState)                                            \
    X(VertexPointer, glVertexPointer)                                                      \
    X(NormalPointer, glNormalPointer)                                                      \
    X(ColorPointer, glColorPointer)                                                        \
    X(TexCoordPointer, glTexCoordPointer)
#define CGGL_LATER_FUNCTIONS(X)                                                            \
    X(UseProgram, glUseProgram)                                                            \
    X(GenProgramPipelines, glGenProgramPipelines)                                          \
    X(IsProgramPipeline, glIsProgramPipeline)                                              \
    X(BindProgramPipeline, glBindProgramPipeline)                                          \
    X(UseProgramStages, glUseProgramStages)                                                \
    X(CreateShaderProgramv, glCreateShaderProgramv)                                        \
    X(GetProgramiv, glGetProgramiv)                                                        \
    X(GetProgramInfoLog, glGetProgramInfoLog)                                              \
    X(DeleteProgram, glDeleteProgram)                                                      \
    X(IsProgram, glIsProgram)                                                              \
    X(GetUniformLocation, glGetUniformLocation)                                            \
    X(GetProgramResourceIndex, glGetProgramResourceIndex)                                  \
    X(GetProgramResourceiv, glGetProgramResourceiv)                                        \
    X(ProgramUniform1i, glProgramUniform1i)                                                \
    X(ProgramUniform1fv, glProgramUniform1fv)                                              \
    X(ProgramUniform2fv, glProgramUniform2fv)                                              \
    X(ProgramUniform3fv, glProgramUniform3fv)                                              \
    X(ProgramUniform4fv, glProgramUniform4fv)                                              \
    X(ProgramUniform1iv, glProgramUniform1iv)                                              \
    X(ProgramUniform2iv, glProgramUniform2iv)                                              \
    X(ProgramUniform3iv, glProgramUniform3iv)                                              \
    X(ProgramUniform4iv, glProgramUniform4iv)                                              \
    X(ProgramUniformMatrix2fv, glProgramUniformMatrix2fv)                                  \
    X(ProgramUniformMatrix3fv, glProgramUniformMatrix3fv)                                  \
    X(ProgramUniformMatrix4fv, glProgramUniformMatrix4fv)                                  \
    X(ProgramUniformMatrix2x3fv, glProgramUniformMatrix2x3fv)                              \
    X(ProgramUniformMatrix2x4fv, glProgramUniformMatrix2x4fv)                              \
    X(ProgramUniformMatrix3x2fv, glProgramUniformMatrix3x2fv)                              \
    X(ProgramUniformMatrix3x4fv, glProgramUniformMatrix3x4fv)                              \
    X(ProgramUniformMatrix4x2fv, glProgramUniformMatrix4x2fv)                              \
    X(ProgramUniformMatrix4x3fv, glProgramUniformMatrix4x3fv)                              \
    X(ActiveTexture, glActiveTexture)                                                      \
    X(ClientActiveTexture, glClientActiveTexture)                                          \
    X(SecondaryColorPointer, glSecondaryColorPointer)                                      \
    X(FogCoordPointer, glFogCoordPointer)                                                  \
    X(VertexAttribPointer, glVertexAttribPointer)                                          \
    X(EnableVertexAttribArray, glEnableVertexAttribArray)                                  \
    X(DisableVertexAttribArray, glDisableVertexAttribArray)

struct GLFunctions {
#define CGGL_MEMBER(member, name) Nothrow<decltype(&name)> member;
    CGGL_GL11_FUNCTIONS(CGGL_MEMBER)
    CGGL_LATER_FUNCTIONS(CGGL_MEMBER)
#undef CGGL_MEMBER
};

// The table, or null while some entry is missing (no GL context current yet on
// Windows, or a driver without separate shader objects); callers then raise
// CG_UNSUPPORTED_GL_EXTENSION_ERROR instead of calling. In line once complete: every
// bind and enable asks. In debug mode its entries are checked copies of the driver's,
// which ask for GL's error after each call (gl_debug.cpp), so that no call site of
// the layer tests the mode.
extern bool loadedComplete;
extern GLFunctions loadedFunctions;
const GLFunctions* FillGL();

// The driver's own entries, whatever the mode; filled with the table.
extern GLFunctions driverFunctions;
// Whether the debug mode is on, and the table's entries for it: checked copies of
// driverFunctions, or driverFunctions themselves.
extern bool debugMode;
void ChooseEntries(GLFunctions& table);
inline const GLFunctions* GL() {
    return loadedComplete ? &loadedFunctions : FillGL();
}

// The table, once GL() has returned it; only for paths that a complete table opened
// (a program is loaded only with one), so they skip the check.
inline const GLFunctions& LoadedGL() {
    return loadedFunctions;
}

// Entry points the layer can do without (GL 4.3's object labels), each null while the
// driver has not given it.
struct GLOptionalFunctions {
    Nothrow<PFNGLOBJECTLABELPROC> ObjectLabel;
    Nothrow<PFNGLGETOBJECTLABELPROC> GetObjectLabel;
};
extern GLOptionalFunctions optionalFunctions;
void FillOptionalGL();
inline const GLOptionalFunctions& OptionalGL() {
    if (!optionalFunctions.ObjectLabel || !optionalFunctions.GetObjectLabel) FillOptionalGL();
    return optionalFunctions;
}

// The current GL context as EGL, GLX or WGL names it; `known` is false when none of
// them can be asked.
void* CurrentGLContext(bool* known);

}  // namespace cggl

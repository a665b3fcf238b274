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

struct GLFunctions {
    Nothrow<PFNGLUSEPROGRAMPROC> UseProgram;
    Nothrow<PFNGLGENPROGRAMPIPELINESPROC> GenProgramPipelines;
    Nothrow<PFNGLISPROGRAMPIPELINEPROC> IsProgramPipeline;
    Nothrow<PFNGLBINDPROGRAMPIPELINEPROC> BindProgramPipeline;
    Nothrow<PFNGLUSEPROGRAMSTAGESPROC> UseProgramStages;
    Nothrow<PFNGLCREATESHADERPROGRAMVPROC> CreateShaderProgramv;
    Nothrow<PFNGLGETPROGRAMIVPROC> GetProgramiv;
    Nothrow<PFNGLGETPROGRAMINFOLOGPROC> GetProgramInfoLog;
    Nothrow<PFNGLDELETEPROGRAMPROC> DeleteProgram;
    Nothrow<PFNGLISPROGRAMPROC> IsProgram;
    Nothrow<PFNGLGETUNIFORMLOCATIONPROC> GetUniformLocation;
    Nothrow<PFNGLGETPROGRAMRESOURCEINDEXPROC> GetProgramResourceIndex;
    Nothrow<PFNGLGETPROGRAMRESOURCEIVPROC> GetProgramResourceiv;
    Nothrow<PFNGLPROGRAMUNIFORM1IPROC> ProgramUniform1i;
    Nothrow<PFNGLPROGRAMUNIFORM1FVPROC> ProgramUniform1fv;
    Nothrow<PFNGLPROGRAMUNIFORM2FVPROC> ProgramUniform2fv;
    Nothrow<PFNGLPROGRAMUNIFORM3FVPROC> ProgramUniform3fv;
    Nothrow<PFNGLPROGRAMUNIFORM4FVPROC> ProgramUniform4fv;
    Nothrow<PFNGLPROGRAMUNIFORM1IVPROC> ProgramUniform1iv;
    Nothrow<PFNGLPROGRAMUNIFORM2IVPROC> ProgramUniform2iv;
    Nothrow<PFNGLPROGRAMUNIFORM3IVPROC> ProgramUniform3iv;
    Nothrow<PFNGLPROGRAMUNIFORM4IVPROC> ProgramUniform4iv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX2FVPROC> ProgramUniformMatrix2fv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX3FVPROC> ProgramUniformMatrix3fv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX4FVPROC> ProgramUniformMatrix4fv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC> ProgramUniformMatrix2x3fv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC> ProgramUniformMatrix2x4fv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC> ProgramUniformMatrix3x2fv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC> ProgramUniformMatrix3x4fv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC> ProgramUniformMatrix4x2fv;
    Nothrow<PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC> ProgramUniformMatrix4x3fv;
    Nothrow<PFNGLACTIVETEXTUREPROC> ActiveTexture;
};

// The table, or null while some entry is missing (no GL context current yet on
// Windows, or a driver without separate shader objects); callers then raise
// CG_UNSUPPORTED_GL_EXTENSION_ERROR instead of calling. In line once complete: every
// bind and enable asks.
extern bool loadedComplete;
extern GLFunctions loadedFunctions;
const GLFunctions* FillGL();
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

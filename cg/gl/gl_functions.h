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

struct GLFunctions {
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGENPROGRAMPIPELINESPROC GenProgramPipelines;
    PFNGLISPROGRAMPIPELINEPROC IsProgramPipeline;
    PFNGLBINDPROGRAMPIPELINEPROC BindProgramPipeline;
    PFNGLUSEPROGRAMSTAGESPROC UseProgramStages;
    PFNGLCREATESHADERPROGRAMVPROC CreateShaderProgramv;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLISPROGRAMPROC IsProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLGETPROGRAMRESOURCEINDEXPROC GetProgramResourceIndex;
    PFNGLGETPROGRAMRESOURCEIVPROC GetProgramResourceiv;
    PFNGLPROGRAMUNIFORM1IPROC ProgramUniform1i;
    PFNGLPROGRAMUNIFORM1FVPROC ProgramUniform1fv;
    PFNGLPROGRAMUNIFORM2FVPROC ProgramUniform2fv;
    PFNGLPROGRAMUNIFORM3FVPROC ProgramUniform3fv;
    PFNGLPROGRAMUNIFORM4FVPROC ProgramUniform4fv;
    PFNGLPROGRAMUNIFORM1IVPROC ProgramUniform1iv;
    PFNGLPROGRAMUNIFORM2IVPROC ProgramUniform2iv;
    PFNGLPROGRAMUNIFORM3IVPROC ProgramUniform3iv;
    PFNGLPROGRAMUNIFORM4IVPROC ProgramUniform4iv;
    PFNGLPROGRAMUNIFORMMATRIX2FVPROC ProgramUniformMatrix2fv;
    PFNGLPROGRAMUNIFORMMATRIX3FVPROC ProgramUniformMatrix3fv;
    PFNGLPROGRAMUNIFORMMATRIX4FVPROC ProgramUniformMatrix4fv;
    PFNGLPROGRAMUNIFORMMATRIX2X3FVPROC ProgramUniformMatrix2x3fv;
    PFNGLPROGRAMUNIFORMMATRIX2X4FVPROC ProgramUniformMatrix2x4fv;
    PFNGLPROGRAMUNIFORMMATRIX3X2FVPROC ProgramUniformMatrix3x2fv;
    PFNGLPROGRAMUNIFORMMATRIX3X4FVPROC ProgramUniformMatrix3x4fv;
    PFNGLPROGRAMUNIFORMMATRIX4X2FVPROC ProgramUniformMatrix4x2fv;
    PFNGLPROGRAMUNIFORMMATRIX4X3FVPROC ProgramUniformMatrix4x3fv;
    PFNGLACTIVETEXTUREPROC ActiveTexture;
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
    PFNGLOBJECTLABELPROC ObjectLabel;
    PFNGLGETOBJECTLABELPROC GetObjectLabel;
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

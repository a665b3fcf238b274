/*
 * cgnodes' own Cg runtime: the OpenGL layer. Programs are loaded as separable GLSL
 * programs and bound through one program pipeline per GL context; an unbound stage is
 * fixed function. Every call needs an OpenGL context current on the calling thread.
 */
#ifndef CGNODES_CG_CGGL_H
#define CGNODES_CG_CGGL_H

#include <Cg/cg.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && !defined(CG_STATIC)
#if defined(CGNODES_BUILDING_CGGL)
#define CGGL_API __declspec(dllexport) CG_NOTHROW
#else
#define CGGL_API __declspec(dllimport) CG_NOTHROW
#endif
#else
#define CGGL_API __attribute__((visibility("default"))) CG_NOTHROW
#endif

/* OpenGL's types are spelt as the C types they are, so that this header needs no GL
 * header: GLuint and GLenum as unsigned int, GLint and GLsizei as int. */
typedef unsigned int CGGLuint; /* a GL object name, as GLuint */

typedef enum {
    CG_GL_MATRIX_IDENTITY = 0,
    CG_GL_MATRIX_TRANSPOSE = 1,
    CG_GL_MATRIX_INVERSE = 2,
    CG_GL_MATRIX_INVERSE_TRANSPOSE = 3,
    CG_GL_MODELVIEW_MATRIX = 4,
    CG_GL_PROJECTION_MATRIX = 5,
    CG_GL_TEXTURE_MATRIX = 6,
    CG_GL_MODELVIEW_PROJECTION_MATRIX = 7,
    CG_GL_VERTEX = 8,
    CG_GL_FRAGMENT = 9,
    CG_GL_GEOMETRY = 10,
    CG_GL_TESSELLATION_CONTROL = 11,
    CG_GL_TESSELLATION_EVALUATION = 12
} CGGLenum;

/* Profiles start disabled in each GL context; a stage shows its bound program only
 * while a profile of its stage is enabled. Binding a program changes only its own
 * stage. A value set before cgGLLoadProgram is uploaded by it; after it, every set
 * reaches the GL program at once. */
CGGL_API CGbool cgGLIsProfileSupported(CGprofile profile);
CGGL_API void cgGLEnableProfile(CGprofile profile);
CGGL_API void cgGLDisableProfile(CGprofile profile);
/* glslv and glslf (the CGGL_LATEST_VERTEX_PROFILE and CGGL_LATEST_FRAGMENT_PROFILE
 * environment variables may name another); CG_PROFILE_UNKNOWN for the stages our
 * compiler has no profile for. */
CGGL_API CGprofile cgGLGetLatestProfile(CGGLenum profileType);
/* Accepted and recorded: the generated GLSL is the same on every GPU, so the options
 * are an empty list. */
CGGL_API void cgGLSetOptimalOptions(CGprofile profile);
CGGL_API void cgGLSetContextOptimalOptions(CGcontext context, CGprofile profile);
CGGL_API const char** cgGLGetOptimalOptions(CGprofile profile);
CGGL_API const char** cgGLGetContextOptimalOptions(CGcontext context, CGprofile profile);
/* Off by default. On, the layer asks OpenGL for an error after each of its own GL
 * calls and raises CG_OPENGL_ERROR for one, naming the call in cgGetLastErrorString. */
CGGL_API void cgGLSetDebugMode(CGbool debug);

/* Loading and binding a combined program loads and binds each of its domains. */
CGGL_API void cgGLLoadProgram(CGprogram program);
CGGL_API CGbool cgGLIsProgramLoaded(CGprogram program);
CGGL_API void cgGLBindProgram(CGprogram program);
/* Unbinds the profile's stage and puts back the textures a managed bind changed. */
CGGL_API void cgGLUnbindProgram(CGprofile profile);
/* The profiles of every domain of a program, combined or not. */
CGGL_API void cgGLEnableProgramProfiles(CGprogram program);
CGGL_API void cgGLDisableProgramProfiles(CGprogram program);
/* The GL program object that a loaded program became (0 when not loaded), for
 * glGetProgramiv and the like; a combined program gives its first domain's. */
CGGL_API CGGLuint cgGLGetProgramID(CGprogram program);

CGGL_API void cgGLSetParameter1f(CGparameter param, float x);
CGGL_API void cgGLSetParameter2f(CGparameter param, float x, float y);
CGGL_API void cgGLSetParameter3f(CGparameter param, float x, float y, float z);
CGGL_API void cgGLSetParameter4f(CGparameter param, float x, float y, float z, float w);
CGGL_API void cgGLSetParameter1fv(CGparameter param, const float* v);
CGGL_API void cgGLSetParameter2fv(CGparameter param, const float* v);
CGGL_API void cgGLSetParameter3fv(CGparameter param, const float* v);
CGGL_API void cgGLSetParameter4fv(CGparameter param, const float* v);

CGGL_API void cgGLSetMatrixParameterfr(CGparameter param, const float* matrix);
CGGL_API void cgGLSetMatrixParameterfc(CGparameter param, const float* matrix);
CGGL_API void cgGLSetMatrixParameterdr(CGparameter param, const double* matrix);
CGGL_API void cgGLSetMatrixParameterdc(CGparameter param, const double* matrix);
/* Reads the GL matrix named by `matrix` at the call (the texture matrix of the active
 * texture unit; the modelview-projection is projection times modelview) and applies
 * `transform`; the shader's M[r] is then the GL matrix's row r. A smaller matrix parameter receives the
 * upper-left block; asking for the inverse of a singular matrix leaves the parameter
 * as it was. */
CGGL_API void cgGLSetStateMatrixParameter(CGparameter param, CGGLenum matrix,
                                          CGGLenum transform);

/* A sampler's texture; cgGLEnableTextureParameter binds it on the sampler's unit
 * (leaving the active texture unit as it was), cgGLDisableTextureParameter unbinds. */
CGGL_API void cgGLSetTextureParameter(CGparameter param, CGGLuint texture);
CGGL_API CGGLuint cgGLGetTextureParameter(CGparameter param);
CGGL_API void cgGLEnableTextureParameter(CGparameter param);
CGGL_API void cgGLDisableTextureParameter(CGparameter param);
/* GL_TEXTURE0 + the sampler's unit, fixed when the program is compiled or combined. */
CGGL_API unsigned int cgGLGetTextureEnum(CGparameter param);
/* Managed texture parameters, off by default: then each cgGLBindProgram binds every
 * sampler's texture (set with cgGLSetTextureParameter) on its unit, as
 * cgGLEnableTextureParameter would, and cgGLUnbindProgram puts back what those units
 * held before the first such bind. */
CGGL_API void cgGLSetManageTextureParameters(CGcontext context, CGbool flag);
CGGL_API CGbool cgGLGetManageTextureParameters(CGcontext context);

/* Vertex arrays for a vertex program's varying inputs, as glVertexPointer and its kin
 * take them (fsize 1 to 4, the GL type, stride 0 for packed): the built-in array the
 * input's semantic names (POSITION, NORMAL, COLOR0, COLOR1, TEXCOORDn, FOG), or the
 * generic attribute of the others (ATTRn, TANGENT, ...). */
CGGL_API void cgGLSetParameterPointer(CGparameter param, int fsize, unsigned int type,
                                      int stride, const void* pointer);
CGGL_API void cgGLEnableClientState(CGparameter param);
CGGL_API void cgGLDisableClientState(CGparameter param);

#ifdef __cplusplus
}
#endif

#endif /* CGNODES_CG_CGGL_H */

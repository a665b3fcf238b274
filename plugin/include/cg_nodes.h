/* The C interface of the Cg_Nodes library for the host's sibling modules: the records
 * it hands out or reads (CgGlobalState, SemanticBlock, LightBindRequest,
 * MatrixBindRequest), its seven utility functions, and a pointer type for each, since a
 * sibling loads them by name at run time (dlsym, GetProcAddress). The library itself is
 * compiled against these very declarations, so their layouts cannot drift apart. The
 * Cg handle types come from the Cg runtime's own <Cg/cg.h>; pass the handles only to the
 * runtime the library loaded. C99 or later, and C++. */
#ifndef CG_NODES_H
#define CG_NODES_H

#include <Cg/cg.h>
#include <stddef.h>
#include <stdint.h>

/* The library's own build marks the functions for export; a sibling sees plain
 * declarations (it loads the functions by name, or links an import library). */
#if defined(CG_NODES_BUILDING_LIBRARY) && defined(_WIN32)
#define CG_NODES_API __declspec(dllexport)
#elif defined(CG_NODES_BUILDING_LIBRARY)
#define CG_NODES_API __attribute__((visibility("default")))
#else
#define CG_NODES_API
#endif

/* Checked layouts: a failed check stops the compile, in C++, C11 and C99 alike (there
 * as an array type of negative size, named after the line). */
#if defined(__cplusplus)
#define CG_NODES_CHECK(condition, what) static_assert(condition, what)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define CG_NODES_CHECK(condition, what) _Static_assert(condition, what)
#else
#define CG_NODES_CHECK_NAME(line) cg_nodes_check_line_##line
#define CG_NODES_CHECK_AT(condition, line) \
    typedef char CG_NODES_CHECK_NAME(line)[(condition) ? 1 : -1]
#define CG_NODES_CHECK(condition, what) CG_NODES_CHECK_AT(condition, __LINE__)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* What Cg_GetContext hands out: 16 bytes. Read it again at each use; a program node's
 * Term or recompile destroys the context and program it held. */
typedef struct CgGlobalState {
    CGprogram program; /* the current program, or null; set by the program node */
    CGcontext context; /* the context of the program node that ran last */
} CgGlobalState;

/* The SAS records inside the SemanticBlock; every value is a 32-bit float. */
typedef struct SasCamera {
    float WorldToView[16]; /* the world-view product, not the view matrix */
    float Projection[16];
    float NearFarClipping[2];
    float Position[3];
} SasCamera;

typedef struct SasAmbientLight {
    float Color[3];
} SasAmbientLight;

typedef struct SasDirectionalLight {
    float Color[3];
    float Direction[3];
} SasDirectionalLight;

typedef struct SasPointLight {
    float Color[3];
    float Position[3];
    float Range;
} SasPointLight;

typedef struct SasSpotLight {
    float Color[3];
    float Position[3];
    float Direction[3];
    float Range;
    float Theta;
    float Phi;
} SasSpotLight;

#define CG_NODES_SAS_LIGHT_CAPACITY 256

/* What Cg_GetSemantics hands out: every value a uniform can receive by semantic, 30160
 * bytes of 32-bit floats, the light counts and the frame number too. Each matrix is 16
 * floats, row r and column c at 4r + c, for row vectors. A program node recomputes only
 * the values its own program binds. */
typedef struct SemanticBlock {
    float world[16];
    float worldInverse[16];
    float worldTranspose[16];
    float worldInverseTranspose[16];
    float worldView[16];
    float worldViewInverse[16];
    float worldViewTranspose[16];
    float worldViewInverseTranspose[16];
    float worldViewProjection[16];
    float worldViewProjectionInverse[16];
    float worldViewProjectionTranspose[16];
    float worldViewProjectionInverseTranspose[16];
    float view[16];
    float viewInverse[16]; /* the host's camera matrix (view-to-world) */
    float viewTranspose[16];
    float viewInverseTranspose[16];
    float projection[16]; /* the GL projection, stored by the program node */
    float projectionInverse[16];
    float projectionTranspose[16];
    float projectionInverseTranspose[16];
    float eyePosition[4];
    float nearFar[2];
    float reserved[2]; /* never written */
    float timeNow;
    float timeLast;
    float frameNumber;
    float numAmbientLights;
    float numDirectionalLights;
    float numPointLights;
    float numSpotLights;
    SasCamera camera;
    SasAmbientLight ambientLights[CG_NODES_SAS_LIGHT_CAPACITY];
    SasDirectionalLight directionalLights[CG_NODES_SAS_LIGHT_CAPACITY];
    SasPointLight pointLights[CG_NODES_SAS_LIGHT_CAPACITY];
    SasSpotLight spotLights[CG_NODES_SAS_LIGHT_CAPACITY];
} SemanticBlock;

/* The argument of Cg_BindLight: which properties of one enabled OpenGL light go to
 * which uniforms, 144 bytes at natural alignment. A pair applies when its flag is
 * non-zero and its handle is not null; each property goes up as four floats. The pairs
 * stand in the light tracker's attribute order. */
typedef struct LightBindRequest {
    int32_t index; /* rank among the enabled lights GL_LIGHT0..GL_LIGHT6 */
    int32_t bindType;
    CGparameter typeParameter;
    int32_t bindDiffuse;
    CGparameter diffuseParameter;
    int32_t bindSpecular;
    CGparameter specularParameter;
    int32_t bindAmbient;
    CGparameter ambientParameter;
    int32_t bindPosition;
    CGparameter positionParameter;
    int32_t bindDirection;
    CGparameter directionParameter;
    int32_t bindFalloff;
    CGparameter falloffParameter;
    int32_t bindAttenuation;
    CGparameter attenuationParameter;
    int32_t bindCone;
    CGparameter coneParameter;
} LightBindRequest;

/* The argument of Cg_BindMatrix, 32 bytes; the function only reads it and the caller
 * owns the matrix. */
typedef struct MatrixBindRequest {
    CGparameter parameter; /* null makes the call do nothing */
    int32_t source;        /* 0..5: GL modelview-projection, modelview, projection,
                              host view, host world, the matrix below */
    int32_t shape;         /* 0..15 for sources 3..5: rows = shape % 4 + 1,
                              columns = shape / 4 + 1 */
    int32_t transpose;     /* non-zero: transpose (after the inverse) */
    int32_t inverse;       /* non-zero: invert */
    const float* matrix;   /* 16 floats, row r column c at 4r + c; read for source 5 */
} MatrixBindRequest;

/* The utility functions, on the host's drawing thread only. Cg_BindLight and
 * Cg_BindMatrix need the host's OpenGL context current; the others need none. */
CG_NODES_API void Cg_Initialize(void);
CG_NODES_API void Cg_Cleanup(void);
CG_NODES_API CgGlobalState* Cg_GetContext(void);
CG_NODES_API SemanticBlock* Cg_GetSemantics(void);
CG_NODES_API void Cg_CheckError(void);
CG_NODES_API void Cg_BindLight(const LightBindRequest* request);
CG_NODES_API void Cg_BindMatrix(const MatrixBindRequest* request);

/* The same functions as a sibling loads them by name: the exports have no fixed
 * ordinals, so never load one by number. */
typedef void (*Cg_InitializeFunction)(void);
typedef void (*Cg_CleanupFunction)(void);
typedef CgGlobalState* (*Cg_GetContextFunction)(void);
typedef SemanticBlock* (*Cg_GetSemanticsFunction)(void);
typedef void (*Cg_CheckErrorFunction)(void);
typedef void (*Cg_BindLightFunction)(const LightBindRequest* request);
typedef void (*Cg_BindMatrixFunction)(const MatrixBindRequest* request);

#ifdef __cplusplus
}
#endif

/* The layouts the library and its siblings share, on the 64-bit targets it is built
 * for. */
CG_NODES_CHECK(sizeof(void*) == 8, "the records are laid out for 64-bit targets");
CG_NODES_CHECK(sizeof(CgGlobalState) == 16, "CgGlobalState is 16 bytes");
CG_NODES_CHECK(offsetof(CgGlobalState, program) == 0, "CgGlobalState.program");
CG_NODES_CHECK(offsetof(CgGlobalState, context) == 8, "CgGlobalState.context");

CG_NODES_CHECK(sizeof(SasCamera) == 148, "SasCamera is 148 bytes");
CG_NODES_CHECK(offsetof(SasCamera, Projection) == 64, "SasCamera.Projection");
CG_NODES_CHECK(offsetof(SasCamera, NearFarClipping) == 128, "SasCamera.NearFarClipping");
CG_NODES_CHECK(offsetof(SasCamera, Position) == 136, "SasCamera.Position");
CG_NODES_CHECK(sizeof(SasAmbientLight) == 12, "SasAmbientLight is 12 bytes");
CG_NODES_CHECK(sizeof(SasDirectionalLight) == 24, "SasDirectionalLight is 24 bytes");
CG_NODES_CHECK(offsetof(SasDirectionalLight, Direction) == 12, "SasDirectionalLight.Direction");
CG_NODES_CHECK(sizeof(SasPointLight) == 28, "SasPointLight is 28 bytes");
CG_NODES_CHECK(offsetof(SasPointLight, Position) == 12, "SasPointLight.Position");
CG_NODES_CHECK(offsetof(SasPointLight, Range) == 24, "SasPointLight.Range");
CG_NODES_CHECK(sizeof(SasSpotLight) == 48, "SasSpotLight is 48 bytes");
CG_NODES_CHECK(offsetof(SasSpotLight, Position) == 12, "SasSpotLight.Position");
CG_NODES_CHECK(offsetof(SasSpotLight, Direction) == 24, "SasSpotLight.Direction");
CG_NODES_CHECK(offsetof(SasSpotLight, Range) == 36, "SasSpotLight.Range");
CG_NODES_CHECK(offsetof(SasSpotLight, Theta) == 40, "SasSpotLight.Theta");
CG_NODES_CHECK(offsetof(SasSpotLight, Phi) == 44, "SasSpotLight.Phi");

CG_NODES_CHECK(sizeof(SemanticBlock) == 30160, "SemanticBlock is 30160 bytes");
CG_NODES_CHECK(offsetof(SemanticBlock, worldInverse) == 64, "SemanticBlock.worldInverse");
CG_NODES_CHECK(offsetof(SemanticBlock, worldTranspose) == 128, "SemanticBlock.worldTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, worldInverseTranspose) == 192,
               "SemanticBlock.worldInverseTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, worldView) == 256, "SemanticBlock.worldView");
CG_NODES_CHECK(offsetof(SemanticBlock, worldViewInverse) == 320, "SemanticBlock.worldViewInverse");
CG_NODES_CHECK(offsetof(SemanticBlock, worldViewTranspose) == 384,
               "SemanticBlock.worldViewTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, worldViewInverseTranspose) == 448,
               "SemanticBlock.worldViewInverseTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, worldViewProjection) == 512,
               "SemanticBlock.worldViewProjection");
CG_NODES_CHECK(offsetof(SemanticBlock, worldViewProjectionInverse) == 576,
               "SemanticBlock.worldViewProjectionInverse");
CG_NODES_CHECK(offsetof(SemanticBlock, worldViewProjectionTranspose) == 640,
               "SemanticBlock.worldViewProjectionTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, worldViewProjectionInverseTranspose) == 704,
               "SemanticBlock.worldViewProjectionInverseTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, view) == 768, "SemanticBlock.view");
CG_NODES_CHECK(offsetof(SemanticBlock, viewInverse) == 832, "SemanticBlock.viewInverse");
CG_NODES_CHECK(offsetof(SemanticBlock, viewTranspose) == 896, "SemanticBlock.viewTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, viewInverseTranspose) == 960,
               "SemanticBlock.viewInverseTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, projection) == 1024, "SemanticBlock.projection");
CG_NODES_CHECK(offsetof(SemanticBlock, projectionInverse) == 1088,
               "SemanticBlock.projectionInverse");
CG_NODES_CHECK(offsetof(SemanticBlock, projectionTranspose) == 1152,
               "SemanticBlock.projectionTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, projectionInverseTranspose) == 1216,
               "SemanticBlock.projectionInverseTranspose");
CG_NODES_CHECK(offsetof(SemanticBlock, eyePosition) == 1280, "SemanticBlock.eyePosition");
CG_NODES_CHECK(offsetof(SemanticBlock, nearFar) == 1296, "SemanticBlock.nearFar");
CG_NODES_CHECK(offsetof(SemanticBlock, reserved) == 1304, "SemanticBlock.reserved");
CG_NODES_CHECK(offsetof(SemanticBlock, timeNow) == 1312, "SemanticBlock.timeNow");
CG_NODES_CHECK(offsetof(SemanticBlock, timeLast) == 1316, "SemanticBlock.timeLast");
CG_NODES_CHECK(offsetof(SemanticBlock, frameNumber) == 1320, "SemanticBlock.frameNumber");
CG_NODES_CHECK(offsetof(SemanticBlock, numAmbientLights) == 1324, "SemanticBlock.numAmbientLights");
CG_NODES_CHECK(offsetof(SemanticBlock, numDirectionalLights) == 1328,
               "SemanticBlock.numDirectionalLights");
CG_NODES_CHECK(offsetof(SemanticBlock, numPointLights) == 1332, "SemanticBlock.numPointLights");
CG_NODES_CHECK(offsetof(SemanticBlock, numSpotLights) == 1336, "SemanticBlock.numSpotLights");
CG_NODES_CHECK(offsetof(SemanticBlock, camera) == 1340, "SemanticBlock.camera");
CG_NODES_CHECK(offsetof(SemanticBlock, ambientLights) == 1488, "SemanticBlock.ambientLights");
CG_NODES_CHECK(offsetof(SemanticBlock, directionalLights) == 4560,
               "SemanticBlock.directionalLights");
CG_NODES_CHECK(offsetof(SemanticBlock, pointLights) == 10704, "SemanticBlock.pointLights");
CG_NODES_CHECK(offsetof(SemanticBlock, spotLights) == 17872, "SemanticBlock.spotLights");

CG_NODES_CHECK(sizeof(LightBindRequest) == 144, "LightBindRequest is 144 bytes");
CG_NODES_CHECK(offsetof(LightBindRequest, bindType) == 4, "LightBindRequest.bindType");
CG_NODES_CHECK(offsetof(LightBindRequest, typeParameter) == 8, "LightBindRequest.typeParameter");
CG_NODES_CHECK(offsetof(LightBindRequest, bindDiffuse) == 16, "LightBindRequest.bindDiffuse");
CG_NODES_CHECK(offsetof(LightBindRequest, diffuseParameter) == 24,
               "LightBindRequest.diffuseParameter");
CG_NODES_CHECK(offsetof(LightBindRequest, bindSpecular) == 32, "LightBindRequest.bindSpecular");
CG_NODES_CHECK(offsetof(LightBindRequest, specularParameter) == 40,
               "LightBindRequest.specularParameter");
CG_NODES_CHECK(offsetof(LightBindRequest, bindAmbient) == 48, "LightBindRequest.bindAmbient");
CG_NODES_CHECK(offsetof(LightBindRequest, ambientParameter) == 56,
               "LightBindRequest.ambientParameter");
CG_NODES_CHECK(offsetof(LightBindRequest, bindPosition) == 64, "LightBindRequest.bindPosition");
CG_NODES_CHECK(offsetof(LightBindRequest, positionParameter) == 72,
               "LightBindRequest.positionParameter");
CG_NODES_CHECK(offsetof(LightBindRequest, bindDirection) == 80, "LightBindRequest.bindDirection");
CG_NODES_CHECK(offsetof(LightBindRequest, directionParameter) == 88,
               "LightBindRequest.directionParameter");
CG_NODES_CHECK(offsetof(LightBindRequest, bindFalloff) == 96, "LightBindRequest.bindFalloff");
CG_NODES_CHECK(offsetof(LightBindRequest, falloffParameter) == 104,
               "LightBindRequest.falloffParameter");
CG_NODES_CHECK(offsetof(LightBindRequest, bindAttenuation) == 112,
               "LightBindRequest.bindAttenuation");
CG_NODES_CHECK(offsetof(LightBindRequest, attenuationParameter) == 120,
               "LightBindRequest.attenuationParameter");
CG_NODES_CHECK(offsetof(LightBindRequest, bindCone) == 128, "LightBindRequest.bindCone");
CG_NODES_CHECK(offsetof(LightBindRequest, coneParameter) == 136, "LightBindRequest.coneParameter");

CG_NODES_CHECK(sizeof(MatrixBindRequest) == 32, "MatrixBindRequest is 32 bytes");
CG_NODES_CHECK(offsetof(MatrixBindRequest, source) == 8, "MatrixBindRequest.source");
CG_NODES_CHECK(offsetof(MatrixBindRequest, shape) == 12, "MatrixBindRequest.shape");
CG_NODES_CHECK(offsetof(MatrixBindRequest, transpose) == 16, "MatrixBindRequest.transpose");
CG_NODES_CHECK(offsetof(MatrixBindRequest, inverse) == 20, "MatrixBindRequest.inverse");
CG_NODES_CHECK(offsetof(MatrixBindRequest, matrix) == 24, "MatrixBindRequest.matrix");

#endif /* CG_NODES_H */

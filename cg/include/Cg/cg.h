/*
 * cgnodes' own Cg runtime: the core C API (contexts, programs, parameters, errors).
 *
 * The names are those shader tools have always called; the enumerant values are the
 * ones this runtime defines. Values that hosts and plug-ins store or compare (profiles,
 * program-string selectors, parameter classes, the error "no error") are fixed and must
 * never change. The header is plain C so that C callers can include it.
 */
#ifndef CGNODES_CG_CG_H
#define CGNODES_CG_CG_H

#ifdef __cplusplus
extern "C" {
#endif

/* No function of the runtime lets a C++ exception out (each catches what its work may
 * throw and reports it as an error), so C++ callers need no clean-up path around them. */
#if defined(__GNUC__)
#define CG_NOTHROW __attribute__((nothrow))
#else
#define CG_NOTHROW
#endif

#if defined(_WIN32) && !defined(CG_STATIC)
#if defined(CGNODES_BUILDING_CG)
#define CG_API __declspec(dllexport) CG_NOTHROW
#else
#define CG_API __declspec(dllimport) CG_NOTHROW
#endif
#else
#define CG_API __attribute__((visibility("default"))) CG_NOTHROW
#endif

typedef int CGbool;
#define CG_FALSE ((CGbool)0)
#define CG_TRUE ((CGbool)1)

/* Opaque handles: values checked against the runtime's tables, never pointers that a
 * caller may follow. Null means none. */
typedef struct _CGcontext* CGcontext;
typedef struct _CGprogram* CGprogram;
typedef struct _CGparameter* CGparameter;

typedef enum {
    CG_UNKNOWN = 4096,
    CG_IN = 4097,
    CG_OUT = 4098,
    CG_INOUT = 4099,
    CG_MIXED = 4100,
    CG_VARYING = 4101,
    CG_UNIFORM = 4102,
    CG_CONSTANT = 4103,
    CG_PROGRAM_SOURCE = 4104,
    CG_PROGRAM_ENTRY = 4105,
    CG_COMPILED_PROGRAM = 4106,
    CG_PROGRAM_PROFILE = 4107,
    CG_GLOBAL = 4108,
    CG_PROGRAM = 4109,
    CG_DEFAULT = 4110,
    CG_ERROR = 4111,
    CG_SOURCE = 4112,
    CG_OBJECT = 4113,
    CG_LITERAL = 4114,
    CG_COMPILE_MANUAL = 4115,
    CG_COMPILE_IMMEDIATE = 4116,
    CG_COMPILE_LAZY = 4117,
    CG_IMMEDIATE_PARAMETER_SETTING = 4118,
    CG_DEFERRED_PARAMETER_SETTING = 4119
} CGenum;

typedef enum {
    CG_PROFILE_UNKNOWN = 6145,
    CG_PROFILE_VP20 = 6146,
    CG_PROFILE_FP20 = 6147,
    CG_PROFILE_VP30 = 6148,
    CG_PROFILE_FP30 = 6149,
    CG_PROFILE_ARBVP1 = 6150,
    CG_PROFILE_FP40 = 6151,
    CG_PROFILE_ARBFP1 = 7000,
    CG_PROFILE_VP40 = 7001,
    CG_PROFILE_GLSLV = 7007,
    CG_PROFILE_GLSLF = 7008,
    CG_PROFILE_GP4VP = 7010,
    CG_PROFILE_GP4FP = 7011
} CGprofile;

/* The pipeline stage a profile compiles for. */
typedef enum {
    CG_UNKNOWN_DOMAIN = 0,
    CG_VERTEX_DOMAIN = 1,
    CG_FRAGMENT_DOMAIN = 2,
    CG_GEOMETRY_DOMAIN = 3,
    CG_TESSELLATION_CONTROL_DOMAIN = 4,
    CG_TESSELLATION_EVALUATION_DOMAIN = 5
} CGdomain;

typedef enum {
    CG_PARAMETERCLASS_UNKNOWN = 0,
    CG_PARAMETERCLASS_SCALAR = 1,
    CG_PARAMETERCLASS_VECTOR = 2,
    CG_PARAMETERCLASS_MATRIX = 3,
    CG_PARAMETERCLASS_STRUCT = 4,
    CG_PARAMETERCLASS_ARRAY = 5,
    CG_PARAMETERCLASS_SAMPLER = 6,
    CG_PARAMETERCLASS_OBJECT = 7
} CGparameterclass;

/* Types. Numeric types run base (scalar), base + N (vector of N) and base + 10R + C
 * (matrix RxC); the runtime forms and names them by that arithmetic, while callers
 * should use the names. */
typedef enum {
    CG_UNKNOWN_TYPE = 0,
    CG_STRUCT = 1,
    CG_ARRAY = 2,
    CG_TYPELESS_STRUCT = 3,

    CG_SAMPLER = 1100,
    CG_SAMPLER1D = 1101,
    CG_SAMPLER2D = 1102,
    CG_SAMPLER3D = 1103,
    CG_SAMPLERRECT = 1104,
    CG_SAMPLERCUBE = 1105,
    CG_SAMPLER1DARRAY = 1106,
    CG_SAMPLER2DARRAY = 1107,
    /* Integer and unsigned samplers: the float sampler of the same target plus 10 or 20. */
    CG_ISAMPLER1D = 1111,
    CG_ISAMPLER2D = 1112,
    CG_ISAMPLER3D = 1113,
    CG_ISAMPLERRECT = 1114,
    CG_ISAMPLERCUBE = 1115,
    CG_ISAMPLER1DARRAY = 1116,
    CG_ISAMPLER2DARRAY = 1117,
    CG_USAMPLER1D = 1121,
    CG_USAMPLER2D = 1122,
    CG_USAMPLER3D = 1123,
    CG_USAMPLERRECT = 1124,
    CG_USAMPLERCUBE = 1125,
    CG_USAMPLER1DARRAY = 1126,
    CG_USAMPLER2DARRAY = 1127,

#define CGNODES_NUMERIC_TYPES(base, name)                                                  \
    CG_##name = base, CG_##name##1 = base + 1, CG_##name##2 = base + 2,                    \
    CG_##name##3 = base + 3, CG_##name##4 = base + 4, CG_##name##1x1 = base + 11,          \
    CG_##name##1x2 = base + 12, CG_##name##1x3 = base + 13, CG_##name##1x4 = base + 14,    \
    CG_##name##2x1 = base + 21, CG_##name##2x2 = base + 22, CG_##name##2x3 = base + 23,    \
    CG_##name##2x4 = base + 24, CG_##name##3x1 = base + 31, CG_##name##3x2 = base + 32,    \
    CG_##name##3x3 = base + 33, CG_##name##3x4 = base + 34, CG_##name##4x1 = base + 41,    \
    CG_##name##4x2 = base + 42, CG_##name##4x3 = base + 43, CG_##name##4x4 = base + 44
    CGNODES_NUMERIC_TYPES(1200, FLOAT),
    CGNODES_NUMERIC_TYPES(1300, HALF),
    CGNODES_NUMERIC_TYPES(1400, FIXED),
    CGNODES_NUMERIC_TYPES(1500, INT),
    CGNODES_NUMERIC_TYPES(1600, BOOL)
#undef CGNODES_NUMERIC_TYPES
} CGtype;

typedef enum {
    CG_NO_ERROR = 0,
    CG_COMPILER_ERROR = 1,
    CG_INVALID_PARAMETER_ERROR = 2,
    CG_INVALID_PROFILE_ERROR = 3,
    CG_PROGRAM_LOAD_ERROR = 4,
    CG_PROGRAM_BIND_ERROR = 5,
    CG_PROGRAM_NOT_LOADED_ERROR = 6,
    CG_UNSUPPORTED_GL_EXTENSION_ERROR = 7,
    CG_INVALID_VALUE_TYPE_ERROR = 8,
    CG_NOT_MATRIX_PARAM_ERROR = 9,
    CG_INVALID_ENUMERANT_ERROR = 10,
    CG_NOT_4x4_MATRIX_ERROR = 11,
    CG_FILE_READ_ERROR = 12,
    CG_FILE_WRITE_ERROR = 13,
    CG_MEMORY_ALLOC_ERROR = 15,
    CG_INVALID_CONTEXT_HANDLE_ERROR = 16,
    CG_INVALID_PROGRAM_HANDLE_ERROR = 17,
    CG_INVALID_PARAM_HANDLE_ERROR = 18,
    CG_UNKNOWN_PROFILE_ERROR = 19,
    CG_VAR_ARG_ERROR = 20,
    CG_INVALID_DIMENSION_ERROR = 21,
    CG_ARRAY_PARAM_ERROR = 22,
    CG_OUT_OF_ARRAY_BOUNDS_ERROR = 23,
    CG_INVALID_PARAMETER_TYPE_ERROR = 24,
    CG_NOT_UNIFORM_PARAMETER_ERROR = 25,
    CG_INVALID_POINTER_ERROR = 26,
    CG_NOT_ENOUGH_DATA_ERROR = 27,
    CG_PARAMETER_IS_NOT_SHARED_ERROR = 28,
    CG_BIND_CREATES_CYCLE_ERROR = 29,
    CG_PARAMETERS_DO_NOT_MATCH_ERROR = 30,
    CG_ARRAY_TYPES_DO_NOT_MATCH_ERROR = 31,
    CG_ARRAY_DIMENSIONS_DO_NOT_MATCH_ERROR = 32,
    /* Raised in the OpenGL layer's debug mode when a GL call of the layer failed. */
    CG_OPENGL_ERROR = 33,
    CG_ERROR_COUNT = 34
} CGerror;

/* Where a parameter's value lives in the generated program. A uniform of the GLSL
 * program is CG_GLSL_UNIFORM; a sampler is the texture unit it reads; a varying is the
 * semantic's resource. Indexed families run base + index: CG_TEXCOORD0 + 3 is
 * TEXCOORD3, and cgGetParameterResourceIndex gives 3. */
typedef enum {
    CG_UNDEFINED = 0,
#define CGNODES_RESOURCE_FAMILY(base, name)                                                 \
    CG_##name##0 = base, CG_##name##1 = base + 1, CG_##name##2 = base + 2,                 \
    CG_##name##3 = base + 3, CG_##name##4 = base + 4, CG_##name##5 = base + 5,             \
    CG_##name##6 = base + 6, CG_##name##7 = base + 7, CG_##name##8 = base + 8,             \
    CG_##name##9 = base + 9, CG_##name##10 = base + 10, CG_##name##11 = base + 11,         \
    CG_##name##12 = base + 12, CG_##name##13 = base + 13, CG_##name##14 = base + 14,       \
    CG_##name##15 = base + 15
    CGNODES_RESOURCE_FAMILY(2048, TEXUNIT),
    CGNODES_RESOURCE_FAMILY(2112, ATTR),
    CGNODES_RESOURCE_FAMILY(2176, TEXCOORD),
#undef CGNODES_RESOURCE_FAMILY
    CG_COLOR0 = 2240, CG_COLOR1 = 2241, CG_COLOR2 = 2242, CG_COLOR3 = 2243,
    CG_COLOR4 = 2244, CG_COLOR5 = 2245, CG_COLOR6 = 2246, CG_COLOR7 = 2247,
    CG_CLP0 = 2256, CG_CLP1 = 2257, CG_CLP2 = 2258, CG_CLP3 = 2259, CG_CLP4 = 2260,
    CG_CLP5 = 2261,
    CG_BCOL0 = 2272, CG_BCOL1 = 2273,
    CG_POSITION0 = 2304,
    CG_NORMAL0 = 2305,
    CG_PSIZE0 = 2306,
    CG_FOGCOORD = 2307,
    CG_DEPTH0 = 2308,
    CG_WPOS = 2309,
    CG_FACE = 2310,
    CG_TANGENT0 = 2311,
    CG_BINORMAL0 = 2312,
    CG_BLENDWEIGHT0 = 2313,
    CG_BLENDINDICES0 = 2314,
    CG_GLSL_UNIFORM = 2400
} CGresource;

typedef void (*CGerrorCallbackFunc)(void);
/* Asked for an #include name that the context's include store lacks; it may add it
 * with cgSetCompilerIncludeString or cgSetCompilerIncludeFile. */
typedef void (*CGIncludeCallbackFunc)(CGcontext context, const char* filename);

/* Contexts */
CG_API CGcontext cgCreateContext(void);
CG_API void cgDestroyContext(CGcontext context);
CG_API CGbool cgIsContext(CGcontext context);
CG_API const char* cgGetLastListing(CGcontext context);

/* When a set value reaches OpenGL: at once (CG_IMMEDIATE_PARAMETER_SETTING, the
 * default), or at the owning program's next cgGLBindProgram or cgUpdateProgramParameters
 * (CG_DEFERRED_PARAMETER_SETTING). Switching back to immediate sends nothing that is
 * waiting. cgUpdateProgramParameters expects the program to be bound. */
CG_API void cgSetParameterSettingMode(CGcontext context, CGenum parameterSettingMode);
CG_API CGenum cgGetParameterSettingMode(CGcontext context);
CG_API void cgUpdateProgramParameters(CGprogram program);

/* When programs compile: in cgCreateProgram (CG_COMPILE_IMMEDIATE, the default), only
 * in cgCompileProgram (CG_COMPILE_MANUAL), or at the first call that needs the result,
 * such as cgGLLoadProgram or a parameter look-up (CG_COMPILE_LAZY). An uncompiled
 * program has no parameters. */
CG_API void cgSetAutoCompile(CGcontext context, CGenum autoCompileMode);
CG_API CGenum cgGetAutoCompile(CGcontext context);

/* The context's include store: text by name, searched by #include before the callback
 * and the file system. Names match exactly as written in the directive. A null source
 * (or file name) removes the name; a null name empties the store. A file is read when
 * it is set. */
CG_API void cgSetCompilerIncludeString(CGcontext context, const char* name, const char* source);
CG_API void cgSetCompilerIncludeFile(CGcontext context, const char* name, const char* filename);
CG_API void cgSetCompilerIncludeCallback(CGcontext context, CGIncludeCallbackFunc func);
CG_API CGIncludeCallbackFunc cgGetCompilerIncludeCallback(CGcontext context);

/* Errors: a raised error goes to the installed callback once, which may read it with
 * cgGetError; it is consumed when the callback returns. With no callback it stays
 * pending until cgGetError reads (and clears) it. An error raised inside the callback
 * stays pending instead of calling the callback again. */
CG_API CGerror cgGetError(void);
CG_API const char* cgGetErrorString(CGerror error);
/* The pending error's text, which may say more than cgGetErrorString (the compiler's
 * first error, the failed OpenGL call), or null when none is pending; `error`, when
 * not null, receives the pending error. Unlike cgGetError it clears nothing. */
CG_API const char* cgGetLastErrorString(CGerror* error);
CG_API void cgSetErrorCallback(CGerrorCallbackFunc func);
CG_API CGerrorCallbackFunc cgGetErrorCallback(void);

/* Programs */
CG_API CGprogram cgCreateProgram(CGcontext context, CGenum programType, const char* program,
                                 CGprofile profile, const char* entry, const char** args);
CG_API CGprogram cgCreateProgramFromFile(CGcontext context, CGenum programType,
                                         const char* programFile, CGprofile profile,
                                         const char* entry, const char** args);
CG_API void cgDestroyProgram(CGprogram program);
CG_API CGbool cgIsProgram(CGprogram program);
CG_API CGbool cgIsProgramCompiled(CGprogram program);
CG_API CGcontext cgGetProgramContext(CGprogram program);
CG_API CGprofile cgGetProgramProfile(CGprogram program);
CG_API const char* cgGetProgramString(CGprogram program, CGenum pname);
/* Compiles a program that is not compiled yet; nothing for one that is. */
CG_API void cgCompileProgram(CGprogram program);
/* The compiler arguments the program was created with, ended by a null. */
CG_API const char* const* cgGetProgramOptions(CGprogram program);

/* Combined programs: one program of several domains, bound and loaded as one. The
 * inputs (one per domain, of one context, none combined itself) are copied, so they
 * may be destroyed afterwards. The combined program's parameters are the uniforms of
 * its domains by name: a uniform of one name in two domains is one parameter, and a
 * value set on it, or on either domain's own parameter, reaches both. Its varyings are
 * found in its domain programs. */
CG_API CGprogram cgCombinePrograms(int n, const CGprogram* exeList);
CG_API CGprogram cgCombinePrograms2(const CGprogram exe1, const CGprogram exe2);
CG_API CGprogram cgCombinePrograms3(const CGprogram exe1, const CGprogram exe2,
                                    const CGprogram exe3);
CG_API int cgGetNumProgramDomains(CGprogram program);
CG_API CGprogram cgGetProgramDomainProgram(CGprogram program, int index);
CG_API CGprofile cgGetProgramDomainProfile(CGprogram program, int index);
CG_API CGdomain cgGetProgramDomain(CGprogram program);

/* Profiles and types */
CG_API CGprofile cgGetProfile(const char* profileString);
CG_API const char* cgGetProfileString(CGprofile profile);
CG_API CGdomain cgGetProfileDomain(CGprofile profile);
CG_API const char* cgGetDomainString(CGdomain domain);
CG_API CGdomain cgGetDomain(const char* domainString);
CG_API const char* cgGetTypeString(CGtype type);
CG_API CGtype cgGetType(const char* typeString);

/* Parameters */
CG_API CGparameter cgGetFirstParameter(CGprogram program, CGenum nameSpace);
CG_API CGparameter cgGetNextParameter(CGparameter current);
CG_API CGparameter cgGetNamedParameter(CGprogram program, const char* name);
CG_API CGparameter cgGetFirstStructParameter(CGparameter param);
CG_API int cgGetArraySize(CGparameter param, int dimension);
CG_API CGparameter cgGetArrayParameter(CGparameter param, int index);
CG_API const char* cgGetParameterName(CGparameter param);
CG_API const char* cgGetParameterSemantic(CGparameter param);
CG_API CGparameterclass cgGetParameterClass(CGparameter param);
CG_API CGtype cgGetParameterType(CGparameter param);
CG_API int cgGetParameterRows(CGparameter param);
CG_API int cgGetParameterColumns(CGparameter param);
CG_API CGenum cgGetParameterVariability(CGparameter param);
CG_API CGenum cgGetParameterDirection(CGparameter param);
CG_API CGprogram cgGetParameterProgram(CGparameter param);
CG_API CGbool cgIsParameter(CGparameter param);
CG_API CGbool cgIsParameterReferenced(CGparameter param);
CG_API CGcontext cgGetParameterContext(CGparameter param);

/* Every scalar, vector, matrix and sampler of a program in order, structs and arrays
 * walked through (only CG_PROGRAM lists any). */
CG_API CGparameter cgGetFirstLeafParameter(CGprogram program, CGenum nameSpace);
CG_API CGparameter cgGetNextLeafParameter(CGparameter current);

/* Resources of leaves: see CGresource. The name is what OpenGL knows the leaf by: the
 * uniform's name in the generated GLSL, or the built-in or attribute a varying is. */
CG_API CGresource cgGetParameterResource(CGparameter param);
CG_API CGresource cgGetParameterBaseResource(CGparameter param);
CG_API unsigned long cgGetParameterResourceIndex(CGparameter param);
CG_API const char* cgGetParameterResourceName(CGparameter param);
CG_API const char* cgGetResourceString(CGresource resource);
CG_API CGresource cgGetResource(const char* resourceString);

/* Shared parameters: made in a context (a numeric type or a sampler type, or an array
 * of one), belonging to no program, and feeding program parameters connected to them.
 * A value set on a source reaches every parameter connected to it, and theirs in turn:
 * at once, or at the next bind in a context of deferred setting. Structs and arrays
 * connect member by member, and need the same shape and types. A parameter has one
 * source; connecting it again replaces the source. Only shared parameters may be
 * sources, and no connection may close a cycle. */
CG_API CGparameter cgCreateParameter(CGcontext context, CGtype type);
CG_API CGparameter cgCreateParameterArray(CGcontext context, CGtype type, int length);
CG_API void cgDestroyParameter(CGparameter param);
CG_API void cgConnectParameter(CGparameter from, CGparameter to);
CG_API void cgDisconnectParameter(CGparameter param);
CG_API CGparameter cgGetConnectedParameter(CGparameter param);
CG_API int cgGetNumConnectedToParameters(CGparameter param);
CG_API CGparameter cgGetConnectedToParameter(CGparameter param, int index);

/* Values. A setter wider than the uniform writes only the uniform's components, a
 * narrower one only its own. Scalar and vector setters take scalar and vector
 * parameters, matrix setters matrix parameters; others are refused with an error and
 * change nothing. A matrix array is dense: rows * columns values of the parameter's
 * own shape, row by row (...fr) or column by column (...fc). */
CG_API void cgSetParameter1f(CGparameter param, float x);
CG_API void cgSetParameter2f(CGparameter param, float x, float y);
CG_API void cgSetParameter3f(CGparameter param, float x, float y, float z);
CG_API void cgSetParameter4f(CGparameter param, float x, float y, float z, float w);
CG_API void cgSetParameter1fv(CGparameter param, const float* v);
CG_API void cgSetParameter2fv(CGparameter param, const float* v);
CG_API void cgSetParameter3fv(CGparameter param, const float* v);
CG_API void cgSetParameter4fv(CGparameter param, const float* v);
CG_API void cgSetParameter1i(CGparameter param, int x);
CG_API void cgSetParameter2i(CGparameter param, int x, int y);
CG_API void cgSetParameter3i(CGparameter param, int x, int y, int z);
CG_API void cgSetParameter4i(CGparameter param, int x, int y, int z, int w);
CG_API void cgSetMatrixParameterfr(CGparameter param, const float* matrix);
CG_API void cgSetMatrixParameterfc(CGparameter param, const float* matrix);
/* Values of a numeric parameter or of an array of them, element after element, each
 * matrix row by row (...r) or column by column (...c). A set takes n values, at least
 * as many as the parameter holds (CG_NOT_ENOUGH_DATA_ERROR otherwise, and nothing
 * changes); a read-back writes at most n and returns how many it wrote. */
CG_API void cgSetParameterValuefr(CGparameter param, int n, const float* values);
CG_API void cgSetParameterValuefc(CGparameter param, int n, const float* values);
CG_API void cgSetParameterValuedr(CGparameter param, int n, const double* values);
CG_API void cgSetParameterValuedc(CGparameter param, int n, const double* values);
CG_API void cgSetParameterValueir(CGparameter param, int n, const int* values);
CG_API void cgSetParameterValueic(CGparameter param, int n, const int* values);
CG_API int cgGetParameterValuefr(CGparameter param, int n, float* values);
CG_API int cgGetParameterValuefc(CGparameter param, int n, float* values);
CG_API int cgGetParameterValuedr(CGparameter param, int n, double* values);
CG_API int cgGetParameterValuedc(CGparameter param, int n, double* values);
CG_API int cgGetParameterValueir(CGparameter param, int n, int* values);
CG_API int cgGetParameterValueic(CGparameter param, int n, int* values);

#ifdef __cplusplus
}
#endif

#endif /* CGNODES_CG_CG_H */

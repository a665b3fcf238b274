/*
 * Every function of the installed <Cg/cg.h> and <Cg/cgGL.h>, called once as a C
 * application calls it. install_check.sh compiles this as C99 with implicit
 * declarations as errors, links it against the installed libraries, and checks that
 * every function the headers declare is called here: a function added to a header
 * gets its line below. Never run; it only has to build.
 */
#include <Cg/cg.h>
#include <Cg/cgGL.h>

#include <stddef.h>

/* Uses the headers' whole interface in the order an application would: a context, programs made
   and combined in it, parameters found, connected and set, then GL loading, binding and clean-up.
   Handles from one step are the arguments of the next, so the declared types have to fit each
   other. Results are folded into one integer that the function returns, so each value is used. The
   arguments are chosen for their types and not for a meaningful run. */
static void OnError(void) {}
static void OnInclude(CGcontext context, const char* filename) {
    cgSetCompilerIncludeString(context, filename, "");
}

int UseEveryFunction(void);
/* With external linkage the body is compiled even though nothing calls it, so its references to
   the libraries remain for the linker. A static function could be dropped along with them. */
int UseEveryFunction(void) {
    /* Sixteen elements are enough for a 4x4 matrix, the largest value passed below. There is one
       array for each value type, so each setter gets a pointer of the type it declares. */
    static const float floats[16] = {0};
    static const double doubles[16] = {0};
    static const int ints[16] = {0};
    float values[16];
    double doubleValues[16];
    int intValues[16];
    /* No count is passed with the options, so NULL marks the end of the list. */
    const char* args[] = {"-DDEBUG=1", NULL};
    CGerror error = CG_NO_ERROR;
    /* The sum mixes flags, counts and indices, so its value means nothing. */
    int used = 0;

    CGcontext context = cgCreateContext();
    used += cgIsContext(context);
    /* A pointer cannot be added to an int, so pointer results are compared with NULL first. Enum
       results are compared with a constant, which also requires the header to define that
       constant. */
    used += cgGetLastListing(context) != NULL;
    cgSetParameterSettingMode(context, CG_DEFERRED_PARAMETER_SETTING);
    used += cgGetParameterSettingMode(context) == CG_DEFERRED_PARAMETER_SETTING;
    cgSetAutoCompile(context, CG_COMPILE_LAZY);
    used += cgGetAutoCompile(context) == CG_COMPILE_LAZY;
    cgSetCompilerIncludeString(context, "common.cg", "float4 tint;");
    cgSetCompilerIncludeFile(context, "file.cg", "file.cg");
    /* The callback is passed without a cast, so its signature must match the header's callback
       type. The comparison on the next line holds the getter to the same type. */
    cgSetCompilerIncludeCallback(context, OnInclude);
    used += cgGetCompilerIncludeCallback(context) == OnInclude;

    cgSetErrorCallback(OnError);
    used += cgGetErrorCallback() == OnError;
    used += cgGetError() == CG_NO_ERROR;
    used += cgGetErrorString(CG_COMPILER_ERROR) != NULL;
    /* The last error comes back through the pointer, so this needs a real CGerror variable. */
    used += cgGetLastErrorString(&error) != NULL;

    CGprofile vertexProfile = cgGLGetLatestProfile(CG_GL_VERTEX);
    CGprofile fragmentProfile = cgGLGetLatestProfile(CG_GL_FRAGMENT);
    used += cgGLIsProfileSupported(vertexProfile);
    cgGLSetOptimalOptions(vertexProfile);
    cgGLSetContextOptimalOptions(context, fragmentProfile);
    used += cgGLGetOptimalOptions(vertexProfile) != NULL;
    used += cgGLGetContextOptimalOptions(context, fragmentProfile) != NULL;
    cgGLSetDebugMode(CG_TRUE);
    cgGLSetManageTextureParameters(context, CG_TRUE);
    used += cgGLGetManageTextureParameters(context);

    /* One program comes from source text with an option list, the other from a file name with NULL
       in place of options. */
    CGprogram vertex =
        cgCreateProgram(context, CG_SOURCE, "void main() {}", vertexProfile, "main", args);
    CGprogram fragment =
        cgCreateProgramFromFile(context, CG_SOURCE, "fragment.cg", fragmentProfile, "main", NULL);
    cgCompileProgram(vertex);
    used += cgIsProgram(vertex) + cgIsProgramCompiled(vertex);
    used += cgGetProgramContext(vertex) == context;
    used += cgGetProgramProfile(vertex) == vertexProfile;
    used += cgGetProgramString(vertex, CG_COMPILED_PROGRAM) != NULL;
    used += cgGetProgramOptions(vertex) != NULL;

    /* This combined program is the one used from here on; the results of the other two combining
       calls are only compared with NULL. */
    CGprogram combined = cgCombinePrograms2(vertex, fragment);
    CGprogram list[2];
    list[0] = vertex;
    list[1] = fragment;
    used += cgCombinePrograms(2, list) != NULL;
    used += cgCombinePrograms3(vertex, fragment, NULL) != NULL;
    used += cgGetNumProgramDomains(combined);
    used += cgGetProgramDomainProgram(combined, 0) != NULL;
    /* Domains are numbered from 0, so index 1 is the second program given to cgCombinePrograms2,
       the fragment one. */
    used += cgGetProgramDomainProfile(combined, 1) == fragmentProfile;
    used += cgGetProgramDomain(vertex) == CG_VERTEX_DOMAIN;

    /* These conversions between names and enum values need no context, program or parameter. */
    used += cgGetProfile("glslv") == CG_PROFILE_GLSLV;
    used += cgGetProfileString(CG_PROFILE_GP4FP) != NULL;
    used += cgGetProfileDomain(CG_PROFILE_GP4VP) == CG_VERTEX_DOMAIN;
    used += cgGetDomainString(CG_FRAGMENT_DOMAIN) != NULL;
    used += cgGetDomain("fragment") == CG_FRAGMENT_DOMAIN;
    used += cgGetTypeString(CG_FLOAT4) != NULL;
    used += cgGetType("float4") == CG_FLOAT4;

    /* One handle serves as struct, array, vector and matrix in turn. The compiler accepts this
       because every parameter has the type CGparameter, whatever its class. */
    CGparameter param = cgGetFirstParameter(combined, CG_PROGRAM);
    used += cgGetNextParameter(param) != NULL;
    used += cgGetNamedParameter(combined, "tint") != NULL;
    used += cgGetFirstStructParameter(param) != NULL;
    used += cgGetArraySize(param, 0);
    used += cgGetArrayParameter(param, 0) != NULL;
    used += cgGetParameterName(param) != NULL;
    used += cgGetParameterSemantic(param) != NULL;
    used += cgGetParameterClass(param) == CG_PARAMETERCLASS_VECTOR;
    used += cgGetParameterType(param) == CG_FLOAT4;
    used += cgGetParameterRows(param) + cgGetParameterColumns(param);
    used += cgGetParameterVariability(param) == CG_UNIFORM;
    used += cgGetParameterDirection(param) == CG_IN;
    used += cgGetParameterProgram(param) == combined;
    used += cgIsParameter(param) + cgIsParameterReferenced(param);
    used += cgGetParameterContext(param) == context;

    CGparameter leaf = cgGetFirstLeafParameter(combined, CG_PROGRAM);
    used += cgGetNextLeafParameter(leaf) != NULL;
    used += cgGetParameterResource(leaf) == CG_GLSL_UNIFORM;
    used += cgGetParameterBaseResource(leaf) == CG_TEXCOORD0;
    /* The cast makes the conversion to the type of the sum explicit, as it does for the texture
       and program names below. */
    used += (int)cgGetParameterResourceIndex(leaf);
    used += cgGetParameterResourceName(leaf) != NULL;
    used += cgGetResourceString(CG_TEXUNIT3) != NULL;
    used += cgGetResource("TEXCOORD3") == CG_TEXCOORD3;

    /* These two belong to the context and not to a program, so they can be the source of a
       connection. */
    CGparameter shared = cgCreateParameter(context, CG_FLOAT4);
    CGparameter lights = cgCreateParameterArray(context, CG_FLOAT3, 4);
    /* The source comes first and the destination second. That is why param reports shared as its
       connection, shared lists param at index 0, and the disconnect names param. */
    cgConnectParameter(shared, param);
    used += cgGetConnectedParameter(param) == shared;
    used += cgGetNumConnectedToParameters(shared);
    used += cgGetConnectedToParameter(shared, 0) == param;
    cgDisconnectParameter(param);
    cgDestroyParameter(lights);

    cgSetParameter1f(shared, 1.0f);
    cgSetParameter2f(shared, 1.0f, 2.0f);
    cgSetParameter3f(shared, 1.0f, 2.0f, 3.0f);
    cgSetParameter4f(shared, 1.0f, 2.0f, 3.0f, 4.0f);
    cgSetParameter1fv(shared, floats);
    cgSetParameter2fv(shared, floats);
    cgSetParameter3fv(shared, floats);
    cgSetParameter4fv(shared, floats);
    cgSetParameter1i(shared, 1);
    cgSetParameter2i(shared, 1, 2);
    cgSetParameter3i(shared, 1, 2, 3);
    cgSetParameter4i(shared, 1, 2, 3, 4);
    /* The parameter was created as a CG_FLOAT4, but the matrix setters take the same handle type,
       so the calls compile. */
    cgSetMatrixParameterfr(shared, floats);
    cgSetMatrixParameterfc(shared, floats);
    /* The letters after Value give the element type (f, d or i) and the order (r for rows, c for
       columns). All six forms take the count before the pointer. */
    cgSetParameterValuefr(shared, 16, floats);
    cgSetParameterValuefc(shared, 16, floats);
    cgSetParameterValuedr(shared, 16, doubles);
    cgSetParameterValuedc(shared, 16, doubles);
    cgSetParameterValueir(shared, 16, ints);
    cgSetParameterValueic(shared, 16, ints);
    used += cgGetParameterValuefr(shared, 16, values);
    used += cgGetParameterValuefc(shared, 16, values);
    used += cgGetParameterValuedr(shared, 16, doubleValues);
    used += cgGetParameterValuedc(shared, 16, doubleValues);
    used += cgGetParameterValueir(shared, 16, intValues);
    used += cgGetParameterValueic(shared, 16, intValues);

    /* The GL setters are given the program's own parameter, while the core setters above used the
       shared one. */
    cgGLSetParameter1f(param, 1.0f);
    cgGLSetParameter2f(param, 1.0f, 2.0f);
    cgGLSetParameter3f(param, 1.0f, 2.0f, 3.0f);
    cgGLSetParameter4f(param, 1.0f, 2.0f, 3.0f, 4.0f);
    cgGLSetParameter1fv(param, floats);
    cgGLSetParameter2fv(param, floats);
    cgGLSetParameter3fv(param, floats);
    cgGLSetParameter4fv(param, floats);
    cgGLSetMatrixParameterfr(param, floats);
    cgGLSetMatrixParameterfc(param, floats);
    /* The double forms take the double array; passing floats here would be an incompatible
       pointer. */
    cgGLSetMatrixParameterdr(param, doubles);
    cgGLSetMatrixParameterdc(param, doubles);
    cgGLSetStateMatrixParameter(param, CG_GL_MODELVIEW_PROJECTION_MATRIX, CG_GL_MATRIX_IDENTITY);
    cgGLSetTextureParameter(param, 1u);
    used += (int)cgGLGetTextureParameter(param);
    cgGLEnableTextureParameter(param);
    cgGLDisableTextureParameter(param);
    used += (int)cgGLGetTextureEnum(param);
    /* The type is written as a number, so this line needs no macro from GL's headers. The 4 is the
       components per vertex, and a stride of 0 means tightly packed. */
    cgGLSetParameterPointer(leaf, 4, 0x1406u /* GL_FLOAT */, 0, floats);
    cgGLEnableClientState(leaf);
    cgGLDisableClientState(leaf);

    cgGLEnableProfile(vertexProfile);
    cgGLDisableProfile(vertexProfile);
    /* Loading comes before binding, and the parameter update follows the bind. Unbinding takes a
       profile, whereas binding takes a program. */
    cgGLLoadProgram(combined);
    used += cgGLIsProgramLoaded(combined);
    cgGLEnableProgramProfiles(combined);
    cgGLBindProgram(combined);
    cgUpdateProgramParameters(combined);
    used += (int)cgGLGetProgramID(combined);
    cgGLUnbindProgram(fragmentProfile);
    cgGLDisableProgramProfiles(combined);

    /* The program goes before its context, because destroying the context also ends the programs
       in it. */
    cgDestroyProgram(combined);
    cgDestroyContext(context);
    return used;
}

/* An entry point is needed to link an executable, and linking is what resolves the calls above. */
int main(void) { return 0; }

// Driver compile and uniform upload. Matrices: Cg's row r is GLSL's column r, so a
// Cg floatRxC is a GLSL matRxC and the runtime's row-major values are already the
// column-major data GL takes (transpose false); a one-row or one-column matrix is a GL
// vector and an int or bool matrix the GL array of its rows. The GL type found at load
// decides the call, so an int or bool uniform gets integers whatever setter the author
// used.
#include "gl/gl_upload.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

#include "gl/gl_functions.h"
#include "gl/gl_state.h"

namespace cggl {
namespace {

struct GLTypeShape {
    GLenum type;
    int columns;  // GL columns; 1 for scalars and vectors
    int rows;     // GL rows (vector size)
    bool integral;
};

static const GLTypeShape kGLTypes[] = {
    {GL_FLOAT, 1, 1, false},
    {GL_FLOAT_VEC2, 1, 2, false},
    {GL_FLOAT_VEC3, 1, 3, false},
    {GL_FLOAT_VEC4, 1, 4, false},
    {GL_INT, 1, 1, true},
    {GL_INT_VEC2, 1, 2, true},
    {GL_INT_VEC3, 1, 3, true},
    {GL_INT_VEC4, 1, 4, true},
    {GL_BOOL, 1, 1, true},
    {GL_BOOL_VEC2, 1, 2, true},
    {GL_BOOL_VEC3, 1, 3, true},
    {GL_BOOL_VEC4, 1, 4, true},
    {GL_FLOAT_MAT2, 2, 2, false},
    {GL_FLOAT_MAT3, 3, 3, false},
    {GL_FLOAT_MAT4, 4, 4, false},
    {GL_FLOAT_MAT2x3, 2, 3, false},
    {GL_FLOAT_MAT2x4, 2, 4, false},
    {GL_FLOAT_MAT3x2, 3, 2, false},
    {GL_FLOAT_MAT3x4, 3, 4, false},
    {GL_FLOAT_MAT4x2, 4, 2, false},
    {GL_FLOAT_MAT4x3, 4, 3, false},
};

constexpr int kGLTypeCount = sizeof(kGLTypes) / sizeof(kGLTypes[0]);

// How a set reaches a leaf's uniform, decided when the program is loaded: the usual
// shapes (the leaf's shape is the uniform's) straight from the stored values, samplers
// by their unit, any other pairing through ArrangeForGL and the integer conversion.
enum Route : int {
    Route_None = 0,  // not live in the loaded program
    Route_Sampler,
    Route_Float1,
    Route_Float2,
    Route_Float3,
    Route_Float4,
    Route_Matrix4,
    Route_Converted,
    Route_ByCore,  // the core library delivers the set (connections, ties, deferred)
};
static_assert(Route_ByCore == cgrt::kRouteByCore, "the core's route comes after ours");

int ShapeRow(GLenum type) {
    for (int row = 0; row < kGLTypeCount; ++row) {
        if (kGLTypes[row].type == type) return row;
    }
    return -1;
}

void UploadFloats(const GLFunctions& gl, GLuint program, GLint location, const GLTypeShape& shape,
                  const float* data) noexcept {
    switch (shape.type) {
        case GL_FLOAT: gl.ProgramUniform1fv(program, location, 1, data); return;
        case GL_FLOAT_VEC2: gl.ProgramUniform2fv(program, location, 1, data); return;
        case GL_FLOAT_VEC3: gl.ProgramUniform3fv(program, location, 1, data); return;
        case GL_FLOAT_VEC4: gl.ProgramUniform4fv(program, location, 1, data); return;
        case GL_FLOAT_MAT2: gl.ProgramUniformMatrix2fv(program, location, 1, GL_FALSE, data); return;
        case GL_FLOAT_MAT3: gl.ProgramUniformMatrix3fv(program, location, 1, GL_FALSE, data); return;
        case GL_FLOAT_MAT4: gl.ProgramUniformMatrix4fv(program, location, 1, GL_FALSE, data); return;
        case GL_FLOAT_MAT2x3: gl.ProgramUniformMatrix2x3fv(program, location, 1, GL_FALSE, data); return;
        case GL_FLOAT_MAT2x4: gl.ProgramUniformMatrix2x4fv(program, location, 1, GL_FALSE, data); return;
        case GL_FLOAT_MAT3x2: gl.ProgramUniformMatrix3x2fv(program, location, 1, GL_FALSE, data); return;
        case GL_FLOAT_MAT3x4: gl.ProgramUniformMatrix3x4fv(program, location, 1, GL_FALSE, data); return;
        case GL_FLOAT_MAT4x2: gl.ProgramUniformMatrix4x2fv(program, location, 1, GL_FALSE, data); return;
        case GL_FLOAT_MAT4x3: gl.ProgramUniformMatrix4x3fv(program, location, 1, GL_FALSE, data); return;
        default: return;
    }
}

// A float stored into an int uniform: truncated toward zero, saturated at the int range,
// NaN as 0. A host attribute can hold any float; casting one out of range is undefined.
GLint ToGLInt(float value) noexcept {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<GLint>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<GLint>::min();
    return static_cast<GLint>(value);
}

// `count` consecutive elements of an int or bool uniform (an array's), from `data`.
void UploadInts(const GLFunctions& gl, GLuint program, GLint location, const GLTypeShape& shape,
                const float* data, int count) noexcept {
    GLint ints[cgrt::kMaxLeafValues];
    bool isBool = shape.type == GL_BOOL || shape.type == GL_BOOL_VEC2 ||
                  shape.type == GL_BOOL_VEC3 || shape.type == GL_BOOL_VEC4;
    for (int i = 0; i < shape.rows * count; ++i) {
        ints[i] = isBool ? (data[i] != 0.0f ? 1 : 0) : ToGLInt(data[i]);
    }
    switch (shape.rows) {
        case 1: gl.ProgramUniform1iv(program, location, count, ints); return;
        case 2: gl.ProgramUniform2iv(program, location, count, ints); return;
        case 3: gl.ProgramUniform3iv(program, location, count, ints); return;
        default: gl.ProgramUniform4iv(program, location, count, ints); return;
    }
}

// GLSL has no int or bool matrices: the program holds one as the array of its rows, so
// its uniform is a vector of the leaf's columns that takes the leaf's rows in a row.
int RowsHeldAsArray(const cgrt::Parameter& leaf, const GLTypeShape& shape) noexcept {
    bool rowArray = leaf.paramClass == CG_PARAMETERCLASS_MATRIX && shape.integral &&
                    shape.columns == 1 && leaf.rows > 1 && leaf.columns > 1 &&
                    shape.rows == leaf.columns;
    return rowArray ? leaf.rows : 1;
}

// GL's column j, row i is the leaf's row j, column i; a GL vector takes the leaf's
// values in order (a float1x4 or float4x1 becomes a vec4). Parts the leaf lacks are 0.
void ArrangeForGL(const cgrt::Parameter& leaf, const GLTypeShape& shape, float* data) noexcept {
    if (shape.columns == 1) {
        for (int i = 0; i < shape.rows; ++i) data[i] = i < leaf.ValueCount() ? leaf.value[i] : 0.0f;
        return;
    }
    for (int j = 0; j < shape.columns; ++j) {
        for (int i = 0; i < shape.rows; ++i) {
            bool inside = j < leaf.rows && i < leaf.columns;
            data[j * shape.rows + i] = inside ? leaf.value[j * leaf.columns + i] : 0.0f;
        }
    }
}

// The GL type of a uniform; an element of an array of basic type is named in the
// program's interface by its first element only.
GLenum UniformType(const GLFunctions& gl, GLuint program, const std::string& name) {
    GLuint index = gl.GetProgramResourceIndex(program, GL_UNIFORM, name.c_str());
    if (index == GL_INVALID_INDEX && !name.empty() && name.back() == ']') {
        std::string first = name.substr(0, name.rfind('[')) + "[0]";
        index = gl.GetProgramResourceIndex(program, GL_UNIFORM, first.c_str());
    }
    if (index == GL_INVALID_INDEX) return 0;
    const GLenum property = GL_TYPE;
    GLint type = 0;
    gl.GetProgramResourceiv(program, GL_UNIFORM, index, 1, &property, 1, nullptr, &type);
    return static_cast<GLenum>(type);
}

// Shapes agree when a vector uniform takes the leaf's row as it is, or a matrix
// uniform's columns are the leaf's rows.
bool SameShape(const cgrt::Parameter& leaf, const GLTypeShape& shape) noexcept {
    return shape.columns == 1 ? leaf.rows == 1 && leaf.columns == shape.rows
                              : leaf.rows == shape.columns && leaf.columns == shape.rows;
}

// `units` is the driver's count of texture units: a sampler's uniform is never set to
// a unit past them, which GL would refuse with an error left for the host.
Route ChooseRoute(const cgrt::Parameter& leaf, GLint units) {
    if (leaf.glLocation < 0) return Route_None;
    if (leaf.paramClass == CG_PARAMETERCLASS_SAMPLER)
        return leaf.textureUnit < units ? Route_Sampler : Route_None;
    if (leaf.glShape < 0) return Route_None;
    const GLTypeShape& shape = kGLTypes[leaf.glShape];
    if (shape.integral || !SameShape(leaf, shape)) return Route_Converted;
    switch (shape.type) {
        case GL_FLOAT: return Route_Float1;
        case GL_FLOAT_VEC2: return Route_Float2;
        case GL_FLOAT_VEC3: return Route_Float3;
        case GL_FLOAT_VEC4: return Route_Float4;
        case GL_FLOAT_MAT4: return Route_Matrix4;
        default: return Route_Converted;
    }
}

void FindUniforms(const GLFunctions& gl, cgrt::Program& program) {
    GLint units = 0;
    gl.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    for (cgrt::Parameter& leaf : program.parameters) {
        leaf.glLocation = -1;
        leaf.glShape = -1;
        leaf.glUploadRoute = Route_None;
        cgrt::RefreshRoute(leaf);
        bool leafKind = leaf.IsNumericLeaf() || leaf.paramClass == CG_PARAMETERCLASS_SAMPLER;
        if (!leafKind || leaf.glslName.empty()) continue;
        leaf.glLocation = gl.GetUniformLocation(program.glProgram, leaf.glslName.c_str());
        if (leaf.glLocation >= 0) leaf.glShape = ShapeRow(UniformType(gl, program.glProgram, leaf.glslName));
        leaf.glUploadRoute = ChooseRoute(leaf, units);
        cgrt::RefreshRoute(leaf);
    }
}

void ReportDriverLog(const GLFunctions& gl, cgrt::Program& program, GLuint name) {
    GLint length = 0;
    gl.GetProgramiv(name, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    gl.GetProgramInfoLog(name, static_cast<GLsizei>(log.size()), nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    if (log.empty() || log.back() != '\n') log += '\n';
    // The compiler accepted the program, so a refusal is ours to fix: said as our own
    // diagnostic, the driver's log after it.
    cgrt::AppendListing(*program.context,
                        "(0) : error C9990: internal: the driver refused the generated GLSL:\n");
    cgrt::AppendListing(*program.context, log);
    cgrt::SetErrorReason(CG_PROGRAM_LOAD_ERROR, log);
}

// Any pairing of leaf and uniform shapes, and integer uniforms.
void UploadConverted(const GLFunctions& gl, GLuint name, const cgrt::Parameter& leaf) noexcept {
    const GLTypeShape& shape = kGLTypes[leaf.glShape];
    float data[cgrt::kMaxLeafValues];
    const float* values = data;
    int rows = RowsHeldAsArray(leaf, shape);
    if (SameShape(leaf, shape) || rows > 1) {
        values = leaf.value;
    } else {
        ArrangeForGL(leaf, shape, data);
    }
    if (shape.integral) {
        UploadInts(gl, name, leaf.glLocation, shape, values, rows);
    } else {
        UploadFloats(gl, name, leaf.glLocation, shape, values);
    }
}

// A leaf with an upload route belongs to a loaded program: its GL object is live.
void UploadLeafWith(const GLFunctions& gl, cgrt::Parameter& leaf, int route) noexcept {
    GLuint name = leaf.program->glProgram;
    GLint location = leaf.glLocation;
    switch (route) {
        case Route_None: return;
        case Route_Sampler: gl.ProgramUniform1i(name, location, std::max(leaf.textureUnit, 0)); return;
        case Route_Float1: gl.ProgramUniform1fv(name, location, 1, leaf.value); return;
        case Route_Float2: gl.ProgramUniform2fv(name, location, 1, leaf.value); return;
        case Route_Float3: gl.ProgramUniform3fv(name, location, 1, leaf.value); return;
        case Route_Float4: gl.ProgramUniform4fv(name, location, 1, leaf.value); return;
        case Route_Matrix4: gl.ProgramUniformMatrix4fv(name, location, 1, GL_FALSE, leaf.value); return;
        case Route_Converted: UploadConverted(gl, name, leaf); return;
        default: cgrt::DeliverSet(leaf); return;
    }
}

// A leaf with a route belongs to a program loaded with the complete entry-point table,
// or leaves the set to the core library, which uploads by the upload route.
void OnValueChanged(cgrt::Parameter& leaf) noexcept {
    if (leaf.glRoute != Route_None) UploadLeafWith(LoadedGL(), leaf, leaf.glRoute);
}

void OnUpload(cgrt::Parameter& leaf) noexcept {
    UploadLeafWith(LoadedGL(), leaf, leaf.glUploadRoute);
}

// Every value the program holds, deferred ones included.
void UploadAll(const GLFunctions& gl, cgrt::Program& program) noexcept {
    for (cgrt::Parameter& leaf : program.parameters) {
        leaf.glPending = false;
        UploadLeafWith(gl, leaf, leaf.glUploadRoute);
    }
    program.bindWork &= static_cast<std::uint8_t>(~cgrt::BindWork_SendPending);
}

// A program with a GL object was loaded, so the entry points are there. An object in
// a GL context that is not current cannot be deleted from here (the name in the
// current one may be the host's): the GL context it was last bound in deletes it when
// it is current again.
void OnProgramDestroyed(cgrt::Program& program) noexcept {
    const GLFunctions* gl = GL();
    if (gl == nullptr || program.glProgram == 0) return;
    Stage stage = Stage_Vertex;
    if (StageOfProfile(program.profile, &stage)) ForgetProgram(*gl, program.handle, stage);
    if (GLContextIsCurrent() && HoldsGLProgram(*gl, program))
        gl->DeleteProgram(program.glProgram);
    else
        LeaveToContext(program.glSeenIn, OrphanProgram{program.glProgram, program.handle});
    program.glProgram = 0;
}

// Before a load gives the program a GL object of the current GL context: its earlier
// object is not one of this context (it belongs to another, or is gone), so other GL
// contexts' bindings of the program go, and the context it was last bound in deletes
// that object when next current.
void LeaveOtherContexts(const GLFunctions& gl, const cgrt::Program& program) {
    Stage stage = Stage_Vertex;
    if (StageOfProfile(program.profile, &stage)) ForgetProgram(gl, program.handle, stage, true);
    LeaveToContext(program.glSeenIn, OrphanProgram{program.glProgram, program.handle});
}

// The label of a program's GL object: its Cg handle, unique in the process.
using ProgramLabel = char[40];
void LabelFor(CGprogram handle, ProgramLabel& label) {
    std::memset(label, 0, sizeof label);
    std::snprintf(label, sizeof label, "cgGL program %llx",
                  static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(handle)));
}

void LabelGLProgram(const cgrt::Program& program) {
    const GLOptionalFunctions& optional = OptionalGL();
    if (!optional.ObjectLabel) return;
    ProgramLabel label;
    LabelFor(program.handle, label);
    optional.ObjectLabel(GL_PROGRAM, program.glProgram, -1, label);
}

}  // namespace

bool HoldsGLObject(const GLFunctions& gl, unsigned name, CGprogram handle) {
    if (name == 0 || !gl.IsProgram(name)) return false;
    // Objects are labelled only where both label calls exist.
    const GLOptionalFunctions& optional = OptionalGL();
    if (!optional.GetObjectLabel || !optional.ObjectLabel) return true;
    ProgramLabel expected, found = {};
    LabelFor(handle, expected);
    GLsizei length = 0;
    optional.GetObjectLabel(GL_PROGRAM, name, sizeof found, &length, found);
    // Both are zero past their terminators, so whole arrays compare.
    return length > 0 && std::memcmp(found, expected, sizeof found) == 0;
}

bool HoldsGLProgram(const GLFunctions& gl, const cgrt::Program& program) {
    return HoldsGLObject(gl, program.glProgram, program.handle);
}

bool LoadProgram(const GLFunctions& gl, cgrt::Program& program) {
    // A program's GLSL never changes, so a second load in a GL context that holds the
    // GL object keeps it (and any pipeline it is bound in) and only uploads the values
    // again.
    if (HoldsGLProgram(gl, program)) {
        UploadAll(gl, program);
        return true;
    }
    Stage stage = Stage_Vertex;
    StageOfProfile(program.profile, &stage);
    const char* text = program.glsl.c_str();
    GLuint name = gl.CreateShaderProgramv(
        stage == Stage_Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, 1, &text);
    if (name == 0) {
        cgrt::AppendListing(*program.context,
                            "(0) : error C9990: internal: the driver made no program of the "
                            "generated GLSL\n");
        cgrt::SetErrorReason(CG_PROGRAM_LOAD_ERROR, "it made no program");
        return false;
    }
    GLint linked = GL_FALSE;
    gl.GetProgramiv(name, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        try {
            ReportDriverLog(gl, program, name);
        } catch (...) {  // no memory for the log: the object goes all the same
            gl.DeleteProgram(name);
            throw;
        }
        gl.DeleteProgram(name);
        return false;
    }
    if (program.glProgram != 0) LeaveOtherContexts(gl, program);
    program.glProgram = name;
    program.glSeenIn = 0;
    LabelGLProgram(program);
    try {
        FindUniforms(gl, program);
    } catch (...) {
        // No memory to find every uniform: the program is left unloaded, with no leaf
        // routed to a location of the object that goes.
        for (cgrt::Parameter& leaf : program.parameters) {
            leaf.glUploadRoute = Route_None;
            cgrt::RefreshRoute(leaf);
        }
        gl.DeleteProgram(name);
        program.glProgram = 0;
        throw;
    }
    UploadAll(gl, program);
    return true;
}

void InstallHooks() {
    static bool installed = false;
    if (installed) return;
    cgrt::GLHooks hooks;
    hooks.valueChanged = OnValueChanged;
    hooks.upload = OnUpload;
    hooks.programDestroyed = OnProgramDestroyed;
    cgrt::InstallGLHooks(hooks);
    installed = true;
}

}  // namespace cggl

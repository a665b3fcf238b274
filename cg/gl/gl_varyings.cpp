// Vertex arrays for the varying inputs of vertex programs. A varying of a semantic that
// the generated GLSL reads from a compatibility built-in (POSITION is gl_Vertex,
// TEXCOORD2 is gl_MultiTexCoord2, ...) is fed by that built-in's array, through
// glVertexPointer and its kin; any other (ATTRn, TANGENT, ...) by the generic attribute
// of the location it is declared at. Which one is the leaf's resource name, decided
// when the program was compiled; no program needs to be loaded or bound.
#include <cstdlib>
#include <cstring>
#include <string>

#include "gl/gl_checks.h"
#include "runtime/api_guard.h"

namespace {

// A compatibility array: its built-in, its glEnableClientState name and the sizes its
// pointer call takes.
struct BuiltinArray {
    const char* builtin;
    GLenum array;
    int minSize;
    int maxSize;
};

static const BuiltinArray kArrays[] = {
    {"gl_Vertex", GL_VERTEX_ARRAY, 2, 4},
    {"gl_Normal", GL_NORMAL_ARRAY, 3, 3},
    {"gl_Color", GL_COLOR_ARRAY, 3, 4},
    {"gl_SecondaryColor", GL_SECONDARY_COLOR_ARRAY, 3, 3},
    {"gl_FogCoord", GL_FOG_COORD_ARRAY, 1, 1},
    {"gl_MultiTexCoord", GL_TEXTURE_COORD_ARRAY, 1, 4},  // followed by the unit
};

constexpr const char* kGenericPrefix = "cg_attr";

// Where a vertex input's values come from: a compatibility array (with its texture
// unit, for texture coordinates) or the generic attribute `location`.
struct ArraySource {
    const BuiltinArray* builtin = nullptr;
    int unit = 0;
    int location = -1;
};

bool SourceOf(const cgrt::Parameter& leaf, ArraySource* source) {
    const std::string& name = leaf.resourceName;
    if (name.rfind(kGenericPrefix, 0) == 0) {
        source->location = std::atoi(name.c_str() + std::strlen(kGenericPrefix));
        return true;
    }
    for (const BuiltinArray& row : kArrays) {
        std::size_t length = std::strlen(row.builtin);
        if (name.compare(0, length, row.builtin) != 0) continue;
        bool unitFollows = row.array == GL_TEXTURE_COORD_ARRAY;
        if (!unitFollows && name.size() != length) continue;
        source->builtin = &row;
        source->unit = unitFollows ? std::atoi(name.c_str() + length) : 0;
        return true;
    }
    return false;
}

bool VertexInput(const cgrt::Parameter& leaf) {
    cggl::Stage stage = cggl::Stage_Fragment;
    return leaf.program->handle != nullptr && leaf.IsNumericLeaf() &&
           leaf.variability == CG_VARYING && leaf.direction == CG_IN &&
           cggl::StageOfProfile(leaf.program->profile, &stage) && stage == cggl::Stage_Vertex;
}

// The vertex input behind `param` and its source, or false after raising.
bool InputOrRaise(CGparameter param, ArraySource* source) {
    const cgrt::Parameter* leaf = cgrt::FindParameter(param);
    if (leaf == nullptr) {
        cgrt::RaiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        return false;
    }
    if (!VertexInput(*leaf) || !SourceOf(*leaf, source)) {
        cgrt::RaiseError(CG_INVALID_PARAMETER_ERROR);
        return false;
    }
    return true;
}

bool ValidPointerArguments(const ArraySource& source, int size, GLenum type, int stride) {
    bool knownType = type == GL_UNSIGNED_BYTE || type == GL_SHORT || type == GL_INT ||
                     type == GL_FLOAT || type == GL_DOUBLE;
    int minSize = source.builtin != nullptr ? source.builtin->minSize : 1;
    int maxSize = source.builtin != nullptr ? source.builtin->maxSize : 4;
    return knownType && stride >= 0 && size >= minSize && size <= maxSize;
}

// Runs `call` with the client-side texture unit of `source` selected, then selects the
// one the application had.
template <typename Call>
void OnClientUnit(const cggl::GLFunctions& gl, const ArraySource& source, Call call) {
    GLint previous = GL_TEXTURE0;
    gl.GetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &previous);
    gl.ClientActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(source.unit));
    call();
    gl.ClientActiveTexture(static_cast<GLenum>(previous));
}

void SetPointer(const cggl::GLFunctions& gl, const ArraySource& source, int size, GLenum type,
                int stride, const void* pointer) {
    if (source.builtin == nullptr) {
        gl.VertexAttribPointer(static_cast<GLuint>(source.location), size, type, GL_FALSE, stride,
                               pointer);
        return;
    }
    switch (source.builtin->array) {
        case GL_VERTEX_ARRAY: gl.VertexPointer(size, type, stride, pointer); return;
        case GL_NORMAL_ARRAY: gl.NormalPointer(type, stride, pointer); return;
        case GL_COLOR_ARRAY: gl.ColorPointer(size, type, stride, pointer); return;
        case GL_SECONDARY_COLOR_ARRAY:
            gl.SecondaryColorPointer(size, type, stride, pointer);
            return;
        case GL_FOG_COORD_ARRAY: gl.FogCoordPointer(type, stride, pointer); return;
        default:
            OnClientUnit(gl, source, [&] { gl.TexCoordPointer(size, type, stride, pointer); });
            return;
    }
}

void SetClientState(CGparameter param, bool enable) {
    ArraySource source;
    if (!InputOrRaise(param, &source)) return;
    const cggl::GLFunctions* gl = cggl::FunctionsOrRaise();
    if (gl == nullptr) return;
    if (source.builtin == nullptr) {
        GLuint location = static_cast<GLuint>(source.location);
        enable ? gl->EnableVertexAttribArray(location) : gl->DisableVertexAttribArray(location);
        return;
    }
    GLenum array = source.builtin->array;
    auto toggle = [&] { enable ? gl->EnableClientState(array) : gl->DisableClientState(array); };
    if (array == GL_TEXTURE_COORD_ARRAY) {
        OnClientUnit(*gl, source, toggle);
    } else {
        toggle();
    }
}

}  // namespace

extern "C" {

CGGL_API void cgGLSetParameterPointer(CGparameter param, int fsize, unsigned int type, int stride,
                                      const void* pointer) {
    cgrt::Guarded([&] {
        ArraySource source;
        if (!InputOrRaise(param, &source)) return;
        if (!ValidPointerArguments(source, fsize, type, stride)) {
            cgrt::RaiseError(CG_INVALID_PARAMETER_ERROR);
            return;
        }
        const cggl::GLFunctions* gl = cggl::FunctionsOrRaise();
        if (gl != nullptr) SetPointer(*gl, source, fsize, type, stride, pointer);
    });
}

CGGL_API void cgGLEnableClientState(CGparameter param) {
    cgrt::Guarded([&] {
     SetClientState(param, true); 
    });
}

CGGL_API void cgGLDisableClientState(CGparameter param) {
    cgrt::Guarded([&] {
     SetClientState(param, false); 
    });
}

}  // extern "C"

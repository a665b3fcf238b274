// Sampler textures on their units. cgGLEnableTextureParameter binds one sampler's
// texture; in a context that manages textures every bind does it for each sampler of
// the program with a texture set, and cgGLUnbindProgram puts back what those units
// held before. Units past the driver's count are never touched (glBindTexture would
// act on the active unit instead), and the active unit is left as it was.
#include "gl/gl_textures.h"

#include <algorithm>

#include "gl/gl_checks.h"
#include "runtime/api_guard.h"

namespace cggl {
namespace {

struct TextureKind {
    CGtype type;
    GLenum target;
    GLenum binding;  // the glGet name of the unit's texture of that target
};

static const TextureKind kTextureKinds[] = {
    {CG_SAMPLER1D, GL_TEXTURE_1D, GL_TEXTURE_BINDING_1D},
    {CG_SAMPLER2D, GL_TEXTURE_2D, GL_TEXTURE_BINDING_2D},
    {CG_SAMPLER3D, GL_TEXTURE_3D, GL_TEXTURE_BINDING_3D},
    {CG_SAMPLERRECT, GL_TEXTURE_RECTANGLE, GL_TEXTURE_BINDING_RECTANGLE},
    {CG_SAMPLERCUBE, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BINDING_CUBE_MAP},
    {CG_SAMPLER1DARRAY, GL_TEXTURE_1D_ARRAY, GL_TEXTURE_BINDING_1D_ARRAY},
    {CG_SAMPLER2DARRAY, GL_TEXTURE_2D_ARRAY, GL_TEXTURE_BINDING_2D_ARRAY},
};

// Int and unsigned samplers read textures of the targets of float ones (their types
// are 10 and 20 past them); a generic `sampler` reads a 2D texture.
const TextureKind& KindOf(CGtype type) {
    int kind = type;
    if (type >= CG_SAMPLER1D && type <= CG_USAMPLER2DARRAY)
        kind = CG_SAMPLER1D + (type - CG_SAMPLER1D) % 10;
    for (const TextureKind& row : kTextureKinds) {
        if (row.type == kind) return row;
    }
    return kTextureKinds[1];
}

bool UnitExists(const GLFunctions& gl, int unit) {
    GLint units = 0;
    gl.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    return unit >= 0 && unit < units;
}

// Binds `texture` on the sampler's unit, leaving the active unit as it was.
void BindOnUnit(const GLFunctions& gl, const cgrt::Parameter& leaf, GLuint texture) {
    if (!UnitExists(gl, leaf.textureUnit)) return;
    GLint active = GL_TEXTURE0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(leaf.textureUnit));
    gl.BindTexture(KindOf(leaf.type).target, texture);
    gl.ActiveTexture(static_cast<GLenum>(active));
}

// Saves what the active unit (`unit`) holds for `kind`, unless the stage saved it.
void SaveUnit(const GLFunctions& gl, std::vector<SavedTexture>& saved, int unit,
              const TextureKind& kind) {
    for (const SavedTexture& entry : saved) {
        if (entry.unit == unit && entry.target == kind.target) return;
    }
    GLint texture = 0;
    gl.GetIntegerv(kind.binding, &texture);
    saved.push_back({unit, kind.target, static_cast<unsigned>(texture)});
}

// A sampler of a program, for the per-parameter texture calls; a shared parameter
// has no program, so no unit to bind on.
cgrt::Parameter* ProgramSamplerOrRaise(CGparameter param) {
    cgrt::Parameter* leaf = SamplerOrRaise(param);
    if (leaf == nullptr) return nullptr;
    if (leaf->program->handle == nullptr) {
        cgrt::RaiseError(CG_INVALID_PROFILE_ERROR);
        return nullptr;
    }
    return leaf;
}

void EnableTexture(CGparameter param, bool enable) {
    cgrt::Parameter* leaf = ProgramSamplerOrRaise(param);
    if (leaf == nullptr) return;
    const GLFunctions* gl = FunctionsOrRaise();
    if (gl != nullptr) BindOnUnit(*gl, *leaf, enable ? leaf->texture : 0);
}

}  // namespace

void BindManagedTextures(const GLFunctions& gl, ContextState& state, Stage stage,
                         const cgrt::Program& program) {
    GLint units = 0;
    gl.GetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    GLint active = GL_TEXTURE0;
    bool moved = false;
    for (const cgrt::Parameter& leaf : program.parameters) {
        if (leaf.paramClass != CG_PARAMETERCLASS_SAMPLER || leaf.texture == 0) continue;
        if (leaf.textureUnit < 0 || leaf.textureUnit >= units) continue;
        if (!moved) gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
        moved = true;
        const TextureKind& kind = KindOf(leaf.type);
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(leaf.textureUnit));
        SaveUnit(gl, state.savedTextures[stage], leaf.textureUnit, kind);
        gl.BindTexture(kind.target, leaf.texture);
    }
    if (moved) gl.ActiveTexture(static_cast<GLenum>(active));
}

void RestoreTextures(const GLFunctions& gl, ContextState& state, Stage stage) {
    std::vector<SavedTexture>& saved = state.savedTextures[stage];
    GLint active = GL_TEXTURE0;
    gl.GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    for (auto entry = saved.rbegin(); entry != saved.rend(); ++entry) {
        gl.ActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(entry->unit));
        gl.BindTexture(entry->target, entry->texture);
    }
    gl.ActiveTexture(static_cast<GLenum>(active));
    saved.clear();
}

}  // namespace cggl

extern "C" {

CGGL_API void cgGLEnableTextureParameter(CGparameter param) {
    cgrt::Guarded([&] {
     cggl::EnableTexture(param, true); 
    });
}

CGGL_API void cgGLDisableTextureParameter(CGparameter param) {
    cgrt::Guarded([&] {
     cggl::EnableTexture(param, false); 
    });
}

CGGL_API unsigned int cgGLGetTextureEnum(CGparameter param) {
    return cgrt::Guarded(GL_INVALID_OPERATION, [&]() -> unsigned int {
        cgrt::Parameter* leaf = cgrt::FindParameter(param);
        if (leaf == nullptr) {
            cgrt::RaiseError(CG_INVALID_PARAM_HANDLE_ERROR);
            return GL_INVALID_OPERATION;
        }
        if (leaf->paramClass != CG_PARAMETERCLASS_SAMPLER || leaf->textureUnit < 0) {
            cgrt::RaiseError(CG_INVALID_PARAMETER_ERROR);
            return GL_INVALID_OPERATION;
        }
        return GL_TEXTURE0 + static_cast<unsigned>(leaf->textureUnit);
    });
}

// Takes effect at the next bind of each of the context's programs; a bad context is
// ignored, as the call reports no error.
CGGL_API void cgGLSetManageTextureParameters(CGcontext context, CGbool flag) {
    cgrt::Guarded([&] {
        cgrt::Context* record = cgrt::FindContext(context);
        if (record == nullptr) return;
        record->manageTextures = flag != CG_FALSE;
        auto mark = [&](cgrt::Program& program) {
            if (record->manageTextures)
                program.bindWork |= cgrt::BindWork_ManageTextures;
            else
                program.bindWork &= static_cast<std::uint8_t>(~cgrt::BindWork_ManageTextures);
        };
        for (const std::unique_ptr<cgrt::Program>& program : record->programs) {
            mark(*program);
            for (const std::unique_ptr<cgrt::Program>& domain : program->domains) mark(*domain);
        }
    });
}

CGGL_API CGbool cgGLGetManageTextureParameters(CGcontext context) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        const cgrt::Context* record = cgrt::FindContext(context);
        return record != nullptr && record->manageTextures ? CG_TRUE : CG_FALSE;
    });
}

}  // extern "C"

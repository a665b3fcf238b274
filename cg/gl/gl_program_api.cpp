// The OpenGL layer's program calls: loading (the driver's compile), binding into the
// current GL context's pipeline and unbinding. Binding a program changes only its own
// stage; an unbound or disabled stage is fixed function. A combined program loads and
// binds each of its domains. A bind also does the work the program asks of it (see
// cgrt::BindWork): deferred values and managed textures.
#include "gl/gl_checks.h"
#include "gl/gl_textures.h"
#include "gl/gl_upload.h"
#include "runtime/api_guard.h"

namespace {

// Loads one program that is not combined; false after raising. A lazy program compiles
// here; a manual one that was never compiled cannot load.
bool LoadOne(const cggl::GLFunctions& gl, cgrt::Program& record) {
    CGprogram handle = record.handle;
    if (!cgrt::CompiledForUse(record)) {
        // A failed compile raised its own error; the include callback may even have
        // destroyed the program.
        if (cgrt::FindProgram(handle) != nullptr &&
            record.context->autoCompile == CG_COMPILE_MANUAL) {
            cgrt::RaiseErrorWithText(
                CG_PROGRAM_LOAD_ERROR,
                "the program is not compiled: its context compiles "
                "manually (CG_COMPILE_MANUAL), so call cgCompileProgram first");
        }
        return false;
    }
    if (cggl::LoadProgram(gl, record)) return true;
    cgrt::RaiseError(CG_PROGRAM_LOAD_ERROR);
    return false;
}

// The program's bind work, after its stage took it.
[[gnu::noinline, gnu::cold]] void DoBindWork(const cggl::GLFunctions& gl, cggl::ContextState& state,
                                              cggl::Stage stage, cgrt::Program& record) {
    if ((record.bindWork & cgrt::BindWork_SendPending) != 0) cgrt::SendPending(record);
    if ((record.bindWork & cgrt::BindWork_ManageTextures) != 0)
        cggl::BindManagedTextures(gl, state, stage, record);
}

// A program whose profile names no stage: a combined one binds each domain, any other
// is refused.
[[gnu::noinline, gnu::cold]] void BindWithoutStage(const cgrt::Program& record) {
    if (!record.IsCombined()) {
        cgrt::RaiseError(CG_INVALID_PROFILE_ERROR);
        return;
    }
    for (const std::unique_ptr<cgrt::Program>& domain : record.domains) {
        cgGLBindProgram(domain->handle);
    }
}

}  // namespace

extern "C" {

CGGL_API void cgGLLoadProgram(CGprogram program) {
    cgrt::Guarded([&] {
        cgrt::Program* record = cggl::ProgramOrRaise(program);
        if (record == nullptr) return;
        const cggl::GLFunctions* gl = cggl::FunctionsOrRaise();
        if (gl == nullptr) return;
        cggl::InstallHooks();
        if (!record->IsCombined()) {
            LoadOne(*gl, *record);
            return;
        }
        for (const std::unique_ptr<cgrt::Program>& domain : record->domains) {
            if (!LoadOne(*gl, *domain)) return;
        }
    });
}

CGGL_API CGbool cgGLIsProgramLoaded(CGprogram program) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        cgrt::Program* record = cggl::ProgramOrRaise(program);
        if (record == nullptr) return CG_FALSE;
        for (const std::unique_ptr<cgrt::Program>& domain : record->domains) {
            if (domain->glProgram == 0) return CG_FALSE;
        }
        return record->IsCombined() || record->glProgram != 0 ? CG_TRUE : CG_FALSE;
    });
}

CGGL_API void cgGLBindProgram(CGprogram program) {
    cgrt::Guarded([&] {
        cgrt::Program* record = cggl::ProgramOrRaise(program);
        if (record == nullptr) return;
        cggl::Stage stage = cggl::Stage_Vertex;
        if (!cggl::StageOfProfile(record->profile, &stage)) [[unlikely]] {
            BindWithoutStage(*record);
            return;
        }
        const cggl::GLFunctions* gl = cggl::FunctionsOrRaise();
        if (gl == nullptr) return;
        if (record->glProgram == 0) {
            cgrt::RaiseError(CG_PROGRAM_NOT_LOADED_ERROR);
            return;
        }
        cggl::ContextState& state = cggl::CurrentState(*gl);
        // A program loaded into a GL context that is gone, or that shares no objects with
        // this one, is no program here: the caller learns it must load again. Once seen in
        // this GL context it stays there (only this layer deletes it), so the driver is
        // asked once per context.
        if (state.serial == 0 || record->glSeenIn != state.serial) {
            if (!cggl::HoldsGLProgram(*gl, *record)) {
                cgrt::RaiseError(CG_PROGRAM_NOT_LOADED_ERROR);
                return;
            }
            record->glSeenIn = state.serial;
        }
        state.bound[stage] = program;
        cggl::ApplyStage(*gl, state, stage);
        if (record->bindWork != 0) [[unlikely]] DoBindWork(*gl, state, stage, *record);
    });
}

CGGL_API void cgGLUnbindProgram(CGprofile profile) {
    cgrt::Guarded([&] {
        cggl::Stage stage = cggl::Stage_Vertex;
        if (!cggl::StageOrRaise(profile, &stage)) return;
        const cggl::GLFunctions* gl = cggl::FunctionsOrRaise();
        if (gl == nullptr) return;
        cggl::ContextState& state = cggl::CurrentState(*gl);
        state.bound[stage] = nullptr;
        cggl::ApplyStage(*gl, state, stage);
        if (!state.savedTextures[stage].empty()) cggl::RestoreTextures(*gl, state, stage);
    });
}

CGGL_API CGGLuint cgGLGetProgramID(CGprogram program) {
    return cgrt::Guarded(0, [&]() -> CGGLuint {
        cgrt::Program* record = cggl::ProgramOrRaise(program);
        if (record == nullptr) return 0;
        return record->IsCombined() ? record->domains.front()->glProgram : record->glProgram;
    });
}

}  // extern "C"

// The OpenGL layer's profile and program calls: support and enabling of profiles,
// loading (the driver's compile), and binding into the current GL context's pipeline.
// Binding a program changes only its own stage; an unbound or disabled stage is fixed
// function. Profiles start disabled in every GL context, as the author expects.
#include "gl/gl_functions.h"
#include "gl/gl_state.h"
#include "gl/gl_upload.h"
#include "runtime/api_guard.h"

namespace {

cgrt::Program* ProgramOrRaise(CGprogram program) {
    cgrt::Program* record = cgrt::FindProgram(program);
    if (record == nullptr) cgrt::RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return record;
}

bool StageOrRaise(CGprofile profile, cggl::Stage* stage) {
    if (cggl::StageOfProfile(profile, stage)) return true;
    cgrt::RaiseError(CG_INVALID_PROFILE_ERROR);
    return false;
}

// The GL entry points, or null after raising: a driver without separate shader
// objects (or, on Windows, no GL context yet) cannot run our programs.
const cggl::GLFunctions* FunctionsOrRaise() {
    const cggl::GLFunctions* gl = cggl::GL();
    if (gl == nullptr) cgrt::RaiseError(CG_UNSUPPORTED_GL_EXTENSION_ERROR);
    return gl;
}

void SetProfileEnabled(CGprofile profile, bool enabled) {
    cggl::Stage stage = cggl::Stage_Vertex;
    if (!StageOrRaise(profile, &stage)) return;
    const cggl::GLFunctions* gl = FunctionsOrRaise();
    if (gl == nullptr) return;
    cggl::ContextState& state = cggl::CurrentState(*gl);
    state.enabled[stage] = enabled;
    cggl::ApplyStage(*gl, state, stage);
}

}  // namespace

extern "C" {

CGGL_API CGbool cgGLIsProfileSupported(CGprofile profile) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        cggl::Stage stage = cggl::Stage_Vertex;
        return cggl::StageOfProfile(profile, &stage) && cggl::GL() != nullptr ? CG_TRUE : CG_FALSE;
    });
}

CGGL_API void cgGLEnableProfile(CGprofile profile) {
    cgrt::Guarded([&] { SetProfileEnabled(profile, true); });
}

CGGL_API void cgGLDisableProfile(CGprofile profile) {
    cgrt::Guarded([&] { SetProfileEnabled(profile, false); });
}

CGGL_API CGprofile cgGLGetLatestProfile(CGGLenum profileType) {
    return cgrt::Guarded(CG_PROFILE_UNKNOWN, [&]() -> CGprofile {
        if (profileType == CG_GL_VERTEX) return CG_PROFILE_GLSLV;
        if (profileType == CG_GL_FRAGMENT) return CG_PROFILE_GLSLF;
        cgrt::RaiseError(CG_INVALID_ENUMERANT_ERROR);
        return CG_PROFILE_UNKNOWN;
    });
}

CGGL_API void cgGLLoadProgram(CGprogram program) {
    cgrt::Guarded([&] {
        cgrt::Program* record = ProgramOrRaise(program);
        if (record == nullptr) return;
        const cggl::GLFunctions* gl = FunctionsOrRaise();
        if (gl == nullptr) return;
        cggl::InstallHooks();
        if (!cggl::LoadProgram(*gl, *record)) cgrt::RaiseError(CG_PROGRAM_LOAD_ERROR);
    });
}

CGGL_API CGbool cgGLIsProgramLoaded(CGprogram program) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        cgrt::Program* record = ProgramOrRaise(program);
        return record != nullptr && record->glProgram != 0 ? CG_TRUE : CG_FALSE;
    });
}

CGGL_API void cgGLBindProgram(CGprogram program) {
    cgrt::Guarded([&] {
        cgrt::Program* record = ProgramOrRaise(program);
        if (record == nullptr) return;
        cggl::Stage stage = cggl::Stage_Vertex;
        if (!StageOrRaise(record->profile, &stage)) return;
        const cggl::GLFunctions* gl = FunctionsOrRaise();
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
    });
}

CGGL_API void cgGLUnbindProgram(CGprofile profile) {
    cgrt::Guarded([&] {
        cggl::Stage stage = cggl::Stage_Vertex;
        if (!StageOrRaise(profile, &stage)) return;
        const cggl::GLFunctions* gl = FunctionsOrRaise();
        if (gl == nullptr) return;
        cggl::ContextState& state = cggl::CurrentState(*gl);
        state.bound[stage] = nullptr;
        cggl::ApplyStage(*gl, state, stage);
    });
}

CGGL_API CGGLuint cgGLGetProgramID(CGprogram program) {
    return cgrt::Guarded(0, [&]() -> CGGLuint {
        cgrt::Program* record = ProgramOrRaise(program);
        return record != nullptr ? record->glProgram : 0;
    });
}

}  // extern "C"

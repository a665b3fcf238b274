// The OpenGL layer's profile calls: which profiles run here, enabling them (alone or
// every domain of a program), the latest profile of a stage and the optimal options.
// Every profile of ours compiles to GLSL, so each runs wherever the layer's GL entry
// points are there; profiles start disabled in every GL context, as the author expects.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "gl/gl_checks.h"
#include "runtime/api_guard.h"

namespace {

void SetProfileEnabled(CGprofile profile, bool enabled) {
    cggl::Stage stage = cggl::Stage_Vertex;
    if (!cggl::StageOrRaise(profile, &stage)) return;
    const cggl::GLFunctions* gl = cggl::FunctionsOrRaise();
    if (gl == nullptr) return;
    cggl::ContextState& state = cggl::CurrentState(*gl);
    state.enabled[stage] = enabled;
    cggl::ApplyStage(*gl, state, stage);
}

void SetProgramProfilesEnabled(CGprogram program, bool enabled) {
    cgrt::Program* record = cggl::ProgramOrRaise(program);
    if (record == nullptr) return;
    if (!record->IsCombined()) return SetProfileEnabled(record->profile, enabled);
    for (const std::unique_ptr<cgrt::Program>& domain : record->domains)
        SetProfileEnabled(domain->profile, enabled);
}

// Profiles given cgGLSetOptimalOptions; written by it only. Recorded, since the
// options themselves are none: the generated GLSL is the same for every GPU.
std::vector<CGprofile> optimalProfiles;

void Remember(std::vector<CGprofile>& profiles, CGprofile profile) {
    if (std::find(profiles.begin(), profiles.end(), profile) == profiles.end())
        profiles.push_back(profile);
}

// The options of a profile that runs here: none, as a list ended by a null.
const char** NoOptions() {
    static const char* none[] = {nullptr};
    return none;
}

bool RunsHere(CGprofile profile) {
    cggl::Stage stage = cggl::Stage_Vertex;
    return cggl::StageOfProfile(profile, &stage) && cggl::GL() != nullptr;
}

// The environment's choice of the latest profile of a stage, when it names one.
CGprofile ChosenByEnvironment(const char* variable) {
    const char* name = std::getenv(variable);
    return name != nullptr ? cgGetProfile(name) : CG_PROFILE_UNKNOWN;
}

}  // namespace

extern "C" {

CGGL_API CGbool cgGLIsProfileSupported(CGprofile profile) {
    return cgrt::Guarded(CG_FALSE, [&]() -> CGbool {
        return RunsHere(profile) ? CG_TRUE : CG_FALSE;
    });
}

CGGL_API void cgGLEnableProfile(CGprofile profile) {
    cgrt::Guarded([&] {
     SetProfileEnabled(profile, true); 
    });
}

CGGL_API void cgGLDisableProfile(CGprofile profile) {
    cgrt::Guarded([&] {
     SetProfileEnabled(profile, false); 
    });
}

CGGL_API void cgGLEnableProgramProfiles(CGprogram program) {
    cgrt::Guarded([&] {
        SetProgramProfilesEnabled(program, true);
    });
}

CGGL_API void cgGLDisableProgramProfiles(CGprogram program) {
    cgrt::Guarded([&] {
        SetProgramProfilesEnabled(program, false);
    });
}

// Our compiler has vertex and fragment profiles only; a stage without one answers
// CG_PROFILE_UNKNOWN, as a GPU without it would. A profile named in the environment is
// taken as it is, supported or not, as applications expect of the variables.
CGGL_API CGprofile cgGLGetLatestProfile(CGGLenum profileType) {
    return cgrt::Guarded(CG_PROFILE_UNKNOWN, [&]() -> CGprofile {
        const char* variable = nullptr;
        CGprofile latest = CG_PROFILE_UNKNOWN;
        switch (profileType) {
            case CG_GL_VERTEX:
                variable = "CGGL_LATEST_VERTEX_PROFILE";
                latest = CG_PROFILE_GLSLV;
                break;
            case CG_GL_FRAGMENT:
                variable = "CGGL_LATEST_FRAGMENT_PROFILE";
                latest = CG_PROFILE_GLSLF;
                break;
            case CG_GL_GEOMETRY: variable = "CGGL_LATEST_GEOMETRY_PROFILE"; break;
            case CG_GL_TESSELLATION_CONTROL:
                variable = "CGGL_LATEST_TESSELLATION_CONTROL_PROFILE";
                break;
            case CG_GL_TESSELLATION_EVALUATION:
                variable = "CGGL_LATEST_TESSELLATION_EVALUATION_PROFILE";
                break;
            default: cgrt::RaiseError(CG_INVALID_ENUMERANT_ERROR); return CG_PROFILE_UNKNOWN;
        }
        CGprofile chosen = ChosenByEnvironment(variable);
        if (chosen != CG_PROFILE_UNKNOWN) return chosen;
        return RunsHere(latest) ? latest : CG_PROFILE_UNKNOWN;
    });
}

CGGL_API void cgGLSetOptimalOptions(CGprofile profile) {
    cgrt::Guarded([&] {
        if (!RunsHere(profile)) {
            cgrt::RaiseError(CG_INVALID_PROFILE_ERROR);
            return;
        }
        Remember(optimalProfiles, profile);
    });
}

CGGL_API void cgGLSetContextOptimalOptions(CGcontext context, CGprofile profile) {
    cgrt::Guarded([&] {
        cgrt::Context* record = cgrt::FindContext(context);
        if (record == nullptr) {
            cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
            return;
        }
        if (!RunsHere(profile)) {
            cgrt::RaiseError(CG_INVALID_PROFILE_ERROR);
            return;
        }
        Remember(record->optimalProfiles, profile);
    });
}

CGGL_API const char** cgGLGetOptimalOptions(CGprofile profile) {
    return cgrt::Guarded(nullptr, [&]() -> const char** {
        return RunsHere(profile) ? NoOptions() : nullptr;
    });
}

CGGL_API const char** cgGLGetContextOptimalOptions(CGcontext context, CGprofile profile) {
    return cgrt::Guarded(nullptr, [&]() -> const char** {
        if (cgrt::FindContext(context) == nullptr) {
            cgrt::RaiseError(CG_INVALID_CONTEXT_HANDLE_ERROR);
            return nullptr;
        }
        return RunsHere(profile) ? NoOptions() : nullptr;
    });
}

}  // extern "C"

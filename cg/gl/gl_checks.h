// The argument checks the OpenGL layer's entry points share: each returns what was
// asked for, or null (false) after raising the error the call promises.
#pragma once

#include "gl/gl_functions.h"
#include "gl/gl_state.h"

namespace cggl {

inline cgrt::Program* ProgramOrRaise(CGprogram program) {
    cgrt::Program* record = cgrt::FindProgram(program);
    if (record == nullptr) cgrt::RaiseError(CG_INVALID_PROGRAM_HANDLE_ERROR);
    return record;
}

inline bool StageOrRaise(CGprofile profile, Stage* stage) {
    if (StageOfProfile(profile, stage)) return true;
    cgrt::RaiseError(CG_INVALID_PROFILE_ERROR);
    return false;
}

inline cgrt::Parameter* SamplerOrRaise(CGparameter param) {
    cgrt::Parameter* leaf = cgrt::FindParameter(param);
    if (leaf == nullptr) {
        cgrt::RaiseError(CG_INVALID_PARAM_HANDLE_ERROR);
        return nullptr;
    }
    if (leaf->paramClass != CG_PARAMETERCLASS_SAMPLER) {
        cgrt::RaiseError(CG_INVALID_PARAMETER_TYPE_ERROR);
        return nullptr;
    }
    return leaf;
}

// The GL entry points, or null after raising: a driver without separate shader
// objects (or, on Windows, no GL context yet) cannot run our programs.
inline const GLFunctions* FunctionsOrRaise() {
    const GLFunctions* gl = GL();
    if (gl == nullptr) cgrt::RaiseError(CG_UNSUPPORTED_GL_EXTENSION_ERROR);
    return gl;
}

}  // namespace cggl

// The OpenGL layer's per-GL-context state: one program pipeline per GL context, the
// program bound for each stage and whether the stage's profile is enabled. A stage
// shows its program only while its profile is enabled; an empty stage is fixed
// function. GL contexts are told apart by the EGL, GLX or WGL current-context value.
#pragma once

#include <Cg/cgGL.h>

#include "runtime/runtime.h"

namespace cggl {

struct GLFunctions;

enum Stage { Stage_Vertex, Stage_Fragment, Stage_Count };

struct ContextState {
    void* key = nullptr;  // the GL context, as EGL or GLX names it
    unsigned pipeline = 0;
    CGprogram bound[Stage_Count] = {};
    bool enabled[Stage_Count] = {};
    // The GL program each stage of the pipeline holds now; only this layer changes it.
    unsigned attached[Stage_Count] = {};
    // The pipeline's object label, unique in the process: finding it on the pipeline
    // again proves that this GL context is still the current one.
    char label[24] = {};
    // The number in the label: which pipeline of the process this is, 0 before one.
    unsigned serial = 0;
};

// Whether some GL context is current on this thread (true when nothing can tell).
bool GLContextIsCurrent();

// The state of the current GL context, its pipeline made on first use, with no
// program of the host's current. Every caller then applies a stage, which binds the
// pipeline.
ContextState& CurrentState(const GLFunctions& gl);

// Puts the program bound for `stage` into the pipeline, or clears the stage when its
// profile is disabled or nothing live is bound; then binds the pipeline, or none when
// both stages are empty.
void ApplyStage(const GLFunctions& gl, ContextState& state, Stage stage);

// Forgets `program` in every GL context's bindings (the current one's pipeline too).
void ForgetProgram(const GLFunctions& gl, CGprogram program, Stage stage);

// The stage a profile of ours compiles for; false for any other value. The profile
// last found answers in line: every enable and bind asks, and a host uses one or two.
extern CGprofile lastProfile;
extern Stage lastProfileStage;
bool FindStageOfProfile(CGprofile profile, Stage* stage);
inline bool StageOfProfile(CGprofile profile, Stage* stage) {
    if (profile != lastProfile || profile == CG_PROFILE_UNKNOWN)
        return FindStageOfProfile(profile, stage);
    *stage = lastProfileStage;
    return true;
}

}  // namespace cggl

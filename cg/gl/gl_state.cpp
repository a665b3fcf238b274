// Per-GL-context pipelines and stage bindings. The current context is asked of EGL
// (the headless viewer) or GLX (a desktop host), whichever the process has loaded; the
// table of states is small and searched linearly, since a host draws with one or two.
#include "gl/gl_state.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <vector>

namespace cggl {
namespace {

using GetCurrentContextFn = void* (*)();

// Found with dlsym and kept; looked up again while neither is found, since libEGL or
// libGLX may be loaded after this library.
GetCurrentContextFn eglGetCurrent = nullptr;
GetCurrentContextFn glxGetCurrent = nullptr;

void* CurrentContextKey(bool* known) {
    if (eglGetCurrent == nullptr && glxGetCurrent == nullptr) {
        eglGetCurrent =
            reinterpret_cast<GetCurrentContextFn>(dlsym(RTLD_DEFAULT, "eglGetCurrentContext"));
        glxGetCurrent =
            reinterpret_cast<GetCurrentContextFn>(dlsym(RTLD_DEFAULT, "glXGetCurrentContext"));
    }
    *known = eglGetCurrent != nullptr || glxGetCurrent != nullptr;
    void* key = eglGetCurrent != nullptr ? eglGetCurrent() : nullptr;
    if (key == nullptr && glxGetCurrent != nullptr) key = glxGetCurrent();
    return key;
}

// Written by CurrentState and ForgetProgram; one entry per GL context seen.
std::vector<ContextState> states;

GLbitfield StageBit(Stage stage) {
    return stage == Stage_Vertex ? GL_VERTEX_SHADER_BIT : GL_FRAGMENT_SHADER_BIT;
}

}  // namespace

bool GLContextIsCurrent() {
    bool known = false;
    void* key = CurrentContextKey(&known);
    return key != nullptr || !known;
}

ContextState& CurrentState() {
    bool known = false;
    void* key = CurrentContextKey(&known);
    ContextState* state = nullptr;
    for (ContextState& entry : states) {
        if (entry.key == key) state = &entry;
    }
    if (state == nullptr) {
        states.push_back(ContextState{});
        state = &states.back();
        state->key = key;
    }
    // A GL context made at an address an earlier one used has none of its objects.
    if (state->pipeline == 0 || !glIsProgramPipeline(state->pipeline)) {
        *state = ContextState{.key = key};
        glGenProgramPipelines(1, &state->pipeline);
    }
    glUseProgram(0);
    glBindProgramPipeline(state->pipeline);
    return *state;
}

void ApplyStage(ContextState& state, Stage stage) {
    cgrt::Program* program = cgrt::FindProgram(state.bound[stage]);
    GLuint name = state.enabled[stage] && program != nullptr ? program->glProgram : 0;
    glUseProgramStages(state.pipeline, StageBit(stage), name);
    // With both stages empty the pipeline is let go, so that fixed function draws
    // (Mesa keeps drawing with the last programs of an empty bound pipeline).
    bool empty = true;
    for (int s = 0; s < Stage_Count; ++s) {
        cgrt::Program* other = cgrt::FindProgram(state.bound[s]);
        if (state.enabled[s] && other != nullptr && other->glProgram != 0) empty = false;
    }
    glBindProgramPipeline(empty ? 0 : state.pipeline);
}

void ForgetProgram(CGprogram program, Stage stage) {
    bool known = false;
    void* key = CurrentContextKey(&known);
    for (ContextState& state : states) {
        if (state.bound[stage] != program) continue;
        state.bound[stage] = nullptr;
        if (state.key == key && state.pipeline != 0) ApplyStage(state, stage);
    }
}

bool StageOfProfile(CGprofile profile, Stage* stage) {
    cgc::Stage compilerStage = cgc::Stage::Vertex;
    if (!cgrt::ProfileStage(profile, &compilerStage)) return false;
    *stage = compilerStage == cgc::Stage::Vertex ? Stage_Vertex : Stage_Fragment;
    return true;
}

}  // namespace cggl

// Per-GL-context pipelines and stage bindings. The table of states is small and
// searched linearly, since a host draws with one or two GL contexts.
#include "gl/gl_state.h"

#include <vector>

#include "gl/gl_functions.h"

namespace cggl {
namespace {

// Written by CurrentState and ForgetProgram; one entry per GL context seen.
std::vector<ContextState> states;

GLbitfield StageBit(Stage stage) {
    return stage == Stage_Vertex ? GL_VERTEX_SHADER_BIT : GL_FRAGMENT_SHADER_BIT;
}

}  // namespace

bool GLContextIsCurrent() {
    bool known = false;
    void* key = CurrentGLContext(&known);
    return key != nullptr || !known;
}

ContextState& CurrentState(const GLFunctions& gl) {
    bool known = false;
    void* key = CurrentGLContext(&known);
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
    if (state->pipeline == 0 || !gl.IsProgramPipeline(state->pipeline)) {
        *state = ContextState{.key = key};
        gl.GenProgramPipelines(1, &state->pipeline);
    }
    gl.UseProgram(0);
    gl.BindProgramPipeline(state->pipeline);
    return *state;
}

void ApplyStage(const GLFunctions& gl, ContextState& state, Stage stage) {
    cgrt::Program* program = cgrt::FindProgram(state.bound[stage]);
    GLuint name = state.enabled[stage] && program != nullptr ? program->glProgram : 0;
    gl.UseProgramStages(state.pipeline, StageBit(stage), name);
    // With both stages empty the pipeline is let go, so that fixed function draws
    // (Mesa keeps drawing with the last programs of an empty bound pipeline).
    bool empty = true;
    for (int s = 0; s < Stage_Count; ++s) {
        cgrt::Program* other = cgrt::FindProgram(state.bound[s]);
        if (state.enabled[s] && other != nullptr && other->glProgram != 0) empty = false;
    }
    gl.BindProgramPipeline(empty ? 0 : state.pipeline);
}

void ForgetProgram(const GLFunctions& gl, CGprogram program, Stage stage) {
    bool known = false;
    void* key = CurrentGLContext(&known);
    for (ContextState& state : states) {
        if (state.bound[stage] != program) continue;
        state.bound[stage] = nullptr;
        if (state.key == key && state.pipeline != 0) ApplyStage(gl, state, stage);
    }
}

bool StageOfProfile(CGprofile profile, Stage* stage) {
    cgc::Stage compilerStage = cgc::Stage::Vertex;
    if (!cgrt::ProfileStage(profile, &compilerStage)) return false;
    *stage = compilerStage == cgc::Stage::Vertex ? Stage_Vertex : Stage_Fragment;
    return true;
}

}  // namespace cggl

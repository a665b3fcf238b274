// Per-GL-context pipelines and stage bindings. The table of states is small and
// searched linearly, since a host draws with one or two GL contexts. Asking the window
// system for the current context costs more than the rest of a bind (GLVND's query
// makes a system call), so a call first checks the context of the last call, by the
// label of the pipeline made there, and asks only when that context is no longer
// current. Stage changes and the host's own program are applied only when they differ.
#include "gl/gl_state.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "gl/gl_functions.h"
#include "gl/gl_upload.h"

namespace cggl {
namespace {

// Written by CurrentState and ForgetProgram; one entry per GL context seen. Entries
// are never removed, so an index stays valid.
std::vector<ContextState> states;
// The entry the last CurrentState returned, -1 before the first.
int lastState = -1;
// Pipelines made so far in the process: numbers the labels.
unsigned pipelinesMade = 0;

GLbitfield StageBit(Stage stage) {
    return stage == Stage_Vertex ? GL_VERTEX_SHADER_BIT : GL_FRAGMENT_SHADER_BIT;
}

// The GL program a stage shows: its bound program's while its profile is enabled.
GLuint ShownProgram(const ContextState& state, int stage) noexcept {
    if (!state.enabled[stage]) return 0;
    const cgrt::Program* program = cgrt::FindProgram(state.bound[stage]);
    return program != nullptr ? program->glProgram : 0;
}

}  // namespace

// The profile FindStageOfProfile last found, and its stage.
CGprofile lastProfile = CG_PROFILE_UNKNOWN;
Stage lastProfileStage = Stage_Vertex;

bool GLContextIsCurrent() {
    bool known = false;
    void* key = CurrentGLContext(&known);
    return key != nullptr || !known;
}

namespace {

// True when the current GL context holds the entry's pipeline under the entry's label.
// Pipelines are never shared between GL contexts and labels are unique, so no other
// context can pass. Without labels (a driver before GL 4.3) it is always false.
bool StillCurrent(const GLFunctions& gl, const ContextState& state) {
    const GLOptionalFunctions& optional = OptionalGL();
    if (!optional.GetObjectLabel || state.label[0] == '\0') return false;
    if (state.pipeline == 0 || !gl.IsProgramPipeline(state.pipeline)) return false;
    // Both labels are zero past their terminators, so whole arrays compare.
    char label[sizeof state.label] = {};
    GLsizei length = 0;
    optional.GetObjectLabel(GL_PROGRAM_PIPELINE, state.pipeline, sizeof label, &length, label);
    return length > 0 && std::memcmp(label, state.label, sizeof label) == 0;
}

// Makes the entry's pipeline, binds it (which creates the object) and labels it.
void MakePipeline(const GLFunctions& gl, ContextState& state) {
    gl.GenProgramPipelines(1, &state.pipeline);
    gl.BindProgramPipeline(state.pipeline);
    const GLOptionalFunctions& optional = OptionalGL();
    if (!optional.ObjectLabel) return;
    state.serial = ++pipelinesMade;
    std::snprintf(state.label, sizeof state.label, "cgGL pipeline %u", state.serial);
    optional.ObjectLabel(GL_PROGRAM_PIPELINE, state.pipeline, -1, state.label);
}

// An entry for the GL context `key` before its pipeline is made.
ContextState FreshState(void* key) {
    ContextState state;
    state.key = key;
    return state;
}

// A vertex program's PSIZE output sets the point size only while GL_PROGRAM_POINT_SIZE
// is on, which some drivers do not require: programs written for them never turn it
// on. So it is on while the vertex stage shows a program that writes PSIZE, unless the
// application turned it on itself, which it then stays.
void FollowPointSize(const GLFunctions& gl, ContextState& state) noexcept {
    const cgrt::Program* program =
        state.enabled[Stage_Vertex] ? cgrt::FindProgram(state.bound[Stage_Vertex]) : nullptr;
    bool wanted = program != nullptr && program->glProgram != 0 && program->writesPointSize;
    if (wanted == state.pointSizeByUs) return;
    if (!wanted) {
        gl.Disable(GL_PROGRAM_POINT_SIZE);
        state.pointSizeByUs = false;
    } else if (!gl.IsEnabled(GL_PROGRAM_POINT_SIZE)) {
        gl.Enable(GL_PROGRAM_POINT_SIZE);
        state.pointSizeByUs = true;
    }
}

// Puts the program the stage shows into the pipeline, unless it is there already.
// Out of line, so that a stage holding its program already (a steady frame) saves no
// register for the change.
[[gnu::noinline]] void Attach(const GLFunctions& gl, ContextState& state, Stage stage,
                              GLuint name) noexcept {
    gl.UseProgramStages(state.pipeline, StageBit(stage), name);
    state.attached[stage] = name;
    if (stage == Stage_Vertex) FollowPointSize(gl, state);
}

void AttachShown(const GLFunctions& gl, ContextState& state, Stage stage) noexcept {
    GLuint name = ShownProgram(state, stage);
    if (state.attached[stage] != name) Attach(gl, state, stage, name);
}

// Puts into the pipeline what each stage shows now, after a binding changed while
// another GL context was current; the caller then binds the pipeline.
void ApplyStages(const GLFunctions& gl, ContextState& state) {
    for (int stage = 0; stage < Stage_Count; ++stage)
        AttachShown(gl, state, static_cast<Stage>(stage));
    state.unapplied = false;
}

// The GL programs left to this GL context, now that it is current; an object whose
// label is no longer its program's went another way.
void DeleteOrphans(const GLFunctions& gl, ContextState& state) {
    for (const OrphanProgram& orphan : state.orphans) {
        if (HoldsGLObject(gl, orphan.name, orphan.handle)) gl.DeleteProgram(orphan.name);
    }
    state.orphans.clear();
}

// Out of line, so that a call in the last call's GL context saves few registers.
[[gnu::noinline, gnu::cold]] ContextState& FindState(const GLFunctions& gl) {
    bool known = false;
    void* key = CurrentGLContext(&known);
    int found = -1;
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        if (states[i].key == key) found = i;
    }
    if (found < 0) {
        states.push_back(FreshState(key));
        found = static_cast<int>(states.size()) - 1;
    }
    ContextState& state = states[found];
    // A GL context made at an address an earlier one used has none of its objects; a
    // pipeline of the same name there is the host's, which the label tells apart.
    bool ours = state.label[0] != '\0' ? StillCurrent(gl, state)
                                       : state.pipeline != 0 && gl.IsProgramPipeline(state.pipeline);
    if (!ours) {
        state = FreshState(key);
        MakePipeline(gl, state);
    }
    // Stages first: a program still in the pipeline would outlive its deletion.
    if (state.unapplied) ApplyStages(gl, state);
    if (!state.orphans.empty()) DeleteOrphans(gl, state);
    lastState = found;
    return state;
}

}  // namespace

ContextState& CurrentState(const GLFunctions& gl) {
    bool same = lastState >= 0 && StillCurrent(gl, states[lastState]);
    ContextState& state = same ? states[lastState] : FindState(gl);
    // A program the host made current would hide the pipeline, which ApplyStage binds.
    GLint hostProgram = 0;
    gl.GetIntegerv(GL_CURRENT_PROGRAM, &hostProgram);
    if (hostProgram != 0) gl.UseProgram(0);
    return state;
}

void ApplyStage(const GLFunctions& gl, ContextState& state, Stage stage) noexcept {
    AttachShown(gl, state, stage);
    // With both stages empty the pipeline is let go, so that fixed function draws
    // (Mesa keeps drawing with the last programs of an empty bound pipeline).
    int other = stage == Stage_Vertex ? Stage_Fragment : Stage_Vertex;
    bool empty = state.attached[stage] == 0 && ShownProgram(state, other) == 0;
    gl.BindProgramPipeline(empty ? 0 : state.pipeline);
}

void ForgetProgram(const GLFunctions& gl, CGprogram program, Stage stage, bool elsewhereOnly) {
    bool known = false;
    void* key = CurrentGLContext(&known);
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        ContextState& state = states[i];
        if (state.bound[stage] != program) continue;
        bool current = state.key == key;
        if (current && elsewhereOnly) continue;
        state.bound[stage] = nullptr;
        if (current && state.pipeline != 0) {
            ApplyStage(gl, state, stage);
            continue;
        }
        // Another GL context's pipeline changes when that context is found current
        // again: the next call takes the way that finds it afresh.
        state.unapplied = true;
        if (i == lastState) lastState = -1;
    }
}

void LeaveToContext(unsigned serial, const OrphanProgram& orphan) {
    if (serial == 0) return;
    bool known = false;
    void* key = CurrentGLContext(&known);
    for (int i = 0; i < static_cast<int>(states.size()); ++i) {
        // In the current GL context an object this layer cannot find is not there.
        if (states[i].serial != serial || states[i].key == key) continue;
        // Without memory for the note, the object stays until its GL context goes:
        // a destroy never fails half-way.
        try {
            states[i].orphans.push_back(orphan);
        } catch (const std::bad_alloc&) {
        }
        // The next call takes the way that finds its context afresh, and so deletes
        // the orphan there, even when it is in the last call's context again.
        if (i == lastState) lastState = -1;
    }
}

bool FindStageOfProfile(CGprofile profile, Stage* stage) {
    cgc::Stage compilerStage = cgc::Stage::Vertex;
    if (!cgrt::ProfileStage(profile, &compilerStage)) return false;
    *stage = compilerStage == cgc::Stage::Vertex ? Stage_Vertex : Stage_Fragment;
    lastProfile = profile;
    lastProfileStage = *stage;
    return true;
}

}  // namespace cggl

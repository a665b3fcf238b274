// The OpenGL layer's per-GL-context state: one program pipeline per GL context, the
// program bound for each stage, whether the stage's profile is enabled, and the GL
// programs of destroyed Cg programs that wait for that context to delete them. A stage
// shows its program only while its profile is enabled; an empty stage is fixed
// function. GL contexts are told apart by the EGL, GLX or WGL current-context value.
#pragma once

#include <Cg/cgGL.h>

#include <vector>

#include "runtime/runtime.h"

namespace cggl {

struct GLFunctions;

enum Stage { Stage_Vertex, Stage_Fragment, Stage_Count };

// The GL object of a destroyed program that could not be deleted where it was
// destroyed, since its GL context was not current: its name there, and the handle of
// the Cg program whose label it carries.
struct OrphanProgram {
    unsigned name = 0;
    CGprogram handle = nullptr;
};

// A texture unit's binding as a managed bind found it, to be put back at unbind.
struct SavedTexture {
    int unit = 0;
    unsigned target = 0;
    unsigned texture = 0;
};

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
    // Whether a stage's binding changed while another GL context was current, so that
    // the pipeline does not yet hold what the stages show.
    bool unapplied = false;
    // GL programs of destroyed Cg programs, deleted when this GL context is next found
    // current; they die with it otherwise.
    std::vector<OrphanProgram> orphans;
    // Per stage, what the units a managed bind changed held before the first such bind
    // since the stage was last unbound.
    std::vector<SavedTexture> savedTextures[Stage_Count];
    // Whether this layer turned GL_PROGRAM_POINT_SIZE on, for a vertex program that
    // writes PSIZE, and so turns it off again when the stage shows another program.
    bool pointSizeByUs = false;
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
void ApplyStage(const GLFunctions& gl, ContextState& state, Stage stage) noexcept;

// Forgets `program` in every GL context's bindings (the current one's pipeline too),
// or, with `elsewhereOnly`, in every GL context but the current one.
void ForgetProgram(const GLFunctions& gl, CGprogram program, Stage stage,
                   bool elsewhereOnly = false);

// Leaves `orphan` to the GL context whose pipeline number is `serial`, to be deleted
// there once it is current again; nothing when no GL context has that number, or when
// it is the current one.
void LeaveToContext(unsigned serial, const OrphanProgram& orphan);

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

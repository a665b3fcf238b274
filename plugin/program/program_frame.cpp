// The frame phases of CgProgram_Execute, in their fixed order: projection, semantic
// update and upload of this node's bindings, the early end without a current program,
// then viewport, legacy lights and host property parameters on the current program.
#include "program/program_frame.h"

#include "cgstate/cg_global_state.h"
#include "host/gl_api.h"
#include "program/legacy_lights.h"
#include "program/property_links.h"
#include "semantics/semantic_update.h"
#include "semantics/semantic_upload.h"

namespace cgnodes {
namespace {

// The whole viewport (x, y, width, height), not only its size.
void UploadViewport(CgProgramInstance* instance, CGprogram program) {
    instance->viewportSizeParameter = cgGetNamedParameter(program, "koviewportsize");
    float viewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_VIEWPORT, viewport);
    if (instance->viewportSizeParameter)
        cgGLSetParameter4fv(instance->viewportSizeParameter, viewport);
}

}  // namespace

void RunFramePhases(ProgramCall* call) {
    CgProgramInstance* instance = call->instance;
    SemanticBlock* block = Cg_GetSemantics();
    glGetFloatv(GL_PROJECTION_MATRIX, block->projection);
    // Without a draw record there is no scene to compute from; nothing is uploaded.
    if (call->drawContext)
        UpdateSemantics(block, &instance->bindings, call->drawContext, instance,
                        UploadSemanticParameter);
    CGprogram program = CurrentProgram();
    if (!program) return;
    UploadViewport(instance, program);
    BindLegacyLights(instance, program);
    EvaluatePropertyLinks(instance, call->state);
}

}  // namespace cgnodes

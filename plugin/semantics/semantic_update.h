// The per-frame semantic update: refills the SemanticBlock from the host's draw record
// and scene, computing only what the calling instance's used-flags ask for (beyond the
// always-computed matrices and the light counts), then hands every binding to the
// upload routine in list order. It allocates nothing and keeps no state.
#pragma once

#include "host/cg_api.h"
#include "host/sdk_api.h"
#include "semantics/semantic_block.h"

struct CgProgramInstance;

namespace cgnodes {

using SemanticUploadFunction = void (*)(CgProgramInstance*, CGparameter, const float*);

// `block->projection` must already hold the current projection matrix. Without a draw
// record nothing is computed or uploaded; a draw record without a scene (or a scene
// without a light list) is read as an empty scene: zero camera, clip values and time,
// no lights.
void UpdateSemantics(SemanticBlock* block, const SemanticBindings* bindings,
                     const HostDrawContext* drawContext, CgProgramInstance* instance,
                     SemanticUploadFunction upload);

}  // namespace cgnodes

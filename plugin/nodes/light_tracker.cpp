// CgLightTracker: binds one OpenGL light's properties to uniforms whose names the
// scene author typed in, through Cg_BindLight. A name the program lacks is skipped
// silently; the node keeps nothing between calls.
#include "cg_nodes.h"
#include "cgstate/cg_global_state.h"
#include "host/attribute_block.h"
#include "nodes/node_blocks.h"
#include "nodes/node_entry_points.h"
#include "report/binding_report.h"

namespace {

using cgnodes::kLightIdOffset;
using cgnodes::kTrackerPairs;
using cgnodes::TrackerPair;

void FillPair(const void* block, CGprogram program, const TrackerPair& pair,
              LightBindRequest* request) {
    int32_t flag = cgnodes::ReadInt32(block, pair.switchOffset);
    const char* name = cgnodes::ReadText(block, pair.nameOffset);
    CGparameter parameter = nullptr;
    if (flag != 0 && name) parameter = cgGetNamedParameter(program, name);
    request->*pair.flag = flag;
    request->*pair.parameter = parameter;
}

// The node's own work; the entry point adds the report after it.
[[gnu::always_inline]] inline void ExecuteLightTracker(const void* block) {
    CGprogram program = Cg_GetContext()->program;
    if (!program) return;
    LightBindRequest request = {};
    request.index = cgnodes::ReadInt32(block, kLightIdOffset);
    for (const TrackerPair& pair : kTrackerPairs) FillPair(block, program, pair, &request);
    Cg_BindLight(&request);
}

}  // namespace

CGNODES_EXPORT bool CgLightTracker_Execute(IRTSExecutionState* state, void* block, void*, void*,
                                           void*, void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        if (!block) return true;
        if (cgnodes::ReportActive()) [[unlikely]]
            return cgnodes::ExecuteAndReport<ExecuteLightTracker,
                                             cgnodes::ReportedNode_LightTracker>(state, block);
        ExecuteLightTracker(block);
        return true;
    });
}

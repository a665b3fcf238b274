// CgLightTracker: binds one OpenGL light's properties to uniforms whose names the
// scene author typed in, through Cg_BindLight. A name the program lacks is skipped
// silently; the node keeps nothing between calls.
#include "cg_nodes.h"
#include "cgstate/cg_global_state.h"
#include "host/attribute_block.h"
#include "nodes/node_entry_points.h"

namespace {

constexpr int kLightIdOffset = 0;

// One (switch, name) pair of the attribute block and where it goes in the request.
struct TrackerPair {
    int switchOffset;
    int nameOffset;
    int32_t LightBindRequest::*flag;
    CGparameter LightBindRequest::*parameter;
};

// Names sit at 4-byte alignment right after their switch (bytes 20, 44, 68 and 92
// are not 8-byte aligned).
// One row per line, as the table reads.
// clang-format off
static const TrackerPair kTrackerPairs[] = {
    {.switchOffset = 4, .nameOffset = 8, .flag = &LightBindRequest::bindType, .parameter = &LightBindRequest::typeParameter},
    {.switchOffset = 16, .nameOffset = 20, .flag = &LightBindRequest::bindDiffuse, .parameter = &LightBindRequest::diffuseParameter},
    {.switchOffset = 28, .nameOffset = 32, .flag = &LightBindRequest::bindSpecular, .parameter = &LightBindRequest::specularParameter},
    {.switchOffset = 40, .nameOffset = 44, .flag = &LightBindRequest::bindAmbient, .parameter = &LightBindRequest::ambientParameter},
    {.switchOffset = 52, .nameOffset = 56, .flag = &LightBindRequest::bindPosition, .parameter = &LightBindRequest::positionParameter},
    {.switchOffset = 64, .nameOffset = 68, .flag = &LightBindRequest::bindDirection, .parameter = &LightBindRequest::directionParameter},
    {.switchOffset = 76, .nameOffset = 80, .flag = &LightBindRequest::bindFalloff, .parameter = &LightBindRequest::falloffParameter},
    {.switchOffset = 88, .nameOffset = 92, .flag = &LightBindRequest::bindAttenuation, .parameter = &LightBindRequest::attenuationParameter},
    {.switchOffset = 100, .nameOffset = 104, .flag = &LightBindRequest::bindCone, .parameter = &LightBindRequest::coneParameter},
};
// clang-format on
static_assert(sizeof kTrackerPairs / sizeof kTrackerPairs[0] == 9);

void FillPair(const void* block, CGprogram program, const TrackerPair& pair,
              LightBindRequest* request) {
    int32_t flag = cgnodes::ReadInt32(block, pair.switchOffset);
    const char* name = cgnodes::ReadText(block, pair.nameOffset);
    CGparameter parameter = nullptr;
    if (flag != 0 && name) parameter = cgGetNamedParameter(program, name);
    request->*pair.flag = flag;
    request->*pair.parameter = parameter;
}

}  // namespace

CGNODES_EXPORT bool CgLightTracker_Execute(IRTSExecutionState*, void* block, void*, void*, void*,
                                           void**) {
    return cgnodes::Guarded(true, [&]() -> bool {
        CGprogram program = Cg_GetContext()->program;
        if (!program || !block) return true;
        LightBindRequest request = {};
        request.index = cgnodes::ReadInt32(block, kLightIdOffset);
        for (const TrackerPair& pair : kTrackerPairs) FillPair(block, program, pair, &request);
        Cg_BindLight(&request);
        return true;
    });
}
